// A cool-down button run frame by frame: the cover running down, the marker riding its edge,
// the ready animation, the glow, the click that ends the ready state and the next cool-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/ControlsTestSupport.h"
#include "Base/Button.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/SpriteFrameCache.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Vec2;

namespace {

constexpr int kFramesPerSecond = 60;

class CoolDownFlow : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 5; ++i) {
            addFrame("cdok" + std::to_string(i) + ".png", 96, 96);
            addFrame("cdrun" + std::to_string(i) + ".png", 96, 96);
        }
        addFrame("pet_btn.png", 96, 96);
        addFrame("pet_cover.png", 96, 96);
        addFrame("pet_marker.png", 40, 8);
        button = Button::create("pet_btn.png", "pet_cover.png", "pet_marker.png", 1.0f);
        button->setPosition(640, 360);
        button->setOnClicked([this]() { ++clicks; });
        stage.scene->addChild(button);
    }

    // Which of the frames prefix1..prefix5 the sprite shows ("" for none of them).
    static std::string shownFrame(engine::Sprite* sprite, const std::string& prefix) {
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        for (int i = 1; i <= 5; ++i) {
            const std::string name = prefix + std::to_string(i) + ".png";
            if (sprite->isFrameDisplayed(cache->getSpriteFrameByName(name))) return name;
        }
        return "";
    }

    // Steps until the button is ready (at most `limit` frames); the frames it took.
    int stepUntilReady(int limit) {
        for (int i = 1; i <= limit; ++i) {
            stage.harness.step();
            if (button->isCDReady()) return i;
        }
        return -1;
    }

    Stage stage;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(CoolDownFlow, CoverRunsDownWithTheMarkerOnItsEdgeThenReadyThenGlow) {
    engine::ProgressTimer* cover = button->getCover();
    engine::Sprite* marker = button->getMarker();
    engine::Sprite* ready = button->getReadySprite();
    engine::Sprite* glow = button->getGlowSprite();
    ASSERT_TRUE(cover && marker && ready && glow);
    EXPECT_EQ(cover->getType(), engine::ProgressTimer::Type::Bar);
    EXPECT_EQ(cover->getMidpoint(), Vec2(0, 1));
    EXPECT_EQ(cover->getBarChangeRate(), Vec2(0, 1));
    EXPECT_EQ(cover->getPosition(), Vec2(48, 48));
    EXPECT_EQ(ready->getPosition(), Vec2(40, 56));
    EXPECT_EQ(glow->getPosition(), Vec2(47, 49));
    EXPECT_FALSE(marker->isVisible() || ready->isVisible() || glow->isVisible());

    button->startTimeProgress();
    // The cover's first step comes with the next frame, at 100 %; then it falls evenly over 1 s.
    for (int frame = 1; frame <= kFramesPerSecond + 1; ++frame) {
        const float before = cover->getPercentage();
        stage.harness.step();
        EXPECT_NEAR(cover->getPercentage(), 100.0f * (1.0f - (frame - 1) / 60.0f), 0.01f) << "frame " << frame;
        if (frame <= kFramesPerSecond) {
            // The marker rides the edge the cover had when the frame's update ran.
            EXPECT_TRUE(marker->isVisible());
            EXPECT_NEAR(marker->getPositionY(), (1.0f - before / 100.0f) * 96 + 4, 0.01f) << "frame " << frame;
            EXPECT_FLOAT_EQ(marker->getPositionX(), 48);
        }
        if (frame == 1) {
            EXPECT_FLOAT_EQ(marker->getScaleX(), 0.8f);  // the start effect, then growing back
        }
        if (frame == 20) {
            EXPECT_FLOAT_EQ(marker->getScaleX(), 1.0f);
            EXPECT_EQ(marker->getOpacity(), 255);
        }
        EXPECT_FALSE(button->isCDReady());
    }
    EXPECT_FLOAT_EQ(cover->getPercentage(), 0);
    EXPECT_LT(marker->getOpacity(), 255);  // the end effect began below 15 %

    // Cover done: the ready animation shows cdok1..5 at 1/17 s a frame, once.
    std::vector<std::string> readyFrames;
    int readyFramesSeen = 0;
    while (!button->isCDReady() && readyFramesSeen < 60) {
        stage.harness.step();
        ++readyFramesSeen;
        if (ready->isVisible()) {
            const std::string shown = shownFrame(ready, "cdok");
            if (readyFrames.empty() || readyFrames.back() != shown) readyFrames.push_back(shown);
        }
        // A tap during the ready animation is still ignored.
        if (readyFramesSeen == 5) {
            stage.harness.tap(Vec2(640, 360));
            EXPECT_EQ(clicks, 0);
        }
    }
    EXPECT_EQ(readyFrames, (std::vector<std::string>{"cdok1.png", "cdok2.png", "cdok3.png", "cdok4.png", "cdok5.png"}));
    EXPECT_NEAR(readyFramesSeen, 5.0 * 60 / 17, 2.0);  // about 0.29 s
    EXPECT_FALSE(ready->isVisible());
    EXPECT_TRUE(glow->isVisible());
    // By now the marker's end effect is over: squeezed and faded out.
    EXPECT_EQ(marker->getOpacity(), 0);
    EXPECT_FLOAT_EQ(marker->getScaleX(), 0.75f);

    // The glow loops cdrun1..5 at 0.1 s a frame.
    std::vector<std::string> glowFrames;
    for (int i = 0; i < 39; ++i) {  // 6.5 glow frames
        stage.harness.step();
        const std::string shown = shownFrame(glow, "cdrun");
        if (glowFrames.empty() || glowFrames.back() != shown) glowFrames.push_back(shown);
    }
    EXPECT_EQ(glowFrames, (std::vector<std::string>{"cdrun1.png", "cdrun2.png", "cdrun3.png", "cdrun4.png",
                                                    "cdrun5.png", "cdrun1.png", "cdrun2.png"}));
}

