/*
 * Drives a two-state toggle with simulated touches and checks its picture, scale and callback. The
 * first frame stands for unselected and the second for selected; with zoom on, the selected state
 * is also drawn at 1.2. A touch flips the state only when it is released on the button, and
 * setSelect changes it silently. A catcher on the stage counts the touches that the toggle lets
 * through.
 */
#include "Base/MenuButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "engine/nodes/Label.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Vec2;

namespace {

class MenuButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        addFrame("music_on.png", 80, 80);
        addFrame("music_off.png", 80, 80);
    }

    // Every toggle placed here reports into the same list, so an empty list means that none of
    // them called back.
    MenuButton* place(bool zoom) {
        MenuButton* toggle = MenuButton::create("music_on.png", "music_off.png", zoom);
        toggle->setPosition(200, 200);
        toggle->setOnClicked([this](bool selected) { reported.push_back(selected); });
        stage.scene->addChild(toggle);
        return toggle;
    }

    bool shows(MenuButton* toggle, const char* frame) {
        return toggle->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }

    Stage stage;
    std::vector<bool> reported;
};

TEST_F(MenuButtonTest, EachTapFlipsTheStateAndReportsTheNewOne) {
    MenuButton* toggle = place(true);
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_TRUE(shows(toggle, "music_on.png"));

    stage.harness.press(Vec2(200, 200));
    // Pressing marks the toggle only; state, frame and scale wait for the release.
    EXPECT_TRUE(toggle->isPressed());
    EXPECT_FLOAT_EQ(toggle->getScale(), 1.0f);  // no press zoom
    stage.harness.release(Vec2(200, 200));
    EXPECT_TRUE(toggle->isSelected());
    EXPECT_TRUE(shows(toggle, "music_off.png"));
    EXPECT_FLOAT_EQ(toggle->getScale(), 1.2f);

    // Hit through the zoomed size: 1.2 x 80 = 96 wide, so 247 is still on it.
    stage.harness.tap(Vec2(247, 200));
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_TRUE(shows(toggle, "music_on.png"));
    EXPECT_FLOAT_EQ(toggle->getScale(), 1.0f);

    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_EQ(stage.catcher->began, 0);  // swallowed
}

TEST_F(MenuButtonTest, SetSelectShowsTheStateWithoutCallingBack) {
    MenuButton* zooming = place(true);
    MenuButton* plain = place(false);
    // An unusual scale shows that a toggle without zoom leaves its scale alone; resetting it to
    // 1.0 would be caught too.
    plain->setScale(0.7f);
    zooming->setSelect(true);
    plain->setSelect(true);
    EXPECT_FLOAT_EQ(zooming->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(plain->getScale(), 0.7f);
    EXPECT_TRUE(shows(plain, "music_off.png"));
    zooming->setSelect(false);
    EXPECT_FLOAT_EQ(zooming->getScale(), 1.0f);
    EXPECT_TRUE(reported.empty());
}

TEST_F(MenuButtonTest, ReleaseOutsideOrCancelChangesNothing) {
    MenuButton* toggle = place(true);
    stage.harness.press(Vec2(200, 200));
    stage.harness.move(Vec2(400, 200));
    // Sliding off drops the pressed mark at once, and the release out there then flips nothing.
    EXPECT_FALSE(toggle->isPressed());
    stage.harness.release(Vec2(400, 200));
    stage.harness.press(Vec2(200, 200));
    stage.harness.cancel(Vec2(200, 200));
    EXPECT_FALSE(toggle->isPressed());
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_TRUE(shows(toggle, "music_on.png"));
    EXPECT_TRUE(reported.empty());
}

TEST_F(MenuButtonTest, DisabledOrHiddenToggleLetsTheTouchThrough) {
    MenuButton* toggle = place(true);
    toggle->setEnabled(false);
    stage.harness.tap(Vec2(200, 200));
    EXPECT_EQ(stage.catcher->began, 1);
    toggle->setEnabled(true);
    toggle->setVisible(false);
    stage.harness.tap(Vec2(200, 200));
    // The count runs on from the disabled tap, so 2 means that the hidden toggle let its own touch
    // through as well.
    EXPECT_EQ(stage.catcher->began, 2);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(toggle->isSelected());
}

// Creation succeeds without either frame, and selecting, setting text, tapping and stepping must
// all cope with there being no picture. The size stays zero throughout.
TEST_F(MenuButtonTest, MissingFramesGiveAnEmptyToggle) {
    MenuButton* toggle = MenuButton::create("none.png", "none2.png", true);
    ASSERT_NE(toggle, nullptr);
    toggle->setSelect(true);
    toggle->setSurfaceTxt("x", 20, engine::Color3B::RED);
    stage.scene->addChild(toggle);
    stage.harness.tap(Vec2(0, 0));
    stage.harness.step();
    EXPECT_EQ(toggle->getContentSize(), engine::Size::ZERO);
}

}  // namespace
