// A run's world frame by frame, the way a run mode drives it: physics step with contacts, the
// changes queued to after the step, the parallax group with the element layer, the camera
// following a focus point, and the debug layer drawing on top. A runner crosses a field of coins:
// the ones it touches are marked in the contact and freed by the next walk, the ones out of reach
// are swept once far enough behind, a pet far ahead goes at once, and the owner hears of each.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/ZelqData.h"
#include "Gbox/GB2DebugDrawLayer.h"
#include "actors/Physicalize.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"
#include "run/NodeCamera.h"
#include "run/Perspective.h"
#include "run/RunwayElementsLayer.h"
#include "run/TempNode.h"

using namespace engine;

namespace {

constexpr float kSpeed = 300.0f;  // px per second

class Thing : public RunwayElementsLayer::Element {
public:
    Thing(std::string kind, bool dynamic, bool sensor) : m_kind(std::move(kind)), m_dynamic(dynamic), m_sensor(sensor) {
        m_node = Node::create();
    }
    std::string className() const override { return m_kind; }
    // The cull tells a pet by its kind.
    ElementKind elementKind() const override { return m_kind == "Pet" ? ElementKind::Pet : ElementKind::None; }
    b2Body* physicalize(b2World& world, const Vec2& position, const Vec2&) override {
        b2BodyDef def;
        def.type = m_dynamic ? b2_dynamicBody : b2_staticBody;
        def.fixedRotation = true;
        def.position.Set(position.x * PIXELS_TO_METERS, position.y * PIXELS_TO_METERS);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.isSensor = m_sensor;
        body->CreateFixture(&fixture);
        return body;
    }
    void onRemove() override { delete this; }
    void update(float) override {
        if (m_dynamic) m_body->SetLinearVelocity(b2Vec2(kSpeed * PIXELS_TO_METERS, m_body->GetLinearVelocity().y));
        m_node->setPosition(position());
    }
    Node* node() override { return m_node.get(); }

private:
    std::string m_kind;
    bool m_dynamic;
    bool m_sensor;
    RefPtr<Node> m_node;
};

// Coins touched by the runner are marked, as the actors' contact handlers do.
class Pickup : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        Physicalize* a = Physicalize::fromBody(contact->GetFixtureA()->GetBody());
        Physicalize* b = Physicalize::fromBody(contact->GetFixtureB()->GetBody());
        if (!a || !b) return;
        if (b->className() == "Player") std::swap(a, b);
        if (a->className() != "Player" || b->className() != "Coin") return;
        auto* coin = static_cast<Thing*>(static_cast<RunwayElementsLayer::Element*>(b));
        if (!coin->wouldRemove()) ++touched;
        coin->remove();
    }
    int touched = 0;
};

