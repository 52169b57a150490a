// CaveRun, ForestRun and FusionRun: their strip stacks, which strips each sub-scene (and in the
// fusion mode each perspective) shows, and how the strips follow the hero's height (the cave's
// far walls only while the camera follows him).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Base/ZelqData.h"
#include "RunMapTestSupport.h"
#include "RunModeTestSupport.h"
#include "engine/nodes/Scene.h"
#include "run/CaveRun.h"
#include "run/ContinuousLayer.h"
#include "run/ForestRun.h"
#include "run/FusionRun.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"
#include "run/RandomLayer.h"
#include "run/Runway.h"
#include "run/RunwayElementsLayer.h"

using namespace engine;
using runmode::SteadyHero;

namespace {

template <typename Mode>
class StageRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        ZelqData* data = ZelqData::getInstance();
        // The cave runs as stage 1; the forest and the fusion mode share stage 2.
        data->setCurrentStage(std::is_same<Mode, CaveRun>::value ? 1 : 2);
        data->setCurrentSceneName("default");
        data->setIsInWater(false);
        data->setIsVHeadAppear(false);
        data->setIsCatchPet(false);
        data->m_debugDraw = false;
        Scene* scene = Scene::create();
        m_harness->runScene(scene);
        m_run = new Mode();
        m_run->addToView(scene, 0);
        m_hero = runmode::standInHero(m_run);
        m_run->buildScene("");
        m_run->showScene("default");
        m_run->begin();
        runmode::placeHero(m_run, m_hero);
    }
    void TearDown() override {
        // The mode came from new, so this gives back the fixture's own reference, while the
        // harness that runs the scene still exists.
        m_run->release();
        m_harness.reset();
        m_res.reset();
        ZelqData::getInstance()->setCurrentStage(0);
    }
    // One frame with the hero held at height y (the step moves him a little on).
    float frameAt(float y) {
        // Only the height is forced; x keeps what the run has reached. The height returned is read
        // after the step and may differ slightly from y, so callers put the returned value, not y,
        // into their formulas.
        m_hero->moveTo(Vec2(m_hero->position().x, y));
        m_harness->step();
        return m_run->playerDistanceY();
    }
    // Gives the strips in stack order as plain pointers. The mode keeps ownership, so the list is
    // good only while m_run lives.
    std::vector<PerspectiveLayer*> stack() const {
        std::vector<PerspectiveLayer*> out;
        for (const auto& layer : m_run->getPerspective()->layers()) out.push_back(layer.get());
        return out;
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    Mode* m_run = nullptr;
    SteadyHero* m_hero = nullptr;
};

using CaveRunTest = StageRunTest<CaveRun>;
using ForestRunTest = StageRunTest<ForestRun>;
using FusionRunTest = StageRunTest<FusionRun>;

}  // namespace

TEST(CaveRunWalls, FarWallsRiseOnlyOnceTheHeroIsHigh) {
    struct Case {
        float y, v;
    };
    // The distance stays 0 up to a height of 836 and then grows one for one: 900 - 836 = 64 and
    // 1800 - 836 = 964.
    for (const Case& c : {Case{0, 0}, Case{700, 0}, Case{836, 0}, Case{900, 64}, Case{1800, 964}}) {
        EXPECT_NEAR(CaveRun::farWallDistance(c.y), c.v, 0.01f) << c.y;
    }
}

TEST_F(CaveRunTest, StackAndSubScenes) {
    const std::vector<PerspectiveLayer*> layers = stack();
    ASSERT_EQ(layers.size(), 11u);
    EXPECT_EQ(layers[0], m_run->m_farWallA);
    EXPECT_EQ(layers[8], m_run->m_nearWall);
    EXPECT_EQ(layers[9], m_run->m_runway);
    EXPECT_EQ(layers[10], m_run->getElementsLayer());
    EXPECT_EQ(m_run->m_runway->getName(), "cave");
    // One digit for each strip in stack order, 1 for shown, so a whole sub-scene is compared as
    // one string.
    const auto shown = [&layers] {
        std::string out;
        for (PerspectiveLayer* layer : layers) out += layer->isVisable() ? '1' : '0';
        return out;
    };
    // Strips 0 and 1 show together with the near wall (8), the runway (9) and the elements (10).
    EXPECT_EQ(shown(), "11000000111");
    m_run->showScene("water");
    // Water brings in strips 2 to 7 and hides the near wall and the runway; the elements layer
    // stays.
    EXPECT_EQ(shown(), "11111111001");
    m_run->showScene("sky");
    EXPECT_EQ(shown(), "11111111001") << "any other name changes nothing";
    m_run->showScene("default");
    EXPECT_EQ(shown(), "11000000111");
}

