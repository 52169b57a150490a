#pragma once
// A clickable nine-slice, used as a list item. Its listener does not swallow, so the touch also
// reaches what lies below (the list that holds it can still scroll). A sideways slide of more
// than 15 px cancels the click for the rest of that touch; vertical movement alone never does,
// so a list that scrolls vertically under the finger keeps it clickable.
#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/NineSliceSprite.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class Sprite9Plus : public engine::NineSliceSprite {
public:
    static constexpr float kSlideCancel = 15.0f;
    using ClickCallback = std::function<void()>;

    // Null when the frame is missing.
    static Sprite9Plus* create(const std::string& frameName);
    // A missing file gives an empty nine-slice of zero size, which nothing hits.
    static Sprite9Plus* createWithFileName(const std::string& fileName);
    ~Sprite9Plus() override;

    void setEnable(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setOnClick(ClickCallback callback) { m_onClick = std::move(callback); }
    bool isPressed() const { return m_pressed; }
    bool isClickValid() const { return m_clickValid; }

    // The world point lies in the content rectangle.
    bool hit(const engine::Vec2& worldPoint) const;

    Sprite9Plus() = default;

protected:
    bool setupTouch();
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    bool m_pressed = false;
    bool m_enabled = true;
    bool m_clickValid = true;
    ClickCallback m_onClick;
    engine::Vec2 m_touchStart;
    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;
};
