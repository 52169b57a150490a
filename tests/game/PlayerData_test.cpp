// The hero catalogue: art and box by the stored role, the role abilities, the movement-name sets
// of the two role groups and the head art.
#include <gtest/gtest.h>

#include <string>

#include "ActorsTestSupport.h"
#include "actors/PlayerData.h"
#include "actors/playAnimationData.h"
#include "engine/base/Clock.h"

namespace {

// Checks that PlayerData answers by the role stored in ZelqData and not by the name passed to it.
// Roles 0 and 1 use one set of movement names and roles 2 to 4 the other; art, head art and
// abilities also follow the role. Each test stores a role and then asks again, as the names belong
// to the role at the time of the call. The singleton is destroyed after each test, so no names or
// overwritten fields carry over.
class PlayerDataTest : public actors_test::ActorsTest {
protected:
    void TearDown() override {
        PlayerData::destroyInstance();
        ActorsTest::TearDown();
    }
};

TEST_F(PlayerDataTest, RoleGivesArtAbilitiesAndNameSet) {
    // The table shows where the groups part: ball starts at role 2, flyer is for role 4 alone, and
    // the second group has no spare run.
    struct Case {
        int role;
        bool ball, flyer;
        const char* run;
        const char* ready;
        const char* prep;
        const char* spare;
    } cases[] = {
        {0, false, false, "manpao", "yubeipao", "paoqian", "manpao"},
        {1, false, false, "manpao", "yubeipao", "paoqian", "manpao"},
        {2, true, false, "pao", "daiji", "daiji", ""},
        {3, true, false, "pao", "daiji", "daiji", ""},
        {4, true, true, "pao", "daiji", "daiji", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("role " + std::to_string(c.role));
        ZelqData::getInstance()->setCurrentRole(c.role);
        // The argument is kept as the build name and has no influence on the art, which a
        // meaningless name makes plain.
        const PlayerData::BuildInfo info = PlayerData::getInstance()->retrieveBuildInfo("ignored");
        EXPECT_EQ(info.m_artName, "zhujue_dongzuo_" + std::to_string(c.role));
        EXPECT_FLOAT_EQ(info.m_contactSize.width, 50.0f);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, 120.0f);
        EXPECT_EQ(PlayerData::getInstance()->getBuildName(), "ignored");
        EXPECT_EQ(PlayerData::getInstance()->canChangeToBall(), c.ball);
        EXPECT_EQ(PlayerData::getInstance()->canChangeToFlyer(), c.flyer);

        // Fetched again for each role, after the role has been stored.
        playAnimationData* names = PlayerData::getInstance()->getPlayAnimationData();
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->m_run, c.run);
        EXPECT_EQ(names->m_basicRun, c.run);
        EXPECT_EQ(names->m_ready, c.ready);
        EXPECT_EQ(names->m_preparation1, c.prep);
        EXPECT_EQ(names->m_spareRun, c.spare);
        EXPECT_EQ(names->m_headArt, "zhujue_tou_lian_" + std::to_string(c.role));
        // Shared by both sets.
        EXPECT_EQ(names->m_idle, "daiji");
        EXPECT_EQ(names->m_death, "death");
        EXPECT_EQ(names->m_midRun, "pao");
        EXPECT_EQ(names->m_waterEntryBuffer, "luoshui_huanchong_a");
        EXPECT_EQ(names->m_ridXunmenglongRun, "xunmenglong_run");
        EXPECT_EQ(names->m_throw, "rengbiaoqiang");
    }
}

TEST_F(PlayerDataTest, NewerSetEmptiesTheWaterEntryAndLeavingNames) {
    ZelqData::getInstance()->setCurrentRole(1);
    // No build lookup has run in this test, so the set follows from the stored role alone. The
    // first set is checked in full before the role changes.
    playAnimationData* classic = PlayerData::getInstance()->getPlayAnimationData();
    EXPECT_EQ(classic->m_fastRun, "kuaipao");
    EXPECT_EQ(classic->m_headBounceLanding, "manpao_caitou_huanchong");
    EXPECT_EQ(classic->m_enterWater, "luoshui_rushui_");
    EXPECT_EQ(classic->m_startRun, "paoqi");

    ZelqData::getInstance()->setCurrentRole(3);
    playAnimationData* newer = PlayerData::getInstance()->getPlayAnimationData();
    EXPECT_EQ(newer->m_fastRun, "pao");
    EXPECT_EQ(newer->m_headBounceLanding, "pao_zhaodi");
    EXPECT_EQ(newer->m_slowSwim, "swim");
    // The newer set leaves these names empty, so code that plays them must cope with an empty
    // name. The entry buffer below is still filled.
    EXPECT_TRUE(newer->m_enterWater.empty());
    EXPECT_TRUE(newer->m_leaveWaterFront.empty());
    EXPECT_TRUE(newer->m_swimRevive.empty());
    EXPECT_EQ(newer->m_waterEntryBuffer, "luoshui_huanchong_a");
    EXPECT_EQ(newer->m_startRun, "pao");
    EXPECT_EQ(newer->m_revive, "fuhuo");
}

TEST_F(PlayerDataTest, AStoredRoleOutOfRangeFallsBackToTheFirstRole) {
    // Role 9 is outside 0 to 4 and must read as role 0, for the art and for the head art alike;
    // the "player_10" passed below does not count.
    ZelqData::getInstance()->setCurrentRole(9);
    EXPECT_EQ(PlayerData::getInstance()->retrieveBuildInfo("player_10").m_artName, "zhujue_dongzuo_0");
    EXPECT_EQ(PlayerData::getInstance()->getPlayAnimationData()->m_headArt, "zhujue_tou_lian_0");
}

TEST_F(PlayerDataTest, RandomPreparationDrawsBothForTheFirstSet) {
    ZelqData::getInstance()->setCurrentRole(0);
    playAnimationData* names = PlayerData::getInstance()->getPlayAnimationData();
    // Written through the returned pointer, so the draw below must read the same object.
    names->m_preparation2 = "second";  // the two names are equal in the set itself
    // A fixed seed makes the draws the same on each run.
    engine::Random::seed(11);
    int first = 0, second = 0;
    // The conditional picks one of the two counters, and the increment applies to the one picked.
    for (int i = 0; i < 400; ++i) (names->getRandPreparationStr() == "second" ? second : first)++;
    // An even draw gives about 200 of each in 400 tries, with a spread of about 10, so 150 leaves
    // wide room and still catches a draw that favours one name.
    EXPECT_GT(first, 150);
    EXPECT_GT(second, 150);
}

}  // namespace
