/*
 * Checks in what order, how often and in which frame scheduled callbacks run, and what stops or
 * pauses them. Entries are keyed by a target's address, so plain ints serve as targets and their
 * values play no part. The earlier tests drive a local scheduler by hand with fixed time steps.
 * The later ones step a harness and use the Director's scheduler, which covers the whole frame and
 * the registration object that ties an update to a scope. Callbacks capture locals by reference,
 * so those locals must outlive the last update that can run them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/scheduler/Scheduler.h"
#include "engine/scheduler/UpdateRegistration.h"
#include "engine/nodes/Director.h"
#include "engine/testing/Harness.h"

using engine::REPEAT_FOREVER;
using engine::Scheduler;

namespace {

// Sixty updates of this length add up to one second, which the interval counts below rely on.
constexpr float kDt = 1.0f / 60.0f;

struct Recorder {
    std::vector<std::string> calls;
};

}  // namespace

TEST(Scheduler, UpdatesRunByPriorityThenRegistrationOrder) {
    Scheduler scheduler;
    Recorder r;
    // Four separate variables give four distinct addresses, hence four independent entries.
    int a, b, c, d;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { r.calls.push_back("a0"); });
    // Registered second but expected first: lower priorities run earlier, and a0 and c0, tied at
    // 0, keep their registration order.
    scheduler.scheduleUpdate(&b, -5, false, [&](float) { r.calls.push_back("b-5"); });
    scheduler.scheduleUpdate(&c, 0, false, [&](float) { r.calls.push_back("c0"); });
    scheduler.scheduleUpdate(&d, 3, false, [&](float) { r.calls.push_back("d3"); });
    scheduler.update(kDt);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"b-5", "a0", "c0", "d3"}));
}

TEST(Scheduler, RescheduleDoesNotDoubleAndUnscheduleInsideUpdateIsSafe) {
    Scheduler scheduler;
    int target, other;
    int runs = 0, otherRuns = 0;
    scheduler.scheduleUpdate(&target, 0, false, [&](float) {
        ++runs;
        scheduler.unscheduleUpdate(&target);
        scheduler.unscheduleUpdate(&other);
    });
    // The target already has an entry, so this callback is not taken up. Had it replaced the
    // first, nothing would unschedule either target and two updates would give runs == 2 and
    // otherRuns == 2.
    scheduler.scheduleUpdate(&target, 0, false, [&](float) { ++runs; });
    // Priority 1 places this after the callback that removes it, so it must be skipped within the
    // very update that is already under way.
    scheduler.scheduleUpdate(&other, 1, false, [&](float) { ++otherRuns; });
    scheduler.update(kDt);
    scheduler.update(kDt);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(otherRuns, 0);
    EXPECT_FALSE(scheduler.isUpdateScheduled(&target));
}

TEST(Scheduler, ScheduledDuringUpdateStartsNextFrame) {
    Scheduler scheduler;
    int first, second;
    std::vector<int> order;
    scheduler.scheduleUpdate(&first, 0, false, [&](float) {
        order.push_back(1);
        // Priority -1 sorts ahead of the running callback, yet the new entry waits for the next
        // update and then goes first, giving {2, 1}. That second pass schedules it again without a
        // duplicate run.
        scheduler.scheduleUpdate(&second, -1, false, [&](float) { order.push_back(2); });
    });
    scheduler.update(kDt);
    EXPECT_EQ(order, (std::vector<int>{1}));
    order.clear();
    scheduler.update(kDt);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(Scheduler, IntervalRepeatAndDelay) {
    Scheduler scheduler;
    int target;
    int everyOther = 0, once = 0, thrice = 0;
    // Two frames make about 0.033 s, which passes 0.03. The excess is not carried over: if it
    // were, one second would give about 33 calls instead of 30.
    scheduler.schedule([&](float) { ++everyOther; }, &target, 0.03f, false, "tick");
    // A repeat count of 0 still means one call, here after a 0.5 s delay; the entry is gone once
    // it has run.
    scheduler.schedule([&](float) { ++once; }, &target, 0.0f, 0, 0.5f, false, "once");
    // The count is of repeats after the first call, so 2 yields three calls.
    scheduler.schedule([&](float) { ++thrice; }, &target, 0.0f, 2, 0.0f, false, "three");
    for (int i = 0; i < 60; ++i) scheduler.update(kDt);
    EXPECT_EQ(everyOther, 30);  // 0.03 s at 60 fps fires on every second frame
    EXPECT_EQ(once, 1);
    EXPECT_EQ(thrice, 3);
    EXPECT_FALSE(scheduler.isScheduled("once", &target));
    EXPECT_TRUE(scheduler.isScheduled("tick", &target));
}

TEST(Scheduler, UnscheduleItselfFromInsideIntervalCallback) {
    Scheduler scheduler;
    int target;
    int runs = 0;
    scheduler.schedule(
        [&](float) {
            ++runs;
            // Removes the timer while its own callback is on the stack; the second update below
            // would expose an entry that survived.
            scheduler.unschedule("self", &target);
        },
        &target, 0.0f, false, "self");
    scheduler.update(kDt);
    scheduler.update(kDt);
    EXPECT_EQ(runs, 1);
}

TEST(Scheduler, PausedTargetsKeepEntriesAndStartPausedWhenAsked) {
    Scheduler scheduler;
    int target;
    int runs = 0;
    scheduler.scheduleUpdate(&target, 0, true, [&](float) { ++runs; });
    // Passing false here does not wake a target that is already paused, so neither callback runs
    // until resumeTarget, after which one update runs both.
    scheduler.schedule([&](float) { ++runs; }, &target, 0.0f, false, "timer");
    scheduler.update(kDt);
    EXPECT_EQ(runs, 0);
    scheduler.resumeTarget(&target);
    scheduler.update(kDt);
    EXPECT_EQ(runs, 2);
    scheduler.pauseTarget(&target);
    scheduler.update(kDt);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
}

TEST(Scheduler, RenderThreadQueueRunsQueuedFunctionsInOrder) {
    Scheduler scheduler;
    std::vector<int> seen;
    std::thread worker([&] {
        // The index is captured by value because the functions run long after the loop has ended.
        for (int i = 0; i < 100; ++i) scheduler.performFunctionInRenderThread([&seen, i] { seen.push_back(i); });
    });
    // Joining first fixes the queue's contents, and seen is touched only by the draining thread.
    worker.join();
    scheduler.performFunctionInRenderThread([&] {
        // Queued while draining: waits for the next drain.
        scheduler.performFunctionInRenderThread([&] { seen.push_back(-1); });
    });
    scheduler.runRenderThreadFunctions();
    // Exactly 100 shows that -1 was held back; the assert also stops the test before the loop
    // could index past the end.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    scheduler.runRenderThreadFunctions();
    EXPECT_EQ(seen.back(), -1);
}

// A worker's result queued while a frame runs lands in the next frame, not in this one when the
// worker happened to be quick: headless replays repeat frame for frame.
TEST(Scheduler, AResultQueuedByAnotherThreadDuringAFrameRunsInTheNextFrame) {
    engine::testing::Harness harness;
    Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    std::vector<std::string> seen;
    int target = 0;
    scheduler->scheduleUpdate(&target, 0, false, [&](float) {
        // Limits the work to the first frame, so the second step adds only what was left in the
        // queue.
        if (!seen.empty()) return;
        seen.push_back("update");
        std::thread worker([&] { scheduler->performFunctionInRenderThread([&] { seen.push_back("worker"); }); });
        // The join makes certain the worker's function is queued before this frame ends, and
        // before the render thread's own, which nevertheless runs a frame earlier.
        worker.join();
        scheduler->performFunctionInRenderThread([&] { seen.push_back("render thread"); });
    });
    harness.step();
    EXPECT_EQ(seen, (std::vector<std::string>{"update", "render thread"}));
    harness.step();
    EXPECT_EQ(seen, (std::vector<std::string>{"update", "render thread", "worker"}));
    // The callback refers to locals of this test, so its entry is removed before they go out of
    // scope.
    scheduler->unscheduleUpdate(&target);
}

TEST(UpdateRegistration, RunsOnceAFrameUntilStoppedPausesAndEndsWithItsOwner) {
    engine::testing::Harness harness;
    int calls = 0;
    int target = 0;
    {
        engine::UpdateRegistration update;
        update.start(&target, [&](float) { ++calls; });
        update.start(&target, [&](float) { ++calls; });  // a second start replaces the first
        // Two frames give 2 calls; if both starts were live, there would be 4.
        harness.step(2);
        EXPECT_EQ(calls, 2);
        update.pause();
        harness.step(2);
        EXPECT_EQ(calls, 2);
        update.resume();
        harness.step(1);
        EXPECT_EQ(calls, 3);
    }
    // The registration has left its scope while target still exists, so it is the registration's
    // end that removes the entry.
    harness.step(2);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isUpdateScheduled(&target));
}

// A run mode paused at its end and freed: the next one allocated at its address must run.
TEST(UpdateRegistration, AnOwnerEndedWhilePausedLeavesNoPauseBehind) {
    engine::testing::Harness harness;
    // One address serves both registrations, standing in for memory that is freed and then reused
    // by a new owner.
    int target = 0;
    int calls = 0;
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped, then paused and ended" : "paused and ended");
        {
            engine::UpdateRegistration ended;
            ended.start(&target, [](float) {});
            if (stopFirst) ended.stop();
            // With stopFirst set, the pause comes when no update is registered, and it too must
            // leave no mark on the address.
            ended.pause();
        }
        engine::UpdateRegistration next;
        next.start(&target, [&](float) { ++calls; });
        harness.step(2);
        // A leftover pause would keep this at 0, since the new owner never calls resume.
        EXPECT_EQ(calls, 2);
        calls = 0;
    }
}
