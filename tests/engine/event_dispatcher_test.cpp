/*
 * Checks how input and custom events travel from the dispatcher to listeners, and how delegates
 * hear about the on-screen keyboard. Most tests build a small node tree, attach recording
 * listeners, run the scene in a harness, inject touches or keys, and compare the exact sequence of
 * log lines. That sequence carries the proof: it shows who heard an event, in what order, and who
 * stayed silent. Listeners are written to a log owned by the test, which has to outlive the
 * callbacks that use it. Handlers also remove nodes, free listeners and change scenes, to pin down
 * what a dispatch in progress must tolerate.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardNotifier.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/TransitionFade.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;
using Log = std::vector<std::string>;

namespace {

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Coordinates are cut to whole numbers to keep the expected strings short, so touch 2 at (21, 22)
// reads "2@21,22". Tests should use whole coordinates, since a fraction would vanish here.
std::string where(const Touch* t) {
    return std::to_string(t->getID()) + "@" + std::to_string(static_cast<int>(t->getLocation().x)) + "," +
           std::to_string(static_cast<int>(t->getLocation().y));
}

// Logs "name phase id@x,y" for every touch callback; began answers `claim`.
EventListenerTouchOneByOne* touchRecorder(const std::string& name, Log* log, bool claim = true, bool swallow = false) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The callbacks capture by value: each keeps its own copy of the name and the answer, but only
    // the pointer to the log. A test that needs to change the answer later replaces this callback
    // with one of its own.
    l->onTouchBegan = [=](Touch* t, Event*) {
        log->push_back(name + " began " + where(t));
        return claim;
    };
    l->onTouchMoved = [=](Touch* t, Event*) { log->push_back(name + " moved " + where(t)); };
    l->onTouchEnded = [=](Touch* t, Event*) { log->push_back(name + " ended " + where(t)); };
    l->onTouchCancelled = [=](Touch* t, Event*) { log->push_back(name + " cancelled " + where(t)); };
    return l;
}

void listen(EventListener* listener, Node* node) { dispatcher()->addEventListenerWithSceneGraphPriority(listener, node); }

// Returns a borrowed pointer to a node held by its parent. A test that detaches the node and goes
// on using it must hold a RefPtr of its own.
Node* child(Node* parent, int z) {
    Node* node = Node::create();
    parent->addChild(node, z);
    return node;
}

// A touchable layer, the way game screens take touches; reports when it is freed.
class Pad : public Layer {
public:
    static Pad* create(const std::string& name, Log* log, bool swallow = true) {
        Pad* pad = createWithInit<Pad>();
        pad->setName(name);
        // Set before touches are enabled, because the touch and key callbacks write through this
        // pointer without checking it.
        pad->m_log = log;
        pad->setSwallowsTouches(swallow);
        pad->setTouchEnabled(true);
        return pad;
    }
    ~Pad() override {
        // The flag belongs to the test and has to outlive the pad. It turns true only when the
        // last reference goes, which is how tests tell a removed pad from a freed one.
        if (freed) *freed = true;
    }
    bool onTouchBegan(Touch* t, Event*) override {
        m_log->push_back(getName() + " began " + where(t));
        // The hook runs after the log line and may detach this pad from its parent. The pad still
        // answers true afterwards, so it claims the touch even when its own handler removed it.
        if (onBegan) onBegan();
        return true;
    }
    void onTouchMoved(Touch* t, Event*) override { m_log->push_back(getName() + " moved " + where(t)); }
    void onTouchEnded(Touch* t, Event*) override {
        m_log->push_back(getName() + " ended " + where(t));
        if (onEnded) onEnded();
    }
    // Only releases are logged, and they read "back" whichever key it was; a press leaves no trace
    // from a pad.
    void onKeyReleased(KeyCode, Event* e) override {
        m_log->push_back(getName() + " back");
        if (stopKeys) e->stopPropagation();
    }

    // Optional hooks that let a test change the tree or the dispatcher from inside a running
    // dispatch.
    std::function<void()> onBegan;
    std::function<void()> onEnded;
    bool* freed = nullptr;
    bool stopKeys = false;

private:
    Log* m_log = nullptr;
};

}  // namespace

// ---- order ----

// The same tree heard through each kind of event: fixed < 0, then reverse draw order (sibling z,
// a negative-z child under its parent, a parent under its non-negative children, the later of
// two listeners on one node first), then fixed > 0 by priority and registration.
TEST(EventDispatcherOrder, EveryEventKindFollowsReverseDrawOrderBetweenFixedPriorities) {
    enum class Kind { Touch, Key, Custom };
    for (Kind kind : {Kind::Touch, Kind::Key, Kind::Custom}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Harness h;
        Log log;
        // Builds a listener of the current kind that does nothing but log its name, so one tree
        // and one expected order serve all three kinds.
        auto probe = [&](const std::string& name) -> EventListener* {
            switch (kind) {
                case Kind::Touch: {
                    auto* l = EventListenerTouchOneByOne::create();
                    l->onTouchBegan = [&log, name](Touch*, Event*) {
                        log.push_back(name);
                        // Declining matters here: a claim would bring a later "ended" for some
                        // kinds of listener setup, and the test wants one line per listener from
                        // the press alone.
                        return false;
                    };
                    return l;
                }
                case Kind::Key: {
                    auto* l = EventListenerKeyboard::create();
                    l->onKeyReleased = [&log, name](KeyCode, Event*) { log.push_back(name); };
                    return l;
                }
                case Kind::Custom: return EventListenerCustom::create("ping", [&log, name](Event*) { log.push_back(name); });
            }
            return nullptr;
        };

        Scene* scene = Scene::create();
        Node* top = child(scene, 3);  // added first, drawn last
        Node* back = child(scene, -5);
        Node* a = child(scene, 0);
        Node* belowA = child(a, -1);
        Node* aboveA = child(a, 0);
        // Visibility plays no part in choosing listeners, so "aboveA" must still show up in the
        // expected order.
        aboveA->setVisible(false);  // hidden nodes still hear events
        Node* b = child(scene, 0);
        // Registered out of order, and before the scene runs.
        listen(probe("a"), a);
        listen(probe("b1"), b);
        listen(probe("back"), back);
        listen(probe("scene"), scene);
        listen(probe("aboveA"), aboveA);
        listen(probe("top"), top);
        listen(probe("b2"), b);
        listen(probe("belowA"), belowA);
        dispatcher()->addEventListenerWithFixedPriority(probe("f+5"), 5);
        dispatcher()->addEventListenerWithFixedPriority(probe("f+1a"), 1);
        dispatcher()->addEventListenerWithFixedPriority(probe("f-1"), -1);
        dispatcher()->addEventListenerWithFixedPriority(probe("f+1b"), 1);
        dispatcher()->addEventListenerWithFixedPriority(probe("f-5"), -5);
        // Attached to the topmost node but under another event name, so it would be among the
        // first lines of the log if names were not told apart.
        if (kind == Kind::Custom) {
            listen(EventListenerCustom::create("other", [&log](Event*) { log.push_back("other"); }), top);
        }
        h.runScene(scene);

        switch (kind) {
            case Kind::Touch: h.press({5, 5}); break;
            case Kind::Key: dispatcher()->dispatchKey(KeyCode::Back, false); break;
            case Kind::Custom: dispatcher()->dispatchCustomEvent("ping"); break;
        }
        // The scene draws back, scene, belowA, a, aboveA, b, top. Reading that backwards gives the
        // middle of the list, with b2 ahead of b1 because it was added later to the same node. The
        // fixed priorities -5 and -1 go before it, and 1, 1 and 5 after it, with f+1a ahead of
        // f+1b by registration.
        EXPECT_EQ(log, (Log{"f-5", "f-1", "top", "b2", "b1", "aboveA", "a", "belowA", "scene", "back", "f+1a", "f+1b",
                            "f+5"}));
    }
}

// ---- claiming ----

TEST(EventDispatcherTouch, SwallowingClaimHidesTheTouchFromLowerListeners) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    listen(touchRecorder("low", &log), child(scene, 0));
    // The last two arguments make this listener claim and swallow. It sits at z 1, above "low", so
    // it is asked first and "low" never learns of the touch, neither its beginning nor its moves
    // or end.
    listen(touchRecorder("high", &log, true, true), child(scene, 1));
    h.runScene(scene);

    h.press({1, 1});
    h.move({2, 2});
    h.release({3, 3});
    EXPECT_EQ(log, (Log{"high began 0@1,1", "high moved 0@2,2", "high ended 0@3,3"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);

    // Stopping propagation in began hides the touch from lower listeners too, claimed or not.
    log.clear();
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [&log](Touch*, Event* e) {
        log.push_back("stopper");
        e->stopPropagation();
        return false;
    };
    // A negative priority puts the stopper ahead of the whole scene graph. It declines the touch,
    // yet neither "high" nor "low" hears the tap, since stopping propagation works apart from
    // claiming.
    dispatcher()->addEventListenerWithFixedPriority(stopper, -1);
    h.tap({4, 4});
    EXPECT_EQ(log, (Log{"stopper"}));
}

TEST(EventDispatcherTouch, NonSwallowingClaimersShareTheTouchAndOnlyClaimersHearTheRest) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    listen(touchRecorder("bottom", &log), child(scene, 0));
    listen(touchRecorder("decliner", &log, false), child(scene, 1));
    listen(touchRecorder("mid", &log), child(scene, 2));
    // Without onTouchBegan a listener claims nothing, so it hears nothing either.
    auto* noBegan = touchRecorder("noBegan", &log);
    // Cleared after the recorder filled it in, so the moved and ended callbacks are still set.
    // Their silence shows that a listener needs a claim, not just a callback.
    noBegan->onTouchBegan = nullptr;
    listen(noBegan, child(scene, 3));
    h.runScene(scene);

    h.press({1, 1});
    h.move({2, 2});
    h.release({3, 3});
    // Higher z is asked first: mid, decliner, bottom. All three log the press because nobody
    // swallows it, but the decliner gets no move and no end.
    EXPECT_EQ(log, (Log{"mid began 0@1,1", "decliner began 0@1,1", "bottom began 0@1,1", "mid moved 0@2,2",
                        "bottom moved 0@2,2", "mid ended 0@3,3", "bottom ended 0@3,3"}));
}

TEST(EventDispatcherTouch, DisabledListenerHearsNothingNotEvenTheEndOfItsClaimAndClaimsEndWithTheTouch) {
    Harness h;
    Log log;
    bool claim = true;
    Scene* scene = Scene::create();
    auto* l = touchRecorder("l", &log);
    // Captures by reference, unlike the recorder's own callback, so that changing the local
    // variable changes the answer for the next touch.
    l->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("l began " + where(t));
        return claim;
    };
    listen(l, scene);
    h.runScene(scene);

    h.press({1, 1});
    // Disabled while holding touch 0. The move and the release pass unheard, but the release still
    // ends the claim inside the dispatcher.
    l->setEnabled(false);
    h.move({2, 2});
    h.release({3, 3});
    h.press({4, 4}, 1);  // not offered while disabled
    h.release({4, 4}, 1);
    EXPECT_EQ(log, (Log{"l began 0@1,1"}));

    // The old claim on id 0 ended with its touch: declining the next touch 0 means hearing nothing.
    l->setEnabled(true);
    claim = false;
    log.clear();
    h.press({5, 5});
    h.move({6, 6});
    h.release({7, 7});
    // If the claim from the first touch had survived, the move and the release would be logged
    // here although this press was declined.
    EXPECT_EQ(log, (Log{"l began 0@5,5"}));
}

TEST(EventDispatcherTouch, BeganAgainForADownIdCancelsTheOldTouchAndCancelAllReachesEveryClaimer) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    listen(touchRecorder("l", &log), scene);
    h.runScene(scene);

    h.press({1, 1});
    // A second press on id 0 means that its release never arrived. The old touch is cancelled
    // where it was last seen, (1,1), before the new one begins at (2,2), so a claimer never holds
    // two touches under one id.
    h.press({2, 2});  // the end of the first one was lost
    h.press({3, 3}, 1);
    // Ids 0 and 1 are down; the repeated press replaced touch 0 instead of adding a third entry.
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 2u);
    dispatcher()->setTouchesIgnored(true);  // cancelling still reaches claimers
    dispatcher()->cancelAllTouches();
    // Touch 0 was already cancelled, so this late release finds no claimer and adds nothing to the
    // log.
    h.release({4, 4});
    EXPECT_EQ(log, (Log{"l began 0@1,1", "l cancelled 0@1,1", "l began 0@2,2", "l began 1@3,3", "l cancelled 0@2,2",
                        "l cancelled 1@3,3"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

TEST(EventDispatcherTouch, ThreeTouchesClaimedByOneListenerEachArriveWithTheirOwnId) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    // The lower listener takes touch 2 only.
    auto* only2 = touchRecorder("only2", &log);
    // The answer depends on the id, which makes the claim belong to a pair of listener and touch.
    // Touches 1 and 3 are declined silently, and their later moves must not reach this listener.
    only2->onTouchBegan = [&log](Touch* t, Event*) {
        if (t->getID() == 2) log.push_back("only2 began " + where(t));
        return t->getID() == 2;
    };
    listen(only2, child(scene, 0));
    auto* all = touchRecorder("all", &log);
    Touch* moved = nullptr;
    all->onTouchMoved = [&](Touch* t, Event*) {
        log.push_back("all moved " + where(t));
        moved = t;
    };
    listen(all, child(scene, 1));
    h.runScene(scene);

    h.press({10, 10}, 1);
    h.press({20, 20}, 2);
    h.press({30, 30}, 3);
    h.move({21, 22}, 2);
    ASSERT_NE(moved, nullptr);
    // This is the first move of touch 2, so the previous and the start location are both (20,20),
    // and the delta is (21-20, 22-20) = (1,2).
    EXPECT_EQ(moved->getPreviousLocation(), Vec2(20, 20));
    EXPECT_EQ(moved->getStartLocation(), Vec2(20, 20));
    EXPECT_EQ(moved->getDelta(), Vec2(1, 2));
    h.move({11, 11}, 1);
    h.release({23, 23}, 2);
    // Three touches went down and only touch 2 was released, so 1 and 3 remain.
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 2u);
    h.move({31, 31}, 3);
    h.cancel({32, 32}, 3);
    h.release({12, 12}, 1);
    EXPECT_EQ(log, (Log{"all began 1@10,10", "all began 2@20,20", "only2 began 2@20,20", "all began 3@30,30",
                        "all moved 2@21,22", "only2 moved 2@21,22", "all moved 1@11,11", "all ended 2@23,23",
                        "only2 ended 2@23,23", "all moved 3@31,31", "all cancelled 3@32,32", "all ended 1@12,12"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

// ---- who is eligible ----

TEST(EventDispatcherTouch, PausedNodesAndNodesOutsideTheRunningSceneHearNothing) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    listen(touchRecorder("live", &log), child(scene, 0));
    Node* paused = child(scene, 1);
    listen(touchRecorder("paused", &log), paused);
    listen(touchRecorder("pausedChild", &log), child(paused, 0));
    // Keeps the node alive while it has no parent, so that it can be put back into the scene
    // further down.
    RefPtr<Node> detached(child(scene, 2));
    listen(touchRecorder("detached", &log), detached.get());
    RefPtr<Scene> elsewhere(Scene::create());  // never run
    listen(touchRecorder("elsewhere", &log), child(elsewhere.get(), 0));
    h.runScene(scene);

    paused->pause();  // its own listeners only, not its children's
    detached->removeFromParent();
    h.tap({1, 1});
    EXPECT_EQ(log, (Log{"pausedChild began 0@1,1", "live began 0@1,1", "pausedChild ended 0@1,1", "live ended 0@1,1"}));

    log.clear();
    // The flag extends the pause to the subtree, so "pausedChild" falls silent as well; pausing
    // the node itself left the child listening.
    dispatcher()->pauseEventListenersForTarget(paused, true);
    h.tap({2, 2});
    EXPECT_EQ(log, (Log{"live began 0@2,2", "live ended 0@2,2"}));

    log.clear();
    dispatcher()->resumeEventListenersForTarget(paused, true);
    scene->addChild(detached.get());  // entering resumes it
    h.press({3, 3});
    // The node that was put back is heard first again, ahead of the subtree at z 1, and nobody had
    // to resume its listener by hand.
    EXPECT_EQ(log, (Log{"detached began 0@3,3", "pausedChild began 0@3,3", "paused began 0@3,3", "live began 0@3,3"}));

    // Pausing after the claim holds back the rest of the touch; the claim survives the pause.
    log.clear();
    // "paused" has claimed touch 0 by now. It misses the move at (4,4) but hears the release at
    // (5,5), because pausing withholds delivery without giving up the claim.
    paused->pause();
    h.move({4, 4});
    paused->resume();
    h.release({5, 5});
    EXPECT_EQ(log, (Log{"detached moved 0@4,4", "pausedChild moved 0@4,4", "live moved 0@4,4", "detached ended 0@5,5",
                        "pausedChild ended 0@5,5", "paused ended 0@5,5", "live ended 0@5,5"}));
}

// ---- changes made by handlers ----

TEST(EventDispatcherTouch, HandlerRemovingAndFreeingItsOwnNodeDuringBegan) {
    // The same steps run with and without swallowing; only the log expected afterwards differs.
    struct Case {
        bool swallow;
        Log expected;
    };
    const Case cases[] = {
        // The freed node's child exited with it and is skipped; the one below still hears.
        {false, {"over began 0@1,1", "over still held", "under began 0@1,1", "under ended 0@2,2"}},
        // A claim that swallowed keeps swallowing even though its listener is gone.
        {true, {"over began 0@1,1", "over still held"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swallow);
        Harness h;
        Log log;
        bool overFreed = false;
        Scene* scene = Scene::create();
        scene->addChild(Pad::create("under", &log, false), 0);
        Pad* over = Pad::create("over", &log, c.swallow);
        over->freed = &overFreed;
        scene->addChild(over, 1);
        // Sits at z -1 under "over", so its turn comes right after its parent. By then the parent
        // has left the scene and taken it along, which is why "overChild" appears in neither
        // expected log.
        listen(touchRecorder("overChild", &log), child(over, -1));
        over->onBegan = [&] {
            // The handler belongs to the pad it removes. The dispatch keeps the pad alive until it
            // returns, so the flag read on the next line is still false and the "still held" line
            // gets logged.
            over->removeFromParent();  // the parent held the last reference but the dispatch
            if (!overFreed) log.push_back("over still held");
        };
        h.runScene(scene);

        h.press({1, 1});
        // From here on the raw pointer refers to a destroyed pad and must not be used; the flag
        // lives in the test and stays valid.
        EXPECT_TRUE(overFreed);  // let go once the dispatch returned
        h.release({2, 2});
        EXPECT_EQ(log, c.expected);
    }
}

TEST(EventDispatcherTouch, HandlerRemovingAndFreeingItsOwnNodeDuringEnded) {
    Harness h;
    Log log;
    bool overFreed = false;
    Scene* scene = Scene::create();
    scene->addChild(Pad::create("under", &log, false), 0);
    Pad* over = Pad::create("over", &log, false);
    over->freed = &overFreed;
    scene->addChild(over, 1);
    // This time the pad leaves while the release is being delivered. The claimers below it must
    // still get their end, so "under ended" follows the removal, and the pad is freed only after
    // the dispatch.
    over->onEnded = [&] {
        over->removeFromParent();
        if (!overFreed) log.push_back("over still held");
    };
    h.runScene(scene);

    h.press({1, 1});
    h.release({2, 2});
    EXPECT_TRUE(overFreed);
    EXPECT_EQ(log, (Log{"over began 0@1,1", "under began 0@1,1", "over ended 0@2,2", "over still held",
                        "under ended 0@2,2"}));
}

TEST(EventDispatcherTouch, ListenersAddedOrReaddedDuringADispatchWaitForTheNextTouch) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    Node* bottom = child(scene, 0);
    Node* victimNode = child(scene, 1);
    Node* top = child(scene, 2);
    auto* readded = touchRecorder("readded", &log);
    listen(readded, bottom);
    // Held only by the dispatcher; the sentinel shows when the listener is freed.
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> victimAlive = sentinel;
    auto* victim = touchRecorder("victim", &log);
    // Replaces the logging callback with one whose only job is to own a copy of the sentinel. Once
    // the local copy is reset, the weak pointer expires exactly when this callback is destroyed
    // along with its listener.
    victim->onTouchEnded = [sentinel](Touch*, Event*) {};
    sentinel.reset();
    listen(victim, victimNode);

    bool first = true;
    auto* l = touchRecorder("top", &log);
    l->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("top began " + where(t));
        // The changes are made on the first touch only; repeating them on the second would blur
        // which registrations that touch is meant to find.
        if (first) {
            first = false;
            listen(touchRecorder("newGraph", &log), bottom);
            dispatcher()->addEventListenerWithFixedPriority(touchRecorder("newFixed", &log), 1);
            // Removing and adding again counts as a new registration. "readded" was due later in
            // this very dispatch, yet it has to wait for the next touch like the brand new
            // listeners.
            dispatcher()->removeEventListener(readded);
            listen(readded, bottom);
            dispatcher()->removeEventListener(victim);
            if (!victimAlive.expired()) log.push_back("victim still held");
        }
        return true;
    };
    listen(l, top);
    h.runScene(scene);

    h.tap({1, 1});
    // During the handler the dispatcher still held the removed listener; with the dispatch over,
    // nothing does.
    EXPECT_TRUE(victimAlive.expired());
    EXPECT_EQ(log, (Log{"top began 0@1,1", "victim still held", "top ended 0@1,1"}));

    log.clear();
    h.press({2, 2});
    // "readded" and "newGraph" share a node, where the later registration goes first. "readded"
    // was added back after "newGraph" was registered, so it leads, and the fixed priority 1 comes
    // behind the scene graph.
    EXPECT_EQ(log, (Log{"top began 0@2,2", "readded began 0@2,2", "newGraph began 0@2,2", "newFixed began 0@2,2"}));
}

// ---- scene changes ----

TEST(EventDispatcherTouch, DuringAFadeNewTouchesAreDroppedButAHeldOneStillEnds) {
    Harness h;
    Log log;
    Scene* first = Scene::create();
    Pad* button = Pad::create("button", &log);
    button->setKeypadEnabled(true);
    first->addChild(button);
    h.runScene(first);
    Scene* second = Scene::create();
    Pad* next = Pad::create("next", &log);
    next->setKeypadEnabled(true);
    second->addChild(next);

    h.press({1, 1});
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, second));
    // The fade takes over in this frame, and from then on the dispatcher ignores new touches.
    h.step();
    ASSERT_TRUE(dispatcher()->areTouchesIgnored());
    h.press({2, 2}, 1);
    // The press with id 1 was dropped and not merely left unclaimed: only the touch held since
    // before the fade is counted, and that one still gets its move and its end.
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 1u);
    h.move({3, 3});
    h.release({4, 4});
    // Keys go to the incoming scene, not to the one fading out.
    h.backKey();
    EXPECT_EQ(log, (Log{"button began 0@1,1", "button moved 0@3,3", "button ended 0@4,4", "next back"}));

    log.clear();
    // Longer than the 0.5 s fade, so the second scene is the running one and touches are accepted
    // again, including id 1, which was refused before.
    h.stepSeconds(0.6f);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), second);
    h.press({5, 5}, 1);
    EXPECT_EQ(log, (Log{"next began 1@5,5"}));
}

// ---- keys and custom events ----

TEST(EventDispatcherKeys, PressAndReleaseReachTheirCallbacksAndStopPropagationEndsTheDispatch) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    Pad* lower = Pad::create("lower", &log);
    lower->setKeypadEnabled(true);
    scene->addChild(lower, 0);
    Pad* stopper = Pad::create("stopper", &log);
    stopper->setKeypadEnabled(true);
    // Makes this pad end the dispatch of a key release; it sits above "lower" and ahead of the
    // fixed priority 1, so both stay silent.
    stopper->stopKeys = true;
    scene->addChild(stopper, 1);
    auto* pressOnly = EventListenerKeyboard::create();
    pressOnly->onKeyPressed = [&log](KeyCode key, Event* e) {
        log.push_back(key == KeyCode::Menu ? "pressed menu" : key == KeyCode::Back ? "pressed back" : "pressed other");
        EXPECT_EQ(e->getType(), Event::Type::Keyboard);
    };
    // On top at z 2, but it has only a press callback. The release of Back passes it by without a
    // line and goes on to the stopper.
    listen(pressOnly, child(scene, 2));
    auto* fixed = EventListenerKeyboard::create();
    fixed->onKeyReleased = [&log](KeyCode, Event*) { log.push_back("fixed back"); };
    dispatcher()->addEventListenerWithFixedPriority(fixed, 1);
    h.runScene(scene);

    dispatcher()->dispatchKey(KeyCode::Menu, true);
    dispatcher()->dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(log, (Log{"pressed menu", "stopper back"}));

    log.clear();
    stopper->stopKeys = false;
    h.backKey();
    // backKey sends a press and then a release. With the stopper no longer stopping, the release
    // runs down through both pads to the fixed listener.
    EXPECT_EQ(log, (Log{"pressed back", "stopper back", "lower back", "fixed back"}));
}

TEST(EventDispatcherCustom, OnlyListenersOfThatNameHearItWithItsDataUntilOneStopsIt) {
    Harness h;
    Log log;
    int payload = 7;
    Scene* scene = Scene::create();
    Node* a = child(scene, 1);
    Node* b = child(scene, 0);
    listen(EventListenerCustom::create("hit",
                                       [&](Event* e) {
                                           log.push_back("a " + e->name);
                                           // Compares addresses: the listener receives the
                                           // sender's own pointer, so the payload has to stay
                                           // alive for the length of the dispatch.
                                           EXPECT_EQ(e->userData, &payload);
                                           EXPECT_EQ(e->getCurrentTarget(), a);
                                           e->stopPropagation();
                                       }),
           a);
    listen(EventListenerCustom::create("miss", [&](Event*) { log.push_back("a miss"); }), a);
    listen(EventListenerCustom::create("hit", [&](Event*) { log.push_back("b hit"); }), b);
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("hit",
                                                                                [&](Event* e) {
                                                                                    log.push_back("fixed hit");
                                                                                    // A listener with a fixed priority is tied to no
                                                                                    // node, so the event carries no current target for
                                                                                    // it.
                                                                                    EXPECT_EQ(e->getCurrentTarget(), nullptr);
                                                                                }),
                                                    -1);
    h.runScene(scene);

    dispatcher()->dispatchCustomEvent("hit", &payload);
    // "fixed hit" comes first through its priority -1 and lets the event pass. Listener "a" then
    // stops it, which keeps "b" silent, and "a miss" is absent because its name differs.
    EXPECT_EQ(log, (Log{"fixed hit", "a hit"}));
}

// ---- registration ----

TEST(EventDispatcherRegistration, DuplicatesAndPriorityZeroAreRefusedAndListenersLeaveWithTheirNodes) {
    Harness h;
    Log log;
    int warnings = 0;
    // Counts warnings only; the comparison adds 1 for a warning and 0 for other levels.
    setLogSink([&](LogLevel level, const std::string&, const std::string&) { warnings += level == LogLevel::Warn; });
    Scene* scene = Scene::create();
    Node* parent = child(scene, 0);
    Node* kid = child(parent, 0);
    RefPtr<EventListener> onParent(touchRecorder("parent", &log));
    RefPtr<EventListener> onKid(touchRecorder("kid", &log));
    listen(onParent.get(), parent);
    listen(onKid.get(), kid);
    // Already registered on the parent, so this is refused, as is the fixed registration on the
    // next line. Priority 0 is the third refusal, which makes three warnings.
    listen(onParent.get(), kid);
    dispatcher()->addEventListenerWithFixedPriority(onParent.get(), -1);
    RefPtr<EventListener> zero(touchRecorder("zero", &log));
    dispatcher()->addEventListenerWithFixedPriority(zero.get(), 0);
    EXPECT_EQ(warnings, 3);
    EXPECT_FALSE(zero->isRegistered());
    dispatcher()->removeEventListener(nullptr);
    dispatcher()->removeEventListener(zero.get());
    h.runScene(scene);

    h.tap({1, 1});
    EXPECT_EQ(log, (Log{"kid began 0@1,1", "parent began 0@1,1", "kid ended 0@1,1", "parent ended 0@1,1"}));

    // Freeing the kid takes its listener out, with its claim on a touch that is down.
    h.press({2, 2});
    // The RefPtr keeps the listener itself alive after its node is gone, so the test can ask
    // whether it is still registered.
    parent->removeAllChildren();
    EXPECT_FALSE(onKid->isRegistered());
    log.clear();
    h.release({3, 3});
    EXPECT_EQ(log, (Log{"parent ended 0@3,3"}));

    dispatcher()->removeEventListenersForTarget(scene, true);
    EXPECT_FALSE(onParent->isRegistered() || onKid->isRegistered());
    // The sink captures a local counter by reference, so it has to be taken out before the test
    // returns.
    setLogSink({});
}

TEST(EventListenerClone, CopiesCallbacksAndSwallowingButNotRegistration) {
    Harness h;
    Log log;
    Scene* scene = Scene::create();
    auto* original = touchRecorder("t", &log, true, true);
    listen(original, scene);
    auto* copy = static_cast<EventListenerTouchOneByOne*>(original->clone());
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_EQ(copy->getAssociatedNode(), nullptr);
    // The touch is built by hand and passed straight to the copied callbacks, with no dispatcher
    // involved. The null event is fine because the recorder's callbacks never look at it.
    Touch touch(4, {1, 2});
    copy->onTouchBegan(&touch, nullptr);
    copy->onTouchEnded(&touch, nullptr);

    auto* key = EventListenerKeyboard::create();
    key->onKeyReleased = [&log](KeyCode, Event*) { log.push_back("key"); };
    static_cast<EventListenerKeyboard*>(key->clone())->onKeyReleased(KeyCode::Back, nullptr);
    auto* custom = static_cast<EventListenerCustom*>(
        EventListenerCustom::create("n", [&log](Event*) { log.push_back("custom"); })->clone());
    EXPECT_EQ(custom->getEventName(), "n");
    custom->onEvent(nullptr);
    EXPECT_EQ(log, (Log{"t began 4@1,2", "t ended 4@1,2", "key", "custom"}));
}

// ---- keyboard notifier ----

namespace {

// Overrides just two of the notifications, so others, such as the one sent once the keyboard is
// shown, leave no line in the log.
class BoxDelegate : public KeyboardDelegate {
public:
    BoxDelegate(const std::string& name, Log* log) : m_name(name), m_log(log) {}
    void keyboardWillShow(const KeyboardInfo& info) override {
        m_log->push_back(m_name + " willShow " + std::to_string(static_cast<int>(info.end.size.height)));
        if (onWillShow) onWillShow();
    }
    void keyboardDidHide(const KeyboardInfo&) override { m_log->push_back(m_name + " didHide"); }
    std::function<void()> onWillShow;

private:
    std::string m_name;
    Log* m_log;
};

}  // namespace

TEST(KeyboardNotifier, DelegatesHearInOrderAndMayComeAndGoDuringANotification) {
    Log log;
    KeyboardNotifier* notifier = KeyboardNotifier::getInstance();
    BoxDelegate a("a", &log), b("b", &log), late("late", &log);
    auto c = std::make_unique<BoxDelegate>("c", &log);
    notifier->addDelegate(&a);
    notifier->addDelegate(&b);
    notifier->addDelegate(c.get());
    notifier->addDelegate(&a);  // once only
    // Everything happens while "a" is being notified: one delegate joins, one is destroyed and "a"
    // itself leaves. The rest of the round must skip "c", still reach "b", and not reach "late"
    // before the next notification.
    a.onWillShow = [&] {
        notifier->addDelegate(&late);
        c.reset();  // leaves on its own when destroyed
        notifier->removeDelegate(&a);
        a.onWillShow = nullptr;
    };
    const KeyboardInfo info{Rect(0, -300, 1280, 300), Rect(0, 0, 1280, 300), 0.25f};
    notifier->notifyWillShow(info);
    // The state already changes with the "will show" notice, without waiting for "did show".
    EXPECT_TRUE(notifier->isKeyboardShown());
    EXPECT_EQ(notifier->getKeyboardInfo().end, info.end);
    notifier->notifyDidShow(info);  // nobody overrides it
    notifier->notifyDidHide(info);
    EXPECT_FALSE(notifier->isKeyboardShown());
    // "a" was added twice but logs one line. At the hide only "b" and "late" are left, in the
    // order in which they joined.
    EXPECT_EQ(log, (Log{"a willShow 300", "b willShow 300", "b didHide", "late didHide"}));
    // The notifier is shared by the whole process, so it is dropped here to keep its delegates and
    // state out of later tests.
    KeyboardNotifier::destroyInstance();
}
