// The mount catalogue: every kind with its movement slots, the pig's random climb-down, and an
// unknown kind that keeps the previous lookup.
#include <gtest/gtest.h>

#include <memory>

#include "actors/AnimalAnimationData.h"
#include "actors/RidableAnimalData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"

namespace {

// The catalogue is a singleton that remembers its last lookup. Destroying it before and after a
// test keeps one test's lookup out of the next.
class RidableAnimalDataTest : public ::testing::Test {
protected:
    void SetUp() override { RidableAnimalData::destroyInstance(); }
    void TearDown() override {
        RidableAnimalData::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }
};

TEST_F(RidableAnimalDataTest, KindsGiveTheirRecordAndMovementSlots) {
    // One row per kind. The art name can differ from the kind: "tiaodan" is drawn as "lvqiu" and
    // "caonima" as "yangtuo". An empty slot means that the kind has no such movement.
    struct Case {
        const char* kind;
        const char* art;
        float w, h;
        int kindCode;
        // hang, circle, take-off, run, jump up, jump fall, buffer, death, climb 1, climb 2
        const char* slots[10];
    } cases[] = {
        {"pig", "pig", 80, 60, 0,
         {"", "circle", "", "slow_run", "jump_up", "jump_fall", "jump_buffer", "death", "climb_down1", "climb_down2"}},
        {"qiuyu", "qiuyu", 80, 50, 1,
         {"", "qiuyu_circle", "", "qiuyu_run", "qiuyu_qitiao", "qiuyu_luoxia", "qiuyu_zhaodi", "qiuyu_death", "", ""}},
        {"tiaodan", "lvqiu", 70, 70, 2,
         {"", "", "", "lvqiu_run", "lvqiu_qitiao", "lvqiu_luoxia", "", "lvqiu_death", "", ""}},
        {"bianfu", "bianfu", 75, 135, 3,
         {"bianfu_daogua", "", "bianfu_qifei", "bianfu_fly", "", "", "", "bianfu_death", "", ""}},
        {"caonima", "yangtuo", 80, 60, 4,
         {"", "yangtuo_circle", "", "yangtuo_run", "yangtuo_qitiao", "yangtuo_luoxia", "yangtuo_zhaodi", "yangtuo_daeth",
          "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The lookup does two things: it returns the build record and makes this kind's movements
        // the current ones. It therefore has to come before getAnimalAnimationData, which takes no
        // kind.
        const RidableAnimalData::BuildInfo info = RidableAnimalData::getInstance()->retrieveBuildInfo(c.kind);
        EXPECT_EQ(info.m_artName, c.art);
        EXPECT_FLOAT_EQ(info.m_contactSize.width, c.w);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, c.h);
        EXPECT_EQ(info.m_kind, c.kindCode);
        AnimalAnimationData* n = RidableAnimalData::getInstance()->getAnimalAnimationData();
        ASSERT_NE(n, nullptr);
        // The order here must match the order of the slots in the table, because the two are
        // compared by index.
        const std::string got[10] = {n->m_hang,     n->m_circle,        n->m_takeOff, n->m_run,        n->m_jumpUp,
                                     n->m_jumpFall, n->m_landingBuffer, n->m_death,   n->m_climbDown1, n->m_climbDown2};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], c.slots[i]) << "slot " << i;
        EXPECT_TRUE(n->m_spare.empty());
    }
}

TEST_F(RidableAnimalDataTest, UnknownKindReturnsThePreviousRecordTwice) {
    // Gives the unknown kind something to fall back on: "catchpet" must bring back the pig's art,
    // code 0 and width of 80.
    const auto pig = RidableAnimalData::getInstance()->retrieveBuildInfo("pig");
    const auto unknown = RidableAnimalData::getInstance()->retrieveBuildInfo("catchpet");
    EXPECT_EQ(unknown.m_artName, pig.m_artName);
    EXPECT_EQ(unknown.m_kind, 0);
    EXPECT_FLOAT_EQ(unknown.m_contactSize.width, 80.0f);
}

TEST_F(RidableAnimalDataTest, DeathIsTheDeathMovementButThePigClimbsDownByDraw) {
    // The name drawn depends on the kind looked up last, so a lookup comes before each part of
    // this test.
    RidableAnimalData::getInstance()->retrieveBuildInfo("qiuyu");
    EXPECT_EQ(RidableAnimalData::getInstance()->getAnimalAnimationData()->getRandDeathStr(), "qiuyu_death");

    RidableAnimalData::getInstance()->retrieveBuildInfo("pig");
    AnimalAnimationData* pig = RidableAnimalData::getInstance()->getAnimalAnimationData();
    // Over many draws both climb-downs appear, never the plain death.
    engine::Random::seed(7);
    // The seed makes the run repeatable. An even draw gives about 200 of each in 400, so asking
    // for more than 150 leaves ample room for chance but would catch a draw that clearly favours
    // one side.
    int second = 0, first = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string name = pig->getRandDeathStr();
        if (name == "climb_down2") {
            ++second;
        } else {
            EXPECT_EQ(name, "climb_down1");
            ++first;
        }
    }
    EXPECT_GT(second, 150);
    EXPECT_GT(first, 150);
}

}  // namespace
