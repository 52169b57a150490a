// MornBox: a tile box makes its sprites once (own size, fitted size, mirrored, rotated, missing
// frames skipped), lays them out at an offset and keeps them when taken off.
#include <gtest/gtest.h>

#include <memory>

#include "RunMapTestSupport.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "run/MornBox.h"

using namespace engine;

namespace {

class MornBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        runmap::addFrame("tile.png", 40, 20);
        m_parent = Node::create();
    }
    void TearDown() override {
        m_parent = nullptr;
        m_harness.reset();
        m_res.reset();
    }

    static MornItemInfo item(float x, float y, float w, int h, float rotation, float scaleX,
                             const char* name = "tile.png") {
        MornItemInfo info;
        info.m_name = name;
        info.m_x = x;
        info.m_y = y;
        info.m_width = w;
        info.m_height = h;
        info.m_rotation = rotation;
        info.m_scaleX = scaleX;
        return info;
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RefPtr<Node> m_parent;
};

TEST_F(MornBoxTest, SpritesAreSizedPlacedAndOrdered) {
    MornBox box;
    box.setZorder(50);
    box.setItemData(item(100, 300, 1, 1, 1, 1));     // own size, middle anchor
    box.setItemData(item(0, 200, 80, 10, 1, 1));     // fitted to 80 x 10
    box.setItemData(item(0, 0, 1, 1, 1, 1, "no-such-frame.png"));
    box.setItemData(item(10, 50, 1, 1, 1, -1));      // mirrored
    box.setItemData(item(30, 60, 1, 1, 25, 1));      // rotated about its top-left corner
    box.setItemData(item(30, 60, 1, 1, 0, 1));       // 0 is a rotation too, unlike 1
    box.add(m_parent.get(), 1000);

    // The missing frame gives no sprite; the others are laid out.
    ASSERT_EQ(box.spriteCount(), 5u);
    EXPECT_EQ(m_parent->getChildrenCount(), 5u);
    EXPECT_FLOAT_EQ(box.offset(), 1000.0f);

    Sprite* own = box.spriteAt(0);
    EXPECT_EQ(own->getPosition(), Vec2(1000 + 100 + 20, 300 - 10));
    EXPECT_EQ(own->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(own->getScaleX(), 1.0f);
    EXPECT_EQ(own->getLocalZOrder(), 50);

    Sprite* fitted = box.spriteAt(1);
    EXPECT_EQ(fitted->getPosition(), Vec2(1000 + 40, 200 - 5));
    EXPECT_FLOAT_EQ(fitted->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(fitted->getScaleY(), 0.5f);
    EXPECT_EQ(fitted->getLocalZOrder(), 51);

    // Item 2 had no frame, so the mirrored one is item 3 with z 53.
    Sprite* mirrored = box.spriteAt(2);
    EXPECT_FLOAT_EQ(mirrored->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(mirrored->getScaleY(), 1.0f);
    EXPECT_EQ(mirrored->getLocalZOrder(), 53);

    for (size_t i : {3u, 4u}) {
        Sprite* turned = box.spriteAt(i);
        EXPECT_EQ(turned->getAnchorPoint(), Vec2(0.0f, 1.0f));
        EXPECT_EQ(turned->getPosition(), Vec2(1030, 60));
    }
    EXPECT_FLOAT_EQ(box.spriteAt(3)->getRotation(), 25.0f);
    EXPECT_FLOAT_EQ(box.spriteAt(4)->getRotation(), 0.0f);
}

TEST_F(MornBoxTest, TakenOffSpritesComeBackAtTheNewOffset) {
    MornBox box;
    box.setItemData(item(0, 20, 1, 1, 1, 1));
    box.add(nullptr, 10);  // nothing: no parent, nothing made
    EXPECT_EQ(box.spriteCount(), 0u);

    box.add(m_parent.get(), 0);
    Sprite* sprite = box.spriteAt(0);
    ASSERT_NE(sprite, nullptr);
    box.remove();
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(m_parent->getChildrenCount(), 0u);
    // Still retained by the box, and the same sprite is used again.
    box.add(m_parent.get(), 4096);
    EXPECT_EQ(box.spriteAt(0), sprite);
    EXPECT_EQ(sprite->getParent(), m_parent.get());
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 4096 + 20.0f);
    // Laying out again while shown only moves it.
    box.add(m_parent.get(), 8192);
    EXPECT_EQ(m_parent->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 8192 + 20.0f);
}

TEST_F(MornBoxTest, ZeroSizeFrameIsNotDividedBy) {
    runmap::addFrame("empty.png", 0, 0);
    MornBox box;
    box.setItemData(item(0, 0, 50, 50, 1, 1, "empty.png"));
    box.add(m_parent.get(), 0);
    ASSERT_EQ(box.spriteCount(), 1u);
    EXPECT_FLOAT_EQ(box.spriteAt(0)->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(box.spriteAt(0)->getScaleY(), 1.0f);
}

}  // namespace
