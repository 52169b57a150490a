// CaveRunConfig and ForestRunConfig: the default stage's scheduler with each stage's folder,
// placements (obstacle shifts, props 80 px lower, villager speeds), the cave without rest
// segments, the earlier start of water and the gold-only wide water segments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Base/ZelqData.h"
#include "RunMapTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/testing/Harness.h"
#include "run/CaveRunConfig.h"
#include "run/ForestRunConfig.h"

using namespace engine;
using runmap::Recorder;

namespace {

// One segment of every placement the stages treat differently, at seat x 500 (the villager at 700).
const char* const kSegment = R"({"mapw": 1280, "data": [{"blockitems": [
    {"x": 500, "y": 100, "blockname": "s/obstacles_25.png"},
    {"x": 500, "y": 100, "blockname": "s/obstacles_32.png"},
    {"x": 500, "y": 100, "blockname": "s/obstacles_27.png"},
    {"x": 500, "y": 100, "blockname": "s/obstacles_43.png"},
    {"x": 500, "y": 100, "blockname": "s/obstacles_30.png"},
    {"x": 500, "y": 300.5, "blockname": "s/prop_03.png"},
    {"x": 700, "y": 0, "blockname": "s/villager_02.png"}]}]})";

// Gives the three stage configs the same segment file, a fixed random seed and a recording audio
// backend, so that differing placements come from the stages' own rules. TearDown() undoes the
// set-up in reverse, dropping the harness before the temporary resources.
class CaveForestConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        runmap::resetSchedulerFlags();
        srand48(3);
        for (const char* folder : {RushRunConfig::FOLDER, CaveRunConfig::FOLDER, ForestRunConfig::FOLDER})
            m_res->write(std::string(folder) + "seg.txt", kSegment);
    }
    void TearDown() override {
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        m_harness.reset();
        m_res.reset();
    }
    // Frames with the hero moving on by dx until he reaches x; the run's metres follow him.
    static void runTo(RushRunConfig& config, Recorder& run, float x, float dx = 12) {
        while (run.heroX < x) {
            run.heroX += dx;
            // The distance is set before update() so that the scheduler sees metres and hero
            // position of the same frame. 32 px make one metre, less 9.5: x 1280 gives 40 - 9.5 =
            // 30.5.
            ZelqData::getInstance()->setPlayerDistance(run.heroX / 32 - 9.5f);
            config.update(1.0f / 60);
        }
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
};

}  // namespace

TEST_F(CaveForestConfigTest, PlacementsFollowEachStagesRules) {
    RushRunConfig rush;
    CaveRunConfig cave;
    ForestRunConfig forest;
    Recorder onRush, onCave, onForest;
    rush.setRushRun(&onRush);
    cave.setRushRun(&onCave);
    forest.setRushRun(&onForest);
    rush.updateRunwayElements("seg.txt", false);
    cave.updateRunwayElements("seg.txt", false);
    forest.updateRunwayElements("seg.txt", false);

    // X = 0 + 1080 + 500; kinds in file order: stoneup2, boy_girl of 3, shortstonebottom,
    // obstacles_43, back_pig.
    const float x = 1580;
    // Each row adds one stage's shifts to x, in the order of the file. The second barrier, for
    // example, lands at 1580 + 180 = 1760 on the default stage, at 1630 in the cave and at 1820 in
    // the forest.
    const float rushX[] = {x, x + 180, x, x, x + 100};
    const float caveX[] = {x - 200, x + 50, x + 50, x, x};
    const float forestX[] = {x, x + 240, x, x + 100, x};
    ASSERT_EQ(onCave.barriers.size(), 5u);
    ASSERT_EQ(onForest.barriers.size(), 5u);
    ASSERT_EQ(onRush.barriers.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(onCave.barriers[i].m_name);
        EXPECT_FLOAT_EQ(onRush.barriers[i].m_position.x, rushX[i]);
        EXPECT_FLOAT_EQ(onCave.barriers[i].m_position.x, caveX[i]);
        EXPECT_FLOAT_EQ(onForest.barriers[i].m_position.x, forestX[i]);
        EXPECT_FLOAT_EQ(onCave.barriers[i].m_position.y, 0);
        EXPECT_EQ(onCave.barriers[i].m_variantCount, onRush.barriers[i].m_variantCount);
    }
    EXPECT_EQ(onCave.barriers[1].m_variantCount, 3);

    // Props stand 80 px lower on both (100 on the default stage), the fraction dropped.
    ASSERT_EQ(onCave.props.size(), 1u);
    // Worked from the file's y of 300.5: 300.5 - 100 = 200.5 becomes 200, and 300.5 - 80 = 220.5
    // becomes 220.
    EXPECT_FLOAT_EQ(onRush.props[0].m_position.y, 200);
    EXPECT_FLOAT_EQ(onCave.props[0].m_position.y, 220);
    EXPECT_FLOAT_EQ(onForest.props[0].m_position.y, 220);

    // Villagers run at 100 to 299 px/s instead of 150.
    ASSERT_EQ(onCave.villagers.size(), 1u);
    EXPECT_FLOAT_EQ(onRush.villagers[0].m_speed, 150);
    // The speed varies within a range on these two stages, so its bounds are checked and not one
    // value.
    for (const Recorder* run : {&onCave, &onForest}) {
        EXPECT_GE(run->villagers[0].m_speed, 100);
        EXPECT_LE(run->villagers[0].m_speed, 299);
        EXPECT_FLOAT_EQ(run->villagers[0].m_position.y, 0);
    }
    // getErrorX() returns the shift alone: the 240 equals forestX[1] - x, although the barrier
    // passed in has already been moved by it.
    EXPECT_FLOAT_EQ(ForestRunConfig::getErrorX(onForest.barriers[1]), 240);
}

