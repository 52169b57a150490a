#pragma once
// A stopwatch stepped by its owner's per-frame update, so it pauses with its owner.
class Clock {
public:
    virtual ~Clock() = default;
    // While running, elapsed += dt.
    virtual void update(float dt);

    bool m_running = false;
    float m_elapsed = 0.0f;
};
