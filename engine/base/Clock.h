#pragma once
// Wall clock and random source of the game, both replaceable by tests.
#include <cstdint>

namespace engine {

class Clock {
public:
    // Seconds since the Unix epoch (the real clock unless a fake time is set).
    static double now();
    // Whole seconds since the epoch, as time() gives.
    static int64_t unixTime();
    static void setFakeTime(double seconds);
    static void advanceFakeTime(double seconds);
    static void useRealTime();
    static bool isFake();
};

// One process-wide sequence of pseudo-random numbers (drand48 family semantics).
class Random {
public:
    static void seed(long seed);
    // Where the game would seed from the clock: the replay seed when one is set (a replayed run
    // must draw the same numbers every time), the current time otherwise.
    static void seedFromClock();
    static void setReplaySeed(long seed);
    static void clearReplaySeed();
    // Uniform in [0, 2^31).
    static long next();
    // Uniform in [0, 1).
    static double nextDouble();
    // Uniform integer in [low, high] (high < low gives low).
    static int range(int low, int high);
};

}  // namespace engine
