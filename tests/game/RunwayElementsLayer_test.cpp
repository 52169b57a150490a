// The runway element host: the element walk and its sweep, culling behind the scroll position,
// lookups by class name, bulk deletion (also from inside an element's update and from inside a
// physics step), the changes queued to after the step, the ground body, stage and water offsets.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/Physicalize.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"
#include "run/BarrierInfo.h"
#include "run/RunwayElementsLayer.h"

using namespace engine;

namespace {

// What the elements report to the test.
struct Journal {
    // Names in the order their update ran; tests clear it between walks to look at one walk alone.
    std::vector<std::string> updated;
    // Names in the order the layer called onRemove. An element destroyed by a plain delete doesn't
    // appear here.
    std::vector<std::string> freed;
    // Names passed to the layer's removal listener, compared with freed to check that both see the
    // same elements in the same order.
    std::vector<std::string> listened;
    // Latches to true once an element that has a body is removed while the world is locked, which
    // Box2D forbids for destroying bodies.
    bool freedWhileLocked = false;
};

// An element that records what the layer does to it. It must be created with new, because onRemove
// deletes it, so a test may not touch its pointer once the layer has freed it.
class TestElement : public RunwayElementsLayer::Element {
public:
    TestElement(std::string name, Journal* journal, bool withBody = true)
        : m_name(std::move(name)), m_journal(journal), m_withBody(withBody), m_node(Node::create()) {}

    // The kind wins over the name, so two elements can both be "Coin" to the layer while the
    // journal still tells "c1" from "c2".
    std::string className() const override { return m_kind.empty() ? m_name : m_kind; }
    // The cull tells a pet by its kind.
    ElementKind elementKind() const override { return className() == "Pet" ? ElementKind::Pet : ElementKind::None; }
    // Returning null makes a bodyless element. Otherwise the body is dynamic and centred on the
    // given pixel position; the velocity argument is ignored.
    b2Body* physicalize(b2World& world, const Vec2& position, const Vec2&) override {
        if (!m_withBody) return nullptr;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(position.x * PIXELS_TO_METERS, position.y * PIXELS_TO_METERS);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        // Box2D takes half extents, so this is a 1 x 1 m box, 32 px a side, whose lower edge lies
        // 16 px under its centre.
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
        return body;
    }
    // Journals first and deletes last: the name, the body and its world are all read from this
    // object, so nothing may follow the delete.
    void onRemove() override {
        if (m_journal) {
            m_journal->freed.push_back(m_name);
            if (m_body && m_body->GetWorld()->IsLocked()) m_journal->freedWhileLocked = true;
        }
        delete this;
    }
    // The name is logged before the callback runs, so an element that deletes others, or itself,
    // still counts as updated in that walk.
    void update(float dt) override {
        if (m_journal) m_journal->updated.push_back(m_name);
        // A copy: the callback may clear itself.
        if (auto call = onUpdate) call(this);
    }
    Node* node() override { return m_node.get(); }

