#include "actors/Timer.h"

void Timer::update(float dt) {
    Clock::update(dt);
    if (!m_running || m_elapsed < m_interval) return;
    // A timer started without a callback only keeps time.
    if (m_callback) m_callback(this);
    m_elapsed = 0.0f;
}

void Timer::start(Callback callback) {
    m_callback = std::move(callback);
    m_running = true;
    m_elapsed = 0.0f;
}
