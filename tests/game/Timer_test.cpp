// The owner-stepped interval timer (and the stopwatch under it).
#include <gtest/gtest.h>

#include "actors/Timer.h"

namespace {

TEST(TimerTest, FiresEachIntervalAndKeepsRunning) {
    Timer timer;
    timer.m_interval = 0.5f;
    int fired = 0;
    timer.start([&](Timer*) { ++fired; });
    // 0.3 + 0.3 passes the 0.5 interval on the second update. The spare 0.1 is dropped by the
    // reset to 0, so the next firing needs a full 0.5.
    timer.update(0.3f);
    EXPECT_EQ(fired, 0);
    timer.update(0.3f);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(timer.m_elapsed, 0.0f);  // reset after the callback
    timer.update(0.5f);
    EXPECT_EQ(fired, 2);
}

TEST(TimerTest, ZeroIntervalFiresOnEveryUpdate) {
    Timer timer;
    int fired = 0;
    timer.start([&](Timer*) { ++fired; });
    for (int i = 0; i < 3; ++i) timer.update(0.0f);
    EXPECT_EQ(fired, 3);
}

TEST(TimerTest, CallbackMayStopOrRestartItsOwnTimer) {
    Timer timer;
    timer.m_interval = 0.1f;
    int fired = 0;
    timer.start([&](Timer* t) {
        ++fired;
        // Clearing m_running inside the callback has to hold after it returns, so the second 0.2
        // update must not fire.
        t->m_running = false;
    });
    timer.update(0.2f);
    timer.update(0.2f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.m_running);
    timer.update(1.0f);
    EXPECT_FLOAT_EQ(timer.m_elapsed, 0.0f);  // a stopped clock does not advance

    int restarted = 0;
    timer.start([&](Timer* t) {
        ++restarted;
        // The timer is handed its own callback while that callback is running, so start must cope
        // with this and leave the timer running.
        t->start(t->m_callback);  // restarting from inside still starts from 0
    });
    timer.update(0.15f);
    EXPECT_EQ(restarted, 1);
    EXPECT_TRUE(timer.m_running);
    EXPECT_FLOAT_EQ(timer.m_elapsed, 0.0f);
}

TEST(TimerTest, NotStartedOrEmptyCallbackNeverFailsAndStartKeepsTheInterval) {
    Timer idle;
    idle.update(5.0f);
    EXPECT_FLOAT_EQ(idle.m_elapsed, 0.0f);

    Timer empty;
    empty.m_interval = 0.25f;
    empty.start(nullptr);
    // start leaves the interval at 0.25, so 0.3 passes it and resets the time even with nothing to
    // call.
    empty.update(0.3f);  // keeps time without a callback
    EXPECT_FLOAT_EQ(empty.m_elapsed, 0.0f);
    EXPECT_FLOAT_EQ(empty.m_interval, 0.25f);

    // Clock adds time only while m_running is set, and it is off by default.
    Clock clock;
    clock.update(1.0f);
    EXPECT_FLOAT_EQ(clock.m_elapsed, 0.0f);
    clock.m_running = true;
    clock.update(1.0f);
    EXPECT_FLOAT_EQ(clock.m_elapsed, 1.0f);
}

}  // namespace