    std::string m_name;
    std::string m_kind;  // class name when it differs from the journal name
    // Not owned, and may be null for an element whose calls no test checks.
    Journal* m_journal;
    bool m_withBody;
    RefPtr<Node> m_node;
    // Runs inside the layer's walk, which lets a test change the element list while it is being
    // walked.
    std::function<void(TestElement*)> onUpdate;
};

// Each test gets an empty layer on its own world, without a run mode around it. Nothing steps the
// world or walks the elements until a test asks for it.
class RunwayElementsLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<engine::testing::Harness>();
        // The blackboard is a singleton that outlives each test, and stage and water shift the
        // reported positions, so both are set to neutral values before the layer is built and
        // again in TearDown.
        ZelqData::getInstance()->setCurrentStage(0);
        ZelqData::getInstance()->setIsInWater(false);
        m_world = std::make_unique<b2World>(b2Vec2(0.0f, -80.0f));
        m_layer = new RunwayElementsLayer(*m_world);
        // Some tests place real Barriers, so the cast can fail; those are logged by class name.
        // The element must still be alive when the listener is called.
        m_layer->setRemovalListener([this](RunwayElementsLayer::Element* e) {
            auto* test = dynamic_cast<TestElement*>(e);
            m_journal.listened.push_back(test ? test->m_name : e->className());
        });
    }
    void TearDown() override {
        // Null when a test has already released the layer itself. The layer goes before the world
        // because releasing it destroys the ground and element bodies, which live in that world.
        if (m_layer) m_layer->release();
        m_world.reset();
        ZelqData::getInstance()->setCurrentStage(0);
        ZelqData::getInstance()->setIsInWater(false);
        m_harness.reset();
    }

    // Placed with its body centre at (x, y) px; the kind defaults to the name.
    TestElement* add(const std::string& name, float x = 0.0f, float y = 200.0f, const std::string& kind = "",
                     bool withBody = true) {
        // The layer owns the element from beginAt on. The returned pointer is good only until the
        // layer frees it.
        auto* e = new TestElement(name, &m_journal, withBody);
        e->m_kind = kind;
        e->beginAt(m_layer, Vec2(x, y), Vec2(0.0f, 0.0f));
        return e;
    }
    std::vector<std::string> names(const std::string& className = "") const {
        std::vector<std::string> out;
        // The static_cast holds only while each listed element is a TestElement, so this must not
        // be used in a test that places real Barriers.
        for (auto* e : m_layer->elements(className)) out.push_back(static_cast<TestElement*>(e)->m_name);
        return out;
    }
    // One frame of the element walk. It doesn't step the physics world, so bodies stay where they
    // were placed.
    void walk() { m_layer->update(1.0f / 60); }

    std::unique_ptr<engine::testing::Harness> m_harness;
    std::unique_ptr<b2World> m_world;
    RunwayElementsLayer* m_layer = nullptr;
    Journal m_journal;
};

using Names = std::vector<std::string>;

TEST_F(RunwayElementsLayerTest, PlacingPutsNodeBodyAndBackPointerInPlace) {
    TestElement* e = add("a", 320.0f, 160.0f);
    EXPECT_EQ(e->m_layer, m_layer);
    EXPECT_EQ(e->node()->getParent(), m_layer->getElementsLayerNode());
    ASSERT_NE(e->m_body, nullptr);
    // Contact handlers are given bodies, so the body has to lead back to its element. The cast
    // makes both sides pointers to the same base.
    EXPECT_EQ(Physicalize::fromBody(e->m_body), static_cast<Physicalize*>(e));
    EXPECT_FLOAT_EQ(e->position().x, 320.0f);
    EXPECT_FLOAT_EQ(e->position().y, 160.0f);
    EXPECT_FALSE(e->wouldRemove());

    // A second placing, or none on a null layer, changes nothing: the element is listed once.
    e->beginAt(m_layer, Vec2(0, 0), Vec2(0, 0));
    auto* loose = new TestElement("loose", &m_journal);
    loose->beginAt(nullptr, Vec2(0, 0), Vec2(0, 0));
    EXPECT_EQ(loose->m_layer, nullptr);
    EXPECT_EQ(loose->m_body, nullptr);
    // It was never placed, so no layer owns it and the test has to free it.
    delete loose;
    EXPECT_EQ(names(), Names({"a"}));
    EXPECT_EQ(m_world->GetBodyCount(), 2);  // ground and a
}

TEST_F(RunwayElementsLayerTest, SelfMarkedElementStaysUntilTheNextWalk) {
    TestElement* coin = add("coin");
    add("other");
    // remove() called from an element's own update only marks it; the object has to outlive the
    // rest of its update.
    coin->onUpdate = [](TestElement* self) { self->remove(); };

    walk();
    EXPECT_EQ(names(), Names({"coin", "other"}));
    EXPECT_TRUE(coin->wouldRemove());
    EXPECT_TRUE(m_journal.freed.empty());

    m_journal.updated.clear();
    // The second walk meets the mark, tells the listener and frees the coin instead of updating
    // it.
    walk();
    EXPECT_EQ(names(), Names({"other"}));
    EXPECT_EQ(m_journal.updated, Names({"other"}));  // not updated again once marked
    EXPECT_EQ(m_journal.listened, Names({"coin"}));
    EXPECT_EQ(m_journal.freed, Names({"coin"}));
    // The ground and "other" remain, so the coin's body went along with the coin.
    EXPECT_EQ(m_world->GetBodyCount(), 2);
    EXPECT_TRUE(m_layer->getElementsLayerNode()->getChildrenCount() == 1);
}

