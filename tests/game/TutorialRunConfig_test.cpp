// The tutorial's scheduler: it names its one segment once and reads nothing in a run; its reader
// places a tutorial segment by the tutorial's own rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunMapTestSupport.h"
#include "Base/ZelqData.h"
#include "engine/testing/Harness.h"
#include "run/TutorialRunConfig.h"

using namespace engine;

namespace {

// Hooks the config up to a recorder in place of a run, so whatever the config spawns or reports
// can be read back from the lists in m_run.
class TutorialRunConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        ZelqData* data = ZelqData::getInstance();
        // These values sit in a singleton that TearDown does not reset, so each test sets them
        // again.
        data->setCurrentSceneName("default");
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        m_config.setRushRun(&m_run);
        // A fixed seed makes the lrand48 family repeat its draws from test to test.
        srand48(3);
    }
    void TearDown() override { m_res.reset(); }

    std::unique_ptr<runmap::TempResources> m_res;
    runmap::Recorder m_run;
    TutorialRunConfig m_config;
};

TEST_F(TutorialRunConfigTest, NamesItsSegmentOnceOnLandAndReadsNothing) {
    EXPECT_EQ(m_config.getGroupNumber(), 1);
    ZelqData::getInstance()->setCurrentSceneName("water");
    m_config.update(0);
    EXPECT_FALSE(m_config.isDone()) << "only land names the segment";
    // The counter reads 2 here although nothing was named, goes to 3 with the update that names
    // the segment, and then stays there.
    EXPECT_EQ(m_config.getAdvanceCounter(), 2);
    ZelqData::getInstance()->setCurrentSceneName("default");
    m_config.update(0);
    EXPECT_TRUE(m_config.isDone());
    EXPECT_EQ(m_config.getComposedName(), "elements_1.txt");
    EXPECT_EQ(m_config.getAdvanceCounter(), 3);
    // The hero covers 100 * 500 = 50000, so a scheduler that still followed the distance would
    // move the counter or the trigger, or spawn something.
    for (int i = 0; i < 100; ++i) {
        m_run.heroX += 500;
        m_config.update(0);
    }
    EXPECT_EQ(m_config.getAdvanceCounter(), 3);
    EXPECT_EQ(m_config.getTrigger(), 0.0f);
    EXPECT_TRUE(m_run.files.empty());
    EXPECT_TRUE(m_run.coins.empty() && m_run.barriers.empty() && m_run.villagers.empty());
}

TEST_F(TutorialRunConfigTest, ASegmentIsPlacedByTheTutorialsRules) {
    auto entry = [](const char* block, float x, float y) {
        return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"blockname\":\"s/" + block + "\"}";
    };
    // Written under FOLDER because updateRunwayElements is given the bare file name.
    m_res->write(std::string(TutorialRunConfig::FOLDER) + "elements_1.txt",
                 "{\"mapw\":2000,\"data\":[{\"blockitems\":[" + entry("gold_01.png", 0, 200) + "," +
                     entry("prop_03.png", 10, 250) + "," + entry("obstacles_35.png", 200, 130) + "," +
                     entry("villager_02.png", 20, 77) + "," + entry("pet_31.png", 30, 99) + "]}]}");
    m_config.updateRunwayElements("elements_1.txt");
    // The start has moved by 1080 before anything is placed: the coin's x is 0 + 1080, its y 200 -
    // 100.
    ASSERT_EQ(m_run.coins.size(), 1u);
    EXPECT_EQ(m_run.coins[0].m_position, Vec2(1080, 100)) << "100 px lower";
    ASSERT_EQ(m_run.props.size(), 1u);
    EXPECT_EQ(m_run.props[0].m_position.x, 1090.0f);
    // A prop's height is drawn, from 70 up to just under 190 above the file's 250, so only its
    // range can be checked.
    EXPECT_GE(m_run.props[0].m_position.y, 320.0f);
    EXPECT_LT(m_run.props[0].m_position.y, 440.0f);
    ASSERT_EQ(m_run.barriers.size(), 1u);
    // 200 + 1080 and 130 - 100: the barrier gets the same shift as the coin.
    EXPECT_EQ(m_run.barriers[0].m_position, Vec2(1280, 30)) << "no correction for the variants";
    ASSERT_EQ(m_run.villagers.size(), 1u);
    // The file's y of 77 is dropped: a villager stands at 0.
    EXPECT_EQ(m_run.villagers[0].m_position, Vec2(1100, 0));
    EXPECT_GE(m_run.villagers[0].m_speed, 100.0f);
    EXPECT_LT(m_run.villagers[0].m_speed, 300.0f);
    ASSERT_EQ(m_run.mounts.size(), 1u);
    EXPECT_EQ(m_run.mounts[0].m_x, 1110.0f);
    EXPECT_TRUE(m_run.files.empty()) << "no map report";
    // The first read moves the start by 1080 and then by the segment's width.
    EXPECT_EQ(m_config.getSegmentStart(), 1080.0f + 2000.0f);
    EXPECT_EQ(m_config.getTrigger(), m_config.getSegmentStart());
    m_config.updateRunwayElements("missing.txt");
    // The 1080 is added on the first read only, otherwise this would be 4160.
    EXPECT_EQ(m_config.getSegmentStart(), 3080.0f) << "a missing file is an empty segment of no width";
}

}  // namespace
