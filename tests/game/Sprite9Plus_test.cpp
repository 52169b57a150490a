/*
 * Puts one clickable nine-slice item on a stage and drives it with simulated touches, counting its
 * clicks while a catcher underneath counts the touches that reach it. A click needs a press and a
 * lift on the item with no wide sideways slide between them, which lets such items sit in a list
 * that scrolls sideways. The touch is not swallowed, so what lies below sees it whether or not the
 * item reacts. The last test covers items made from missing pictures.
 */
#include "Base/Sprite9Plus.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Size;
using engine::Vec2;

namespace {

class Sprite9PlusTest : public ::testing::Test {
protected:
    // A 300 x 200 item with its lower-left corner at (400, 300): it covers x 400-700, y 300-500.
    void SetUp() override {
        // The frame has to be registered first: create gives nullptr for a name it does not know.
        addFrame("item_9s.png", 60, 60);
        item = Sprite9Plus::create("item_9s.png");
        ASSERT_NE(item, nullptr);
        item->setPreferredSize(Size(300, 200));
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(400, 300);
        item->setOnClick([this]() { ++clicks; });
        stage.scene->addChild(item);
    }

    // Presses at `from`, moves through `path` and lifts at its last point.
    void slide(const Vec2& from, const std::vector<Vec2>& path) {
        stage.harness.press(from);
        for (const Vec2& p : path) stage.harness.move(p);
        stage.harness.release(path.empty() ? from : path.back());
    }

    Stage stage;
    // The scene holds the item once it is added as a child, so this is a plain pointer and the
    // test does not delete it.
    Sprite9Plus* item = nullptr;
    int clicks = 0;
};

TEST_F(Sprite9PlusTest, OnlyASidewaysSlideOfMoreThanFifteenPixelsCancelsTheClick) {
    struct Case {
        std::vector<Vec2> path;  // from (500, 400)
        bool clicks;
    };
    // The slide is measured from the press at x 500, and going too far once is enough: x 516
    // cancels even though the finger comes back. Leaving the item upwards does not cancel by
    // itself, but lifting at y 600, above its top edge at 500, gives no click.
    const std::vector<Case> cases = {
        {{}, true},
        {{Vec2(515, 400), Vec2(500, 400)}, true},                  // exactly 15: still a click
        {{Vec2(516, 400), Vec2(500, 400)}, false},                 // 16 and back: cancelled
        {{Vec2(484, 410), Vec2(500, 400)}, false},                 // the other way
        {{Vec2(500, 480), Vec2(500, 320), Vec2(500, 400)}, true},  // vertical slides never cancel
        {{Vec2(500, 600), Vec2(500, 400)}, true},                  // off it and back on
        {{Vec2(500, 600)}, false},                                 // lifted off it
    };
    for (const Case& c : cases) {
        // The same item serves all rows, so the count starts again for each.
        clicks = 0;
        slide(Vec2(500, 400), c.path);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << "path of " << c.path.size() << " points, last y "
                                            << (c.path.empty() ? 400.0f : c.path.back().y);
    }
}

TEST_F(Sprite9PlusTest, TheTouchAlsoReachesWhatLiesBelow) {
    stage.harness.tap(Vec2(500, 400));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stage.catcher->began, 1);
    EXPECT_EQ(stage.catcher->ended, 1);
}

TEST_F(Sprite9PlusTest, ADisabledItemOrAMissOnlyReachesWhatLiesBelow) {
    stage.harness.tap(Vec2(399, 400));  // just left of it
    item->setEnable(false);
    stage.harness.tap(Vec2(500, 400));
    EXPECT_EQ(clicks, 0);
    // Both taps arrive below, the miss and the one on the disabled item, so disabling does not
    // turn the item into a shield.
    EXPECT_EQ(stage.catcher->began, 2);
}

TEST_F(Sprite9PlusTest, MissingPicturesGiveNothingOrAnItemNothingHits) {
    EXPECT_EQ(Sprite9Plus::create("no_such_frame.png"), nullptr);
    Sprite9Plus* empty = Sprite9Plus::createWithFileName("no/such/file.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    // The corner is the one point an empty rectangle could still contain if its edges counted, so
    // an item without a picture must refuse it as well.
    EXPECT_FALSE(empty->hit(empty->convertToWorldSpace(Vec2(0, 0))));
}

}  // namespace