TEST_F(RunwayElementsLayerTest, LookupByClassNameKeepsPlacementOrder) {
    add("Player");
    add("c1", 0, 200, "Coin");
    add("Barrier");
    add("FollowPet");
    add("c2", 0, 200, "Coin");
    // An empty class name means no filter, and the result follows the order of placement.
    EXPECT_EQ(names(""), Names({"Player", "c1", "Barrier", "FollowPet", "c2"}));
    EXPECT_EQ(names("Coin"), Names({"c1", "c2"}));
    EXPECT_TRUE(names("Villager").empty());
}

// Outside a walk and outside a physics step, bulk deletion takes effect before the call returns,
// so the results are checked without a walk in between.
TEST_F(RunwayElementsLayerTest, BulkDeletionKeepsWhatEachCallSpares) {
    struct Case {
        const char* what;
        std::function<void(RunwayElementsLayer*)> call;
        // In placement order, since it is compared with names() directly.
        Names kept;
    };
    const Case cases[] = {
        {"all", [](RunwayElementsLayer* l) { l->deleteAllElements(true); }, {}},
        {"all but the hero", [](RunwayElementsLayer* l) { l->deleteAllElements(false); }, {"Player"}},
        {"all but hero and companion", [](RunwayElementsLayer* l) { l->delAllExPlayerAndFP(); },
         {"Player", "FollowPet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case spared. The journal is reset only afterwards, so these
        // removals don't count towards the next case.
        m_layer->deleteAllElements(true);
        m_journal = Journal();
        add("Coin");
        add("Player");
        add("Pet");
        add("FollowPet");
        c.call(m_layer);
        EXPECT_EQ(names(), c.kept);
        // Four elements are placed per case, so freed and kept must add up to 4: sparing only the
        // hero frees 3 and keeps 1.
        EXPECT_EQ(m_journal.freed.size() + c.kept.size(), 4u);
        EXPECT_EQ(m_journal.listened, m_journal.freed);
        // The 1 is the layer's ground body. With hero and companion kept, 3 bodies remain.
        EXPECT_EQ(m_world->GetBodyCount(), static_cast<int32>(1 + c.kept.size()));
        EXPECT_EQ(m_layer->getElementsLayerNode()->getChildrenCount(), c.kept.size());
    }
}

TEST_F(RunwayElementsLayerTest, CullsBehindTheScrollPositionAndPetsFarAhead) {
    // Distance 1000 (hero at 1300): 500 px behind and 2000 px ahead are the bounds.
    struct Case {
        const char* kind;
        float x;
        bool body;
        bool marked;
    };
    // The rows sit 1 px to either side of the bounds at 500 (1000 - 500) and 3000 (1000 + 2000).
    // The hero is culled behind like the rest, and only a Pet is culled for being too far ahead: a
    // Coin at 3001 stays.
    const Case cases[] = {
        {"Coin", 499.0f, true, true},     {"Coin", 501.0f, true, false},   {"Player", 400.0f, true, true},
        {"Pet", 3001.0f, true, true},     {"Pet", 2999.0f, true, false},   {"Coin", 3001.0f, true, false},
        {"Villager", 9000.0f, true, false},
    };
    m_layer->setHorizontalDistance(1000.0f);
    std::vector<TestElement*> placed;
    for (const Case& c : cases) placed.push_back(add(c.kind, c.x, 200.0f, "", c.body));
    // This walk only marks, so the placed pointers are still good in the loop below. The next walk
    // frees the three marked elements.
    walk();
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << cases[i].kind << " at " << cases[i].x);
        EXPECT_EQ(placed[i]->wouldRemove(), cases[i].marked);
    }
    walk();
    EXPECT_EQ(names(), Names({"Coin", "Pet", "Coin", "Villager"}));
}

