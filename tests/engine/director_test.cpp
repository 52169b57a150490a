/*
 * Drives the shared Director through a test harness, one frame at a time, and checks scene
 * changes, fades, pausing and coordinate conversion. CountingScene is the probe: its updates raise
 * a counter, and its lifecycle callbacks append "name:event" lines to a log owned by the test.
 * Each test builds scenes, steps frames, then compares the log, the counters and the running
 * scene. The log is declared before the harness because scenes still write to it while the harness
 * is torn down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/TransitionFade.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// A scene that counts its updates and records its lifecycle.
class CountingScene : public Scene {
public:
    static CountingScene* create(std::vector<std::string>* log, const std::string& name) {
        auto* scene = createWithInit<CountingScene>();
        // The log pointer is set only after creation, so nothing may enter the scene before this
        // factory returns; onEnter writes through the pointer without a null check.
        scene->m_log = log;
        scene->setName(name);
        scene->scheduleUpdate();
        return scene;
    }
    void update(float dt) override {
        ++updates;
        lastDt = dt;
    }
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back(getName() + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        m_log->push_back(getName() + ":entered");
    }
    void onExit() override {
        Scene::onExit();
        m_log->push_back(getName() + ":exit");
    }
    int updates = 0;
    // Starts at -1 so that an update with a delta of exactly 0 can be told from no update.
    float lastDt = -1;

private:
    std::vector<std::string>* m_log = nullptr;
};

}  // namespace

TEST(Director, FirstSceneRunsDirectlyAndFadeKeepsBothScenesUpdating) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    auto* first = CountingScene::create(&log, "first");
    // The extra reference keeps the counter readable after the director has dropped the scene at
    // the end of the fade.
    first->retain();
    h.runScene(first);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "first:entered"}));

    auto* second = CountingScene::create(&log, "second");
    second->retain();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, second));
    h.step();  // the fade starts
    // Drops the lines logged while the fade began, so the empty log below proves that no lifecycle
    // callback fires mid-fade.
    log.clear();
    const int firstBefore = first->updates;
    h.step(10);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(first->updates, firstBefore + 10);
    EXPECT_EQ(second->updates, 10);
    EXPECT_TRUE(log.empty());

    h.step(25);  // past 0.5 s
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    EXPECT_EQ(log, (std::vector<std::string>{"first:exit", "second:entered"}));
    const int firstAfter = first->updates;
    h.step(3);
    EXPECT_EQ(first->updates, firstAfter);
    first->release();
    second->release();
}

TEST(Director, ChangeDuringFadeFinishesItAndStartsTheNext) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    h.runScene(CountingScene::create(&log, "a"));
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, CountingScene::create(&log, "b")));
    h.step(5);
    log.clear();
    auto* c = CountingScene::create(&log, "c");
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, c));
    // No frame has run since replaceScene, so the call itself must finish the running fade: "a"
    // exits and "b" completes its entry at once.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:entered"}));
    h.step(40);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), c);
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:entered", "c:enter", "b:exit", "c:entered"}));
}

TEST(Director, StopAndStartGiveNoCatchUpDeltaTime) {
    std::vector<std::string> log;  // outlives the harness, which ends the scenes that write to it
    engine::testing::Harness h;
    auto* scene = CountingScene::create(&log, "s");
    h.runScene(scene);
    Director* director = Director::getInstance();
    director->stopAnimation();
    h.step(30);
    EXPECT_EQ(scene->updates, 0);  // the scene entered at the end of its first frame
    director->startAnimation();
    // The first frame after a restart reports 0 whatever the host passes in; the frame after it
    // reports its own 1/60 again.
    director->mainLoop(120.0f);  // the whole background time as measured by a host
    EXPECT_EQ(scene->lastDt, 0.0f);
    director->mainLoop(1.0f / 60);
    EXPECT_FLOAT_EQ(scene->lastDt, 1.0f / 60);
}

TEST(Director, DesignCoordinatesStretchExactly) {
    engine::testing::Harness h;
    Director* director = Director::getInstance();
    director->setFrameSize(640, 720);
    // With a 1280x720 design in a 640x720 window, x doubles from 320 to 640, while the window's
    // top edge, y 0, becomes 720.
    const Vec2 p = director->convertToDesign(320, 0);  // window y grows downwards
    EXPECT_FLOAT_EQ(p.x, 640);
    EXPECT_FLOAT_EQ(p.y, 720);
    director->setFrameSize(1280, 720);
}
