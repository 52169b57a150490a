/*
 * Drives scene graph nodes through a test harness and checks object lifetime, child order, enter
 * and exit calls, scheduling, transforms and the cascade of opacity and colour. The usual path is
 * to create nodes, attach them to a parent or a running scene, advance frames with h.step() and
 * compare what was counted or logged. Probe writes its lifecycle calls to a vector the test owns,
 * so that vector must be declared before the harness and outlive it. The geometry tests need no
 * frames: they set properties and read the conversions straight away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Records lifecycle calls and updates into a shared log.
class Probe : public Node {
public:
    // The log is assigned after createWithInit() returns, so nothing that runs during construction
    // or init may write to it. The caller gets no reference of its own: a probe that is neither
    // retained nor added to a parent is freed at the end of the frame.
    static Probe* create(std::vector<std::string>* log, const std::string& name) {
        Probe* probe = createWithInit<Probe>();
        probe->m_log = log;
        probe->setName(name);
        return probe;
    }
    // The null check covers a probe destroyed before create() has assigned the log. The other
    // overrides go without it, because they run on probes that create() has finished.
    ~Probe() override {
        if (m_log) m_log->push_back(getName() + ":freed");
    }
    void onEnter() override {
        Node::onEnter();
        m_log->push_back(getName() + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        m_log->push_back(getName() + ":entered");
    }
    void onExit() override {
        Node::onExit();
        m_log->push_back(getName() + ":exit");
    }
    // Counts calls and ignores the time step, so a test can compare the count with a number of
    // frames.
    void update(float) override { ++updates; }
    int updates = 0;

private:
    std::vector<std::string>* m_log = nullptr;
};

bool contains(const std::vector<std::string>& log, const std::string& entry) {
    for (const auto& e : log)
        if (e == entry) return true;
    return false;
}

// Scaled and turned points go through float arithmetic, so an exact comparison would fail on
// rounding.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

}  // namespace

TEST(Node, UnretainedObjectIsFreedAtFrameEnd) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    Probe::create(&log, "loose");
    Probe* kept = Probe::create(&log, "kept");
    kept->retain();
    EXPECT_TRUE(log.empty());
    h.step();
    EXPECT_EQ(log, (std::vector<std::string>{"loose:freed"}));
    // The pool gave up its reference during the step, so this drops the last one. The destructor
    // runs inside release(), which is why the log can be read at once.
    kept->release();
    EXPECT_TRUE(contains(log, "kept:freed"));
}

TEST(Node, EqualZKeepsInsertionOrderAndReorderGoesOnTop) {
    engine::testing::Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* low = Node::create();
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    // Written as a subtraction because 2147483648 does not fit an int. This and the z of c are the
    // two ends of the int range: an order found by subtracting one z from another would overflow
    // here.
    parent->addChild(low, -2147483647 - 1);
    parent->addChild(c, 2147483647);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{low, a, b, c}));
    a->setLocalZOrder(0);  // unchanged z: unchanged order
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{low, a, b, c}));
    parent->reorderChild(a, 0);  // an explicit reorder goes last among equals
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{low, b, a, c}));
}

TEST(Node, RemovalCleanupAndParentlessNoOp) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Probe* probe = Probe::create(&log, "p");
    probe->removeFromParent();  // no parent: nothing happens
    scene->addChild(probe);
    probe->scheduleUpdate();
    int ticks = 0;
    // An interval of 0 means once a frame, so two steps give two ticks.
    probe->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    h.step(2);
    EXPECT_EQ(probe->updates, 2);
    EXPECT_EQ(ticks, 2);

    // Removal drops the parent's reference. This one keeps the probe alive so that it can be added
    // to the scene again below.
    probe->retain();
    probe->removeFromParentAndCleanup(true);
    EXPECT_TRUE(contains(log, "p:exit"));
    scene->addChild(probe);
    h.step(2);
    EXPECT_EQ(probe->updates, 2) << "cleanup unschedules the update";
    EXPECT_EQ(ticks, 2);
    probe->release();
}

TEST(Node, UpdatesWaitUntilTheNodeRunsAndStopWhilePaused) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    Probe* probe = Probe::create(&log, "p");
    probe->scheduleUpdate();
    // The probe has no parent during the next two frames, so without this reference the first of
    // them would free it.
    probe->retain();
    h.step(2);
    EXPECT_EQ(probe->updates, 0);
    Scene* scene = Scene::create();
    scene->addChild(probe);
    h.runScene(scene);  // entered at the end of this frame
    EXPECT_EQ(log[0], "p:enter");
    EXPECT_EQ(log[1], "p:entered");
    h.step(1);
    EXPECT_EQ(probe->updates, 1);
    probe->pause();
    // Frames missed while paused are not made up for: after resume() one step takes the count from
    // 1 to 2, not to 5.
    h.step(3);
    EXPECT_EQ(probe->updates, 1);
    probe->resume();
    h.step(1);
    EXPECT_EQ(probe->updates, 2);
    probe->release();
}

TEST(Node, AddedToRunningSceneGetsEnterAndTransitionFinished) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Probe* parent = Probe::create(&log, "parent");
    parent->addChild(Probe::create(&log, "child"));
    // The parent was not running when it got its child, so nothing has been logged yet. All four
    // entries are written inside this one addChild() call.
    scene->addChild(parent);
    // Each override calls the base first, which enters the children.
    EXPECT_EQ(log, (std::vector<std::string>{"child:enter", "parent:enter", "child:entered", "parent:entered"}));
}

TEST(Node, TransformsAnchorsAndConversions) {
    engine::testing::Harness h;
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);
    // Anchor (0.5, 0.5): the position places the centre.
    expectNear(child->convertToWorldSpace(Vec2(20, 10)), Vec2(110, 60));
    // The child's lower-left corner lies at (100, 50) + (10, 10) - (20, 10) = (90, 50), which is
    // its local origin.
    expectNear(child->convertToNodeSpace(Vec2(90, 50)), Vec2(0, 0));
    EXPECT_EQ(child->getBoundingBox(), Rect(-10, 0, 40, 20));

    child->setScale(2.0f);
    child->setRotation(90);  // clockwise: local +x points down
    // The AR form measures from the anchor, at (110, 60) in the world. The local offset (10, 0)
    // doubles to 20 and points down, which gives (110, 40).
    expectNear(child->convertToWorldSpaceAR(Vec2(10, 0)), Vec2(110, 40));

    // Layers place their lower-left corner whatever the anchor.
    Layer* layer = Layer::create();
    layer->setContentSize(Size(200, 100));
    layer->setPosition(30, 40);
    expectNear(layer->convertToWorldSpace(Vec2::ZERO), Vec2(30, 40));
    layer->ignoreAnchorPointForPosition(false);
    // Now the anchor counts, and half of 200 x 100 is taken off: 30 - 100 = -70 and 40 - 50 = -10.
    expectNear(layer->convertToWorldSpace(Vec2::ZERO), Vec2(-70, -10));
}

TEST(Node, AdditionalTransformAppliesToPointConversion) {
    engine::testing::Harness h;
    Node* camera = Node::create();
    Node* thing = Node::create();
    thing->setPosition(500, 0);
    camera->addChild(thing);
    camera->setAdditionalTransform(AffineTransform::translation(-300, 0));
    expectNear(thing->convertToWorldSpace(Vec2::ZERO), Vec2(200, 0));
    // The inverse has to include the additional transform too: world x 200 is 200 + 300 = 500 in
    // the camera's space.
    expectNear(camera->convertToNodeSpace(Vec2(200, 0)), Vec2(500, 0));
    camera->clearAdditionalTransform();
    expectNear(thing->convertToWorldSpace(Vec2::ZERO), Vec2(500, 0));
}

// A node whose content size changes without the setter, as text nodes lay themselves out.
// Changes its size without the setter, as a label does, so it says so.
class SelfSizing : public Node {
public:
    // Marks the size as one that can change behind setContentSize(), so cached transforms cannot
    // rely on the setter to tell them.
    SelfSizing() { m_ownContentSize = true; }
    static SelfSizing* create() { return createWithInit<SelfSizing>(); }
    void growTo(const Size& size) { m_contentSize = size; }
};

// The translation gets an absolute tolerance because it is a sum of terms that may nearly cancel,
// and a relative comparison close to zero would be too strict.
void expectSame(const AffineTransform& actual, const AffineTransform& expected) {
    EXPECT_FLOAT_EQ(actual.a, expected.a);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.c, expected.c);
    EXPECT_FLOAT_EQ(actual.d, expected.d);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-4f);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-4f);
}

// Cached transforms follow every change: each setter on a node whose transform was read before
// gives what a fresh node with the same geometry gives, and a grandchild's world transform
// follows a change of any ancestor, a new parent and a size its node set by itself.
TEST(Node, CachedTransformsFollowEveryChange) {
    engine::testing::Harness h;
    struct Change {
        const char* name;
        std::function<void(Node*)> apply;
    } changes[] = {
        {"position", [](Node* n) { n->setPosition(7, -3); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(1, 0.25f)); }},
        {"size", [](Node* n) { n->setContentSize(Size(90, 30)); }},
        {"scale", [](Node* n) { n->setScale(1.5f); }},
        {"scale x", [](Node* n) { n->setScaleX(-2); }},
        {"scale y", [](Node* n) { n->setScaleY(0.5f); }},
        {"rotation", [](Node* n) { n->setRotation(30); }},
        {"rotation back to 0", [](Node* n) {
             n->setRotation(45);
             // Reading here puts the 45 degree matrix into the cache, so the return to 0 must
             // replace a stored result and not just leave the first one standing.
             n->getNodeToParentTransform();
             n->setRotation(0);
         }},
        {"skew x", [](Node* n) { n->setSkewX(10); }},
        {"skew y", [](Node* n) { n->setSkewY(-20); }},
        {"ignore anchor", [](Node* n) { n->ignoreAnchorPointForPosition(true); }},
        {"additional", [](Node* n) { n->setAdditionalTransform(AffineTransform(1, 0, 0, 2, 5, 6)); }},
        {"additional cleared", [](Node* n) {
             n->setAdditionalTransform(AffineTransform::translation(9, 9));
             n->getNodeToParentTransform();
             n->clearAdditionalTransform();
         }},
    };
    // The size and the centred anchor are both non-zero on purpose: with an empty size, a change
    // of anchor would not move anything and its case would prove nothing.
    auto base = [](Node* n) {
        n->setContentSize(Size(40, 20));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(100, 50);
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Node* cached = Node::create();
        base(cached);
        // These two reads fill the caches, the inverse included, before the change is made.
        // Without them both nodes would compute everything afresh and always agree.
        cached->getNodeToParentTransform();
        cached->getWorldToNodeTransform();
        change.apply(cached);
        Node* fresh = Node::create();  // never read before the change
        base(fresh);
        change.apply(fresh);
        expectSame(cached->getNodeToParentTransform(), fresh->getNodeToParentTransform());
        expectSame(cached->getNodeToWorldTransform(), fresh->getNodeToWorldTransform());
        expectSame(cached->getWorldToNodeTransform(), fresh->getNodeToWorldTransform().inverse());
    }

    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    leaf->setPosition(10, 0);
    expectNear(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(10, 0));
    root->setPosition(100, 0);
    expectNear(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(110, 0));
    middle->setScale(2);
    // The leaf's offset of 10 is doubled by its parent: 100 + 2 * 10 = 120.
    expectNear(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(120, 0));
    expectNear(leaf->convertToNodeSpace(Vec2(120, 0)), Vec2::ZERO);
    root->setAdditionalTransform(AffineTransform::translation(0, 7));
    expectNear(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(120, 7));

    // Holds the leaf between its two parents, as the old one gives up its reference on removal.
    leaf->retain();
    leaf->removeFromParent();
    Node* other = Node::create();
    other->setPosition(-5, -5);
    other->addChild(leaf);
    leaf->release();
    expectNear(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(5, -5));

    SelfSizing* text = SelfSizing::create();
    text->setAnchorPoint(Vec2(0.5f, 0.5f));
    Node* inText = Node::create();
    text->addChild(inText);
    expectNear(inText->convertToWorldSpace(Vec2::ZERO), Vec2::ZERO);
    text->growTo(Size(100, 40));
    // The centre anchor shifts the content by half the new size, 50 and 20, although no setter was
    // called.
    expectNear(inText->convertToWorldSpace(Vec2::ZERO), Vec2(-50, -20));
}

TEST(Node, OpacityAndColourCascadeOnlyWhenEnabled) {
    engine::testing::Harness h;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // Turning the cascade on reaches children that are already attached: 128 * 128 / 255 is about
    // 64, and white times red is red.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST(Node, WorkStartedOnAPausedNodeWaitsForResume) {
    engine::testing::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    node->pause();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    node->runAction(MoveBy::create(0.1f, Vec2(100, 0)));
    h.step(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    node->resume();
    h.step(10);
    // The ten ticks all come from the frames after resume(); the ten paused frames left none to
    // catch up on.
    EXPECT_EQ(ticks, 10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
}