TEST_F(RunwayElementsLayerTest, BodylessElementAnswersFarAwayAndGoesOnceTheHeroPassesIt) {
    TestElement* shown = add("shown", 100.0f, 100.0f, "", false);
    EXPECT_EQ(shown->m_body, nullptr);
    // Without a body the position is a fixed (6400, 0), whatever point the element was placed at.
    EXPECT_EQ(shown->position(), Vec2(6400.0f, 0.0f));
    EXPECT_EQ(shown->node()->getParent(), m_layer->getElementsLayerNode());
    // The bound behind is 6899 - 500 = 6399, just short of 6400, so the element stays. At 6901 it
    // is 6401 and the element is marked.
    m_layer->setHorizontalDistance(6899.0f);  // hero at 7199
    walk();
    EXPECT_FALSE(shown->wouldRemove());
    m_layer->setHorizontalDistance(6901.0f);
    walk();
    EXPECT_TRUE(shown->wouldRemove());
}

TEST_F(RunwayElementsLayerTest, StageAndWaterShiftReportedPositionsAndTheElementsNode) {
    struct Case {
        int stage;
        bool water;
        float reportedY;
        float nodeY;
    };
    // Stage 2 takes 22 px off the reported height and water adds 47, independently: 160 - 22 + 47
    // = 185 with both. Only stage 2 moves the elements node, and stage 1 behaves like stage 0.
    const Case cases[] = {{0, false, 160.0f, 0.0f}, {2, false, 138.0f, 20.0f}, {0, true, 207.0f, 0.0f},
                          {2, true, 185.0f, 20.0f}, {1, false, 160.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " water " << c.water);
        ZelqData::getInstance()->setCurrentStage(c.stage);
        ZelqData::getInstance()->setIsInWater(c.water);
        // Built after the flags are set, and on the fixture's world, so each case adds a second
        // ground body that has to go with its layer.
        auto* layer = new RunwayElementsLayer(*m_world);
        auto* e = new TestElement("e", nullptr);
        e->beginAt(layer, Vec2(64.0f, 160.0f), Vec2(0, 0));
        EXPECT_FLOAT_EQ(e->position().x, 64.0f);
        EXPECT_FLOAT_EQ(e->position().y, c.reportedY);
        EXPECT_FLOAT_EQ(layer->getElementsLayerNode()->getPositionY(), c.nodeY);
        layer->release();  // frees e with it
    }
    EXPECT_EQ(m_world->GetBodyCount(), 1);  // only the fixture's own ground
}

TEST_F(RunwayElementsLayerTest, GroundBodyHasTwoEndlessEdgesOnTheRunwayAndDefaultCategories) {
    b2Body* ground = m_layer->body();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(ground->GetPosition().x, -100.0f);
    // 3.125 m at 32 px to the metre is 100 px, the height of the runway surface.
    EXPECT_FLOAT_EQ(ground->GetPosition().y, 3.125f);
    Physicalize* owner = Physicalize::fromBody(ground);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->className(), "Runway");
    EXPECT_EQ(owner->elementKind(), Physicalize::ElementKind::Runway);

    struct Edge {
        float y;
        uint16 category;
    };
    std::vector<Edge> edges;
    // Edge vertices are local to the body: the line starts at world x -100 m, and the edge at
    // local y -5 lies at 3.125 - 5 = -1.875 m, or -60 px.
    for (b2Fixture* f = ground->GetFixtureList(); f; f = f->GetNext()) {
        ASSERT_EQ(f->GetType(), b2Shape::e_edge);
        const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
        EXPECT_FLOAT_EQ(edge->m_vertex1.x, 0.0f);
        EXPECT_FLOAT_EQ(edge->m_vertex2.x, 2147483648.0f);
        EXPECT_FLOAT_EQ(edge->m_vertex1.y, edge->m_vertex2.y);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.0f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.0f);
        EXPECT_FALSE(f->IsSensor());
        // The mask accepts every category, so whether something collides with the ground is
        // decided by the other fixture's mask.
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        edges.push_back({edge->m_vertex1.y, f->GetFilterData().categoryBits});
    }
    ASSERT_EQ(edges.size(), 2u);
    // Fixture lists run newest first.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y > b.y; });
    EXPECT_FLOAT_EQ(edges[0].y, 0.0f);
    EXPECT_EQ(edges[0].category, 0x20);
    EXPECT_FLOAT_EQ(edges[1].y, -5.0f);
    EXPECT_EQ(edges[1].category, 0x0001);

    // A box dropped on it comes to rest with its lower edge on y 100 px.
    TestElement* box = add("box", 640.0f, 400.0f);
    // About 4 s of simulated time. The 284 px fall takes roughly half a second under a gravity of
    // 80, which leaves ample time to settle.
    for (int i = 0; i < 240; ++i) m_world->Step(0.01667f, 8, 3);
    // The centre rests half a box, 16 px, above the surface. The tolerance allows for the small
    // gap or overlap Box2D leaves at a resting contact.
    EXPECT_NEAR(box->position().y, 100.0f + 16.0f, 1.5f);
}

