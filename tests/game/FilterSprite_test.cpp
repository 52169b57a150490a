/*
 * Checks the black-to-transparent filter at three levels: the colour rule as a plain function, the
 * render state a sprite hands to the renderer, and the restoring of that state on the foreground
 * event. Drawing goes to a recorder built on the null renderer, so states and counts are compared
 * rather than pixels.
 */
#include "Base/FilterSprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Color4F;
using engine::RenderState;

namespace {

// Counts draws like the null renderer and keeps the render state of each textured quad.
class StateRecorder : public engine::NullRenderer {
public:
    void drawTexture(const engine::TextureQuad& quad) override {
        // The base call keeps the draw and vertex counts going, which the test reads next to the
        // recorded states.
        engine::NullRenderer::drawTexture(quad);
        states.push_back(quad.state);
    }
    std::vector<RenderState> states;
};

TEST(FilterSpriteRule, BlackBecomesTransparentAndColoursKeepTheirHue) {
    struct Case {
        Color4F texel, tint, expected;
    };
    const Color4F white(1, 1, 1, 1);
    // The brightest channel becomes the alpha and the colour is divided by it, then the tint
    // multiplies the result. For (0.2, 0.4, 0.1) the brightest is 0.4, giving (0.5, 1, 0.25) with
    // alpha 0.4. Pure black has nothing to divide by and must come out as all zeros.
    const std::vector<Case> cases = {
        {Color4F(1, 1, 1, 1), white, Color4F(1, 1, 1, 1)},
        {Color4F(0, 0, 0, 1), white, Color4F(0, 0, 0, 0)},
        {Color4F(0.5f, 0, 0, 1), white, Color4F(1, 0, 0, 0.5f)},
        {Color4F(0.2f, 0.4f, 0.1f, 1), white, Color4F(0.5f, 1, 0.25f, 0.4f)},
        {Color4F(1, 1, 1, 1), Color4F(0.5f, 1, 0, 0.5f), Color4F(0.5f, 1, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        const Color4F out = ShaderSprite::filterColorBlack(c.texel, c.tint);
        EXPECT_NEAR(out.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(out.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(out.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(out.a, c.expected.a, 1e-6f);
    }
}

class FilterSpriteTest : public ::testing::Test {
protected:
    void SetUp() override { addFrame("glow.png", 32, 16); }
    // Built with the fixture, so it already exists when SetUp() adds the frame.
    Stage stage;
};

TEST_F(FilterSpriteTest, IsMadeFromACachedFrameAndDrawnWithTheFilterInOneQuad) {
    EXPECT_EQ(FilterSprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    FilterSprite* sprite = FilterSprite::createWithSpriteFrameName("glow.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(32, 16));
    EXPECT_EQ(sprite->getRenderState(), RenderState::ColorBlack);

    StateRecorder renderer;
    sprite->visit(&renderer, engine::AffineTransform());
    EXPECT_EQ(renderer.getStats().drawCalls, 1u);
    EXPECT_EQ(renderer.getStats().vertices, 4u);
    EXPECT_EQ(renderer.states, std::vector<RenderState>{RenderState::ColorBlack});
}

TEST_F(FilterSpriteTest, ComingBackToTheForegroundSetsTheFilterUpAgain) {
    FilterSprite* listening = FilterSprite::createWithSpriteFrameName("glow.png");
    FilterSprite* deaf = FilterSprite::createWithSpriteFrameName("glow.png");
    listening->setBackgroundNotification();
    listening->setBackgroundNotification();  // one listener only
    stage.scene->addChild(listening);
    stage.scene->addChild(deaf);
    // Both sprites start out filtered, so the state is changed by hand first; otherwise ColorBlack
    // after the event would prove nothing. The second sprite never asked for the notification and
    // shows that the event alone changes nothing.
    listening->setRenderState(RenderState::Normal);
    deaf->setRenderState(RenderState::Normal);

    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ShaderSprite::kForegroundEvent);
    EXPECT_EQ(listening->getRenderState(), RenderState::ColorBlack);
    EXPECT_EQ(deaf->getRenderState(), RenderState::Normal);
}

}  // namespace
