#pragma once
// An invisible hold area: reports a touch's start, movement, end and the time it has been held,
// without swallowing the touch, so what lies below gets it too (the run's jump control, invisible
// tap areas). Screen-sized unless setSize says otherwise, and centred on its position.
#include <functional>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class ControlButton : public engine::Node {
public:
    static constexpr float screen_width = 1280.0f;
    static constexpr float screen_height = 720.0f;

    using PointCallback = std::function<void(const engine::Vec2&)>;
    using ReleaseCallback = std::function<void()>;
    using HoldCallback = std::function<void(float)>;

    static ControlButton* create();
    ~ControlButton() override;
    bool init() override;

    // Given the touch location when a touch starts on the area.
    void setOnPressed(PointCallback callback) { m_onPressed = std::move(callback); }
    // Given each location the touch moves to inside the area.
    void setOnTouchMove(PointCallback callback) { m_onTouchMove = std::move(callback); }
    // A pressed touch ends inside, or moves out.
    void setOnReleased(ReleaseCallback callback) { m_onReleased = std::move(callback); }
    // Once a frame while held: the seconds held so far.
    void setOnPressingUpdate(HoldCallback callback) { m_onPressingUpdate = std::move(callback); }

    // A disabled area sees no touches at all, not even the rest of one in progress.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isPressed() const { return m_pressed; }
    float pressedDelay() const { return m_pressedDelay; }

    void setSize(const engine::Size& size) { setContentSize(size); }
    // The point (screen coordinates) lies in the area centred on its position, borders included.
    bool hit(const engine::Vec2& point) const;

    void update(float dt) override;

    ControlButton() = default;

    // Public so the engine's forwarding touch listener can reach them.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:
    void endHold();

    PointCallback m_onPressed;
    ReleaseCallback m_onReleased;
    HoldCallback m_onPressingUpdate;
    PointCallback m_onTouchMove;
    bool m_pressed = false;
    bool m_enabled = true;
    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;
    float m_pressedDelay = 0.0f;
};