TEST_F(CaveRunTest, NearStripsFollowOnLandAndFarWallsWhileTheCameraFollows) {
    m_hero->setShouldMoveCamera(true);
    // A height of 1800 is well past 836, so the far walls have a distance other than 0 to compare.
    float y = frameAt(1800);
    EXPECT_NEAR(m_run->m_farWallA->getDistance().y, CaveRun::farWallDistance(y), 0.01f);
    EXPECT_NEAR(m_run->m_farWallB->getDistance().y, CaveRun::farWallDistance(y), 0.01f);
    // The strip moves by 0.15 of an offset that falls as the hero rises. At a height of 1800:
    // (67.98 - 756) * 0.15 + 52 = -51.203.
    EXPECT_NEAR(m_run->m_nearWall->getDistance().y, (67.98f - y * 0.42f) * 0.15f + 52, 0.01f);
    EXPECT_NEAR(m_run->getElementsLayer()->node()->getPositionY(), (60.98f - y * 0.42f) * 0.15f, 0.01f);
    EXPECT_NEAR(m_run->m_runway->node()->getPositionY(), (66.98f - y * 0.42f) * 0.15f, 0.01f);

    // The camera not following: the walls keep their last distance.
    const float walls = m_run->m_farWallA->getDistance().y;
    m_hero->setShouldMoveCamera(false);
    // The expected wall distance for 900 would be 64, so a wall that still followed could not pass
    // for one that kept its 964.
    frameAt(900);
    EXPECT_FLOAT_EQ(m_run->m_farWallA->getDistance().y, walls);

    // In water the near strips stay, the walls still follow the camera.
    ZelqData::getInstance()->setCurrentSceneName("water");
    // Only the stored scene name was changed, without a showScene call, so this covers the choice
    // of what follows and not which strips are visible.
    const float wall = m_run->m_nearWall->getDistance().y;
    m_hero->setShouldMoveCamera(true);
    y = frameAt(1500);
    EXPECT_FLOAT_EQ(m_run->m_nearWall->getDistance().y, wall);
    EXPECT_NEAR(m_run->m_farWallA->getDistance().y, CaveRun::farWallDistance(y), 0.01f);

    // A dead hero freezes scrolling and following.
    ZelqData::getInstance()->setCurrentSceneName("default");
    m_hero->setState(Player::Dead);
    const float x = m_run->m_farWallA->getDistance().x;
    frameAt(2000);
    // Here y is still the height from the frame at 1500, giving 1500 - 836 = 664. Had the walls
    // followed to 2000 they would stand at 1164, although the camera flag is still on.
    EXPECT_FLOAT_EQ(m_run->m_farWallA->getDistance().y, CaveRun::farWallDistance(y));
    EXPECT_FLOAT_EQ(m_run->m_farWallA->getDistance().x, x);
}

