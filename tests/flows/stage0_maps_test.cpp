// The generated map content of the default stage: every segment file the scheduler can compose
// exists and parses, the tile lists cycle cleanly over frames that exist, and a long run laid
// out by the real scheduler leaves a hero room to land between obstacles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../game/RunMapTestSupport.h"
#include "GeneratedMapsFixture.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"
#include "run/ElementGenerator.h"
#include "run/RushRunConfig.h"

using namespace engine;

namespace {

// Every name the default-stage scheduler composes, by its rules.
std::vector<std::string> composableSegments() {
    std::vector<std::string> names = {"waterelements_0.txt"};
    for (int band = 1; band <= 3; ++band)
        for (int group = 0; group <= 30; ++group)
            names.push_back("elements" + std::to_string(band) + "_" + std::to_string(group) + ".txt");
    for (int n = 0; n <= 11; ++n)
        if (n != 7) names.push_back(std::string("daoju_") + (n < 10 ? "0" : "") + std::to_string(n) + ".txt");
    for (int g = 1; g <= 15; ++g) names.push_back("waterelements_0_" + std::to_string(g) + ".txt");
    for (int g = 1; g <= 45; ++g) names.push_back("waterelements_" + std::to_string(g) + ".txt");
    for (int k : {1, 2, 4, 6, 7}) names.push_back("waterdaoju_0" + std::to_string(k) + ".txt");
    return names;
}

bool isLandSegment(const std::string& name) { return name.rfind("elements", 0) == 0 || name.rfind("daoju_", 0) == 0; }

// Contact widths of the barrier catalogue, by kind and figures.
float barrierWidth(const BarrierInfo& b) {
    static const std::map<std::string, float> single = {
        {"short", 10},        {"tall", 10},         {"back_yangtuo", 100}, {"back_pig", 100},
        {"back_qiuyu", 100},  {"obstacles_41", 130}, {"obstacles_42", 100}, {"obstacles_43", 30}};
    const auto found = single.find(b.m_name);
    if (found != single.end()) return found->second;
    if (b.m_name.rfind("boy_girl", 0) == 0) return b.m_variantCount == 5 ? 600 : (b.m_variantCount == 3 ? 400 : 260);
    return 10;
}

// Element kinds whose art the run loading prepares for the default stage.
const std::set<std::string> kStage0Barriers = {"short",        "tall",         "obstacles_41",     "obstacles_42",
                                               "obstacles_43", "back_yangtuo", "boy_girl_yangtuo", "back_pig",
                                               "boy_girl"};
const std::set<std::string> kStage0Mounts = {"tiaodan", "caonima"};

using runmap::Recorder;

class Stage0Maps : public mapsflow::GeneratedMaps {
protected:
    Stage0Maps() : GeneratedMaps(std::string(RushRunConfig::FOLDER) + "waterelements_0.txt") {}

