#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/base/BackgroundJob.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Application.h"
#include "engine/scheduler/Scheduler.h"

using namespace engine;

namespace {

// Starts slow background work on its first frame and notes the frame its result lands on.
class SlowWorkScene : public Scene {
public:
    void update(float) override {
        ++frame;
        if (frame == 1) {
            Scheduler* scheduler = Director::getInstance()->getScheduler();
            m_worker = std::thread([this, scheduler, job = BackgroundJob::start()]() mutable {
                std::this_thread::sleep_for(std::chrono::milliseconds(80));
                scheduler->performFunctionInRenderThread([this] { landedOn = frame; });
                job.done();
            });
        }
    }
    void onExit() override {
        if (m_worker.joinable()) m_worker.join();
        Scene::onExit();
    }
    int frame = 0;
    int landedOn = 0;

private:
    std::thread m_worker;
};

class SlowWorkApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        scene = createWithInit<SlowWorkScene>();
        scene->retain();
        scene->scheduleUpdate();
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    ~SlowWorkApp() override {
        if (scene) scene->release();
    }
    SlowWorkScene* scene = nullptr;
};

}  // namespace

TEST(BackgroundJob, CountsLiveTokensAndWaitsForTheLastOne) {
    ASSERT_EQ(BackgroundJob::running(), 0);
    {
        BackgroundJob empty;
        EXPECT_EQ(BackgroundJob::running(), 0);
        BackgroundJob a = BackgroundJob::start();
        BackgroundJob b = std::move(a);  // moving hands the work over, it does not end it
        EXPECT_EQ(BackgroundJob::running(), 1);
        EXPECT_FALSE(BackgroundJob::waitIdle(std::chrono::milliseconds(10)));
        b.done();
        b.done();  // once only
        EXPECT_EQ(BackgroundJob::running(), 0);
        BackgroundJob c = BackgroundJob::start();
        EXPECT_EQ(BackgroundJob::running(), 1);
    }  // a dropped token ends its work
    EXPECT_TRUE(BackgroundJob::waitIdle(std::chrono::milliseconds(0)));
}

TEST(Application, HeadlessFramesWaitForBackgroundWorkSoItsResultLandsOnTheNextFrame) {
    int frames = 0, landedOn = 0;
    {
        SlowWorkApp app;
        EXPECT_EQ(app.run(4), 0);
        frames = app.scene->frame;
        landedOn = app.scene->landedOn;
    }
    Director::destroyInstance();
    EXPECT_EQ(frames, 3);  // the scene enters during the first frame and updates from the second
    // Queued during the wait after the scene's first update, run in the next frame after its updates.
    EXPECT_EQ(landedOn, 2);
}

// Input the host replays before a frame (a tap that sends a request) starts work whose result
// lands on that frame however slow the worker is, not on that one or the next by chance.
TEST(Application, HeadlessWorkStartedByTheFrameHookLandsOnTheFrameThatFollows) {
    int hookLandedOn = 0;
    {
        SlowWorkApp app;
        std::thread worker;
        app.setFrameHook([&](long framesRun) {
            if (framesRun != 3) return;
            Scheduler* scheduler = Director::getInstance()->getScheduler();
            worker = std::thread([&, scheduler, job = BackgroundJob::start()]() mutable {
                std::this_thread::sleep_for(std::chrono::milliseconds(80));
                scheduler->performFunctionInRenderThread([&] { hookLandedOn = app.scene->frame; });
                job.done();
            });
        });
        EXPECT_EQ(app.run(5), 0);
        worker.join();
    }
    Director::destroyInstance();
    EXPECT_EQ(hookLandedOn, 3);  // the fourth frame, the scene's third update
}
