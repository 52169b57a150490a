/*
 * Follows one touch at a time and turns it into press, move, hold and release callbacks. A touch
 * that begins inside starts the per-frame update, which adds up the held time until the touch
 * ends, is cancelled or the area is disabled. m_pressed says whether the finger is inside at
 * present, while the running update says whether the touch is still going on. The handlers hold a
 * reference to the area while callbacks run, since these may free it.
 */
#include "Base/ControlButton.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

using engine::Vec2;

namespace {

// Copies first: a callback may replace itself or free the area.
template <typename F, typename... Args>
void call(const F& callback, Args&&... args) {
    if (!callback) return;
    F copy = callback;
    copy(static_cast<Args&&>(args)...);
}

}  // namespace

ControlButton* ControlButton::create() { return engine::createWithInit<ControlButton>(); }

ControlButton::~ControlButton() {
    m_onPressed = nullptr;
    m_onReleased = nullptr;
    m_onPressingUpdate = nullptr;
    m_onTouchMove = nullptr;
}

bool ControlButton::init() {
    if (!Node::init()) return false;
    setContentSize(engine::Size(screen_width, screen_height));
    m_touchListener = engine::EventListenerTouchOneByOne::createFor(this, false);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    return true;
}

void ControlButton::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (m_touchListener) m_touchListener->setEnabled(enabled);
    // The listener will not hear the end of a touch in progress: drop the hold now, or the held
    // time would run on once the area is switched back on.
    if (!enabled) endHold();
}

// The rectangle is laid around the node's own origin: at full size it runs from -640 to 640 and
// from -360 to 360.
bool ControlButton::hit(const Vec2& point) const {
    const engine::Size& size = getContentSize();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height)
        .containsPoint(convertToNodeSpace(point));
}

// Ends the hold silently: m_onReleased is not called, so a listener that must undo its press
// cannot count on it after a cancel or a disable.
void ControlButton::endHold() {
    m_pressedDelay = 0;
    unscheduleUpdate();
    m_pressed = false;
}

bool ControlButton::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const Vec2 location = touch->getLocation();
    if (!isVisible() || !m_enabled || !hit(location)) return false;
    engine::RefPtr<ControlButton> keep(this);
    // The state is set before the callback, so a callback that disables the area has its endHold
    // take effect instead of being overwritten.
    m_pressed = true;
    m_pressedDelay = 0;
    scheduleUpdate();
    call(m_onPressed, location);
    return true;
}

void ControlButton::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const Vec2 location = touch->getLocation();
    engine::RefPtr<ControlButton> keep(this);
    if (hit(location)) {
        call(m_onTouchMove, location);
        // Coming back inside counts as pressed again without a second m_onPressed, so a later exit
        // or end reports another release.
        if (!m_pressed) m_pressed = true;
    } else if (m_pressed) {
        // The hold time keeps counting until the touch ends.
        m_pressed = false;
        call(m_onReleased);
    }
}

void ControlButton::onTouchEnded(engine::Touch* touch, engine::Event*) {
    engine::RefPtr<ControlButton> keep(this);
    m_pressedDelay = 0;
    unscheduleUpdate();
    // A touch that had moved out already reported its release in onTouchMoved, and m_pressed keeps
    // it from being reported twice.
    if (hit(touch->getLocation()) && m_pressed) {
        m_pressed = false;
        call(m_onReleased);
    }
}

void ControlButton::onTouchCancelled(engine::Touch*, engine::Event*) { endHold(); }

void ControlButton::update(float dt) {
    if (!m_enabled) return;
    engine::RefPtr<ControlButton> keep(this);
    // The callback gets the total and not the step: two frames of 0.02 seconds report 0.02 and
    // then 0.04.
    m_pressedDelay += dt;
    call(m_onPressingUpdate, m_pressedDelay);
}
