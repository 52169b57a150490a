/*
 * Makes the three kinds of listener and copies them. Each clone starts from its own class's create
 * and then takes over callbacks and settings, while the base state (enabled, paused, node,
 * priority) starts at its defaults, so the clone of a disabled listener is enabled.
 */
#include "engine/events/EventListener.h"

namespace engine {

// Listeners are autoreleased like every created object; the dispatcher retains what it registers.

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListener* EventListenerTouchOneByOne::clone() const {
    auto* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The claimed touches are not copied: a touch the original holds stays with the original
    // alone.
    copy->m_swallow = m_swallow;
    return copy;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListener* EventListenerKeyboard::clone() const {
    auto* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, std::function<void(Event*)> callback) {
    auto* listener = new EventListenerCustom();
    listener->m_eventName = eventName;
    listener->onEvent = std::move(callback);
    listener->autorelease();
    return listener;
}

// Passes onEvent as it is now, so a callback assigned after create is the one copied.
EventListener* EventListenerCustom::clone() const { return create(m_eventName, onEvent); }

}  // namespace engine
