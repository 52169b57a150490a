// MornLayer: tile boxes laid out up to screen 3555 and taken off behind screen -1900 (through
// the camera's additional transform), coming back at the new offset as the blocks cycle; a
// tile source that cannot advance or has no blocks shows nothing more than it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "RunMapTestSupport.h"
#include "engine/nodes/Node.h"
#include "engine/testing/Harness.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"

using namespace engine;

namespace {

class MornLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        runmap::addFrame("tile.png", 100, 50);
        m_root = Node::create();
        m_group = Perspective::create();
        m_root->addChild(m_group->node());
    }
    void TearDown() override {
        m_group->release();
        m_root = nullptr;
        m_harness.reset();
        m_res.reset();
    }

    // Four blocks (unless told otherwise) `width` px wide, boxes at 0 and 500, one tile each.
    void writeTiles(int width, int blocks = 4) {
        std::string stems;
        for (int i = 0; i < blocks; ++i) {
            stems += (i ? "," : "") + std::string("\"m/b") + std::to_string(i) + "\"";
            m_res->write("mapGround/m/b" + std::to_string(i) + ".txt",
                         "{\"mapw\":" + std::to_string(width) +
                             ",\"maph\":100,\"data\":["
                             "{\"blockboxx\":0,\"blockitems\":[{\"x\":0,\"y\":80,\"width\":1,\"height\":1,"
                             "\"rotation\":1,\"blockname\":\"tile.png\",\"scaleX\":1}]},"
                             "{\"blockboxx\":500,\"blockitems\":[{\"x\":500,\"y\":80,\"width\":1,\"height\":1,"
                             "\"rotation\":1,\"blockname\":\"tile.png\",\"scaleX\":1}]}]}");
        }
        m_res->write("mapGround/tiles.txt", "{\"ext\":\"txt\",\"data\":[" + stems + "]}");
    }

    void frame(float d) {
        m_root->setAdditionalTransform(AffineTransform::translation(-d, 0));
        m_group->setHorizontalDistance(d);
        m_group->update(1.0f / 60);
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RefPtr<Node> m_root;
    Perspective* m_group = nullptr;
    ElementGenerator::IndexGenerator m_order{4};
};

TEST_F(MornLayerTest, BoxesFollowTheScreenWindowAndComeBackAtNewOffsets) {
    // Four blocks of 2000 px: one cycle is wider than the 5455 px window, so no box is needed
    // twice at once.
    writeTiles(2000);
    ElementGenerator tiles;
    tiles.init("tiles.txt");
    tiles.setIndexGenerator(&m_order);
    auto* layer = new MornLayer(0.2f, 30, 1, 50, nullptr);
    EXPECT_TRUE(layer->boxes().empty());  // empty until it has a tile source
    layer->setElementgenerator(&tiles);
    m_group->addPerspectiveLayer(layer);

    for (float d = 0; d <= 30000; d += 200) {
        frame(d);
        SCOPED_TRACE(::testing::Message() << "distance " << d);
        // Screen x of strip x: the node follows 0.2 d, the camera shifts by -d.
        auto screenX = [d](float x) { return x + 0.2f * d - d; };
        const auto& boxes = layer->boxes();
        ASSERT_FALSE(boxes.empty());
        std::set<MornBox*> unique(boxes.begin(), boxes.end());
        EXPECT_EQ(unique.size(), boxes.size());
        float last = -1e9f;
        for (MornBox* box : boxes) {
            const float x = box->getBaseTilePos().x + box->offset();
            EXPECT_GE(screenX(x), -1900.0f - 0.05f);
            EXPECT_LT(screenX(x), 3555.0f + 0.05f);
            EXPECT_GT(x, last);  // laid out left to right
            last = x;
            ASSERT_EQ(box->spriteCount(), 1u);
            EXPECT_EQ(box->spriteAt(0)->getParent(), layer->node());
            EXPECT_FLOAT_EQ(box->spriteAt(0)->getPositionX(), x + 50);
            EXPECT_FLOAT_EQ(box->spriteAt(0)->getPositionY(), 55);
        }
        // The next box is pending just beyond the window: nothing is missing up to 3555.
        MornBox* pending = tiles.nextElement();
        ASSERT_NE(pending, nullptr);
        EXPECT_GE(screenX(pending->getBaseTilePos().x + tiles.offsetX()), 3555.0f - 0.05f);
        EXPECT_EQ(layer->node()->getChildrenCount(), boxes.size());
    }
    layer->release();
}

TEST_F(MornLayerTest, SourceThatCannotAdvanceStopsTheFill) {
    // Blocks of width 0 hand out the same boxes again and again at the same offset.
    writeTiles(0);
    ElementGenerator tiles;
    tiles.init("tiles.txt");
    tiles.setIndexGenerator(&m_order);
    auto* layer = new MornLayer(0.2f, 0, 0, 0, nullptr);
    layer->setElementgenerator(&tiles);
    m_group->addPerspectiveLayer(layer);
    frame(0);
    frame(100);
    EXPECT_EQ(layer->boxes().size(), 8u);  // each box once
    layer->release();
}

TEST_F(MornLayerTest, SourceWithoutBlocksOrWithFewShowsWhatItHas) {
    ElementGenerator none;
    none.init("missing.txt");
    none.setIndexGenerator(&m_order);
    auto* empty = new MornLayer(0.2f, 0, 0, 0, nullptr);
    empty->setElementgenerator(&none);
    m_group->addPerspectiveLayer(empty);

    writeTiles(1000, 2);
    ElementGenerator two;
    two.init("tiles.txt");
    two.setIndexGenerator(&m_order);
    auto* few = new MornLayer(0, 0, 0, 0, nullptr);
    few->setElementgenerator(&two);
    m_group->addPerspectiveLayer(few);

    frame(0);
    EXPECT_TRUE(empty->boxes().empty());
    EXPECT_EQ(empty->node()->getChildrenCount(), 0u);
    EXPECT_EQ(few->boxes().size(), 4u);
    // Once they scroll away the strip is bare for good.
    frame(6000);
    EXPECT_TRUE(few->boxes().empty());
    empty->release();
    few->release();
}

TEST_F(MornLayerTest, HeightAndNode) {
    auto* layer = new MornLayer(0.7f, -30, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(layer->node()->getPositionY(), -30.0f);
    layer->setHeight(67.98f - 100);
    m_group->addPerspectiveLayer(layer);
    m_group->update(1.0f / 60);
    EXPECT_FLOAT_EQ(layer->node()->getPositionY(), -15.0f);

    RefPtr<Node> other = Node::create();
    layer->addToNode(nullptr, 3);
    layer->addToNode(layer->node(), 3);
    layer->addChlid(other.get());
    EXPECT_EQ(other->getParent(), layer->node());
    layer->release();
}

}  // namespace
