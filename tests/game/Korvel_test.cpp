// The running-actor base: the speed model against a stepped body, placing with the wanted
// speed, the nearest element ahead, the armature's feet position.
#include <gtest/gtest.h>

#include <string>

#include "ActorsTestSupport.h"
#include "actors/Korvel.h"
#include "engine/nodes/Node.h"

namespace {

// Checks the running-actor base by driving it through a minimal concrete subclass on a real Box2D
// world. Runner supplies what the base leaves to its subclasses: a node, a class name, an element
// kind and a body built from the position and speed it is handed. Placing a runner with beginAt
// builds that body; update then feeds the speed model, and the push shows in the body's velocity
// once the world is stepped. Tests that need only scales or the armature use a runner on the stack
// and never place it.
class Runner : public Korvel {
public:
    explicit Runner(std::string name = "Runner", bool dynamic = true, ElementKind kind = ElementKind::None)
        : m_name(std::move(name)), m_dynamic(dynamic), m_kind(kind) {
        m_node = engine::Node::create();
        // Paired with the release in the destructor, so the node lives exactly as long as the
        // runner holds it.
        m_node->retain();
        // Half of the 80 height is the default distance from the runner's position down to its
        // feet in the armature test.
        m_contactSize = engine::Size(40.0f, 80.0f);
    }
    ~Runner() override { m_node->release(); }
    std::string className() const override { return m_name; }
    ElementKind elementKind() const override { return m_kind; }
    void update(float dt) override { updateRun(dt); }
    void initArmature(const std::string& name) override { Korvel::initArmature(name); }
    void playCallBack(engine::Ref*) override {}
    using Korvel::physicalize;
    // Overriding this overload hides the base's others by name, so the using-declaration above
    // brings them back.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float wantedVelocity) override {
        b2BodyDef def;
        def.type = m_dynamic ? b2_dynamicBody : b2_kinematicBody;
        // Without gravity a step leaves the vertical velocity alone, which lets the speed test
        // expect y to stay at 2.0.
        def.gravityScale = 0.0f;
        def.position.Set(position.x * PIXELS_TO_METERS, position.y * PIXELS_TO_METERS);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half extents, so the box is 1 m by 2 m.
        box.SetAsBox(0.5f, 1.0f);
        body->CreateFixture(&box, 1.0f);
        m_builtWith = wantedVelocity;
        return body;
    }
    engine::Node* node() override { return m_node; }

    std::string m_name;
    bool m_dynamic;
    ElementKind m_kind;
    // Starts negative so that a body never built cannot pass for one built with speed 0.
    float m_builtWith = -1.0f;
    engine::Node* m_node;
};

class KorvelTest : public actors_test::ActorsTest {};

TEST_F(KorvelTest, BeginAtKeepsTheWantedSpeedAndBuildsTheBodyWithIt) {
    auto* runner = new Runner();
    runner->beginAt(m_layer, engine::Vec2(300.0f, 300.0f), 450.0f);
    EXPECT_FLOAT_EQ(runner->getWantVelocity(), 450.0f);
    EXPECT_FLOAT_EQ(runner->m_builtWith, 450.0f);
    ASSERT_NE(runner->getBody(), nullptr);
    EXPECT_EQ(Physicalize::fromBody(runner->getBody()), static_cast<Physicalize*>(runner));
    EXPECT_EQ(m_layer->elements("Runner").size(), 1u);
}

