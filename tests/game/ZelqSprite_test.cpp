/*
 * Checks how a nine-slice picture takes touches: which points hit it, when a press and release
 * count as a click, and when a touch goes on to what lies below. Each test puts a sprite inside a
 * holder node, then either sends touches through the harness or asks hit() directly. The catcher
 * of the stage counts the touches that got past the sprite, so a swallowed touch shows as zero
 * there. Two hit rules are compared, chosen when the sprite is created.
 */
#include "Base/ZelqSprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "engine/nodes/Node.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Size;
using engine::Vec2;

namespace {

class ZelqSpriteTest : public ::testing::Test {
protected:
    // The frame is smaller than the size the tests ask for, so a content size of 200 x 100 can
    // only come from the preferred size.
    void SetUp() override { addFrame("panel_9s.png", 60, 40); }

    // A 200 x 100 picture at (100, 50) inside a holder at (300, 300), so it is centred on (400, 350).
    ZelqSprite* place(bool hitByPosition) {
        holder = engine::Node::create();
        holder->setPosition(300, 300);
        stage.scene->addChild(holder);
        ZelqSprite* sprite = ZelqSprite::createScale9Sprite("panel_9s.png", hitByPosition);
        sprite->setPreferredSize(Size(200, 100));
        sprite->setPosition(100, 50);
        // The listener counts in the fixture, so clicks from all sprites placed within one test
        // add up.
        sprite->setOnClickListener([this]() { ++clicks; });
        holder->addChild(sprite);
        return sprite;
    }

    Stage stage;
    engine::Node* holder = nullptr;
    int clicks = 0;
};

TEST_F(ZelqSpriteTest, ReportsTheNineSliceSizeAndClicksOnAReleaseOverIt) {
    ZelqSprite* sprite = place(false);
    EXPECT_EQ(sprite->getContentSize(), Size(200, 100));
    EXPECT_EQ(sprite->getKind(), ZelqSprite::KIND_SCALE9);
    stage.harness.press(Vec2(450, 380));
    EXPECT_TRUE(sprite->isPressed());
    stage.harness.move(Vec2(700, 380));  // off it: no longer pressed
    EXPECT_FALSE(sprite->isPressed());
    // Coming back over the picture makes the same touch count again. What decides is where it is
    // released, not whether it left in between.
    stage.harness.move(Vec2(410, 340));
    stage.harness.release(Vec2(410, 340));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stage.catcher->began, 0);  // swallowed

    stage.harness.press(Vec2(410, 340));
    stage.harness.move(Vec2(700, 340));
    stage.harness.release(Vec2(700, 340));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZelqSpriteTest, EachHitRuleHasItsOwnEdges) {
    struct Case {
        bool byPosition;
        Vec2 at;
        bool hits;
    };
    const std::vector<Case> cases = {
        // Node space: the picture's rectangle, edges included.
        {false, Vec2(400, 350), true},  {false, Vec2(300, 300), true},  {false, Vec2(500, 400), true},
        {false, Vec2(501, 350), false}, {false, Vec2(400, 299), false},
        // By position: strictly inside the rectangle around position + parent position.
        {true, Vec2(400, 350), true},   {true, Vec2(300.5f, 300.5f), true},
        {true, Vec2(300, 350), false},  {true, Vec2(400, 400), false},
    };
    for (const Case& c : cases) {
        ZelqSprite* sprite = place(c.byPosition);
        EXPECT_EQ(sprite->hit(c.at), c.hits) << (c.byPosition ? "by position " : "node space ") << c.at.x << ","
                                             << c.at.y;
        // Takes the sprite out together with its holder, so pictures of earlier cases do not stay
        // in the scene.
        holder->removeFromParent();
    }
}

TEST_F(ZelqSpriteTest, TheByPositionRuleIgnoresTheParentsScale) {
    // It uses raw positions: a scaled holder changes where the picture shows but not where it hits.
    ZelqSprite* sprite = place(true);
    holder->setScale(2.0f);
    // The rule adds 100 + 300 and 50 + 300 and gets (400, 350), whatever the scale. The drawn
    // centre is at 300 + 2 * 100 = 500 and 300 + 2 * 50 = 400, a corner of the unscaled rectangle,
    // which the strict comparison leaves out.
    EXPECT_TRUE(sprite->hit(Vec2(400, 350)));
    EXPECT_FALSE(sprite->hit(Vec2(500, 400)));  // where the scaled picture's centre is drawn
}

TEST_F(ZelqSpriteTest, ADisabledPictureLetsTheTouchThrough) {
    ZelqSprite* sprite = place(false);
    sprite->setEnabled(false);
    stage.harness.tap(Vec2(400, 350));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(stage.catcher->began, 1);
}

TEST_F(ZelqSpriteTest, AMissingFrameGivesAPictureNothingHits) {
    ZelqSprite* sprite = ZelqSprite::createScale9Sprite("no_such_frame.png", false);
    ASSERT_NE(sprite, nullptr);
    stage.scene->addChild(sprite);
    sprite->setPosition(640, 360);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    // The tap lands exactly on the sprite's position, so an empty picture has to refuse even the
    // one point it occupies.
    stage.harness.tap(Vec2(640, 360));
    EXPECT_EQ(stage.catcher->began, 1);
}

}  // namespace