TEST_F(ForestRunTest, StackAndSubScenes) {
    const std::vector<PerspectiveLayer*> layers = stack();
    ASSERT_EQ(layers.size(), 25u);
    EXPECT_EQ(layers[0], m_run->m_skyTop);
    EXPECT_EQ(layers[17], m_run->m_runwayGround);
    EXPECT_EQ(layers[20], m_run->getElementsLayer());
    EXPECT_EQ(layers[21], m_run->m_nearSkyClouds) << "the near sky clouds lie in front of the runway";
    const auto shown = [&layers] {
        std::string out;
        for (PerspectiveLayer* layer : layers) out += layer->isVisable() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(m_run->getSceneKind(), ForestRun::SCENE_DEFAULT);
    // On land strips 0 to 2 and 10 to 21 show, among them the runway ground (17), the elements
    // (20) and the near sky clouds (21).
    EXPECT_EQ(shown(), "1110000000111111111111000");
    m_run->showScene("water");
    EXPECT_EQ(m_run->getSceneKind(), ForestRun::SCENE_WATER);
    // Water swaps strips 10 to 17 for 3 to 9. Strips 18 to 21 stay on, and the last three are off
    // in both sub-scenes.
    EXPECT_EQ(shown(), "1111111111000000001111000");
    m_run->showScene("sky");
    // The name is tried while in water, so a fallback to the default sub-scene would show up here.
    EXPECT_EQ(m_run->getSceneKind(), ForestRun::SCENE_WATER);
    EXPECT_EQ(shown(), "1111111111000000001111000");
}

TEST_F(ForestRunTest, LandStripsFollowTheirShareOfTheHeroHeight) {
    const float y = frameAt(900);
    // The share says how strongly a strip answers the hero's height and baseY is where it rests;
    // far strips have small shares, which gives the depth effect.
    struct Case {
        const char* name;
        PerspectiveLayer* layer;
        float share, baseY;
    };
    const Case cases[] = {{"ground edge", m_run->m_groundEdge, 0.42f, 60},   {"runway ground", m_run->m_runwayGround, 0.42f, -45},
                          {"near trees", m_run->m_nearTrees, 0.4f, 150},      {"middle trees", m_run->m_midTrees, 0.2f, 115},
                          {"far hills", m_run->m_farHills, 0.1f, 225},        {"near sky clouds", m_run->m_nearSkyClouds, 0.01f, 800},
                          {"low clouds A", m_run->m_lowCloudsA, 0.1f, 660},   {"low clouds B", m_run->m_lowCloudsB, 0.1f, 600}};
    for (const Case& c : cases) {
        // At a height of 900 the far hills stand at (67.98 - 90) * 0.15 + 225 = 221.697, while the
        // ground edge drops much further: (67.98 - 378) * 0.15 + 60 = 13.497.
        EXPECT_NEAR(c.layer->getDistance().y, (67.98f - y * c.share) * 0.15f + c.baseY, 0.01f) << c.name;
    }
    EXPECT_NEAR(m_run->getElementsLayer()->node()->getPositionY(), (60.98f - y * 0.42f) * 0.15f, 0.01f);
    EXPECT_FLOAT_EQ(m_run->m_skyTop->getDistance().y, 1150) << "the sky top keeps its base";

    // In water nothing follows the hero's height.
    m_run->showScene("water");
    const float hills = m_run->m_farHills->getDistance().y;
    // The hero drops from 900 to 400, which on land would move the hills by 500 * 0.1 * 0.15 =
    // 7.5.
    frameAt(400);
    EXPECT_FLOAT_EQ(m_run->m_farHills->getDistance().y, hills);
    EXPECT_FLOAT_EQ(m_run->m_farSkyClouds->getDistance().y, 820);
}

// The fusion mode: one backdrop shown at a time, the others standing by fixed to the screen, and
// the height rules of the backdrop shown.
TEST_F(FusionRunTest, EachPerspectiveShowsOneBackdropWithItsHeightRules) {
    ZelqData* data = ZelqData::getInstance();
    // A group stands by when the node of every strip sits exactly at the strip's own scroll
    // distance; one strip off that place is enough to make it false. The qualified call reads the
    // base class's node even from a strip that overrides node().
    const auto standsBy = [](Perspective* group) {
        for (const auto& layer : group->layers())
            if (layer->PerspectiveLayer::node()->getPositionX() != layer->getDistance().x) return false;
        return true;
    };
    m_hero->moveTo(Vec2(3000, 400));
    for (int kind = 0; kind < FusionRun::PERSPECTIVE_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        // The stored perspective and the shown one are set together, as the run reads the game
        // data as well as its own state.
        data->setCurrentPerspective(kind);
        m_run->showPerspective(kind);
        // The first frame after the switch is only run; the values compared come from the second.
        frameAt(400);
        const float y = frameAt(400);
        // Without a large scroll distance the standing-by test would mean little, since at
        // distance 0 a shown strip and a fixed one could share the same place.
        ASSERT_GT(m_run->getPerspective()->layers().front()->getDistance().x, 2000.0f);
        for (int k = 0; k < FusionRun::PERSPECTIVE_COUNT; ++k) {
            EXPECT_EQ(m_run->isPerspectiveShown(k), k == kind) << k;
            EXPECT_EQ(standsBy(m_run->getSubPerspective(k)), k != kind) << k;
        }
        const float near = (60.98f - y * 0.42f) * 0.15f;
        // The elements layer obeys the same rule in all perspectives. At a height of 400: (60.98 -
        // 168) * 0.15 = -16.053.
        EXPECT_NEAR(m_run->getElementsLayer()->node()->getPositionY(), near, 0.01f);
        if (kind == FusionRun::PERSPECTIVE_ISLAND) {
            // At a height of 400 this layer stands at (67.98 - 120) * 0.15 - 30 = -37.803.
            EXPECT_NEAR(m_run->m_island.m_rushLayer->getDistance().y, (67.98f - y * 0.3f) * 0.15f - 30, 0.01f);
            EXPECT_NEAR(m_run->m_island.m_farHills->getDistance().y, (67.98f - y * 0.1f) * 0.15f + 110, 0.01f);
            EXPECT_NEAR(m_run->m_island.m_runway->node()->getPositionY(), (66.98f - y * 0.42f) * 0.15f, 0.01f);
        } else if (kind == FusionRun::PERSPECTIVE_CAVE) {
            EXPECT_NEAR(m_run->m_cave.m_nearWall->getDistance().y, (67.98f - y * 0.42f) * 0.15f + 52, 0.01f);
        } else {
            EXPECT_NEAR(m_run->m_forest.m_nearTrees->getDistance().y, (67.98f - y * 0.4f) * 0.15f + 150, 0.01f);
        }
    }
    // The stored sub-scene goes with the switch; a number past the three changes nothing.
    m_run->showScene("water");
    data->setCurrentPerspective(0);
    m_run->showPerspective(0);
    EXPECT_EQ(m_run->m_forest.getSceneKind(), ForestScenery::SCENE_WATER);
    // Perspective 0 must still be the one shown after this call.
    m_run->showPerspective(3);
    EXPECT_TRUE(m_run->isPerspectiveShown(0));
}