class RunwayHostFlow : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<engine::testing::Harness>();
        ZelqData::getInstance()->setCurrentStage(0);
        ZelqData::getInstance()->setIsInWater(false);
        m_world = std::make_unique<b2World>(b2Vec2(0.0f, -80.0f));
        m_world->SetContactListener(&m_pickup);

        m_scene = Scene::create();
        m_root = Node::create();
        m_scene->addChild(m_root.get());
        m_group = Perspective::create();
        m_group->addPerspectiveLayer(m_layer = new RunwayElementsLayer(*m_world));
        m_layer->release();  // the group keeps it
        m_root->addChild(m_group->node());
        m_focus = TempNode::create();
        m_root->addChild(m_focus.get());
        m_camera = NodeCamera::create(m_root.get());
        m_camera->retain();
        m_root->addChild(GB2DebugDrawLayer::initializedWithWorld(m_world.get()), 100);

        m_layer->setRemovalListener([this](RunwayElementsLayer::Element* e) {
            if (e == m_watched) m_watched = nullptr;
            m_freedKinds.push_back(e->className());
        });
    }
    void TearDown() override {
        // The world goes last: the layer and the debug layer still reach it when they go.
        for (Node* child : std::vector<Node*>(m_root->getChildren())) {
            if (auto* debug = dynamic_cast<GB2DebugDrawLayer*>(child)) debug->setWorld(nullptr);
        }
        m_group->release();
        m_camera->release();
        m_scene = nullptr;
        m_root = nullptr;
        m_focus = nullptr;
        m_harness.reset();
        m_world.reset();
    }

    // One frame of the run mode's update.
    void runFrame(float dt) {
        m_world->Step(0.01667f, 8, 3);
        m_layer->flushAfterStep();
        const Vec2 hero = m_runner->position();
        m_group->setHorizontalDistance(hero.x - 300.0f);
        m_group->update(dt);
        m_camera->setEye(m_focus->getPositionX(), 0.0f, NodeCamera::EYE_Z);
        m_camera->setCenter(NodeCamera::Vec3(m_focus->getPositionX(), 0.0f, 0.0f));
        m_focus->setPosition(hero.x - 300.0f, hero.y);
    }

    Thing* place(const std::string& kind, float x, float y, bool dynamic = false, bool sensor = true) {
        auto* thing = new Thing(kind, dynamic, sensor);
        thing->beginAt(m_layer, Vec2(x, y), Vec2(0, 0));
        return thing;
    }

    std::unique_ptr<engine::testing::Harness> m_harness;
    std::unique_ptr<b2World> m_world;
    Pickup m_pickup;
    RefPtr<Scene> m_scene;
    RefPtr<Node> m_root;
    Perspective* m_group = nullptr;
    RunwayElementsLayer* m_layer = nullptr;
    RefPtr<TempNode> m_focus;
    NodeCamera* m_camera = nullptr;
    Thing* m_runner = nullptr;
    RunwayElementsLayer::Element* m_watched = nullptr;
    std::vector<std::string> m_freedKinds;
};

TEST_F(RunwayHostFlow, RunnerCrossesCoinsThatGoWhenTouchedOrLeftBehind) {
    m_runner = place("Player", 300.0f, 116.0f, true, false);
    const int kLow = 10;
    for (int i = 0; i < kLow; ++i) place("Coin", 700.0f + 150.0f * i, 120.0f);  // in the runner's way
    Thing* high = place("Coin", 900.0f, 600.0f);                             // out of reach
    m_watched = high;
    place("Pet", 2600.0f, 120.0f);  // more than 2000 px ahead of the distance

    m_scene->schedule([this](float dt) { runFrame(dt); }, 0.0f, "run");
    m_harness->runScene(m_scene.get());

    m_harness->step(2);
    EXPECT_TRUE(m_layer->elements("Pet").empty());

    // 300 px a second: the last low coin (x 2050) is reached after about 6 s; the high one at
    // x 900 is 500 px behind the distance once the runner passes x 1700.
    m_harness->stepSeconds(7.0f);
    EXPECT_EQ(m_pickup.touched, kLow);
    EXPECT_TRUE(m_layer->elements("Coin").empty());
    EXPECT_EQ(m_watched, nullptr);  // the owner cleared its pointer when the high coin went
    EXPECT_EQ(std::count(m_freedKinds.begin(), m_freedKinds.end(), "Coin"), kLow + 1);
    EXPECT_EQ(m_world->GetBodyCount(), 2);  // ground and runner

    // The runner ran on the ground edge, 100 px up, and the camera kept it 300 px from the left.
    const Vec2 hero = m_runner->position();
    EXPECT_NEAR(hero.y, 116.0f, 1.5f);
    EXPECT_GT(hero.x, 300.0f + kSpeed * 6.5f);
    const Vec2 onScreen = m_runner->node()->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(onScreen.x, 300.0f, kSpeed / 60.0f + 1.0f);  // one frame of camera lag
    EXPECT_GT(m_harness->renderer().getStats().drawCalls, 0u);

    m_scene->unschedule("run");
}

}  // namespace
