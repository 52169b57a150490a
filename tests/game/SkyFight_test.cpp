// The sky fight's pieces on their own: the monster's hit box and level records, and the boss bar's
// leaves, feathers and heads.
#include <gtest/gtest.h>

#include "actors/Monster.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "run/BossBarUI.h"

using engine::Vec2;

namespace {

// The harness is a member, so the engine is up before a test creates its first node, and each test
// gets a new one.
class SkyFight : public ::testing::Test {
protected:
    engine::testing::Harness m_harness;
};

TEST_F(SkyFight, MonsterHitBoxStartsAThirdOfItsHeightAboveTheArmatureAndDeadMonstersIgnoreTaps) {
    Monster monster(Monster::LEVEL_3);
    ASSERT_NE(monster.getArmature(), nullptr);
    monster.getArmature()->setPosition(Vec2(500, 300));
    const float h = monster.getContactSize().height;
    EXPECT_FALSE(monster.hit(Vec2(500, 300))) << "the armature's own point misses";
    // The box begins 0.3 of the height above the armature's position, so one pixel more is just
    // inside. The same point is tapped again after onDie, where only the state can make it miss.
    EXPECT_TRUE(monster.hit(Vec2(500, 300 + 0.3f * h + 1)));
    EXPECT_FALSE(monster.hit(Vec2(500 + monster.getContactSize().width, 300 + 0.3f * h + 1)));
    monster.onDie();
    EXPECT_EQ(monster.getState(), Monster::DEAD);
    EXPECT_FALSE(monster.hit(Vec2(500, 300 + 0.3f * h + 1)));
}

TEST_F(SkyFight, MonsterLevelsSetTheShotInterval) {
    // Levels count from 1 here. A higher level shoots faster, so a change to these records has to
    // be made in this test as well.
    EXPECT_FLOAT_EQ(Monster::getCurrentLevelInfo(1).shotInterval, 1.8f);
    EXPECT_FLOAT_EQ(Monster::getCurrentLevelInfo(2).shotInterval, 1.2f);
    EXPECT_FLOAT_EQ(Monster::getCurrentLevelInfo(3).shotInterval, 0.7f);
    EXPECT_FLOAT_EQ(Monster::getCurrentLevelInfo(3).moveTime, 0.6f);
}

TEST_F(SkyFight, BossBarShowsTheLastLeavesAndFeathersAndTheHeadOfTheMood) {
    BossBarUI* bar = BossBarUI::create();
    ASSERT_NE(bar, nullptr);
    bar->showPlayerHP(3);
    // Leaves go out from the front: with 3 of 5 left, indexes 2 to 4 stay. The feathers follow the
    // same rule, so 6 of 10 leaves 4 to 9.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(bar->getLeaves()[i]->isVisible(), i >= 2) << i;
    EXPECT_TRUE(bar->getHeroHeads()[1]->isVisible());
    EXPECT_FALSE(bar->getHeroHeads()[0]->isVisible());
    bar->showBossHp(6);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(bar->getFeathers()[i]->isVisible(), i >= 4) << i;
    EXPECT_TRUE(bar->getBossHeads()[1]->isVisible());
    bar->showBossHp(1);
    EXPECT_TRUE(bar->getBossHeads()[2]->isVisible());
    bar->showBossHp(11);  // out of range: unchanged
    // This is still the picture for 1 point, where feather 9 alone is left. Clamping 11 to 10
    // would have lit feather 8 too.
    EXPECT_TRUE(bar->getFeathers()[9]->isVisible());
    EXPECT_FALSE(bar->getFeathers()[8]->isVisible());
}

}  // namespace
