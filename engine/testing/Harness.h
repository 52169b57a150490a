#pragma once
// Drives a headless director frame by frame for tests: fixed dt, injected touches in design
// coordinates, a fake wall clock and a seeded random source.
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scene;

namespace testing {

class Harness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Starts from a clean director with the null renderer, fake time `startTime`, seed 1.
    explicit Harness(double startTime = 1700000000.0);
    // Ends the running scene and frees the director, the pool and the notification centre.
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs the scene and one frame, so it is entered.
    void runScene(Scene* scene);
    // Each frame advances the fake clock by the frame time.
    void step(int frames = 1);
    void stepSeconds(float seconds);

    void press(const Vec2& at, int id = 0);
    void move(const Vec2& to, int id = 0);
    void release(const Vec2& at, int id = 0);
    void cancel(const Vec2& at, int id = 0);
    // Press and release at one point, between frames.
    void tap(const Vec2& at, int id = 0);
    void backKey();

    NullRenderer& renderer() { return m_renderer; }
    unsigned long frames() const { return m_frames; }

private:
    NullRenderer m_renderer{true};  // tests look at the pictures they load
    unsigned long m_frames = 0;
};

}  // namespace testing
}  // namespace engine
