// The generated content of the cave and the forest: every segment file their scheduler can
// compose exists and parses, names only elements the run loading prepares art for on that stage,
// leaves a landing hero room between obstacles, and every strip of the stage's mode finds its
// pictures in the sheets the run loading preloads for the stage, as the hero's looping effects
// find every frame of theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../game/RunMapTestSupport.h"
#include "GeneratedMapsFixture.h"
#include "Base/LoadingScene.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "actors/BarrierData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"
#include "run/CaveRun.h"
#include "run/CaveRunConfig.h"
#include "run/ContinuousLayer.h"
#include "run/ElementGenerator.h"
#include "run/ForestRun.h"
#include "run/ForestRunConfig.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"

using namespace engine;
using runmap::Recorder;

namespace {

// Every name the cave's or the forest's scheduler composes, by their rules.
std::vector<std::string> composableSegments(bool rests) {
    // The cave list (`rests` false) has 177 names: 1 opening file, 90 land, 11 daoju, 15 + 45
    // water, 10 watergold and 5 waterdaoju. The forest has 180.
    std::vector<std::string> names = {"waterelements_0.txt"};
    // With `rests`, group 0 of each band joins in, such as elements2_0.txt. Without it the groups
    // start at 1, so the test does not demand those files of the cave.
    for (int band = 1; band <= 3; ++band)
        for (int group = rests ? 0 : 1; group <= 30; ++group)
            names.push_back("elements" + std::to_string(band) + "_" + std::to_string(group) + ".txt");
    // Numbers below ten are padded to two digits, giving daoju_06.txt but daoju_10.txt, and 7 is
    // left out.
    for (int n = 0; n <= 11; ++n)
        if (n != 7) names.push_back(std::string("daoju_") + (n < 10 ? "0" : "") + std::to_string(n) + ".txt");
    for (int g = 1; g <= 15; ++g) names.push_back("waterelements_0_" + std::to_string(g) + ".txt");
    for (int g = 1; g <= 45; ++g) names.push_back("waterelements_" + std::to_string(g) + ".txt");
    for (int g = 1; g <= 10; ++g) names.push_back("watergold_" + std::to_string(g) + ".txt");
    for (int k : {1, 2, 4, 6, 7}) names.push_back("waterdaoju_0" + std::to_string(k) + ".txt");
    return names;
}

// One stage under test. `folder` is put straight in front of a segment name, so it must bring its
// own closing separator; `rests` is passed to composableSegments().
struct StageCase {
    int stage;
    const char* folder;
    bool rests;
};
const StageCase kStages[] = {{1, CaveRunConfig::FOLDER, false}, {2, ForestRunConfig::FOLDER, true}};

// The armature package a runway element of a segment needs.
std::string packageOf(const Seat& seat) {
    // The art comes from the barrier catalogue by kind and variant count together, so the same
    // kind with another count is looked up separately. Categories other than obstacles and pet
    // give an empty string, which the caller takes as nothing to check.
    if (seat.m_category == "obstacles") {
        const std::string art = BarrierData::getInstance()->retrieveBuildInfo(seat.m_kind, seat.m_variantCount).m_artName;
        return "role/barrier/" + art;
    }
    if (seat.m_category == "pet") return "role/pet/" + seat.m_kind + "/" + seat.m_kind;
    return std::string();
}

// Only the sheets of the pictures the run loading decodes for `stage` in the frame cache.
void loadOnlyRunSheets(int stage) {
    // The cache is shared by the whole process. Without emptying it first, frames left by an
    // earlier stage or test could stand in for a sheet this stage's list lacks.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    // The last four characters are cut off, so the list's names must end in a three-letter
    // extension: a.png becomes a.plist. A failed load is not reported here; it shows later as a
    // missing frame.
    for (const std::string& texture : LoadingScene::runTextureList(stage))
        cache->addSpriteFramesWithFile(texture.substr(0, texture.size() - 4) + ".plist");
}

class StageMaps : public mapsflow::GeneratedMaps {
protected:
    StageMaps() : GeneratedMaps(std::string(CaveRunConfig::FOLDER) + "waterelements_0.txt") {}
    void TearDown() override {
        // The stage number lives in a singleton that outlasts the test, so it goes back to 0 for
        // whichever test runs next.
        ZelqData::getInstance()->setCurrentStage(0);
        GeneratedMaps::TearDown();
    }
};

}  // namespace

