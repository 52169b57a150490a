/*
 * Steps the action system frame by frame through a running scene and checks what the actions do to
 * their targets. Small fakes stand in for targets and inner actions: they record progress, count
 * calls or report their destruction. The suites are aliases of one fixture, so they share its
 * scene, harness and helpers. An action's first step is at t = 0, so one that lasts d seconds ends
 * on frame 60 x d + 1; most frame counts below follow from that, for example 31 frames for 0.5 s.
 * The curve tests and part of the orbit tests call startWithTarget and update directly, without
 * the manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Records the progress it is given.
class Probe : public ActionInterval {
public:
    static Probe* create(float duration) { return createWithInit<Probe>(duration); }
    bool init(float duration) { return initWithDuration(duration); }
    // The copy takes over just the duration: its `last` starts at -100 again, which lets a test
    // tell the copy's progress from the original's.
    Probe* clone() const override { return create(m_duration); }
    void update(float t) override { last = t; }
    // Far outside what the curves produce, overshoot included, so a missing update cannot pass for
    // progress.
    float last = -100.0f;
};

// Tells when it is freed.
class TrackedNode : public Node {
public:
    // The destructor writes through `freed`, so the flag must outlive the node. The fixture's
    // scene is destroyed after the test's locals; a test that passes a local flag must therefore
    // see the node freed before it returns. The node is autoreleased: without a parent or an
    // action to hold it, it goes when the pool drains.
    static TrackedNode* create(bool* freed) {
        auto* node = new TrackedNode();
        node->m_freed = freed;
        node->init();
        node->autorelease();
        return node;
    }
    ~TrackedNode() override { *m_freed = true; }

private:
    bool* m_freed = nullptr;
};

// Carries no data: the animation test compares frames by address alone.
class Frame : public Ref {
public:
    static Frame* create() {
        auto* frame = new Frame();
        frame->autorelease();
        return frame;
    }
};

class FrameNode : public Node, public FrameDisplay {
public:
    static FrameNode* create() { return createWithInit<FrameNode>(); }
    // Counts each call, even one that passes the frame already shown, so a test can detect
    // redundant sets.
    void setDisplayFrameObject(Ref* frame) override {
        m_frame = frame;
        ++sets;
    }
    Ref* getDisplayFrameObject() const override { return m_frame.get(); }
    int sets = 0;

private:
    RefPtr<Ref> m_frame;
};

// Gives the progress actions a target that implements PercentageTarget; a plain Node does not.
class PercentNode : public Node, public PercentageTarget {
public:
    static PercentNode* create() { return createWithInit<PercentNode>(); }
    void setPercentage(float percentage) override { m_percentage = percentage; }
    float getPercentage() const override { return m_percentage; }

private:
    float m_percentage = 0;
};

// gtest builds a new fixture object for each test, so no scene, node or action carries over from
// one test to the next.
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        harness.runScene(scene);
    }
    // Returns a borrowed pointer: the parent holds the node. Once the node is removed from the
    // tree, the pointer stays valid only while something else, such as a RefPtr or a running
    // action, still holds it.
    Node* addNode(Node* parent = nullptr) {
        Node* node = Node::create();
        (parent ? parent : scene)->addChild(node);
        return node;
    }
    void frames(int n = 1) { harness.step(n); }
    static ActionManager* manager() { return Director::getInstance()->getActionManager(); }

    engine::testing::Harness harness;
    Scene* scene = nullptr;
};

// The action keeps the raw pointer, so the counter must live until the last frame in which the
// action can run.
CallFunc* count(int* counter) {
    return CallFunc::create([counter] { ++*counter; });
}

// `what` is copied into the callback and may be a temporary; `log` is kept as a pointer and must
// outlive the action.
CallFunc* note(std::vector<std::string>* log, const std::string& what) {
    return CallFunc::create([log, what] { log->push_back(what); });
}

}  // namespace

// ---- timing ----

using ActionTiming = ActionFixture;

// runAction only registers the sequence, hence no call but one running action before the first
// frame. The three extra frames show that the finished sequence does not fire again.
TEST_F(ActionTiming, ZeroDelayThenCallRunsOnTheNextFrameNotInRunAction) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0), count(&calls), nullptr));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, OneSecondMoveEndsOnTheFrameAfterItsDurationAtCommonFrameRates) {
    // The first step is at t = 0, so a 1 s action needs rate + 1 frames; the frame times add up
    // to just under or over 1 s in floats, and the end must be on that frame either way.
    for (int rate : {60, 50, 30}) {
        SCOPED_TRACE(rate);
        // The frame time changes with the rate, so this test calls mainLoop itself instead of
        // using frames().
        const float dt = 1.0f / static_cast<float>(rate);
        Node* node = addNode();
        node->runAction(MoveTo::create(1.0f, Vec2(120, 60)));
        Director::getInstance()->mainLoop(dt);
        EXPECT_EQ(node->getPosition(), Vec2(0, 0));
        // Traced for 60: the step above is t = 0, these 30 reach 0.5 s and x = 60, the next 29
        // reach 59/60 s with the action still running, and the last one ends it. That makes 61
        // steps.
        for (int i = 1; i <= rate / 2; ++i) Director::getInstance()->mainLoop(dt);
        EXPECT_NEAR(node->getPositionX(), 60.0f, 1e-3);
        for (int i = rate / 2 + 1; i < rate; ++i) Director::getInstance()->mainLoop(dt);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        EXPECT_LT(node->getPositionX(), 120.0f);
        Director::getInstance()->mainLoop(dt);
        EXPECT_EQ(node->getPosition(), Vec2(120, 60));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// Three actions share one target and one step. The comparisons are exact because a zero duration
// must land on the target value itself, not near it.
TEST_F(ActionTiming, ZeroDurationIntervalsEndAtTheirTargetOnTheFirstStep) {
    Node* node = addNode();
    node->runAction(MoveTo::create(0, Vec2(30, 40)));
    node->runAction(ScaleTo::create(0, 2.0f));
    node->runAction(FadeTo::create(0, 10));
    frames();
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getOpacity(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ActionsAddedDuringAnUpdateWaitForTheNextOne) {
    Node* first = addNode();
    Node* later = nullptr;
    int onFirst = 0, onLater = 0;
    // The callback covers both ways of adding during an update: to the list being stepped, and for
    // a target that gets its first action. Neither may run in frame 1, and both must run in frame
    // 2.
    first->runAction(CallFunc::create([&] {
        first->runAction(count(&onFirst));  // same target, appended behind the running action
        later = addNode();
        later->runAction(count(&onLater));  // a target the manager has not seen
    }));
    frames();
    EXPECT_EQ(onFirst, 0);
    EXPECT_EQ(onLater, 0);
    frames();
    EXPECT_EQ(onFirst, 1);
    EXPECT_EQ(onLater, 1);
}

// ---- sequences ----

using ActionSequence = ActionFixture;

TEST_F(ActionSequence, InstantsRunOnceInOrderEvenAfterOneRemovedTheTarget) {
    std::vector<std::string> log;
    // The RefPtr keeps the node alive after RemoveSelf has taken it out of the tree, so its
    // visibility can still be read at the end. RemoveSelf gets false here, so the removal does not
    // clean up the node's actions.
    RefPtr<Node> node(addNode());
    // Starts as the scene, not null, so that the null expected below proves the callback ran and
    // saw the node detached.
    Node* parentSeen = scene;
    node->runAction(Sequence::create(note(&log, "a"), RemoveSelf::create(false),
                                     CallFuncN::create([&](Node* target) {
                                         parentSeen = target->getParent();
                                         log.push_back("b");
                                     }),
                                     Hide::create(), note(&log, "c"), nullptr));
    frames();  // all of them on the first step: the sequence has no duration
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parentSeen, nullptr);
    EXPECT_FALSE(node->isVisible());
    frames(2);
    EXPECT_EQ(log.size(), 3u);
}

// In frame 7 the delay ends, RemoveSelf detaches the node with cleanup, and the CallFuncN behind
// it still runs because it is due in the same step. The second delay is not due, so "too late"
// never arrives. The node must be alive during that step and freed after it.
TEST_F(ActionSequence, RemoveSelfWithCleanupStillRunsTheMembersDueInThatStep) {
    bool freed = false;
    Node* node = TrackedNode::create(&freed);
    scene->addChild(node);
    std::vector<std::string> log;
    int otherSteps = 0;
    // The tree held the node's last reference but for the manager's: it lives to the end of the step.
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFuncN::create([&](Node* target) {
                                         if (!freed && !target->getParent()) log.push_back("after removal");
                                     }),
                                     DelayTime::create(0.1f), note(&log, "too late"), nullptr));
    // Queued behind the sequence, so it steps in frames 1 to 6 and is gone when its turn would
    // come in frame 7.
    node->runAction(RepeatForever::create(Sequence::create(count(&otherSteps), nullptr)));
    frames(7);  // the delay ends at 0.1 s
    EXPECT_EQ(log, std::vector<std::string>{"after removal"});
    EXPECT_TRUE(freed);
    EXPECT_EQ(otherSteps, 6);  // stopped by the cleanup before its step of that frame
    frames(10);
    EXPECT_EQ(log.size(), 1u);
}

// The pause takes effect between actions, not inside one: the sequence finishes the members due in
// its step, while the action queued behind it is skipped in that same frame.
TEST_F(ActionSequence, PausingTheTargetFromAMemberLetsTheStepFinish) {
    Node* node = addNode();
    std::vector<std::string> log;
    int laterActionSteps = 0;
    node->runAction(Sequence::create(CallFunc::create([node] { node->pause(); }), note(&log, "same step"),
                                     DelayTime::create(0.1f), note(&log, "after the delay"), nullptr));
    node->runAction(RepeatForever::create(Sequence::create(count(&laterActionSteps), nullptr)));
    frames(20);
    EXPECT_EQ(log, std::vector<std::string>{"same step"});
    EXPECT_EQ(laterActionSteps, 0);  // paused before its turn
    node->resume();
    // The delay had its t = 0 step in frame 1, before the pause took hold. After the resume it
    // therefore needs six steps for 0.1 s, not seven: five leave it unfinished and the sixth ends
    // it.
    frames(5);
    EXPECT_EQ(log.size(), 1u);
    frames();  // six more steps: 0.1 s
    EXPECT_EQ(log, (std::vector<std::string>{"same step", "after the delay"}));
}

// The callback moves the node to (500, 0) between the two moves. Ending at (500, 100) shows that
// the second MoveBy reads its start when it is reached; a start taken when the sequence began
// would lead elsewhere.
TEST_F(ActionSequence, EachMemberStartsFromWhereTheTargetIsWhenItIsReached) {
    Node* node = addNode();
    int callFrame = -1;
    int frame = 0;
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), CallFuncN::create([&](Node* target) {
                                         callFrame = frame;
                                         EXPECT_EQ(target->getPosition(), Vec2(100, 0));
                                         target->setPosition(500, 0);
                                     }),
                                     MoveBy::create(0.5f, Vec2(0, 100)), nullptr));
    // The callback reads the loop variable, so `frame` must already hold the number of the frame
    // being stepped.
    for (frame = 1; frame <= 61; ++frame) frames();
    EXPECT_EQ(callFrame, 31);  // the first step is t = 0, 30 more make 0.5 s
    EXPECT_EQ(node->getPosition(), Vec2(500, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The same `there` runs inside a's sequence and, as a clone, on b from another start. After 31
// frames (0.5 s) a is at (40, 20) and b at (10 + 40, 10 + 20) = (50, 30). The next 30 frames take
// a back to its origin through the reversed half.
TEST_F(ActionSequence, CloneAndReverseRunIndependently) {
    auto* there = Sequence::create(MoveBy::create(0.25f, Vec2(40, 0)), MoveBy::create(0.25f, Vec2(0, 20)), nullptr);
    Sequence* back = there->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 0.5f);
    Node* a = addNode();
    Node* b = addNode();
    b->setPosition(10, 10);
    a->runAction(Sequence::create(there, back, nullptr));
    b->runAction(there->clone());
    frames(31);
    EXPECT_NEAR(a->getPositionX(), 40.0f, 1e-3);
    EXPECT_NEAR(a->getPositionY(), 20.0f, 1e-3);
    EXPECT_NEAR(b->getPositionX(), 50.0f, 1e-3);
    EXPECT_NEAR(b->getPositionY(), 30.0f, 1e-3);
    frames(30);
    EXPECT_NEAR(a->getPositionX(), 0.0f, 1e-3);
    EXPECT_NEAR(a->getPositionY(), 0.0f, 1e-3);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    // A member that cannot be reversed makes the whole reverse null.
    EXPECT_EQ(Sequence::create(MoveTo::create(1, Vec2(1, 1)), nullptr)->reverse(), nullptr);
}

// ---- repeats and spawn ----

using ActionRepeat = ActionFixture;

TEST_F(ActionRepeat, RepeatRunsItsActionNTimes) {
    Node* node = addNode();
    int instant = 0, never = 0;
    std::vector<int> timedFrames;
    int frame = 0;
    node->runAction(Repeat::create(count(&instant), 3));
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { timedFrames.push_back(frame); }), nullptr), 3));
    node->runAction(Repeat::create(count(&never), 0));
    node->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)), 4));
    frame = 1;
    frames();
    EXPECT_EQ(instant, 3);  // all on the first step
    for (frame = 2; frame <= 25; ++frame) frames();
    // Runs of 0.1 s are six steps apart. Just the first one has a separate t = 0 frame, so the
    // calls come at 7, 13 and 19; a t = 0 frame for each restart would give 7, 14 and 21.
    EXPECT_EQ(timedFrames, (std::vector<int>{7, 13, 19}));
    EXPECT_EQ(never, 0);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The move covers 11 units in 0.11 s, which is 100 units a second, so after n steps past the first
// it must be at 100 x n / 60: 66.67 at n = 40 and 400 at n = 240. A restart that dropped the
// excess would lose about 0.0067 s per run, since seven frames last 0.1167 s.
TEST_F(ActionRepeat, RepeatForeverNeverEndsAndCarriesExcessTimeOver) {
    // 0.11 s runs do not line up with 1/60 s frames: time lost at each restart would show.
    Node* mover = addNode();
    Node* caller = addNode();
    int calls = 0;
    mover->runAction(RepeatForever::create(MoveBy::create(0.11f, Vec2(11, 0))));
    caller->runAction(RepeatForever::create(Sequence::create(count(&calls), nullptr)));
    frames();
    for (int n = 1; n <= 240; ++n) {
        frames();
        if (n % 40 == 0) {
            EXPECT_NEAR(mover->getPositionX(), 100.0f * n / 60.0f, 1e-2) << n;
        }
    }
    // One call from the first frame and 240 from the loop. A repeat without duration has to yield
    // after each run, or the frame would never end.
    EXPECT_EQ(calls, 241);  // an action without duration once a frame
    EXPECT_EQ(mover->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(caller->getNumberOfRunningActions(), 1u);
}

// The spawn lasts as long as its longest member. The fade is done by frame 31 and must hold 0
// while the move goes on to frame 61, and the instant must not fire again in the frames that
// follow its first.
TEST_F(ActionRepeat, SpawnRunsAllTogetherForTheLongestDuration) {
    Node* node = addNode();
    int calls = 0;
    auto* spawn = Spawn::create(MoveTo::create(1.0f, Vec2(60, 0)), FadeTo::create(0.5f, 0), count(&calls), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    frames();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getOpacity(), 255);
    frames(30);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// After 16 frames 0.25 s have passed, which the factor 2 turns into 0.5 s of the move: 30 of 60
// units. Fifteen more frames finish the one-second move after half a second.
TEST_F(ActionRepeat, SpeedScalesTheTimeOfItsAction) {
    Node* node = addNode();
    node->runAction(Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 2.0f));
    frames(16);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
    frames(15);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// ---- eases ----

namespace {

// One point of one curve: `make` wraps the given action in the ease, and at progress `t` the
// wrapped action must receive `expected`. A curve with two branches can have one entry for each.
struct EaseCase {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    float t;
    float expected;
};

// The expected values follow from the curves. In(2) at 0.5 is 0.5 squared, 0.25; Out(2) is its
// square root, 0.7071; InOut(2) at 0.25 is half of 0.5 squared, 0.125. ExponentialIn at 0.5 is
// 2^(10 x (0.5 - 1)) = 0.03125. Values below 0 or above 1 are intended for Elastic and Back, which
// overshoot.
const std::vector<EaseCase>& easeCases() {
    static const std::vector<EaseCase> cases = {
        {"In(2)", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 0.5f, 0.25f},
        {"Out(2)", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 0.5f, 0.70710678f},
        {"InOut(2)", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.25f, 0.125f},
        {"InOut(2)", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.75f, 0.875f},
        {"ExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 0.5f, 0.03125f},
        {"ExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 0.5f, 0.96875f},
        {"ExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.25f, 0.015625f},
        {"ExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.5f, 0.5f},
        {"SineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.25f, 0.07612047f},
        {"SineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.25f, 0.38268343f},
        {"SineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.25f, 0.14644661f},
        {"ElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }, 0.5f, -0.015625f},
        {"ElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 0.1f, 1.25f},
        {"ElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 0.5f, 1.015625f},
        {"ElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); }, 0.75f, 1.0078125f},
        {"BackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, 0.5f, -0.0876975f},
        {"BackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, 0.5f, 1.0876975f},
        {"BackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, 0.25f, -0.09968184f},
        {"BounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.5f, 0.765625f},
        {"BounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, 0.5f, 0.234375f},
        {"BounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, 0.25f, 0.1171875f},
    };
    return cases;
}

}  // namespace

using EaseCurves = ActionFixture;

TEST_F(EaseCurves, EndsAreExactAndMidpointsFollowTheCurves) {
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.t));
        Probe* probe = Probe::create(2.0f);
        ActionEase* ease = c.make(probe);
        ASSERT_NE(ease, nullptr);
        EXPECT_EQ(ease->getDuration(), 2.0f);
        // Driven by hand, without the manager; a null target will do because Probe::update just
        // stores the progress.
        ease->startWithTarget(nullptr);
        ease->update(0);
        // The ends are compared exactly, unlike the midpoints: a curve that returned 0.9999 at 1
        // would leave its action just short of its end value.
        EXPECT_EQ(probe->last, 0.0f);
        ease->update(c.t);
        EXPECT_NEAR(probe->last, c.expected, 1e-5);
        ease->update(1);
        EXPECT_EQ(probe->last, 1.0f);
        // A clone eases the same way on its own copy of the inner action.
        ActionEase* copy = ease->clone();
        copy->startWithTarget(nullptr);
        copy->update(c.t);
        // The cast is valid because Probe::clone returns a Probe. The check after it shows that
        // the copy's update did not reach the original probe, which still holds 1 from the update
        // before.
        EXPECT_NEAR(static_cast<Probe*>(copy->getInnerAction())->last, c.expected, 1e-5);
        EXPECT_EQ(probe->last, 1.0f);
    }
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
}

// The fade is the delicate half. Halfway, back-out gives about 1.088, so the raw opacity would be
// 255 x (1 - 1.088), about -22; stored in a byte it would wrap to 234. The check that opacity
// never rises would catch that jump.
TEST_F(EaseCurves, EasedActionsRunThroughTheManagerAndClampWhatOvershoots) {
    Node* mover = addNode();
    Node* fader = addNode();
    mover->runAction(EaseExponentialOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
    // Back-out goes past the end: the opacity stops at 0 instead of wrapping round.
    fader->runAction(EaseBackOut::create(FadeOut::create(1.0f)));
    int previous = 255;
    for (int frame = 1; frame <= 61; ++frame) {
        frames();
        EXPECT_LE(fader->getOpacity(), previous) << frame;
        previous = fader->getOpacity();
        // Frame 31 is t = 0.5, where ExponentialOut gives 0.96875 of the 100 units.
        if (frame == 31) {
            EXPECT_NEAR(mover->getPositionX(), 96.875f, 1e-3);
        }
    }
    EXPECT_EQ(mover->getPositionX(), 100.0f);
    EXPECT_EQ(fader->getOpacity(), 0);
}

// ---- the manager under changes made while it steps ----

using ActionManagerSafety = ActionFixture;

TEST_F(ActionManagerSafety, AnActionStoppingAllActionsOfItsTargetFinishesItsOwnStepOnly) {
    Node* node = addNode();
    std::vector<std::string> log;
    node->runAction(Sequence::create(CallFunc::create([node] { node->stopAllActions(); }), note(&log, "same step"),
                                     DelayTime::create(0.1f), note(&log, "never"), nullptr));
    // A move of zero duration would finish in a single step, so an unchanged position proves that
    // this action was never stepped.
    node->runAction(MoveBy::create(0.0f, Vec2(5, 0)));  // behind it in the list
    frames();
    EXPECT_EQ(log, std::vector<std::string>{"same step"});
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frames(10);
    EXPECT_EQ(log.size(), 1u);
}

// One callback changes three targets while the manager is walking them: it removes itself, an
// action of a later target found by tag, and all actions of a third target that gets a new one at
// once.
TEST_F(ActionManagerSafety, AnActionRemovingItselfAndOthersAndAddingMidUpdate) {
    Node* a = addNode();
    Node* b = addNode();
    Node* c = addNode();
    int cOld = 0, cNew = 0, aSteps = 0;
    // Declared before the callback is created because the callback captures it by reference; it is
    // assigned long before the first frame runs the callback.
    CallFunc* self = nullptr;
    self = CallFunc::create([&] {
        a->stopAction(self);
        b->stopActionByTag(7);
        c->stopAllActions();
        c->runAction(count(&cNew));
        // The callback is no longer counted although it is still executing; the one left on this
        // node is the repeat behind it.
        EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(b->getActionByTag(7), nullptr);
        EXPECT_EQ(c->getNumberOfRunningActions(), 1u);
    });
    a->runAction(self);
    a->runAction(RepeatForever::create(Sequence::create(count(&aSteps), nullptr)));
    b->runAction(MoveBy::create(0.0f, Vec2(9, 0)))->setTag(7);
    c->runAction(RepeatForever::create(Sequence::create(count(&cOld), nullptr)));
    frames();
    // Removing the running action must not make the manager skip its neighbour: the repeat still
    // gets its step in this frame.
    EXPECT_EQ(aSteps, 1);
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(cOld, 0);
    // The action added to `c` waits a frame, although `c` came after the running target and had
    // not been stepped yet.
    EXPECT_EQ(cNew, 0);
    frames();
    EXPECT_EQ(aSteps, 2);
    EXPECT_EQ(cNew, 1);
    EXPECT_EQ(cOld, 0);
}

TEST_F(ActionManagerSafety, TargetsFreedDuringTheUpdate) {
    // `doomed` holds the last reference to `victim` (through the tree) and removes itself.
    bool doomedFreed = false, victimFreed = false;
    Node* doomed = TrackedNode::create(&doomedFreed);
    Node* victim = TrackedNode::create(&victimFreed);
    scene->addChild(doomed);
    doomed->addChild(victim);
    // Without this frame the autorelease pool would still hold both nodes, and removing `doomed`
    // would not free them during the update.
    frames();  // the pool lets go of them
    int victimSteps = 0;
    doomed->runAction(CallFunc::create([doomed] { doomed->removeFromParent(); }));
    // Still queued on `doomed` when the callback removes it, so the manager has to drop an
    // unfinished action of a target that is going away.
    doomed->runAction(MoveBy::create(1.0f, Vec2(1, 1)));
    victim->runAction(RepeatForever::create(Sequence::create(count(&victimSteps), nullptr)));
    frames();
    EXPECT_TRUE(doomedFreed);
    EXPECT_TRUE(victimFreed);
    EXPECT_EQ(victimSteps, 0);
    // `doomed` and `victim` are dangling by now. These frames check that the manager runs on
    // without touching their old entries.
    frames(2);
}

// The callback clears every target, its own included, then adds to a target that was just cleared.
// The new action must survive as the single one on `b` and run in the next frame, while the old
// repeat never steps.
TEST_F(ActionManagerSafety, RemovingEveryActionMidUpdate) {
    Node* a = addNode();
    Node* b = addNode();
    int bSteps = 0, later = 0;
    a->runAction(CallFunc::create([&] {
        manager()->removeAllActions();
        b->runAction(count(&later));
    }));
    b->runAction(RepeatForever::create(Sequence::create(count(&bSteps), nullptr)));
    frames();
    EXPECT_EQ(bSteps, 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    frames();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(bSteps, 0);
}

// No tree holds the node, so after the pool drains the manager's reference is the last one.
// Removing one of the two actions must keep that reference; removing the second must drop it at
// once, without waiting for a frame. `node` is dangling afterwards.
TEST_F(ActionManagerSafety, TheManagerKeepsATargetUntilItsLastActionGoes) {
    bool freed = false;
    Node* node = TrackedNode::create(&freed);  // autoreleased and in no tree
    node->runAction(DelayTime::create(1.0f));
    node->runAction(DelayTime::create(1.0f))->setTag(3);
    frames(3);  // the pool drains each frame
    EXPECT_FALSE(freed);
    node->stopActionByTag(3);
    EXPECT_FALSE(freed);
    node->stopAllActions();
    EXPECT_TRUE(freed);
    // Nodes that never ran actions leave nothing behind, paused ones included.
    Node* plain = addNode();
    plain->pause();
    // Reads as not paused even after pause(): the manager keeps no entry for a node that has never
    // run an action.
    EXPECT_FALSE(manager()->isTargetPaused(plain));
}

// ---- pausing, entering and leaving the scene ----

using ActionPause = ActionFixture;

// The 20 paused frames must not count towards the move. It stands at 30 after 31 frames, needs 30
// more once resumed, and is still running after 29 of them.
TEST_F(ActionPause, APausedNodeKeepsItsActionsStill) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(31);
    node->pause();
    EXPECT_TRUE(manager()->isTargetPaused(node));
    frames(20);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
    node->resume();
    frames(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames();
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionPause, ANodeOutsideTheRunningSceneWaitsUntilItEnters) {
    // Held by a RefPtr because the node starts outside the tree and is entered into the scene only
    // later.
    RefPtr<Node> node(Node::create());
    int calls = 0;
    node->runAction(Sequence::create(count(&calls), MoveBy::create(1.0f, Vec2(60, 0)), nullptr));
    frames(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Entering the scene starts the clock: the next frame is the t = 0 step, in which the leading
    // call fires, and the move needs 60 more.
    scene->addChild(node.get());
    frames();
    EXPECT_EQ(calls, 1);
    frames(59);
    EXPECT_LT(node->getPositionX(), 60.0f);
    frames();
    EXPECT_EQ(node->getPositionX(), 60.0f);
}

// After 31 frames both moves are halfway. `kept` leaves without cleanup, stands still at 30 for
// ten frames, and goes on under a new parent to reach 60 after 30 more steps, so neither its
// progress nor its start was reset.
TEST_F(ActionPause, RemovalWithoutCleanupKeepsTheActionsAndWithCleanupStopsThem) {
    Node* first = addNode();
    Node* second = addNode();
    Node* kept = addNode(first);
    Node* cleaned = addNode(first);
    kept->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    cleaned->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(31);
    // Only the manager holds `kept` while it is out of the tree.
    kept->removeFromParentAndCleanup(false);
    // Nothing is left to hold `cleaned` after this: the tree lets go of it and the cleanup drops
    // its actions. The pointer must not be used below.
    cleaned->removeFromParentAndCleanup(true);
    frames(10);
    EXPECT_NEAR(kept->getPositionX(), 30.0f, 1e-3);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    second->addChild(kept);
    frames(30);
    EXPECT_EQ(kept->getPositionX(), 60.0f);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
}

// ---- tags ----

using ActionTags = ActionFixture;

TEST_F(ActionTags, LookupAndRemovalByTagSkipRemovedActions) {
    Node* node = addNode();
    Action* one = node->runAction(DelayTime::create(1));
    one->setTag(1);
    Action* twoA = node->runAction(DelayTime::create(1));
    twoA->setTag(2);
    Action* twoB = node->runAction(DelayTime::create(1));
    twoB->setTag(2);
    node->runAction(DelayTime::create(1));  // untagged
    // With two actions sharing a tag, lookup and removal both pick the one added first: twoA now,
    // and twoB once twoA is gone.
    EXPECT_EQ(node->getActionByTag(2), twoA);
    node->stopActionByTag(2);
    EXPECT_EQ(node->getActionByTag(2), twoB);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopActionByTag(Action::INVALID_TAG);  // matches nothing, not the untagged one
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopActionByTag(99);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);

    // Inside a step, removed actions are gone from lookups at once.
    node->runAction(CallFunc::create([&] {
        node->stopAllActionsByTag(2);
        node->stopActionByTag(1);
        EXPECT_EQ(node->getActionByTag(2), nullptr);
        EXPECT_EQ(node->getActionByTag(1), nullptr);
        EXPECT_EQ(node->getNumberOfRunningActions(), 2u);  // the untagged delay and this call
    }));
    frames();
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// ---- what the actions do to a node ----

using ActionProperties = ActionFixture;

// Each case gets a new node: `prepare` sets its starting state, `make` creates the action just
// before it runs, and `check` looks at the node after 31 frames, when a 0.5 s action has ended.
TEST_F(ActionProperties, ActionsReachTheirEndValues) {
    struct Case {
        const char* name;
        std::function<void(Node*)> prepare;
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    // The start values separate "to" from "by" and expose clamping. ScaleBy 2 on (3, 2) gives (6,
    // 4), RotateBy 400 on 30 gives 430 with no wrap, and TintBy (200, -300, 5) on 100 gives 300,
    // -200 and 105, stored as 255, 0 and 105. Hide followed by two toggles ends hidden again.
    const std::vector<Case> cases = {
        {"ScaleTo x,y", [](Node* n) { n->setScale(3); }, [] { return ScaleTo::create(0.5f, 2, 0.5f); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 2); EXPECT_EQ(n->getScaleY(), 0.5f); }},
        {"ScaleBy", [](Node* n) { n->setScale(3, 2); }, [] { return ScaleBy::create(0.5f, 2); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 6); EXPECT_EQ(n->getScaleY(), 4); }},
        {"RotateBy", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(0.5f, 400); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 430); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.5f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut reversed", [](Node* n) { n->setOpacity(10); }, [] { return FadeOut::create(0.5f)->reverse(); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"TintTo", [](Node*) {}, [] { return TintTo::create(0.5f, 10, 20, 30); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(10, 20, 30)); }},
        {"TintBy clamps", [](Node* n) { n->setColor(Color3B(100, 100, 100)); },
         [] { return TintBy::create(0.5f, 200, -300, 5); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 105)); }},
        {"JumpTo", [](Node* n) { n->setPosition(10, 10); }, [] { return JumpTo::create(0.5f, Vec2(50, 10), 30, 2); },
         [](Node* n) { EXPECT_NEAR(n->getPositionX(), 50, 1e-4); EXPECT_NEAR(n->getPositionY(), 10, 1e-4); }},
        {"Place, Hide, Toggle", [](Node*) {},
         [] { return Sequence::create(Place::create(Vec2(7, 8)), Hide::create(), ToggleVisibility::create(),
                                      ToggleVisibility::create(), nullptr); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); EXPECT_FALSE(n->isVisible()); }},
        {"Blink restores", [](Node*) {}, [] { return Blink::create(0.5f, 3); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        c.prepare(node);
        node->runAction(c.make());
        frames(31);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        c.check(node);
    }
}

// The blink is sampled inside its quarters, not on their borders, where float rounding could
// decide the result: 1/6 lies in the first quarter (hidden) and 1/3 in the second (shown).
TEST_F(ActionProperties, JumpAndBlinkInTheMiddle) {
    Node* jumper = addNode();
    Node* blinker = addNode();
    jumper->runAction(JumpBy::create(1.0f, Vec2(60, 0), 40, 1));
    blinker->runAction(Blink::create(1.0f, 2));  // hidden, shown, hidden, shown by quarters
    frames(11);  // t = 1/6
    EXPECT_FALSE(blinker->isVisible());
    frames(10);  // t = 1/3
    EXPECT_TRUE(blinker->isVisible());
    frames(10);  // t = 1/2: the top of the arc
    EXPECT_NEAR(jumper->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(jumper->getPositionY(), 40, 1e-3);
}

// Examples of the short way: 350 to 10 is +20 and passes 0 halfway; 0 to 270 is -90 with -45, that
// is 315, halfway; -90 to 180 is also -90, with -135, that is 225, halfway. A start of 720 counts
// as 0, so 90 is reached over 45.
TEST_F(ActionProperties, RotateToTakesTheShortWayAndEndsOnTheAngleAsked) {
    struct Case {
        float from, to, half;  // `half`: the angle halfway, modulo 360
    };
    for (const Case& c : {Case{350, 10, 0}, Case{10, 350, 0}, Case{0, 270, 315}, Case{720, 90, 45}, Case{-90, 180, 225}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Node* node = addNode();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1.0f, c.to));
        frames(31);
        // fmod keeps the sign of its argument, so one pass leaves -45 as it is; adding 360 and
        // reducing again gives 315.
        const float half = std::fmod(std::fmod(node->getRotation(), 360.0f) + 360.0f, 360.0f);
        // Brings the difference into -180 to 180, so that angles on either side of 0 compare as
        // close: 359.99 against 0 gives -0.01, not 359.99.
        EXPECT_NEAR(std::fmod(half - c.half + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-2);
        frames(30);
        // Exact and not modulo 360: going from 350 to 10 must end at 10, not at 370.
        EXPECT_EQ(node->getRotation(), c.to);
    }
}

TEST_F(ActionProperties, ProgressStartsFromTheCurrentPercentage) {
    PercentNode* bar = PercentNode::create();
    scene->addChild(bar);
    bar->setPercentage(20);
    bar->runAction(Sequence::create(ProgressTo::create(1.0f, 80), ProgressFromTo::create(0.5f, 100, 0), nullptr));
    // Halfway from 20 to 80 is 50; a progress that started at 0 would show 40.
    frames(31);
    EXPECT_NEAR(bar->getPercentage(), 50.0f, 1e-3);
    frames(30);
    // In frame 61 the first action ends at 80 and the second begins in the same step, so the value
    // seen is already the second one's start.
    EXPECT_NEAR(bar->getPercentage(), 100.0f, 1e-3);  // the second one has started at 100
    frames(30);
    EXPECT_EQ(bar->getPercentage(), 0.0f);
    // Any other node is left alone.
    Node* plain = addNode();
    plain->runAction(ProgressTo::create(0.1f, 50));
    // 0.1 s takes seven frames, so after eight the action must have ended even though its target
    // has no percentage.
    frames(8);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

// ---- frame animations ----

using ActionAnimate = ActionFixture;

TEST_F(ActionAnimate, ShowsFramesByTimeOverItsLoopsAndRestoresTheOriginal) {
    Frame* original = Frame::create();
    std::vector<Ref*> frameList = {Frame::create(), Frame::create(), Frame::create()};
    // Held by a RefPtr because the animation is used for a second run, after the pool has drained
    // many times.
    RefPtr<Animation> animation(Animation::create(frameList, 0.1f, 2));
    animation->setRestoreOriginalFrame(true);
    FrameNode* sprite = FrameNode::create();
    scene->addChild(sprite);
    sprite->setDisplayFrameObject(original);
    // Clears the count left by showing the original frame, so that the sets counted below are
    // those of the animation.
    sprite->sets = 0;
    auto* animate = Animate::create(animation.get());
    // Three frames of 0.1 s, shown in two loops.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    struct Expect {
        int frames;  // frames stepped before looking
        Ref* shown;
    };
    // Frame i of a loop shows from i x 0.1 s; look halfway through each (step k is at (k - 1) / 60 s).
    for (const Expect& e : {Expect{4, frameList[0]}, Expect{6, frameList[1]}, Expect{6, frameList[2]},
                            Expect{6, frameList[0]}, Expect{6, frameList[1]}, Expect{6, frameList[2]}}) {
        // The first look is after step 4, at 3/60 = 0.05 s, halfway through the first frame; each
        // six steps more add 0.1 s. The sixth look is at 0.55 s, and the three steps after the
        // loop reach 0.6 s, where the original returns.
        frames(e.frames);
        EXPECT_EQ(sprite->getDisplayFrameObject(), e.shown);
    }
    EXPECT_EQ(sprite->sets, 6);  // one set per change, not per frame
    frames(3);
    EXPECT_EQ(sprite->getDisplayFrameObject(), original);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Without restoring, the last frame stays; a node that shows no frames is left alone.
    animation->setRestoreOriginalFrame(false);
    sprite->runAction(Animate::create(animation.get()));
    Node* plain = addNode();
    plain->runAction(Animate::create(animation.get()));
    frames(37);
    EXPECT_EQ(sprite->getDisplayFrameObject(), frameList[2]);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

// ---- orbit camera ----

using OrbitCameraAction = ActionFixture;

// The expected width is the node's own scale times the cosine of angleZ + deltaZ x t. With 0, 180
// and t = 0.75 that is 0.5 x cos 135 = -0.354: past 90 degrees the scale turns negative, which
// mirrors the node. The height must keep its 0.5.
TEST_F(OrbitCameraAction, TheWidthFollowsTheCosineAndPast90DegreesTheNodeIsMirrored) {
    struct Case {
        float angleZ, deltaZ;
        float t;
        float widthScale;  // of the node's own scale 0.5
    };
    const Case cases[] = {
        {0, 90, 0.0f, 0.5f},  {0, 90, 0.5f, 0.5f * std::cos(static_cast<float>(M_PI) / 4)}, {0, 90, 1.0f, 0.0f},
        {0, 180, 1.0f, -0.5f}, {0, 180, 0.75f, 0.5f * std::cos(3 * static_cast<float>(M_PI) / 4)},
        {90, -90, 1.0f, 0.5f}, {180, -180, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        Node* card = addNode();
        card->setScale(0.5f);
        OrbitCamera* turn = OrbitCamera::create(1.0f, 0.5f, 0.5f, c.angleZ, c.deltaZ, 0, 0);
        turn->startWithTarget(card);
        turn->update(c.t);
        EXPECT_NEAR(card->getScaleX(), c.widthScale, 1e-5) << c.angleZ << "+" << c.deltaZ << " at " << c.t;
        EXPECT_FLOAT_EQ(card->getScaleY(), 0.5f);
    }
}

// The reverse of a turn from 0 by 180 degrees starts at 180, where the width is cos 180 = -1, and
// comes back to 1 at 0 degrees.
TEST_F(OrbitCameraAction, ReversedItTurnsBackFromTheEndAndRunsThroughTheManager) {
    OrbitCamera* half = OrbitCamera::create(0.5f, 0.5f, 0.5f, 0, 180, 0, 0);
    OrbitCamera* back = half->reverse();
    Node* card = addNode();
    back->startWithTarget(card);
    back->update(0.0f);
    EXPECT_NEAR(card->getScaleX(), -1.0f, 1e-5);
    back->update(1.0f);
    EXPECT_NEAR(card->getScaleX(), 1.0f, 1e-5);

    Node* other = addNode();
    other->runAction(OrbitCamera::create(0.25f, 0.5f, 0.5f, 0, 90, 0, 0));
    // The quarter turn ends on frame 16; the frames after it show that the width stays at 0 once
    // the action is gone.
    frames(30);
    EXPECT_NEAR(other->getScaleX(), 0.0f, 1e-5) << "a quarter turn ends edge-on";
}
