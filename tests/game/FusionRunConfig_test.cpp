// FusionRunConfig: the folder of the current perspective, one land segment for every band, the
// water's gold and prop segments, placements without the stages' shifts and the advance of
// 1080 px plus a fifth of a segment's width. Every file the scheduler may read holds one coin
// whose height names the file, so the coins tell which files were read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/ZelqData.h"
#include "RunMapTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/testing/Harness.h"
#include "run/FusionRunConfig.h"

using namespace engine;
using runmap::Recorder;

namespace {

// The position in this list identifies a file: SetUp turns index i into the height of its coin.
// The list holds 188 names, so indexes stay below the 1000 that separates two folders. A new name
// may go anywhere, but a list of more than 1000 would make the folders' keys collide.
std::vector<std::string> everyName() {
    std::vector<std::string> names = {"waterelements_0.txt"};
    for (int band = 1; band <= 3; ++band)
        for (int g = 0; g <= 30; ++g) names.push_back("elements" + std::to_string(band) + "_" + std::to_string(g) + ".txt");
    for (int n = 0; n <= 11; ++n) {
        // Numbers below 10 get a leading zero, so 7 gives daoju_07.txt and 11 gives daoju_11.txt.
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        names.push_back("daoju_" + number + ".txt");
        names.push_back("waterdaoju_" + number + ".txt");
    }
    for (int g = 1; g <= 15; ++g) names.push_back("waterelements_0_" + std::to_string(g) + ".txt");
    for (int g = 1; g <= 45; ++g) names.push_back("waterelements_" + std::to_string(g) + ".txt");
    for (int g = 1; g <= 10; ++g) names.push_back("watergold_" + std::to_string(g) + ".txt");
    return names;
}

class FusionConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        runmap::resetSchedulerFlags();
        ZelqData::getInstance()->setCurrentPerspective(1);
        // The coin of file i stands at y i (its seat at 100 + i); the folder adds 1000 a step.
        const std::vector<std::string> names = everyName();
        const char* folders[] = {"runwayelementsForest", "runwayelementsRush", "runwayelementsCave"};
        for (int f = 0; f < 3; ++f) {
            for (size_t i = 0; i < names.size(); ++i) {
                // For f = 1 and i = 5 the item is written at y 1105. The placement takes off 100,
                // so the coin stands at 1005, which is the key stored below for
                // runwayelementsRush/elements1_4.txt.
                const int y = 100 + f * 1000 + static_cast<int>(i);
                m_res->write(std::string("mapGround/") + folders[f] + "/" + names[i],
                             "{\"mapw\": 1000, \"data\": [{\"blockitems\": [{\"x\": 10, \"y\": " + std::to_string(y) +
                                 ", \"blockname\": \"s/gold_01.png\"}]}]}");
                m_byY[f * 1000 + static_cast<int>(i)] = std::string(folders[f]) + "/" + names[i];
            }
        }
        // A fixed seed makes draws from the drand48 family repeat from run to run, so the counts
        // the tests compare with stay the same.
        srand48(9);
    }
    void TearDown() override {
        ZelqData::getInstance()->setCurrentPerspective(0);
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        m_harness.reset();
        m_res.reset();
    }
    // Moves the hero in steps of 12 px until he reaches x, so he may end up to 12 px past it. The
    // distance is set before each update, because the update must see the position of its own
    // frame. Nothing happens if he already stands at x or beyond.
    void runTo(FusionRunConfig& config, Recorder& run, float x) {
        while (run.heroX < x) {
            run.heroX += 12;
            ZelqData::getInstance()->setPlayerDistance(run.heroX / 32 - 9.5f);
            config.update(1.0f / 60);
        }
    }
    // The files read, from the coins they left.
    std::vector<std::string> filesRead(const Recorder& run) const {
        // Gives one entry a coin, in the order of run.coins and with repeats kept. A height that
        // belongs to no written file becomes "?", which the land test's name check then rejects.
        std::vector<std::string> files;
        for (const CoinInfo& coin : run.coins) {
            const auto found = m_byY.find(static_cast<int>(coin.m_position.y));
            files.push_back(found == m_byY.end() ? "?" : found->second);
        }
        return files;
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    // Maps the height of a placed coin, folder * 1000 + index, to "folder/file".
    std::map<int, std::string> m_byY;
};

}  // namespace

TEST_F(FusionConfigTest, FolderFollowsThePerspective) {
    EXPECT_STREQ(FusionRunConfig::folderFor(1), "mapGround/runwayelementsRush/");
    EXPECT_STREQ(FusionRunConfig::folderFor(2), "mapGround/runwayelementsCave/");
    EXPECT_STREQ(FusionRunConfig::folderFor(0), "mapGround/runwayelementsForest/");
    // A perspective without a folder of its own falls back to the forest, just as 0 does.
    EXPECT_STREQ(FusionRunConfig::folderFor(7), "mapGround/runwayelementsForest/");
    for (int perspective : {0, 1, 2}) {
        ZelqData::getInstance()->setCurrentPerspective(perspective);
        FusionRunConfig config;
        Recorder run;
        config.setRushRun(&run);
        config.updateRunwayElements("waterelements_0.txt");
        // The check must stop the test here, as the lines below index the first coin.
        ASSERT_EQ(run.coins.size(), 1u);
        const char* expected[] = {"runwayelementsForest", "runwayelementsRush", "runwayelementsCave"};
        EXPECT_EQ(filesRead(run)[0], std::string(expected[perspective]) + "/waterelements_0.txt");
        // Placed 1080 px past the start at y - 100; the next segment 1080 + 1000 / 5 px on.
        EXPECT_FLOAT_EQ(run.coins[0].m_position.x, 1090);
        EXPECT_FLOAT_EQ(config.getSegmentStart(), 1280);
        EXPECT_FLOAT_EQ(config.getTrigger(), 1280);
    }
}