TEST_F(RunwayElementsLayerTest, NodeTreeHeightPauseAndOverlay) {
    Node* container = m_layer->node();
    EXPECT_EQ(container->getPosition(), Vec2(0, 0));
    ColorLayer* overlay = m_layer->getColorLayer();
    ASSERT_NE(overlay, nullptr);
    // The overlay exists from the start but is fully transparent.
    EXPECT_EQ(overlay->getOpacity(), 0);
    EXPECT_EQ(overlay->getContentSize().width, 2560.0f);
    EXPECT_EQ(overlay->getContentSize().height, 1440.0f);
    // The overlay sits in the strip node behind the elements.
    Node* strip = overlay->getParent();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getParent(), container);
    // A lower z order than the elements node's 0, so the strip is drawn first.
    EXPECT_EQ(strip->getLocalZOrder(), -2);
    EXPECT_EQ(m_layer->getElementsLayerNode()->getParent(), container);
    EXPECT_EQ(m_layer->getElementsLayerNode()->getLocalZOrder(), 0);
    EXPECT_EQ(m_layer->getElementsLayerNode()->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // An arbitrary x, set to show that setHeight moves the container vertically only.
    container->setPositionX(33.0f);
    m_layer->setHeight(60.98f);
    EXPECT_NEAR(container->getPositionY(), 0.0f, 1e-4);
    m_layer->setHeight(400.0f);
    // The view drops by 15% of the height above 60.98: at 400 that is -339.02 * 0.15, about -50.9
    // px.
    EXPECT_NEAR(container->getPositionY(), (60.98f - 400.0f) * 0.15f, 1e-4);
    EXPECT_FLOAT_EQ(container->getPositionX(), 33.0f);

    // Pausing reaches the actions of element nodes deep in the tree.
    Scene* scene = Scene::create();
    scene->addChild(container);
    // Actions advance only for nodes in a running scene, so the container has to be attached
    // before the move can progress.
    m_harness->runScene(scene);
    TestElement* e = add("e");
    e->node()->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
    m_harness->step(10);
    const float before = e->node()->getPositionX();
    EXPECT_GT(before, 0.0f);
    m_layer->pause();
    m_harness->step(10);
    EXPECT_FLOAT_EQ(e->node()->getPositionX(), before);
    m_layer->resume();
    m_harness->step(10);
    EXPECT_GT(e->node()->getPositionX(), before);
}

TEST_F(RunwayElementsLayerTest, DeletionFromAnElementsUpdateWaitsForTheWalkAndSparesLaterPlacements) {
    add("Coin");
    TestElement* hero = add("Player");
    add("Barrier");
    TestElement* placedAfter = nullptr;
    // Starts as true so that the test fails if the callback never runs.
    bool listedRightAfter = true;
    // The hero leaving the water: the others go, then he builds his companion.
    hero->onUpdate = [&](TestElement*) {
        // Makes this happen once. Otherwise the second walk would delete the companion and build
        // another. Update runs a copy of the callback, so clearing it here is harmless.
        hero->onUpdate = nullptr;
        m_layer->deleteAllElements(false);
        // Doomed elements vanish from lookups at once, although their objects live until the walk
        // is over.
        listedRightAfter = !names("Coin").empty();
        placedAfter = add("FollowPet");
    };
    walk();
    EXPECT_FALSE(listedRightAfter);
    EXPECT_EQ(m_journal.updated, Names({"Coin", "Player"}));  // the barrier, doomed, is skipped
    // The coin had already been updated and the barrier had not, yet both are freed, in placement
    // order.
    EXPECT_EQ(m_journal.freed, Names({"Coin", "Barrier"}));
    EXPECT_EQ(names(), Names({"Player", "FollowPet"}));

    // The companion, placed during the walk, is updated from the next frame on.
    m_journal.updated.clear();
    walk();
    EXPECT_EQ(m_journal.updated, Names({"Player", "FollowPet"}));
    EXPECT_EQ(placedAfter->m_layer, m_layer);
}

