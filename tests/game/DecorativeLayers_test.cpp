// The decorative strips no run mode builds: the dragons' first flight 5 s in and their drop past
// the right edge, the plain grass strip's height and re-parenting, the fireflies' drift and drop,
// the sun rays laid out in groups, and the subway strip's picture, height and body.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "RunMapTestSupport.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/testing/Harness.h"
#include "run/FlyDragonLayer.h"
#include "run/GrassLand.h"
#include "run/ParticleLayer.h"
#include "run/Subway.h"
#include "run/SunLightLayer.h"

using namespace engine;

namespace {

class DecorativeLayers : public ::testing::Test {
protected:
    // Seeding fixes the drand48 sequence, so that layouts drawn from it repeat from run to run.
    // The scene must be running before a test hangs a strip under the root.
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        srand48(7);
        m_scene = Scene::create();
        m_harness->runScene(m_scene.get());
        m_root = Node::create();
        m_scene->addChild(m_root.get());
    }
    // Undoes SetUp in reverse: the nodes are let go while the harness still exists, and the
    // resources go last.
    void TearDown() override {
        m_root = nullptr;
        m_scene = nullptr;
        m_harness.reset();
        m_res.reset();
    }
    // Steps the harness `seconds`, updating the strip every frame as its run mode would.
    void run(PerspectiveLayer& layer, float seconds) {
        // The frame count is cut to a whole number, so 4.9 s gives 294 frames and 0.2 s gives 12.
        // The scene steps first, and the strip then sees the positions of that frame.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            m_harness->step();
            layer.update(1.0f / 60);
        }
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RefPtr<Scene> m_scene;
    RefPtr<Node> m_root;
};

}  // namespace

TEST_F(DecorativeLayers, DragonsTakeOffAfterFiveSecondsAndGoPastTheRightEdge) {
    for (int i = 1; i <= FlyDragonLayer::FRAME_COUNT; ++i) runmap::addFrame("paoku/BackGround3/dragon" + std::to_string(i) + ".png", 160, 90);
    RefPtr<FlyDragonLayer> layer(new FlyDragonLayer());
    // The RefPtr took its own reference, so this gives up the one from `new` and leaves the RefPtr
    // as the owner. Without it the layer would never be deleted.
    layer->release();
    layer->setVisable(true);
    m_root->addChild(layer->node());
    // 294 frames stop just short of the five-second mark, and the next 12 bring the total to 306,
    // or 5.1 s, just past it.
    run(*layer, 4.9f);
    EXPECT_TRUE(layer->dragons().empty());
    run(*layer, 0.2f);
    ASSERT_FALSE(layer->dragons().empty());
    const size_t group = layer->dragons().size();
    EXPECT_LE(group, 3u);
    const float x0 = layer->dragons()[0].sprite->getPositionX();
    run(*layer, 1.0f);
    // The slowest dragon covers SPEED_MIN pixels in this second; the factor 0.9 leaves a tenth of
    // slack for frame timing.
    EXPECT_GT(layer->dragons()[0].sprite->getPositionX(), x0 + FlyDragonLayer::SPEED_MIN * 0.9f) << "they fly right";
    // The slowest one needs (1280 + 100 + 520) / 90 s to leave; later groups keep coming.
    run(*layer, 25.0f);
    // 1900 / 90 is about 21.1 s and the first group has flown for about 26 s, so it must be gone.
    // A dragon still listed may not be beyond the removal bound.
    for (const auto& dragon : layer->dragons())
        EXPECT_LE(dragon.sprite->getPositionX(), 1280.0f + FlyDragonLayer::RIGHT_OUT);
    EXPECT_GT(layer->dragons().size() + group, group) << "a later group came";
}

TEST_F(DecorativeLayers, NoDragonPicturesNoDragons) {
    RefPtr<FlyDragonLayer> layer(new FlyDragonLayer());
    layer->release();
    m_root->addChild(layer->node());
    run(*layer, 6.0f);
    EXPECT_TRUE(layer->dragons().empty());
}

TEST_F(DecorativeLayers, GrassLandStandsAtItsBaseAndMovesToAnotherNode) {
    RefPtr<GrassLand> grass(new GrassLand(0.5f, 0.0f, 75.0f, nullptr));
    grass->release();
    m_root->addChild(grass->node());
    grass->setHorizontalDistance(400.0f);
    grass->update(1.0f / 60);
    EXPECT_FLOAT_EQ(grass->node()->getPositionY(), 75.0f);
    // The strip's ratio of 0.5 turns 400 px of distance into 200 px.
    EXPECT_FLOAT_EQ(grass->node()->getPositionX(), 200.0f);
    RefPtr<Node> other = Node::create();
    grass->addToNode(other.get(), 3);
    EXPECT_EQ(grass->node()->getParent(), other.get());
    EXPECT_EQ(grass->node()->getLocalZOrder(), 3);
    // A strip cannot become a child of its own node, and null is no parent; both calls must leave
    // it where the last valid one put it.
    grass->addToNode(grass->node(), 1);
    grass->addToNode(nullptr, 1);
    EXPECT_EQ(grass->node()->getParent(), other.get());
}