TEST_F(StageMaps, EverySegmentExistsAndNamesOnlyWhatTheStageLoads) {
    const std::set<std::string> land = {"gold", "prop", "obstacles", "villager", "pet"};
    const std::set<std::string> water = {"gold", "prop", "watergold", "waterobstacles", "watervillager"};
    for (const StageCase& c : kStages) {
        SCOPED_TRACE(c.stage);
        std::set<std::string> loaded;
        // The lists of roles 0 to 4 are merged, so a package counts as loaded when the list of at
        // least one role names it.
        for (int role = 0; role <= 4; ++role)
            for (const std::string& name : LoadingScene::runArmatureList(c.stage, role, 1)) loaded.insert(name);
        std::set<std::string> kinds;
        for (const std::string& name : composableSegments(c.rests)) {
            SCOPED_TRACE(name);
            const std::string path = std::string(c.folder) + name;
            ASSERT_TRUE(FileUtils::getInstance()->isFileExist(path));
            ElementGenerator reader;
            reader.getElementPostion(path.c_str());
            EXPECT_FALSE(reader.m_seats.empty());
            EXPECT_GE(reader.m_segmentWidth, 1280.0f);
            // The prefix must match at position 0: waterelements_3.txt contains "elements", but
            // only from position 5, so it is water. waterelements_0.txt is the exception, held to
            // the land categories despite its name.
            const bool onLand = name.rfind("elements", 0) == 0 || name.rfind("daoju_", 0) == 0 ||
                                name == "waterelements_0.txt";
            for (const Seat& seat : reader.m_seats) {
                EXPECT_FALSE(seat.m_kind.empty()) << seat.m_category;
                EXPECT_TRUE((onLand ? land : water).count(seat.m_category)) << seat.m_category;
                const std::string package = packageOf(seat);
                if (!package.empty()) {
                    EXPECT_TRUE(loaded.count(package)) << seat.m_kind << " needs " << package;
                }
                if (seat.m_category == "obstacles" || seat.m_category == "pet") kinds.insert(seat.m_kind);
            }
            if (name.rfind("watergold_", 0) == 0) {
                EXPECT_GE(reader.m_segmentWidth, 2560.0f);
            }
        }
        // Kinds are gathered over all segments of the stage, so this catches content whose files
        // each pass but together show too little variety.
        EXPECT_GE(kinds.size(), 6u) << "the stage's obstacles and mount all appear";
    }
}

