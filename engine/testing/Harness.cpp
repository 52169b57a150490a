/*
 * Gives each test a fresh set of engine singletons and drives the director on a fake clock. The
 * constructor discards what an earlier test left before it fixes the time and random seed, and
 * step then moves clock and director together. Touches and keys go straight to the current
 * director's dispatcher, between frames.
 */
#include "engine/testing/Harness.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"

namespace engine {
namespace testing {

Harness::Harness(double startTime) {
    Director::destroyInstance();
    AutoreleasePool::getInstance()->clear();
    Clock::setFakeTime(startTime);
    Random::seed(1);
    Random::clearReplaySeed();
    Director::getInstance()->setRenderer(&m_renderer);
}

Harness::~Harness() {
    // The director was given a pointer to m_renderer, so it must go before the members do. The
    // pool is cleared after it, to free what the teardown autoreleased.
    Director::destroyInstance();
    AutoreleasePool::getInstance()->clear();
    NotificationCenter::destroyInstance();
    Clock::useRealTime();
}

void Harness::runScene(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
    step();
}

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so code run in the frame reads the new time.
        Clock::advanceFakeTime(kFrame);
        Director::getInstance()->mainLoop(kFrame);
        ++m_frames;
    }
}

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.008 s is none.
void Harness::stepSeconds(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }

void Harness::press(const Vec2& at, int id) { Director::getInstance()->getEventDispatcher()->touchBegan(id, at); }
void Harness::move(const Vec2& to, int id) { Director::getInstance()->getEventDispatcher()->touchMoved(id, to); }
void Harness::release(const Vec2& at, int id) { Director::getInstance()->getEventDispatcher()->touchEnded(id, at); }
void Harness::cancel(const Vec2& at, int id) { Director::getInstance()->getEventDispatcher()->touchCancelled(id, at); }

void Harness::tap(const Vec2& at, int id) {
    press(at, id);
    release(at, id);
}

void Harness::backKey() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(KeyCode::Back, true);
    dispatcher->dispatchKey(KeyCode::Back, false);
}

}  // namespace testing
}  // namespace engine