TEST(CaveRunConfigErrorX, KindsTheCaveShifts) {
    // The shift is looked up by the kind's name; obstacles_43 and an empty name get 0. The forest,
    // by contrast, moves obstacles_43 by 100.
    const struct {
        const char* kind;
        float shift;
    } cases[] = {{"stoneup3", -200}, {"obstacles_28", -170}, {"tallstonebottom", 50}, {"obstacles_40", 40},
                 {"obstacles_43", 0}, {"", 0}};
    for (const auto& c : cases) {
        BarrierInfo info;
        info.m_name = c.kind;
        EXPECT_FLOAT_EQ(CaveRunConfig::getErrorX(info), c.shift) << c.kind;
    }
}

TEST_F(CaveForestConfigTest, TheCaveNeverRestsAndBothDrawTheirFirstGroup) {
    int forestRests = 0;
    // Twelve seeds vary the random draws. The forest's rest segments are summed over all of them,
    // since a single seed may draw none, while the cave's files are checked for every seed.
    for (long seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        srand48(seed);
        CaveRunConfig cave;
        ForestRunConfig forest;
        EXPECT_EQ(cave.getGroupNumber(), 0);
        EXPECT_EQ(forest.getGroupNumber(), 0);
        Recorder onCave, onForest;
        cave.setRushRun(&onCave);
        forest.setRushRun(&onForest);
        runTo(cave, onCave, 60000);
        runTo(forest, onForest, 60000);
        ASSERT_GE(onCave.files.size(), 4u);
        EXPECT_EQ(onCave.files[0], "waterelements_0.txt");
        EXPECT_EQ(onCave.files[1], "waterelements_0.txt");
        for (const std::string& name : onCave.files) {
            // A name may contain _0.txt just when it is waterelements_0.txt, where the match
            // begins at 13, the length of waterelements. A rest segment such as elements1_0.txt
            // would match at 9 instead of npos and fail.
            EXPECT_EQ(name.find("_0.txt"), name.rfind("waterelements_0.txt", 0) == 0 ? 13u : std::string::npos)
                << name;
        }
        for (const std::string& name : onForest.files) forestRests += name == "elements1_0.txt" || name == "elements2_0.txt";
    }
    EXPECT_GT(forestRests, 0) << "the forest keeps the default stage's rest segments";
}

TEST_F(CaveForestConfigTest, WaterStartsAfterThirtyMetresWithGoldOnlyWideSegments) {
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentSceneName("water");
    data->setWaterStartPoint(0);
    CaveRunConfig cave;
    Recorder onCave;
    cave.setRushRun(&onCave);
    // Seeded again after the config is built, so draws made during construction cannot alter the
    // run.
    srand48(11);
    runTo(cave, onCave, 60000);
    ASSERT_FALSE(onCave.files.empty());
    int starts = 0;
    int wide = 0;
    for (const std::string& name : onCave.files) {
        // The whole name has to match: names beginning with waterelements_0_ share most of it but
        // are not the start of water.
        starts += name == "waterelements_0.txt";
        wide += name.rfind("watergold_", 0) == 0;
    }
    // Only the read at x 0 is the start of water: the next one, at x 1280, is 30.5 m in (on the
    // default stage both are, as 130 m are).
    EXPECT_EQ(starts, 1);
    EXPECT_GT(wide, 0);
    EXPECT_EQ(onCave.files[1].rfind("waterelements_0_", 0), 0u) << onCave.files[1];
}

TEST_F(CaveForestConfigTest, EachStageCountsItsOwnCatchPetTicks) {
    // Reports a catch pet at every query and counts the barriers it is asked to make, leaving the
    // rest to Recorder.
    class CatchRun : public Recorder {
    public:
        bool hasCatchPet() override { return true; }
        void generateCatchPetBarrier() override { ++barriersMade; }
        int barriersMade = 0;
    };
    ZelqData::getInstance()->setIsCatchPet(true);
    // The counters are static and outlive a config, so all three are set by hand. Updating the
    // cave config must leave the forest's 50 and the default stage's 7 as they are.
    CaveRunConfig::m_catchPetTick = 0;
    ForestRunConfig::m_catchPetTick = 50;
    RushRunConfig::m_catchPetTick = 7;
    CaveRunConfig cave;
    CatchRun run;
    cave.setRushRun(&run);
    for (int i = 0; i < 150; ++i) cave.update(1.0f / 60);
    EXPECT_EQ(run.barriersMade, 2);
    EXPECT_EQ(CaveRunConfig::m_catchPetTick, 50);
    EXPECT_EQ(ForestRunConfig::m_catchPetTick, 50);
    EXPECT_EQ(RushRunConfig::m_catchPetTick, 7);
    // ZelqData is one shared instance, so a flag left on would carry over into later tests.
    ZelqData::getInstance()->setIsCatchPet(false);
}