TEST_F(StageMaps, ALongRunLeavesRoomToLandBetweenObstacles) {
    for (const StageCase& c : kStages) {
        SCOPED_TRACE(c.stage);
        // Reseeding inside the loop gives both stages the same random sequence, whatever ran
        // before.
        srand48(5);
        Recorder run;
        // Declared after the recorder, the config is destroyed before the object it points to.
        std::unique_ptr<RushRunConfig> config;
        if (c.stage == 1) config = std::make_unique<CaveRunConfig>();
        else config = std::make_unique<ForestRunConfig>();
        config->setRushRun(&run);
        while (run.heroX < 160000) {
            // 12 px per 1/60 s step is 720 px/s. The distance is set before the update so that it
            // matches the hero's new position; at 3200 px it is 90.5.
            run.heroX += 12;
            ZelqData::getInstance()->setPlayerDistance(run.heroX / 32 - 9.5f);
            config->update(1.0f / 60);
        }
        std::vector<std::pair<float, float>> extents;
        for (const BarrierInfo& b : run.barriers) {
            const float w = BarrierData::getInstance()->retrieveBuildInfo(b.m_name, b.m_variantCount).m_contactSize.width;
            // Groups of three or five take at least 400 or 600 px, even if the catalogue's contact
            // width is smaller. A group of three with width 100 at x 5000 spans 4800 to 5200.
            const float half = std::max(w, b.m_variantCount == 5 ? 600.0f : (b.m_variantCount == 3 ? 400.0f : 0.0f)) / 2;
            extents.push_back({b.m_position.x - half, b.m_position.x + half});
        }
        std::sort(extents.begin(), extents.end());
        // This also guards the gap check below: with fewer than two obstacles `tightest` would
        // stay at 1e9 and pass.
        ASSERT_GT(extents.size(), 100u);
        float tightest = 1e9f;
        // Sorted by left edge, neighbours are compared edge to edge; overlapping obstacles give a
        // negative gap and fail.
        for (size_t i = 1; i < extents.size(); ++i) tightest = std::min(tightest, extents[i].first - extents[i - 1].second);
        EXPECT_GE(tightest, 400.0f);
        EXPECT_FALSE(run.mounts.empty());
        EXPECT_FALSE(run.villagers.empty());
        EXPECT_FALSE(run.props.empty());
    }
}

TEST_F(StageMaps, EveryStripFindsItsPicturesInTheStagesPreload) {
    for (const StageCase& c : kStages) {
        SCOPED_TRACE(c.stage);
        // The stage and its sheets are set before the mode is built, so the strips look up their
        // pictures with only this stage's frames in the cache.
        ZelqData::getInstance()->setCurrentStage(c.stage);
        loadOnlyRunSheets(c.stage);
        Scene* scene = Scene::create();
        m_harness->runScene(scene);
        // The cast gives both branches of the conditional one type, RushRun*.
        RushRun* mode = c.stage == 1 ? static_cast<RushRun*>(new CaveRun()) : new ForestRun();
        mode->addToView(scene, 0);
        mode->buildScene("");
        mode->showScene("default");
        mode->getPerspective()->update(1.0f / 60);
        size_t strips = 0;
        for (const auto& layer : mode->getPerspective()->layers()) {
            // The elements layer and the MornLayer strips are neither checked for sprites nor
            // counted in the totals below.
            if (layer.get() == mode->getElementsLayer() || dynamic_cast<MornLayer*>(layer.get())) continue;
            ++strips;
            EXPECT_FALSE(layer->sprites().empty()) << "strip " << strips << " found no picture";
        }
        EXPECT_EQ(strips, c.stage == 1 ? 7u : 21u);
        mode->release();
    }
}

// The looping effects of the hero and his pet's skill play every frame of their ranges from the
// sheets of the run loading: the hero's dash (0-7) and the pet's dash trail (1-12) share one.
TEST_F(StageMaps, TheHerosEffectsFindEveryFrameOfTheirRangesInTheRunsSheets) {
    loadOnlyRunSheets(0);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    struct Effect {
        const char* format;
        int from, to;
    };
    // Both ends of a range are included, and each format must hold exactly one %d. The two chongci
    // ranges together require frames 0 to 12.
    for (const Effect& e : {Effect{"chongci%d.png", 0, 7}, Effect{"chongci%d.png", 1, 12}, Effect{"eddy%d.png", 0, 7},
                            Effect{"wudi%d.png", 1, 5}, Effect{"xijin%d.png", 1, 13}, Effect{"Spout_%d.png", 0, 17},
                            Effect{"attackbyarrow_%d.png", 0, 5}, Effect{"finishtask%d.png", 0, 19},
                            Effect{"proploop%d.png", 0, 7}, Effect{"prop_diffuse%d.png", 0, 6}}) {
        for (int i = e.from; i <= e.to; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, e.format, i);
            EXPECT_NE(cache->getSpriteFrameByName(name), nullptr) << name;
        }
    }
}