// The hero is doomed while his own update is on the stack, so the layer may free nothing until
// that call has returned.
TEST_F(RunwayElementsLayerTest, AnElementDeletingEverythingItselfIncludedIsFreedAfterItsUpdate) {
    TestElement* hero = add("Player");
    add("Coin");
    hero->onUpdate = [&](TestElement* self) {
        m_layer->deleteAllElements(true);
        self->node()->setPositionX(5.0f);  // still alive here
    };
    walk();
    EXPECT_TRUE(names().empty());
    // Placement order again; asking for the deletion from the hero's update doesn't move him to
    // the end.
    EXPECT_EQ(m_journal.freed, Names({"Player", "Coin"}));
    EXPECT_EQ(m_journal.listened, Names({"Player", "Coin"}));
}

TEST_F(RunwayElementsLayerTest, ElementFreedFromElsewhereLeavesTheList) {
    TestElement* a = add("a");
    TestElement* b = add("b");
    // A plain delete bypasses onRemove and happens in mid-walk, before b's turn. The element's
    // destruction has to take it off the list and destroy its body, and the walk must cope with an
    // entry disappearing ahead of it.
    a->onUpdate = [&](TestElement*) { delete b; };
    walk();
    EXPECT_EQ(names(), Names({"a"}));
    EXPECT_EQ(m_journal.updated, Names({"a"}));
    // The ground and a; b's body is gone as well.
    EXPECT_EQ(m_world->GetBodyCount(), 2);
}

TEST_F(RunwayElementsLayerTest, DestroyingTheLayerFreesTheElementsAndTheGround) {
    add("a");
    add("b");
    m_layer->release();
    // Keeps TearDown from releasing the layer a second time.
    m_layer = nullptr;
    EXPECT_EQ(m_journal.freed, Names({"a", "b"}));
    EXPECT_EQ(m_journal.listened, Names({"a", "b"}));
    // Not even the ground is left, since the layer owns that body too.
    EXPECT_EQ(m_world->GetBodyCount(), 0);
}

// Contacts of a stepped world call into the layer the way the actors' handlers do.
class ContactProbe : public b2ContactListener {
public:
    // Fires for the first contact only; a test sets it just before the step it wants to act in.
    std::function<void()> onBegin;
    void BeginContact(b2Contact*) override {
        if (onBegin) {
            // Cleared before the call, so further contacts in the same step do nothing, while the
            // copy keeps the running callable alive.
            auto call = onBegin;
            onBegin = nullptr;
            call();
        }
    }
};

