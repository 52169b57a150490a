/*
 * Supplies time and random numbers from process-wide state, which can be switched to a fake clock
 * or a fixed replay seed.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {
bool g_fake = false;
double g_fakeTime = 0.0;
bool g_replay = false;
long g_replaySeed = 0;
}  // namespace

double Clock::now() {
    if (g_fake) return g_fakeTime;
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

// floor() rounds down before the epoch too: -0.5 gives -1, where the cast alone would give 0.
int64_t Clock::unixTime() { return static_cast<int64_t>(std::floor(now())); }

void Clock::setFakeTime(double seconds) {
    g_fake = true;
    g_fakeTime = seconds;
}

// Moves only the stored fake time, so now() does not show it while the real clock is in use.
void Clock::advanceFakeTime(double seconds) { g_fakeTime += seconds; }
void Clock::useRealTime() { g_fake = false; }
bool Clock::isFake() { return g_fake; }

void Random::seed(long seed) { srand48(seed); }

void Random::seedFromClock() {
    seed(g_replay ? g_replaySeed : static_cast<long>(Clock::unixTime()));
}

void Random::setReplaySeed(long seed) {
    g_replay = true;
    g_replaySeed = seed;
}

void Random::clearReplaySeed() { g_replay = false; }
long Random::next() { return lrand48(); }
double Random::nextDouble() { return drand48(); }

int Random::range(int low, int high) {
    if (high <= low) return low;
    // Both ends count: 1 to 6 gives a span of 6, and a remainder of 0 to 5 is added to low.
    const long span = static_cast<long>(high) - low + 1;
    return static_cast<int>(low + next() % span);
}

}  // namespace engine
