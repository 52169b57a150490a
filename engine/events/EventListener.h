#pragma once
// Listeners registered with the EventDispatcher: bound to a node (scene-graph priority: tried in
// reverse draw order, only while the node runs and is not paused) or with a fixed priority
// (lower first, before scene-graph listeners for priorities < 0 and after them for > 0).
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;
class Touch;
class Event;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };

    Type getType() const { return m_type; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    Node* getAssociatedNode() const { return m_node; }
    int getFixedPriority() const { return m_fixedPriority; }
    bool isRegistered() const { return m_registered; }
    bool isPaused() const { return m_paused; }
    // An autoreleased, unregistered copy with the same callbacks (and swallow flag).
    virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Type type) : m_type(type) {}

private:
    friend class EventDispatcher;
    Type m_type;
    bool m_enabled = true;
    bool m_paused = false;
    bool m_registered = false;
    bool m_removed = false;
    Node* m_node = nullptr;  // not retained; the node removes its listeners when it dies
    int m_fixedPriority = 0;
    unsigned long m_order = 0;  // registration serial; a dispatch skips listeners newer than itself
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // A listener that forwards to the target's onTouchBegan, onTouchMoved, onTouchEnded and
    // onTouchCancelled (Touch*, Event*) members.
    template <typename T>
    static EventListenerTouchOneByOne* createFor(T* target, bool swallow) {
        EventListenerTouchOneByOne* listener = create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [target](Touch* t, Event* e) { return target->onTouchBegan(t, e); };
        listener->onTouchMoved = [target](Touch* t, Event* e) { target->onTouchMoved(t, e); };
        listener->onTouchEnded = [target](Touch* t, Event* e) { target->onTouchEnded(t, e); };
        listener->onTouchCancelled = [target](Touch* t, Event* e) { target->onTouchCancelled(t, e); };
        return listener;
    }
    EventListener* clone() const override;

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

    // began returns whether the listener claims the touch; only a claimer gets the rest.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool m_swallow = false;
    std::unordered_map<int, bool> m_claimed;  // touch id -> claimed
};

enum class KeyCode { Back, Menu, Other };

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListener* clone() const override;

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(Event*)> callback);
    EventListener* clone() const override;
    const std::string& getEventName() const { return m_eventName; }
    std::function<void(Event*)> onEvent;

private:
    EventListenerCustom() : EventListener(Type::Custom) {}
    std::string m_eventName;
};

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type type) : m_type(type) {}
    Type getType() const { return m_type; }
    // A listener can stop the event from reaching the listeners after it.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* node) { m_currentTarget = node; }
    // Custom events carry a name and an optional pointer.
    std::string name;
    void* userData = nullptr;

private:
    Type m_type;
    bool m_stopped = false;
    Node* m_currentTarget = nullptr;
};

}  // namespace engine
