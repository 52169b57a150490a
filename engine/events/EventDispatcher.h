#pragma once
// Delivers touches, keys and custom events to listeners. Render thread only. Dispatch is safe
// when a handler adds or removes listeners or removes (and frees) its own node: nodes and
// listeners are kept alive until the dispatch returns, and listeners added meanwhile do not
// see the event being dispatched.
//
// Order: fixed priorities < 0, then scene-graph listeners in reverse draw order of their nodes
// in the running scene (during a fade: the transition's incoming scene on top), then fixed
// priorities > 0. Several listeners on one node: the later-added one first, as if on top.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/events/EventListener.h"

namespace engine {

class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is retained until removed; adding a registered listener again is refused.
    // A scene-graph listener hears events only while its node runs and it is not paused; fixed
    // priority 0 is reserved for the scene graph and refused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Touch input, in design coordinates. Several touches may be down at once, each by id.
    // A began is offered down the order until a claimer swallows it (or stops propagation);
    // moved/ended/cancelled go to that touch's claimers only, in the order they claimed it, and
    // only while a claimer is enabled and not paused (one disabled meanwhile misses even the end).
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // Cancels every touch that is down (a scene change, the app going to the background).
    void cancelAllTouches();
    // Touches down, claimed or not (a touch dropped while touches are ignored is not tracked).
    size_t getActiveTouchCount() const;

    // Keys and custom events stop at a listener that calls Event::stopPropagation.
    void dispatchKey(KeyCode key, bool pressed);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // While set, new touches are dropped (the director sets it during a scene fade).
    void setTouchesIgnored(bool ignored) { m_touchesIgnored = ignored; }
    bool areTouchesIgnored() const { return m_touchesIgnored; }

    // While disabled nothing is delivered and new touches are dropped; touches already down
    // are still tracked so that their end clears them.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

private:
    struct Impl;
    void finishTouch(int id, const Vec2& location, bool cancelled);

    Impl* m_impl;
    bool m_touchesIgnored = false;
    bool m_enabled = true;
};

}  // namespace engine