TEST_F(FusionConfigTest, LandReadsOneSegmentForEveryBand) {
    FusionRunConfig config;
    Recorder run;
    config.setRushRun(&run);
    EXPECT_EQ(config.getGroupNumber(), 0);
    // A read moves the start on by 1280 or 1480 px, so 110000 px give roughly 74 to 86 land reads.
    // The limit of 50 below leaves room for that spread.
    runTo(config, run, 110000);
    int land = 0;
    for (const std::string& name : filesRead(run)) {
        const std::string file = name.substr(name.find('/') + 1);
        // A search that may only match at position 0 tests for a prefix. waterelements_0.txt
        // contains "elements" too, but does not start with it and goes to the other branch.
        if (file.rfind("elements", 0) == 0) {
            // The fixture holds files for three bands and 31 groups each, so a read of another
            // band or group would show here under its own name.
            EXPECT_EQ(file, "elements1_4.txt");
            ++land;
        } else {
            EXPECT_TRUE(file == "waterelements_0.txt" || (file.rfind("daoju_", 0) == 0 && file != "daoju_07.txt"))
                << file;
        }
    }
    EXPECT_GT(land, 50);
    // A frame's first read moves the start on by 1080 px, every read by a fifth of its width
    // (200 px here): 1280 for a land read, 1480 with a prop read after it.
    const float before = config.getSegmentStart();
    // The loop ends on the first frame that reads a segment. Comparing floats for equality is
    // exact here, since an untouched start keeps its very value.
    while (config.getSegmentStart() == before) {
        run.heroX += 12;
        ZelqData::getInstance()->setPlayerDistance(run.heroX / 32 - 9.5f);
        config.update(1.0f / 60);
    }
    const float step = config.getSegmentStart() - before;
    EXPECT_TRUE(step == 1280.0f || step == 1480.0f) << step;
    EXPECT_LE(config.getSegmentStart() - run.heroX, 1480.0f);
}

TEST_F(FusionConfigTest, WaterReadsGoldAndPropSegmentsButNeverPropsThreeFiveOrSeven) {
    ZelqData::getInstance()->setCurrentSceneName("water");
    FusionRunConfig config;
    Recorder run;
    config.setRushRun(&run);
    runTo(config, run, 60000);
    int gold = 0;
    int props = 0;
    for (const std::string& name : filesRead(run)) {
        const std::string file = name.substr(name.find('/') + 1);
        // The comparison yields 0 or 1, so adding it counts the gold segments.
        gold += file.rfind("watergold_", 0) == 0;
        if (file.rfind("waterdaoju_", 0) == 0) {
            ++props;
            EXPECT_TRUE(file != "waterdaoju_03.txt" && file != "waterdaoju_05.txt" && file != "waterdaoju_07.txt")
                << file;
        }
        EXPECT_EQ(file.rfind("elements", 0), std::string::npos) << file;
    }
    // Without a read of each kind the checks in the loop would pass on nothing.
    EXPECT_GT(gold, 0);
    EXPECT_GT(props, 0);
}

TEST_F(FusionConfigTest, PlacementsHaveNoStageShifts) {
    // SetUp chose perspective 1, so the segment has to lie in the Rush folder to be found.
    m_res->write("mapGround/runwayelementsRush/seg.txt", R"({"mapw": 1280, "data": [{"blockitems": [
        {"x": 200, "y": 100, "blockname": "s/obstacles_32.png"},
        {"x": 300, "y": 300, "blockname": "s/prop_03.png"},
        {"x": 400, "y": 0, "blockname": "s/villager_02.png"},
        {"x": 500, "y": 250, "blockname": "s/watervillager_03.png"},
        {"x": 600, "y": 250, "blockname": "s/waterobstacles_02.png"}]}]})");
    FusionRunConfig config;
    Recorder run;
    config.setRushRun(&run);
    config.updateRunwayElements("seg.txt");
    ASSERT_EQ(run.barriers.size(), 1u);
    // The figure stands at 200 + 1080 = 1280 and at 100 - 100 = 0.
    EXPECT_EQ(run.barriers[0].m_position, Vec2(1280, 0)) << "no 60 px a figure";
    EXPECT_EQ(run.barriers[0].m_variantCount, 3);
    ASSERT_EQ(run.props.size(), 1u);
    EXPECT_EQ(run.props[0].m_position, Vec2(1380, 200));
    ASSERT_EQ(run.villagers.size(), 2u);
    // This villager's height of 0 stays 0 and does not become -100. The water villager below does
    // lose the 100: 250 gives 150.
    EXPECT_EQ(run.villagers[0].m_position, Vec2(1480, 0));
    // The speed varies, so only its range from 100 to 299 can be checked.
    EXPECT_GE(run.villagers[0].m_speed, 100);
    EXPECT_LE(run.villagers[0].m_speed, 299);
    EXPECT_EQ(run.villagers[1].m_position, Vec2(1580, 150));
    ASSERT_EQ(run.waterBarriers.size(), 1u);
    EXPECT_EQ(run.waterBarriers[0].m_position, Vec2(1680, 150));
    // The width of 1280 adds a fifth, 256 px, which puts the next segment at 1336.
    EXPECT_FLOAT_EQ(config.getSegmentStart(), 1080 + 256);
}
