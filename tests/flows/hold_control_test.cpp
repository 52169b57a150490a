// The hold area over a second of frames: the time held reported once a frame, its reset on
// release, and a switch-off in the middle of a hold.
#include <gtest/gtest.h>

#include <vector>

#include "../game/ControlsTestSupport.h"
#include "Base/ControlButton.h"

using controls_test::Stage;
using engine::Vec2;

namespace {

class HoldFlow : public ::testing::Test {
protected:
    void SetUp() override {
        area = ::ControlButton::create();
        area->setPosition(640, 360);
        area->setOnPressed([this](const Vec2&) { ++pressed; });
        area->setOnReleased([this]() { ++released; });
        area->setOnPressingUpdate([this](float held) { totals.push_back(held); });
        stage.scene->addChild(area);
    }

    Stage stage;
    ::ControlButton* area = nullptr;
    int pressed = 0;
    int released = 0;
    std::vector<float> totals;
};

TEST_F(HoldFlow, HoldingForASecondReportsSixtyRisingTotalsAndReleaseResets) {
    stage.harness.press(Vec2(300, 300));
    stage.harness.stepSeconds(1.0f);
    ASSERT_EQ(totals.size(), 60u);
    for (size_t i = 1; i < totals.size(); ++i) EXPECT_GT(totals[i], totals[i - 1]);
    EXPECT_NEAR(totals.front(), 1.0f / 60, 1e-5);
    EXPECT_NEAR(totals.back(), 1.0f, 1e-4);
    EXPECT_NEAR(area->pressedDelay(), 1.0f, 1e-4);
    EXPECT_TRUE(area->isPressed());

    stage.harness.release(Vec2(300, 300));
    EXPECT_EQ(released, 1);
    EXPECT_FLOAT_EQ(area->pressedDelay(), 0);
    EXPECT_FALSE(area->isPressed());
    stage.harness.step(10);
    EXPECT_EQ(totals.size(), 60u);

    // A new hold starts again from 0.
    stage.harness.press(Vec2(300, 300));
    stage.harness.step(3);
    EXPECT_NEAR(totals.back(), 3.0f / 60, 1e-5);
}

TEST_F(HoldFlow, TimeKeepsCountingAfterSlidingOutUntilTheTouchEnds) {
    area->setSize(engine::Size(200, 200));
    stage.harness.press(Vec2(640, 360));
    stage.harness.step(5);
    stage.harness.move(Vec2(1000, 360));
    EXPECT_EQ(released, 1);
    stage.harness.step(5);
    EXPECT_EQ(totals.size(), 10u);
    stage.harness.release(Vec2(1000, 360));
    EXPECT_EQ(released, 1);
    stage.harness.step(5);
    EXPECT_EQ(totals.size(), 10u);
    EXPECT_FLOAT_EQ(area->pressedDelay(), 0);
}

TEST_F(HoldFlow, CancelStopsTheHoldWithoutARelease) {
    stage.harness.press(Vec2(300, 300));
    stage.harness.step(5);
    stage.harness.cancel(Vec2(300, 300));
    stage.harness.step(5);
    EXPECT_EQ(totals.size(), 5u);
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(area->isPressed());
    EXPECT_FLOAT_EQ(area->pressedDelay(), 0);
}

TEST_F(HoldFlow, SwitchedOffMidHoldItReportsNothingAndLeavesNoHoldBehind) {
    stage.harness.press(Vec2(300, 300));
    stage.harness.step(10);
    ASSERT_EQ(totals.size(), 10u);

    area->setEnabled(false);
    stage.harness.step(10);
    stage.harness.move(Vec2(310, 300));
    stage.harness.release(Vec2(310, 300));  // the end of the touch is not heard
    EXPECT_EQ(totals.size(), 10u);
    EXPECT_EQ(released, 0);

    // Back on with no finger down: no hold runs on from the old touch.
    area->setEnabled(true);
    stage.harness.step(10);
    EXPECT_EQ(totals.size(), 10u);
    EXPECT_FALSE(area->isPressed());
    EXPECT_FLOAT_EQ(area->pressedDelay(), 0);

    // And the next touch works as usual.
    stage.harness.press(Vec2(300, 300));
    stage.harness.step(2);
    stage.harness.release(Vec2(300, 300));
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(totals.size(), 12u);
}

}  // namespace
