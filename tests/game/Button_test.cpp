/*
 * Sends simulated touches to Buttons placed in a scene and checks their zoom, clicks, captions,
 * tab selection and cool-down. The stage's harness injects the touches; a button either takes one,
 * and may then run the callback that raises clicks, or lets it through to the catcher, whose began
 * count goes up. Reading both counters tells a swallowed touch from a click. Frames have to be
 * registered before a button is created, because its pictures are looked up by frame name.
 */
#include "Base/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Base/ZelqData.h"
#include "ControlsTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/SpriteFrameCache.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Vec2;

namespace {

// Googletest builds a new fixture for each test, so clicks starts at 0 every time. The stage is a
// member and exists before SetUp() adds the frames.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        addFrame("btn.png", 100, 60);
        addFrame("tab_bg.png", 120, 50);
        addFrame("tab_bg_sel.png", 120, 50);
        addFrame("tab_txt.png", 80, 30);
        addFrame("tab_txt_sel.png", 80, 30);
        addFrame("caption.png", 40, 20);
        addFrame("caption2.png", 30, 10);
    }

    // A plain button centred at (640, 360) that counts its clicks.
    Button* placeButton() {
        Button* button = Button::create("btn.png");
        button->setPosition(640, 360);
        button->setOnClicked([this]() { ++clicks; });
        stage.scene->addChild(button);
        return button;
    }

    Stage stage;
    int clicks = 0;
};

TEST_F(ButtonTest, PressZoomsAndAReleaseInsideClicksOnceEvenAfterSlidingOutAndBack) {
    Button* button = placeButton();
    stage.harness.press(Vec2(640, 360));
    EXPECT_TRUE(button->isPressed());
    EXPECT_FLOAT_EQ(button->getScale(), 1.2f);

    stage.harness.move(Vec2(900, 360));  // out: back to the base, no longer pressed
    EXPECT_FALSE(button->isPressed());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);

    stage.harness.move(Vec2(650, 365));  // in again: zooms again
    EXPECT_TRUE(button->isPressed());
    EXPECT_FLOAT_EQ(button->getScale(), 1.2f);

    stage.harness.release(Vec2(650, 365));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(stage.catcher->began, 0);  // swallowed
}

TEST_F(ButtonTest, ReleaseOutsideOrCancelDoesNotClick) {
    Button* button = placeButton();
    // Two ways to lose a press: the first touch is lifted outside the button, the second is
    // cancelled while still at its centre. Neither may reach the callback.
    stage.harness.press(Vec2(640, 360));
    stage.harness.move(Vec2(10, 10));
    stage.harness.release(Vec2(10, 10));
    stage.harness.press(Vec2(640, 360));
    stage.harness.cancel(Vec2(640, 360));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());
    // A cancelled press does not leave the button zoomed.
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ButtonTest, PressZoomIsRelativeToTheBaseScale) {
    Button* button = placeButton();
    // With true, 0.8 becomes the base that a release returns to. The zoom adds 0.2 to that base;
    // multiplying by 1.2 would give 0.96 instead.
    button->setScale(0.8f, true);
    stage.harness.press(Vec2(640, 360));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);  // 0.8 + 0.2
    stage.harness.release(Vec2(640, 360));
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, HitUsesTheContentRectangleWithBorders) {
    Button* button = placeButton();  // 100 x 60 centred at (640, 360): 590..690 x 330..390
    // Points exactly on the border are hits: two opposite corners pass, while half a pixel beyond
    // the left or upper edge fails.
    EXPECT_TRUE(button->hit(Vec2(590, 330)));
    EXPECT_TRUE(button->hit(Vec2(690, 390)));
    EXPECT_FALSE(button->hit(Vec2(589.5f, 360)));
    EXPECT_FALSE(button->hit(Vec2(640, 390.5f)));
}