TEST_F(CoolDownFlow, ReadyButtonClicksOnceAndWaitsForTheOwnerToRestart) {
    engine::ProgressTimer* cover = button->getCover();
    button->startTimeProgress();
    ASSERT_GT(stepUntilReady(200), 60);

    stage.harness.press(Vec2(640, 360));
    EXPECT_FLOAT_EQ(button->getScale(), 1.2f);
    stage.harness.release(Vec2(640, 360));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isCDReady());
    EXPECT_FALSE(button->getGlowSprite()->isVisible());
    EXPECT_FLOAT_EQ(cover->getPercentage(), 100);

    // Not ready again by itself.
    stage.harness.stepSeconds(3);
    stage.harness.tap(Vec2(640, 360));
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(cover->getPercentage(), 100);

    // The owner restarts it from the click, as the run's pet button does.
    button->setOnClicked([this]() {
        ++clicks;
        button->startTimeProgress();
    });
    button->setCDTime(0.5f);
    button->startTimeProgress();
    const int frames = stepUntilReady(200);
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 60);
    stage.harness.tap(Vec2(640, 360));
    EXPECT_EQ(clicks, 2);
    EXPECT_GT(stepUntilReady(200), 30);
}

TEST_F(CoolDownFlow, CleanButtonActionEndsTheReadyState) {
    button->startTimeProgress();
    ASSERT_GT(stepUntilReady(200), 0);
    button->cleanButtonAction();
    EXPECT_FALSE(button->isCDReady());
    EXPECT_FALSE(button->getGlowSprite()->isVisible());
    EXPECT_FALSE(button->getReadySprite()->isVisible());
    stage.harness.tap(Vec2(640, 360));
    EXPECT_EQ(clicks, 0);
}

TEST_F(CoolDownFlow, PauseHoldsTheCoverAndResumeGoesOn) {
    engine::ProgressTimer* cover = button->getCover();
    button->startTimeProgress();
    stage.harness.step(31);
    const float held = cover->getPercentage();
    EXPECT_NEAR(held, 50, 0.5f);
    button->pause();
    stage.harness.step(30);
    EXPECT_FLOAT_EQ(cover->getPercentage(), held);
    button->resume();
    stage.harness.step(10);
    EXPECT_LT(cover->getPercentage(), held - 10);
}

TEST_F(CoolDownFlow, ButtonRemovedMidCoolDownIsFreedSafely) {
    button->startTimeProgress();
    stage.harness.step(20);
    button->removeFromParentAndCleanup(false);
    button = nullptr;
    stage.harness.stepSeconds(2);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
