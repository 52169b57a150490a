/*
 * Drives touch areas with press, move and release in a running scene and compares what their
 * callbacks recorded. gtest builds a new fixture for each test, so no touch or area carries over
 * from one to the next. Areas join the scene with their recorder already attached, and the catcher
 * below them counts the touches that get through, which shows that an area reports a touch without
 * claiming it.
 */
#include "Base/ControlButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"

using controls_test::Stage;
using engine::Vec2;

namespace {

// Records what an area reports.
struct Reports {
    // The callbacks capture this object's address, so it must stay in place for as long as touches
    // are delivered to the area.
    void attach(::ControlButton* area) {
        area->setOnPressed([this](const Vec2& at) { pressed.push_back(at); });
        area->setOnTouchMove([this](const Vec2& at) { moved.push_back(at); });
        area->setOnReleased([this]() { ++released; });
        area->setOnPressingUpdate([this](float held) { held_.push_back(held); });
    }
    std::vector<Vec2> pressed;
    std::vector<Vec2> moved;
    int released = 0;
    std::vector<float> held_;
};

class ControlButtonTest : public ::testing::Test {
protected:
    ::ControlButton* place(const Vec2& at, Reports* reports) {
        ::ControlButton* area = ::ControlButton::create();
        area->setPosition(at);
        reports->attach(area);
        stage.scene->addChild(area);
        return area;
    }
    Stage stage;
};

TEST_F(ControlButtonTest, IsScreenSizedAndCentredOnItsPosition) {
    Reports reports;
    ::ControlButton* area = place(Vec2(640, 360), &reports);
    EXPECT_EQ(area->getContentSize(), engine::Size(1280, 720));
    EXPECT_TRUE(area->hit(Vec2(0, 0)));
    EXPECT_TRUE(area->hit(Vec2(1280, 720)));

    area->setSize(engine::Size(200, 100));  // 540..740 x 310..410
    // Points exactly on an edge count as inside, half a unit beyond does not. The origin was a hit
    // at the screen size, so its miss here shows that the new size took effect.
    const struct {
        Vec2 point;
        bool inside;
    } cases[] = {{Vec2(540, 310), true}, {Vec2(740, 410), true}, {Vec2(640, 360), true},
                 {Vec2(539.5f, 360), false}, {Vec2(640, 410.5f), false}, {Vec2(0, 0), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(area->hit(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ControlButtonTest, StackedAreasAndWhatLiesBelowAllGetTheTouch) {
    Reports lower, upper;
    place(Vec2(640, 360), &lower);
    place(Vec2(640, 360), &upper);
    stage.harness.press(Vec2(100, 200));
    stage.harness.release(Vec2(100, 200));
    for (Reports* r : {&lower, &upper}) {
        ASSERT_EQ(r->pressed.size(), 1u);
        EXPECT_EQ(r->pressed[0], Vec2(100, 200));
        EXPECT_EQ(r->released, 1);
    }
    EXPECT_EQ(stage.catcher->began, 1);
}

TEST_F(ControlButtonTest, MovingOutReleasesOnceAndEndingOutsideCallsNothingMore) {
    Reports reports;
    ::ControlButton* area = place(Vec2(640, 360), &reports);
    // Covers 540..740 x 260..460: the move to (650, 370) stays inside and is reported, while the
    // one to x 1000 leaves and gives a release instead of a move report.
    area->setSize(engine::Size(200, 200));
    stage.harness.press(Vec2(640, 360));
    EXPECT_TRUE(area->isPressed());
    stage.harness.move(Vec2(650, 370));
    stage.harness.move(Vec2(1000, 370));
    EXPECT_FALSE(area->isPressed());
    EXPECT_EQ(reports.released, 1);
    stage.harness.move(Vec2(1100, 370));  // still out: nothing more
    stage.harness.release(Vec2(1100, 370));
    EXPECT_EQ(reports.released, 1);
    EXPECT_EQ(reports.moved, (std::vector<Vec2>{Vec2(650, 370)}));

    // Back in before the end: pressed again without a second press report, released at the end.
    stage.harness.press(Vec2(640, 360));
    stage.harness.move(Vec2(1000, 360));
    stage.harness.move(Vec2(700, 360));
    EXPECT_TRUE(area->isPressed());
    stage.harness.release(Vec2(700, 360));
    EXPECT_EQ(reports.pressed.size(), 2u);
    // One release from the first touch, then two from the second: leaving at x 1000 and ending at
    // x 700 after coming back in.
    EXPECT_EQ(reports.released, 3);
}

TEST_F(ControlButtonTest, HiddenOrDisabledAreaTakesNoTouch) {
    Reports hidden, disabled;
    ::ControlButton* a = place(Vec2(640, 360), &hidden);
    ::ControlButton* b = place(Vec2(640, 360), &disabled);
    a->setVisible(false);
    b->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    stage.harness.tap(Vec2(640, 360));
    EXPECT_TRUE(hidden.pressed.empty());
    EXPECT_TRUE(disabled.pressed.empty());
    EXPECT_EQ(hidden.released + disabled.released, 0);
    EXPECT_EQ(stage.catcher->began, 1);
}

}  // namespace