// Expected speed is wanted pixels a second times scale, in metres: 300 x 2 / 32 = 18.75. Each row
// starts from the velocity the previous one left, so the model is seen both speeding up and
// braking to 0 within one step.
TEST_F(KorvelTest, SpeedModelReachesWantedTimesScaleInOneStep) {
    auto* runner = new Runner();
    runner->beginAt(m_layer, engine::Vec2(300.0f, 300.0f), 300.0f);
    // Starts out moving backwards, so the first row must also overcome the old velocity.
    runner->getBody()->SetLinearVelocity(b2Vec2(-4.0f, 2.0f));
    struct Case {
        float scale;
        float vx;  // metres a second after the step
    } cases[] = {{1.0f, 9.375f}, {2.0f, 18.75f}, {0.0f, 0.0f}, {2.5f, 23.4375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        runner->setVelScale(c.scale);
        runner->update(1.0f / 60.0f);
        step();
        EXPECT_NEAR(runner->getBody()->GetLinearVelocity().x, c.vx, 1e-4);
        EXPECT_NEAR(runner->getBody()->GetLinearVelocity().y, 2.0f, 1e-4);  // y is never touched
        EXPECT_FLOAT_EQ(runner->getCurrentVel(), 300.0f * c.scale);
    }
    EXPECT_GT(runner->getRunTime(), 0.0f);
}

// A wanted speed of 0 switches the model off, which differs from a scale of 0: that one actively
// brakes the body to a stop.
TEST_F(KorvelTest, NoWantedSpeedLeavesVelocityAndClockAlone) {
    auto* runner = new Runner();
    runner->beginAt(m_layer, engine::Vec2(300.0f, 300.0f), 0.0f);
    runner->getBody()->SetLinearVelocity(b2Vec2(-3.0f, 0.0f));
    runner->update(1.0f / 60.0f);
    step();
    EXPECT_NEAR(runner->getBody()->GetLinearVelocity().x, -3.0f, 1e-5);
    EXPECT_FLOAT_EQ(runner->getRunTime(), 0.0f);

    // A kinematic body is not pushed, but the clock runs.
    auto* rail = new Runner("Rail", false);
    rail->beginAt(m_layer, engine::Vec2(600.0f, 300.0f), 200.0f);
    rail->update(0.5f);
    EXPECT_FLOAT_EQ(rail->getBody()->GetLinearVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(rail->getRunTime(), 0.5f);
}

TEST_F(KorvelTest, ScalesRestoreAndBaseFollowOnlyWhenAsked) {
    Runner runner;
    runner.setVelScale(2.0f);
    EXPECT_FLOAT_EQ(runner.getBaseVelScale(), 1.0f);
    // The second argument also moves the base scale, the value that restoreVelScale returns to
    // after the temporary 0 below.
    runner.setVelScale(2.25f, true);
    EXPECT_FLOAT_EQ(runner.getBaseVelScale(), 2.25f);
    runner.setVelScale(0.0f);
    runner.restoreVelScale();
    EXPECT_FLOAT_EQ(runner.getCurrentVelScale(), 2.25f);
}

TEST_F(KorvelTest, NearestElementInFrontIgnoresLevelAndBehind) {
    auto* self = new Runner("Villager", true, Physicalize::ElementKind::Villager);
    self->beginAt(m_layer, engine::Vec2(500.0f, 300.0f), 0.0f);
    float distance = -1.0f;
    EXPECT_EQ(self->nearestElementInFront(Physicalize::ElementKind::Barrier, &distance), nullptr);
    // With nothing found the distance is left as the caller set it, so callers must test the
    // pointer first.
    EXPECT_FLOAT_EQ(distance, -1.0f);

    // Only 650, 900 and 1200 lie ahead of 500. The nearest is added after 900, so taking the first
    // match would fail.
    for (float x : {200.0f, 500.0f, 900.0f, 650.0f, 1200.0f}) {
        auto* other = new Runner("Barrier", true, Physicalize::ElementKind::Barrier);
        other->beginAt(m_layer, engine::Vec2(x, 300.0f), 0.0f);
    }
    auto* otherKind = new Runner("Coin", true, Physicalize::ElementKind::Coin);
    // Only 20 px ahead, nearer than any barrier, so it would win if the kind were ignored.
    otherKind->beginAt(m_layer, engine::Vec2(520.0f, 300.0f), 0.0f);

    RunwayElementsLayer::Element* nearest = self->nearestElementInFront(Physicalize::ElementKind::Barrier, &distance);
    ASSERT_NE(nearest, nullptr);
    EXPECT_NEAR(nearest->position().x, 650.0f, 1e-3);
    EXPECT_NEAR(distance, 150.0f, 1e-3);
    EXPECT_NE(self->nearestElementInFront(Physicalize::ElementKind::Barrier), nullptr);  // no distance wanted
}

TEST_F(KorvelTest, ArmatureFeetSitOnTheLowerEdgeByDefault) {
    Runner runner;
    runner.initArmature("no_such_package");
    ASSERT_NE(runner.getArmature(), nullptr);  // a missing package still gives an armature
    EXPECT_EQ(runner.getArmatureName(), "no_such_package");
    EXPECT_FLOAT_EQ(runner.getArmature()->getAnchorPoint().y, 0.0f);
    runner.setArmaturePosition(engine::Vec2(100.0f, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(runner.getArmature()->getPosition().y, 160.0f);
    // The second argument is the drop from the position to the feet: 200 - 10 = 190. Passing 0
    // selects half the contact height instead, 200 - 40 = 160.
    runner.setArmaturePosition(engine::Vec2(100.0f, 200.0f), 10.0f);
    EXPECT_FLOAT_EQ(runner.getArmature()->getPosition().y, 190.0f);
}

}  // namespace
