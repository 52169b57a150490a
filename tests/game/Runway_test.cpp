// The visual runway strip: the picture and height of each strip name, the seamless fill that
// follows the scroll, the node tree, and the height rule.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>

#include "RunMapTestSupport.h"
#include "engine/nodes/Node.h"
#include "engine/testing/Harness.h"
#include "run/Runway.h"

using namespace engine;

namespace {

class RunwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        runmap::addFrame("stage1_land_bj05_dimian_2.png", 300, 160);
        runmap::addFrame("stage2_land_bj03_dimian_1.png", 500, 120);
        m_root = Node::create();
    }
    void TearDown() override {
        m_root = nullptr;
        m_harness.reset();
        m_res.reset();
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    b2World m_world{b2Vec2(0, -80)};
    RefPtr<Node> m_root;
};

TEST_F(RunwayTest, EachNameGetsItsPictureAndHeightAndTheFillHasNoGaps) {
    struct Case {
        const char* name;
        float width;  // of its picture; 0 for none
        float y;
    };
    const Case cases[] = {{"default", 300, -47}, {"cave", 500, -40}, {"water", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* runway = new Runway(m_world, static_cast<RushRun*>(nullptr), c.name);
        EXPECT_EQ(runway->className(), "Runway");
        EXPECT_EQ(runway->elementKind(), Physicalize::ElementKind::Runway);
        EXPECT_EQ(runway->body(), nullptr);
        m_root->addChild(runway->node());
        runway->setVisable(true);
        for (float d = 0; d <= 6000; d += 750) {
            // The run camera scrolls the whole run by the distance.
            m_root->setAdditionalTransform(AffineTransform::translation(-d, 0));
            runway->setHorizontalDistance(d);
            runway->update(1.0f / 60);
            EXPECT_FLOAT_EQ(runway->PerspectiveLayer::node()->getPositionY(), c.y);
            const auto& sprites = runway->sprites();
            if (c.width == 0) {
                EXPECT_TRUE(sprites.empty());
                continue;
            }
            ASSERT_FALSE(sprites.empty());
            // Covered from 200 px left of the screen to 200 px beyond its right edge, seamlessly.
            EXPECT_LE(sprites.front()->getPositionX(), d + 200.0f);
            EXPECT_GE(sprites.back()->getPositionX() + c.width, d + 1480.0f);
            for (size_t i = 1; i < sprites.size(); ++i) {
                EXPECT_FLOAT_EQ(sprites[i]->getPositionX(), sprites[i - 1]->getPositionX() + c.width);
            }
        }
        runway->node()->removeFromParent();
        runway->release();
    }
}

TEST_F(RunwayTest, NodeTreeAndHeight) {
    auto* runway = new Runway(m_world, static_cast<RushRun*>(nullptr), "default");
    Node* container = runway->node();
    EXPECT_EQ(container->getPosition(), Vec2(0, 0));
    Node* strip = runway->PerspectiveLayer::node();
    EXPECT_EQ(strip->getParent(), container);
    EXPECT_EQ(strip->getLocalZOrder(), -2);
    Node* elements = runway->getElementsLayerNode();
    EXPECT_EQ(elements->getParent(), container);
    EXPECT_EQ(elements->getPosition(), Vec2(0, 100));
    EXPECT_EQ(elements->getAnchorPoint(), Vec2(0.5f, 0.5f));

    container->setPositionX(12.0f);
    runway->setHeight(66.98f);
    EXPECT_NEAR(container->getPositionY(), 0.0f, 1e-4);
    runway->setHeight(500.0f);
    EXPECT_NEAR(container->getPositionY(), (66.98f - 500.0f) * 0.15f, 1e-4);
    EXPECT_FLOAT_EQ(container->getPositionX(), 12.0f);
    runway->release();
}

}  // namespace