TEST_F(ButtonTest, DisabledButtonSwallowsTheTouchButHiddenOneLetsItThrough) {
    struct Case {
        const char* name;
        bool enabled;
        bool visible;
        int clicks;
        int belowBegan;
    };
    // Being hidden outranks being disabled: a button that is both lets the touch through to the
    // catcher, just as an enabled hidden one does.
    const Case cases[] = {
        {"enabled", true, true, 1, 0},
        {"disabled", false, true, 0, 0},
        {"hidden", true, false, 0, 1},
        {"hidden and disabled", false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* button = placeButton();
        button->setEnabled(c.enabled);
        button->setVisible(c.visible);
        clicks = 0;
        stage.catcher->began = 0;
        stage.harness.tap(Vec2(640, 360));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(stage.catcher->began, c.belowBegan);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        // Takes the button away so that the next case's button does not share the spot with it and
        // compete for the tap.
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, MissingPicturesGiveAnEmptyButtonThatNeverCrashes) {
    Button* plain = Button::create("no_such_frame.png");
    Button* file = Button::createWithFile("no/such/file.png");
    Button* tab = Button::create("no_bg.png", "no_bg2.png", "no_txt.png", "no_txt2.png");
    Button* cd = Button::create("no_btn.png", "no_cover.png", "no_marker.png", 1.0f);
    for (Button* button : {plain, file, tab, cd}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getContentSize(), engine::Size::ZERO);
        button->setPosition(100, 100);
        button->setSurfacePng("no_caption.png", false);
        stage.scene->addChild(button);
    }
    tab->setSelect(true);
    tab->setSelect(false);
    cd->startTimeProgress();
    stage.harness.tap(Vec2(100, 100));
    // Two seconds outlast the 1.0 s cool-down given at creation, so the timer must have run out by
    // the check below.
    stage.harness.stepSeconds(2);
    // The cool-down still runs out and makes the button ready without its pictures.
    EXPECT_TRUE(cd->isCDReady());
}

TEST_F(ButtonTest, SurfacePictureReplacesThePreviousAndIsCounterScaled) {
    Button* button = placeButton();
    button->setScale(0.8f, true);
    // The children present without a caption are counted first, so before + 1 after several calls
    // proves that a new caption removes the old one instead of piling up.
    const size_t before = button->getChildrenCount();

    button->setSurfacePng("caption.png", false);
    button->setSurfacePng("caption2.png", Vec2(5, -2), false);
    ASSERT_EQ(button->getChildrenCount(), before + 1);
    engine::Sprite* surface = button->getSurfacePng();
    ASSERT_NE(surface, nullptr);
    EXPECT_FLOAT_EQ(surface->getScale(), 1.2f);  // 2 - 0.8
    // The offset is taken from the button's centre: (100 / 2 + 5, 60 / 2 - 2) = (55, 28).
    EXPECT_EQ(surface->getPosition(), Vec2(55, 28));

    // The button still has scale 0.8 here; leaving out the false is what keeps the caption at 1.0.
    button->setSurfacePng("caption.png");  // no counter-scale
    EXPECT_FLOAT_EQ(button->getSurfacePng()->getScale(), 1.0f);
    EXPECT_EQ(button->getChildrenCount(), before + 1);
}

TEST_F(ButtonTest, SurfaceTextUsesTheFirstColourAtTheCentre) {
    Button* button = placeButton();
    auto* label = dynamic_cast<engine::Label*>(
        button->setSurfaceTxt("OK", 24, engine::Color3B(10, 20, 30), engine::Color3B(200, 0, 0)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(10, 20, 30, 255));
    EXPECT_EQ(label->getSystemFontName(), "Arial");
    EXPECT_EQ(label->getLocalZOrder(), 10);
    EXPECT_EQ(label->getPosition(), Vec2(50, 30));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// Two tabs under a group that works as the tab group does: a tab click selects that tab and
// deselects the previous one; selection by the program goes through the same step.
TEST_F(ButtonTest, TabsStayLevelWhetherSelectedByTapOrByTheProgram) {
    Button* tabs[2];
    int current = -1;
    std::vector<int> reported;
    // The guard keeps a repeated selection from being reported again or deselecting the tab
    // itself. current names the old tab until its two calls are done, and at -1 there is no old
    // tab to restore.
    auto setTab = [&](int index) {
        if (index == current) return;
        tabs[index]->setSelect(true);
        tabs[index]->setEnabled(false);
        if (current >= 0) {
            tabs[current]->setSelect(false);
            tabs[current]->setEnabled(true);
        }
        current = index;
        reported.push_back(index);
    };
    for (int i = 0; i < 2; ++i) {
        tabs[i] = Button::create("tab_bg.png", "tab_bg_sel.png", "tab_txt.png", "tab_txt_sel.png");
        tabs[i]->setPosition(300 + 200 * i, 500);
        // i is captured by value because each callback must keep its own index after the loop
        // moves on.
        tabs[i]->setOnTabClicked([&, i](engine::Ref* sender) {
            EXPECT_EQ(sender, tabs[i]);
            setTab(i);
        });
        stage.scene->addChild(tabs[i]);
    }
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The text picture is the tab's one child, while the background is shown by the tab itself, so
    // the frame checks below look at tabs[0] and caption separately.
    ASSERT_EQ(tabs[0]->getChildrenCount(), 1u);
    auto* caption = static_cast<engine::Sprite*>(tabs[0]->getChildren()[0]);
    EXPECT_EQ(caption->getPosition(), Vec2(60, 28));
    EXPECT_FLOAT_EQ(tabs[0]->getScale(), 1.0f);

    setTab(0);
    // A selected tab sits 3 px lower, 500 - 3 = 497, and has to return to 500 when it is
    // deselected.
    EXPECT_FLOAT_EQ(tabs[0]->getPositionY(), 497);
    EXPECT_TRUE(tabs[0]->isFrameDisplayed(frames->getSpriteFrameByName("tab_bg_sel.png")));
    EXPECT_TRUE(caption->isFrameDisplayed(frames->getSpriteFrameByName("tab_txt_sel.png")));

    stage.harness.press(Vec2(500, 500));
    EXPECT_FLOAT_EQ(tabs[1]->getScale(), 1.0f);  // tabs do not zoom
    stage.harness.release(Vec2(500, 500));
    EXPECT_EQ(reported, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(tabs[0]->getPositionY(), 500);
    EXPECT_FLOAT_EQ(tabs[1]->getPositionY(), 497);
    EXPECT_TRUE(tabs[0]->isFrameDisplayed(frames->getSpriteFrameByName("tab_bg.png")));
    EXPECT_TRUE(caption->isFrameDisplayed(frames->getSpriteFrameByName("tab_txt.png")));
    EXPECT_EQ(caption->getPosition(), Vec2(60, 28));

    // The selected tab is disabled by the group: tapping it again changes nothing.
    stage.harness.tap(Vec2(500, 497));
    EXPECT_EQ(reported.size(), 2u);

    // Six more switches by the program: a 3 px shift that was applied but not undone would add up
    // over the rounds and show in the final heights.
    for (int round = 0; round < 3; ++round) {
        setTab(0);
        setTab(1);
    }
    EXPECT_FLOAT_EQ(tabs[0]->getPositionY(), 500);
    EXPECT_FLOAT_EQ(tabs[1]->getPositionY(), 497);
}

TEST_F(ButtonTest, FreshCoolDownButtonSwallowsTapsButDoesNotClick) {
    addFrame("cd_btn.png", 96, 96);
    addFrame("cd_cover.png", 96, 96);
    addFrame("cd_marker.png", 40, 8);
    Button* button = Button::create("cd_btn.png", "cd_cover.png", "cd_marker.png", 2.0f);
    button->setPosition(640, 360);
    button->setOnClicked([this]() { ++clicks; });
    stage.scene->addChild(button);
    EXPECT_EQ(button->getButtonType(), Button::TYPE_CD);
    EXPECT_FLOAT_EQ(button->getCDTime(), 2.0f);
    ASSERT_NE(button->getCover(), nullptr);
    // A new cool-down button starts fully covered and not ready, without any call to
    // startTimeProgress(), so the press below is taken but has no effect.
    EXPECT_FLOAT_EQ(button->getCover()->getPercentage(), 100);

    stage.harness.press(Vec2(640, 360));
    EXPECT_FALSE(button->isPressed());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    stage.harness.release(Vec2(640, 360));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(stage.catcher->began, 0);
}

}  // namespace

TEST_F(ButtonTest, LiveButtonsAreListedOnTheBlackboardUntilTheyGo) {
    std::vector<Button*>& live = ZelqData::getInstance()->getBtns();
    Button* button = Button::create("btn.png");
    // retain() and release() cancel out, which leaves the reference held by the autorelease pool;
    // the button therefore lives on until the frame step.
    button->retain();
    EXPECT_EQ(std::count(live.begin(), live.end(), button), 1);
    button->release();
    stage.harness.step();  // the pool lets go of it at the frame's end
    // The button is gone by now, so its pointer is just compared as a value and not followed.
    EXPECT_EQ(std::count(live.begin(), live.end(), button), 0);
}