    // The records one segment file gives as the first read of a run (segment start 0).
    static Recorder place(const std::string& name) {
        Recorder recorder;
        RushRunConfig config;
        config.setRushRun(&recorder);
        config.updateRunwayElements(name, false);
        return recorder;
    }
};

TEST_F(Stage0Maps, EverySegmentTheSchedulerCanComposeExistsAndParses) {
    const std::set<std::string> landCategories = {"gold", "prop", "obstacles", "villager", "pet"};
    const std::set<std::string> waterCategories = {"gold", "prop", "watergold", "waterobstacles", "watervillager"};
    for (const std::string& name : composableSegments()) {
        SCOPED_TRACE(name);
        const std::string path = std::string(RushRunConfig::FOLDER) + name;
        ASSERT_TRUE(FileUtils::getInstance()->isFileExist(path));
        ElementGenerator reader;
        reader.getElementPostion(path.c_str());
        EXPECT_FALSE(reader.m_seats.empty());
        EXPECT_GE(reader.m_segmentWidth, 1280.0f);
        const bool land = isLandSegment(name) || name == "waterelements_0.txt";
        const bool water = !isLandSegment(name);
        for (const Seat& seat : reader.m_seats) {
            EXPECT_FALSE(seat.m_kind.empty()) << seat.m_category;
            const bool known = (land && landCategories.count(seat.m_category)) ||
                               (water && waterCategories.count(seat.m_category));
            EXPECT_TRUE(known) << seat.m_category;
            EXPECT_GE(seat.m_x, 0.0f);
            EXPECT_LT(seat.m_x, reader.m_segmentWidth);
            if (seat.m_category == "obstacles") {
                EXPECT_TRUE(kStage0Barriers.count(seat.m_kind)) << seat.m_kind;
            }
            if (seat.m_category == "pet") {
                EXPECT_TRUE(kStage0Mounts.count(seat.m_kind)) << seat.m_kind;
            }
        }
    }
}

TEST_F(Stage0Maps, LandSegmentsLeaveRoomToLandAcrossAnyOrder) {
    // Within a segment obstacles stand well apart, and every obstacle keeps off both ends, so
    // whatever segment follows, a landing hero has room before the next one.
    for (const std::string& name : composableSegments()) {
        if (name.rfind("elements", 0) != 0) continue;
        SCOPED_TRACE(name);
        const Recorder placed = place(name);
        std::vector<std::pair<float, float>> extents;
        for (const BarrierInfo& b : placed.barriers) {
            const float w = barrierWidth(b);
            extents.push_back({b.m_position.x - w / 2 - 1080, b.m_position.x + w / 2 - 1080});
        }
        std::sort(extents.begin(), extents.end());
        for (size_t i = 0; i < extents.size(); ++i) {
            EXPECT_GE(extents[i].first, 250.0f);
            EXPECT_LE(extents[i].second, 1030.0f);
            if (i > 0) {
                EXPECT_GE(extents[i].first - extents[i - 1].second, 500.0f);
            }
        }
        EXPECT_GT(placed.coins.size(), 5u);
    }
}

TEST_F(Stage0Maps, LongRunThroughEveryBandIsLaidOutAndPlayable) {
    for (long seed : {1L, 2L, 3L}) {
        srand48(seed);
        Recorder run;
        RushRunConfig config;
        config.setRushRun(&run);
        ZelqData::getInstance()->setCurrentSceneName("default");
        while (run.heroX < 160000) {
            run.heroX += 12;
            ZelqData::getInstance()->setPlayerDistance(run.heroX / 32 - 9.5f);
            config.update(1.0f / 60);
        }
        SCOPED_TRACE(seed);
        for (const std::string& name : run.files) {
            EXPECT_TRUE(FileUtils::getInstance()->isFileExist(std::string(RushRunConfig::FOLDER) + name)) << name;
        }
        std::vector<std::pair<float, float>> extents;
        for (const BarrierInfo& b : run.barriers) {
            const float w = barrierWidth(b);
            extents.push_back({b.m_position.x - w / 2, b.m_position.x + w / 2});
        }
        std::sort(extents.begin(), extents.end());
        ASSERT_GT(extents.size(), 100u);
        float tightest = 1e9f;
        for (size_t i = 1; i < extents.size(); ++i) tightest = std::min(tightest, extents[i].first - extents[i - 1].second);
        // At a running speed of 600 to 750 px/s a single jump carries the hero about 470 to
        // 590 px; 500 px of ground between obstacles lets him land and jump again.
        EXPECT_GE(tightest, 500.0f);
        EXPECT_GT(run.coins.size(), 2000u);
        EXPECT_FALSE(run.props.empty());
        EXPECT_FALSE(run.mounts.empty());
        EXPECT_FALSE(run.villagers.empty());
    }
}

TEST_F(Stage0Maps, TileListsCycleOverFramesThatExist) {
    const char* sheets[] = {"background/stage1/land/stage1_islandlayer.plist",
                            "background/stage1/land/stage1_flowerlayer.plist",
                            "background/stage1/water/stage1_water_flowerfarlayer.plist",
                            "background/stage1/water/stage1_water_flowermidlayer.plist",
                            "background/stage1/water/stage1_water_flowernearlayer.plist"};
    for (const char* sheet : sheets) ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
    const char* lists[] = {"stage1_land_islandsmalltile.txt", "stage1_land_islandbigtile.txt",
                           "stage1_land_rushlayertile.txt",   "water_farFlowerTile.txt",
                           "water_midFlowerTile.txt",         "water_nearFlowerTile.txt"};
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        ElementGenerator tiles;
        tiles.init(list);
        // Exactly the four blocks the strips cycle through.
        ASSERT_EQ(tiles.blockCount(), 4u);
        float cycle = 0;
        for (size_t b = 0; b < 4; ++b) {
            MornBlock* block = tiles.blockAt(b);
            EXPECT_GT(block->width(), 0.0f);
            EXPECT_GT(block->boxCount(), 0u);
            cycle += block->width();
            while (MornBox* box = block->nextMornbox()) {
                EXPECT_LT(box->getBaseTilePos().x, block->width());
                for (const MornItemInfo& item : box->items()) {
                    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(item.m_name), nullptr) << item.m_name;
                }
            }
            block->resetPointer();
        }
        // A box is laid out from screen 3555 and taken off at -1900: one cycle of the four
        // blocks must be wider, or a box would be wanted in two places at once.
        EXPECT_GT(cycle, 3555.0f + 1900.0f);
    }
}

}  // namespace
