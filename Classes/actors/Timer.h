#pragma once
// An interval timer stepped by its owner. The owner stops it by clearing m_running and changes
// its period by writing m_interval.
#include <functional>

#include "actors/Clock.h"

class Timer : public Clock {
public:
    using Callback = std::function<void(Timer*)>;

    // Fires the callback once elapsed reaches the interval, then restarts elapsed from 0 (after
    // the callback, so a callback that restarts its own timer still starts from 0).
    void update(float dt) override;
    // Replaces the callback, sets running and restarts elapsed; the interval is kept.
    void start(Callback callback);
    void stop() { m_running = false; }

    float m_interval = 0.0f;
    Callback m_callback;
};