TEST_F(DecorativeLayers, FirefliesDriftLeftAndDownAndGoLeftOfTheBound) {
    RefPtr<ParticleLayer> layer(new ParticleLayer());
    layer->release();
    m_root->addChild(layer->node());
    layer->generateParticle();
    ASSERT_EQ(layer->particles().size(), 1u);
    // A plain pointer, good only while the layer lists the swarm; it is not used again after the
    // update that drops it.
    ParticleSystem* swarm = layer->particles()[0].get();
    EXPECT_GT(swarm->getPositionX(), 1280.0f);
    EXPECT_GE(swarm->getPositionY(), 350.0f);
    EXPECT_LT(swarm->getPositionY(), 450.0f);
    const Vec2 start = swarm->getPosition();
    run(*layer, 2.0f);
    EXPECT_LT(swarm->getPositionX(), start.x);
    EXPECT_LT(swarm->getPositionY(), start.y);
    // Stops any running action so that the x set by hand is the one the layer tests. One pixel
    // right of the bound keeps the swarm, one pixel left drops it.
    swarm->stopAllActions();
    swarm->setPositionX(ParticleLayer::LEFT_OUT + 1);
    layer->update(1.0f / 60);
    EXPECT_EQ(layer->particles().size(), 1u);
    swarm->setPositionX(ParticleLayer::LEFT_OUT - 1);
    layer->update(1.0f / 60);
    EXPECT_TRUE(layer->particles().empty());
}

TEST_F(DecorativeLayers, SunRaysComeInGroupsWithGapsOfHalfToOneScreen) {
    runmap::addFrame("ray_a.png", 100, 300);
    runmap::addFrame("ray_b.png", 140, 300);
    RefPtr<SunLightLayer> layer(new SunLightLayer({"ray_a.png", "ray_b.png"}, 0.6f, 720.0f, 0.0f));
    layer->release();
    m_root->addChild(layer->node());
    // A reference to the layer's own list, so the checks after the scroll below see the refilled
    // strip and not the first layout.
    const auto& rays = layer->sprites();
    ASSERT_GE(rays.size(), 3u);
    ASSERT_EQ(rays.size() % SunLightLayer::RAYS_PER_GROUP, 0u);
    // Written as g + 2 < size because size() - 2 would wrap round for an unsigned count below two.
    // The step of 3 relies on RAYS_PER_GROUP being 3.
    for (size_t g = 0; g + 2 < rays.size(); g += 3) {
        const float start = rays[g]->getPositionX();
        for (int r = 0; r < 3; ++r) {
            EXPECT_FLOAT_EQ(rays[g + r]->getPositionX(), start + SunLightLayer::rayOffset(r));
            EXPECT_FLOAT_EQ(rays[g + r]->getPositionY(), 720.0f);
        }
        // The gap runs from the right edge of a group's third ray to the first ray of the next
        // group, so the last group has none to measure.
        if (g + 3 < rays.size()) {
            const float end = rays[g + 2]->getPositionX() + rays[g + 2]->getContentSize().width;
            const float gap = rays[g + 3]->getPositionX() - end;
            EXPECT_GE(gap, 640.0f);
            EXPECT_LT(gap, 1280.0f);
        }
    }
    // The strip fills on as it scrolls and drops what fell behind its left margin (the groups that
    // the jump made it lay out there on the first update go on the next).
    layer->setVisable(true);
    layer->setHorizontalDistance(20000.0f);
    m_root->setPositionX(-20000.0f);
    m_harness->step();
    layer->update(1.0f / 60);
    layer->update(1.0f / 60);
    // Screen x = strip x + 0.6 x 20000 - 20000.
    ASSERT_FALSE(rays.empty());
    // The shift is 12000 - 20000 = -8000. The last ray's right edge must therefore reach strip x
    // 9760 to fill the screen and its margin, and the first ray's may not lie left of 7520.
    EXPECT_GE(rays.back()->getPositionX() + rays.back()->getContentSize().width - 8000.0f, 1280.0f + 480.0f);
    EXPECT_GE(rays.front()->getPositionX() + rays.front()->getContentSize().width - 8000.0f, -480.0f);
}

TEST_F(DecorativeLayers, TheSubwayStripRepeatsItsPictureBelowTheRunway) {
    runmap::addFrame(Subway::PICTURE, 512, 120);
    b2World world(b2Vec2(0, -80));
    {
        // The inner scope ends the strip's life before the world's, as a Box2D body has to be
        // destroyed through a world that still exists.
        RefPtr<Subway> subway(new Subway(world));
        subway->release();
        m_root->addChild(subway->node());
        subway->setVisable(true);
        subway->update(1.0f / 60);
        EXPECT_FLOAT_EQ(subway->node()->getPositionY(), Subway::STRIP_Y);
        // Gapless from x 0 to 200 px past the right edge.
        const auto& tiles = subway->sprites();
        // Two tiles reach only 1024 px; the third brings the strip to 1536, past the 1480 it has
        // to cover.
        ASSERT_EQ(tiles.size(), 3u);
        for (size_t i = 0; i < tiles.size(); ++i) EXPECT_FLOAT_EQ(tiles[i]->getPositionX(), 512.0f * i);
        ASSERT_NE(subway->body(), nullptr);
        EXPECT_EQ(subway->body()->GetType(), b2_staticBody);
        // Box2D positions are in metres, at 32 px to the metre here.
        EXPECT_FLOAT_EQ(subway->body()->GetPosition().y * 32.0f, Subway::STRIP_Y);
        EXPECT_EQ(world.GetBodyCount(), 1);
    }
    EXPECT_EQ(world.GetBodyCount(), 0) << "the body goes with the strip";
}
