// The visual runway strip: the picture and height of each strip name, the seamless fill that
// follows the scroll, the node tree, and the height rule.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RunMapTestSupport.h"
#include "engine/nodes/Node.h"
#include "engine/testing/Harness.h"
#include "run/Runway.h"

using namespace engine;

namespace {

// SetUp and TearDown mirror each other: resources, harness, then root going up, and the reverse
// coming down. Each test makes its own Runway on the shared world and root.
class RunwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        // The widths registered here, 300 and 500, are the ones the fill test lists in its cases,
        // so the two must be changed together.
        runmap::addFrame("stage1_land_bj05_dimian_2.png", 300, 160);
        runmap::addFrame("stage2_land_bj03_dimian_1.png", 500, 120);
        m_root = Node::create();
    }
    void TearDown() override {
        // As a member the root would otherwise outlive this method, and so the harness; dropping
        // it by hand keeps the order.
        m_root = nullptr;
        m_harness.reset();
        m_res.reset();
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    // No test here calls Step on the world; it only lends itself to the runway and counts bodies.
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
        // The node joins the root before the scroll, so the translation set on the root in the
        // loop applies to it too.
        m_root->addChild(runway->node());
        runway->setVisable(true);
        // A step of 750 px is longer than either picture, so each update has to carry the fill on
        // by more than one whole picture.
        for (float d = 0; d <= 6000; d += 750) {
            // The run camera scrolls the whole run by the distance.
            m_root->setAdditionalTransform(AffineTransform::translation(-d, 0));
            // The distance goes in before the update, since the sprites checked below must belong
            // to this distance.
            runway->setHorizontalDistance(d);
            runway->update(1.0f / 60);
            // The qualified call reaches the strip itself; plain node() returns the container
            // around it, which stays at its own height.
            EXPECT_FLOAT_EQ(runway->PerspectiveLayer::node()->getPositionY(), c.y);
            const auto& sprites = runway->sprites();
            if (c.width == 0) {
                EXPECT_TRUE(sprites.empty());
                continue;
            }
            ASSERT_FALSE(sprites.empty());
            // Covered from 200 px left of the screen to 200 px beyond its right edge, seamlessly.
            EXPECT_LE(sprites.front()->getPositionX(), d + 200.0f);
            // A sprite's x is its left edge, hence the added width: at d = 750 the last 300 px
            // picture must start at 1930 or later to reach 2230.
            EXPECT_GE(sprites.back()->getPositionX() + c.width, d + 1480.0f);
            for (size_t i = 1; i < sprites.size(); ++i) {
                EXPECT_FLOAT_EQ(sprites[i]->getPositionX(), sprites[i - 1]->getPositionX() + c.width);
            }
        }
        // The container leaves the root before the runway is released, so the next case starts
        // with an empty root.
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

    // An odd x set beforehand shows that setHeight moves only y.
    container->setPositionX(12.0f);
    runway->setHeight(66.98f);
    EXPECT_NEAR(container->getPositionY(), 0.0f, 1e-4);
    runway->setHeight(500.0f);
    // Height 66.98 is the zero point, and 15 percent of the rise above it is taken off: (66.98 -
    // 500) * 0.15 gives about -64.95.
    EXPECT_NEAR(container->getPositionY(), (66.98f - 500.0f) * 0.15f, 1e-4);
    EXPECT_FLOAT_EQ(container->getPositionX(), 12.0f);
    runway->release();
}

}  // namespace

namespace {

// A strip element with a small body that counts its updates.
class StripElement : public Runway::Element {
public:
    // The counter is borrowed and must outlive the element, which writes to it when removed.
    explicit StripElement(std::string name, int* freed) : m_name(std::move(name)), m_freed(freed) {
        m_node = Node::create();
    }
    std::string className() const override { return m_name; }
    b2Body* physicalize(b2World& world, const Vec2& position, const Vec2&) override {
        b2BodyDef def;
        // Positions arrive in pixels and the body takes them divided by 32: x = 900 becomes
        // 28.125.
        def.position.Set(position.x / 32, position.y / 32);
        return world.CreateBody(&def);
    }
    void onRemove() override {
        // The count comes first because m_freed is itself a member and is gone after the delete.
        ++*m_freed;
        delete this;
    }
    void update(float) override { ++updates; }
    Node* node() override { return m_node.get(); }
    int updates = 0;

private:
    std::string m_name;
    int* m_freed;
    RefPtr<Node> m_node;
};

TEST_F(RunwayTest, ItsElementsStandOnItsNodeAndGo200PxBehindItsDistance) {
    // Declared outside the block so that it still exists while the runway and its elements are
    // destroyed.
    int freed = 0;
    {
        RefPtr<Runway> runway(new Runway(m_world, static_cast<RushRun*>(nullptr), "default"));
        // The RefPtr holds its own reference; giving up the one from new lets the runway die at
        // the end of the block.
        runway->release();
        auto* near = new StripElement("Coin", &freed);
        auto* far = new StripElement("Player", &freed);
        auto* other = new StripElement("Coin", &freed);
        near->beginAt(runway.get(), Vec2(900, 100), Vec2());
        far->beginAt(runway.get(), Vec2(2000, 100), Vec2());
        other->beginAt(runway.get(), Vec2(3000, 100), Vec2());
        near->beginAt(runway.get(), Vec2(0, 0), Vec2());  // placed once only
        EXPECT_EQ(near->getRunway(), runway.get());
        EXPECT_EQ(runway->elements().size(), 3u);
        EXPECT_EQ(runway->elements("Coin"), (std::vector<RunwayElementsLayer::Element*>{near, other}));
        // The element's node hangs two levels below the elements node, with one node in between.
        EXPECT_EQ(near->node()->getParent()->getParent(), runway->getElementsLayerNode());
        EXPECT_EQ(m_world.GetBodyCount(), 3);

        // At distance 1100 the first stands 200 px behind: kept; at 1101 it is marked, then freed.
        runway->setHorizontalDistance(1100);
        runway->update(1.0f / 60);
        EXPECT_FALSE(near->wouldRemove());
        EXPECT_EQ(near->updates, 1);
        runway->setHorizontalDistance(1101);
        runway->update(1.0f / 60);
        // The element can still be read here because marking and freeing happen in separate
        // updates; after the next one the pointer dangles.
        EXPECT_TRUE(near->wouldRemove());
        runway->update(1.0f / 60);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(runway->elements().size(), 2u);

        // The two elements left differ in name: the Coin goes and the Player stays until the call
        // with true.
        runway->deleteAllElements(false);
        EXPECT_EQ(runway->elements(), std::vector<RunwayElementsLayer::Element*>{far}) << "the hero stays";
        runway->deleteAllElements(true);
        EXPECT_EQ(freed, 3);
        EXPECT_EQ(m_world.GetBodyCount(), 0);
    }
}

}  // namespace
