// Ground effects of a running actor: the shadow's scale and place by height, the dust places,
// the front puff that stays on once top speed was reached, landing anchors.
#include <gtest/gtest.h>

#include <string>

#include "ActorsTestSupport.h"
#include "actors/DustEffects.h"
#include "actors/Korvel.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace {

// Puts a minimal actor at chosen heights and speeds and checks where the shadow, run dust and
// landing puff end up. The actor supplies a plain node and a bare kinematic body, so its place
// changes only when a test calls moveTo. Apart from the test that passes no actor, each test gets
// one from the fixture, hands it to DustEffects, sets the inputs and then calls playAction or an
// update before it reads the sprites.
class Walker : public Korvel {
public:
    Walker() {
        m_node = engine::Node::create();
        // This reference is given back by the release in the destructor, so the node lives as long
        // as the actor.
        m_node->retain();
    }
    ~Walker() override { m_node->release(); }
    std::string className() const override { return "Walker"; }
    void update(float) override {}
    void initArmature(const std::string& name) override { Korvel::initArmature(name); }
    void playCallBack(engine::Ref*) override {}
    using Korvel::physicalize;
    // Makes a body without fixtures and ignores the last argument. Box2D works in metres, so the
    // pixel position is scaled here and again in moveTo.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float) override {
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position.Set(position.x * PIXELS_TO_METERS, position.y * PIXELS_TO_METERS);
        return world.CreateBody(&def);
    }
    engine::Node* node() override { return m_node; }
    void moveTo(float x, float y) { getBody()->SetTransform(b2Vec2(x * PIXELS_TO_METERS, y * PIXELS_TO_METERS), 0.0f); }
    engine::Node* m_node;
};

class DustEffectsTest : public actors_test::ActorsTest {
protected:
    Walker* walker() {
        auto* w = new Walker();
        w->beginAt(m_layer, engine::Vec2(400.0f, 126.0f), 300.0f);
        return w;
    }
};

TEST_F(DustEffectsTest, ShadowShrinksWithHeightBetweenBaseAndFloor) {
    Walker* w = walker();
    DustEffects dust(w);
    struct Case {
        float y;
        float scale;
    } cases[] = {{126.0f, 0.9f}, {300.0f, 260.0f / 434.5f}, {386.2f, 0.4f}, {600.0f, 0.4f}, {-50.0f, 0.9f}};
    // At y 300 the scale is 260 / 434.5, about 0.598. Heights 386.2 and 600 both give the 0.4
    // floor, and -50 gives no more than the 0.9 base. The shadow's own y stays at 100 throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        w->moveTo(400.0f, c.y);
        dust.updateShadows();
        EXPECT_NEAR(dust.getShadowSprite()->getScaleX(), c.scale, 1e-3);
        EXPECT_FLOAT_EQ(dust.getShadowSprite()->getPosition().x, 410.0f);
        EXPECT_FLOAT_EQ(dust.getShadowSprite()->getPosition().y, 100.0f);
    }
    dust.setShadowsBaseScale(0.5f);
    dust.setShadowsOffsetX(5.0f);
    w->moveTo(400.0f, 126.0f);
    dust.updateShadows();
    EXPECT_NEAR(dust.getShadowSprite()->getScaleX(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(dust.getShadowSprite()->getPosition().x, 415.0f);
}

TEST_F(DustEffectsTest, ForestStageLowersTheShadow) {
    ZelqData::getInstance()->setCurrentStage(2);
    Walker* w = walker();
    DustEffects dust(w);
    dust.updateShadows();
    EXPECT_FLOAT_EQ(dust.getShadowSprite()->getPosition().y, 78.0f);
}

TEST_F(DustEffectsTest, FrontPuffJoinsAtTopSpeedAndStays) {
    Walker* w = walker();
    DustEffects dust(w);
    dust.setActionContent(2.0f);
    dust.playAction(DustEffects::RUN_DUST);
    EXPECT_TRUE(dust.getRunDustSprite()->isVisible());
    EXPECT_FALSE(dust.isFrontEnabled());
    EXPECT_FALSE(dust.getFrontSprite()->isVisible());

    dust.setActionContent(2.5f);
    // The value goes back to the 2.0 that showed no front puff above, so only the remembered 2.5
    // can enable it now.
    dust.setActionContent(2.0f);
    dust.playAction(DustEffects::RUN_DUST);
    EXPECT_TRUE(dust.isFrontEnabled());
    EXPECT_TRUE(dust.getFrontSprite()->isVisible());
    EXPECT_GT(dust.getFrontSprite()->getNumberOfRunningActions(), 0u);

    dust.setDustOffsetY(4.0f);
    dust.updateDust();
    // With the actor at y 126 this is 63 + 50 + the offset of 4, or 117.
    EXPECT_FLOAT_EQ(dust.getRunDustSprite()->getPosition().y, 126.0f / 2.0f + 54.0f);
    EXPECT_FLOAT_EQ(dust.getFrontSprite()->getPosition().x, 370.0f);

    dust.stopAllAction();
    EXPECT_FALSE(dust.getRunDustSprite()->isVisible());
    EXPECT_FALSE(dust.getFrontSprite()->isVisible());
    EXPECT_EQ(dust.getRunDustSprite()->getNumberOfRunningActions(), 0u);
}

TEST_F(DustEffectsTest, LandingPuffAnchorsByTheActorsSpeed) {
    Walker* w = walker();
    DustEffects dust(w);
    w->setVelScale(0.0f);
    dust.playAction(DustEffects::LANDING_DUST);
    // A speed scale of 0 gives anchor 1.3, while 2.0 gives 1.0 below.
    EXPECT_FLOAT_EQ(dust.getLandingSprite()->getAnchorPoint().y, 1.3f);
    EXPECT_TRUE(dust.getLandingSprite()->isVisible());
    EXPECT_FLOAT_EQ(dust.getLandingSprite()->getPosition().y, 126.0f / 2.0f + 50.0f);
    w->setVelScale(2.0f);
    dust.playAction(DustEffects::LANDING_DUST);
    EXPECT_FLOAT_EQ(dust.getLandingSprite()->getAnchorPoint().y, 1.0f);
}

TEST_F(DustEffectsTest, WithoutAnActorNothingMovesOrFails) {
    DustEffects dust(nullptr);
    dust.updateDust();
    dust.updateShadows();
    dust.playAction(DustEffects::LANDING_DUST);
    // An action number other than those used above must also pass without an actor.
    dust.playAction(7);
    EXPECT_FLOAT_EQ(dust.getLandingSprite()->getAnchorPoint().y, 1.3f);
}

}  // namespace