TEST_F(RunwayElementsLayerTest, ChangesAndDeletionsFromInsideTheStepWaitForItsEnd) {
    ContactProbe probe;
    m_world->SetContactListener(&probe);
    TestElement* faller = add("faller", 640.0f, 115.0f);  // 1 px into the ground: touches in the first step
    TestElement* coin = add("c", 900.0f, 400.0f, "Coin");
    add("Player", 300.0f, 400.0f);
    std::vector<std::string> order;
    TestElement* spawned = nullptr;
    bool lockedInside = false;
    probe.onBegin = [&] {
        lockedInside = m_world->IsLocked();
        // The world is locked here, so changes to bodies have to be queued. Queued changes run in
        // the order they were asked for.
        m_layer->afterStep([&] {
            order.push_back("first");
            EXPECT_FALSE(m_world->IsLocked());
            // Asked for while flushing: runs after what already waits.
            m_layer->afterStep([&] { order.push_back("nested"); });
            // The faller is doomed by the deletion below, yet its body is used here: queued
            // changes have to run before the doomed elements are freed.
            faller->m_body->SetType(b2_staticBody);
        });
        m_layer->afterStep([&] { order.push_back("second"); });
        // Hides the elements placed so far, except the hero, and leaves their freeing for later,
        // because their bodies can't be destroyed during the step.
        m_layer->deleteAllElements(false);
        spawned = add("spawned", 1000.0f, 500.0f);  // a projectile made by a handler
        // Box2D can't create a body in a locked world, so the element is listed at once and
        // receives its body at the flush.
        EXPECT_EQ(spawned->m_body, nullptr);
        EXPECT_TRUE(names("Coin").empty());
        order.push_back("handler done");
    };
    m_world->Step(0.01667f, 8, 3);
    ASSERT_TRUE(lockedInside);
    // The end of the step runs nothing by itself; the queue waits for flushAfterStep.
    EXPECT_EQ(order, Names({"handler done"}));
    EXPECT_TRUE(m_journal.freed.empty());
    (void)coin;

    m_layer->flushAfterStep();
    EXPECT_EQ(order, Names({"handler done", "first", "second", "nested"}));
    EXPECT_EQ(m_journal.freed, Names({"faller", "c"}));
    EXPECT_FALSE(m_journal.freedWhileLocked);
    // "spawned" was placed after the deletion was asked for, so it is spared although it isn't the
    // hero.
    EXPECT_EQ(names(), Names({"Player", "spawned"}));
    ASSERT_NE(spawned->m_body, nullptr);
    EXPECT_EQ(Physicalize::fromBody(spawned->m_body), static_cast<Physicalize*>(spawned));
    // The ground, the hero and the body made late for "spawned".
    EXPECT_EQ(m_world->GetBodyCount(), 3);

    // Outside the step a change runs at once.
    bool ran = false;
    m_layer->afterStep([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The probe is a local while the world lives until TearDown. Destroying bodies that touch
    // calls the listener's EndContact, so the pointer must be cleared first.
    m_world->SetContactListener(nullptr);
}

TEST_F(RunwayElementsLayerTest, DeletionLeftWaitingByAStepIsFreedByTheNextWalk) {
    ContactProbe probe;
    m_world->SetContactListener(&probe);
    add("faller", 640.0f, 115.0f);
    // Asked for in mid-step, so the faller leaves the lookups at once but isn't freed yet.
    probe.onBegin = [&] { m_layer->deleteAllElements(true); };
    m_world->Step(0.01667f, 8, 3);
    EXPECT_TRUE(m_journal.freed.empty());
    EXPECT_TRUE(names().empty());
    m_journal.updated.clear();
    walk();  // no flushAfterStep in between
    // The walk frees the doomed element without giving it a last update.
    EXPECT_TRUE(m_journal.updated.empty());
    EXPECT_EQ(m_journal.freed, Names({"faller"}));
    m_world->SetContactListener(nullptr);
}

TEST_F(RunwayElementsLayerTest, BombingKnocksOverTheFirstThreeHangingStonesAfterTheStep) {
    std::vector<Barrier*> stones;
    for (int i = 1; i <= 4; ++i) {
        BarrierInfo info;
        // The names stoneup1 to stoneup4 give types 12 to 15, as the checks on the first and last
        // stone show.
        info.m_name = "stoneup" + std::to_string(i);
        auto* stone = new Barrier(info);
        // The stones stand at x 600, 800, 1000 and 1200, all at y 300. The layer owns them, and
        // nothing deletes them before TearDown, so the stored pointers stay good.
        stone->beginAt(m_layer, Vec2(400.0f + 200.0f * i, 300.0f));
        stones.push_back(stone);
    }
    add("Barrier");  // a look-alike that is no barrier is passed over
    ContactProbe probe;
    m_world->SetContactListener(&probe);
    add("faller", 640.0f, 115.0f);
    probe.onBegin = [&] {
        m_layer->bombAllStone();
        // Also called from inside the locked step, together with the bombing; neither call may
        // make a stone fall there.
        m_layer->turnAllGold();
        for (Barrier* stone : stones) EXPECT_FALSE(stone->hasFallen());
    };
    m_world->Step(0.01667f, 8, 3);
    // The step is over but the queue hasn't been flushed, so the stones still hang.
    for (Barrier* stone : stones) EXPECT_FALSE(stone->hasFallen());
    m_layer->flushAfterStep();
    EXPECT_EQ(stones[0]->getType(), 12);
    EXPECT_TRUE(stones[0]->hasFallen());
    EXPECT_TRUE(stones[1]->hasFallen());
    EXPECT_TRUE(stones[2]->hasFallen());
    EXPECT_EQ(stones[3]->getType(), 15);
    // The bombing stops after three stones in placement order; the fourth is of a neighbouring
    // type and is spared only by the count.
    EXPECT_FALSE(stones[3]->hasFallen());
    m_world->SetContactListener(nullptr);
}

}  // namespace
