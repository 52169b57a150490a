/*
 * Routes touches, keys and named events to registered listeners. A dispatch notes the current
 * serial, collects the matching listeners into a held list, and re-checks each one just before
 * calling it, so handlers may add, remove or pause listeners while it runs. A touch is offered to
 * listeners once, when it begins; those that accept become its claimers, and its moves and its end
 * go to them alone. The dispatcher holds one reference on each registered listener but keeps nodes
 * as plain pointers, so a node's listeners must be removed before the node is destroyed.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/TransitionFade.h"

namespace engine {

namespace {

// One listener to try during a dispatch, held (with its node) until the dispatch returns so a
// handler can drop either without pulling them from under the loop.
struct Target {
    RefPtr<EventListener> listener;
    RefPtr<Node> node;
};

using Targets = std::vector<Target>;

// Must cover each listener type: the enum value is used directly as an index into sceneGraphCount.
constexpr size_t kTypeCount = 3;

size_t typeIndex(EventListener::Type type) { return static_cast<size_t>(type); }

enum class Phase { Moved, Ended, Cancelled };

// `stillClaims` re-checks each claimer just before its call: earlier handlers may have changed things.
void deliver(const Targets& targets, Phase phase, Touch* touch, const std::function<bool(const Target&)>& stillClaims) {
    // One event serves the whole round, with its current target changed before each call. Unlike
    // touchBegan, this loop does not look at isStopped(): one claimer cannot keep a move or an end
    // from the others.
    Event event(Event::Type::Touch);
    for (const Target& target : targets) {
        if (!stillClaims(target)) continue;
        // The cast holds because the targets passed in are built from claimer lists, which contain
        // touch listeners only.
        auto* listener = static_cast<EventListenerTouchOneByOne*>(target.listener.get());
        // A copy: the handler may replace its own callback.
        std::function<void(Touch*, Event*)> handler = phase == Phase::Moved   ? listener->onTouchMoved
                                                     : phase == Phase::Ended ? listener->onTouchEnded
                                                                             : listener->onTouchCancelled;
        if (!handler) continue;
        event.setCurrentTarget(target.node.get());
        handler(touch, &event);
    }
}

}  // namespace

// Holds the registrations and the active touches. A registered listener sits in exactly one store:
// byNode when m_node is set, fixed when it is null. A claim is recorded on both sides, in the
// touch's claimers and in the listener's m_claimed, and the two must change together.
struct EventDispatcher::Impl {
    struct TouchState {
        RefPtr<Touch> touch;
        // In the order they claimed it; not retained: removing a listener drops its claims.
        std::vector<EventListenerTouchOneByOne*> claimers;
    };

    // Scene-graph listeners by node, each list in registration order.
    std::unordered_map<Node*, std::vector<EventListener*>> byNode;
    // Scene-graph listeners registered per type. At zero, collect() skips the walk through the
    // scene tree.
    size_t sceneGraphCount[kTypeCount] = {};
    // Fixed-priority listeners, by priority then registration.
    std::vector<EventListener*> fixed;
    // Goes up by one with each registration and is copied into the listener's m_order, which lets
    // a dispatch tell listeners that were there at its start from later ones.
    unsigned long serial = 0;
    std::map<int, TouchState> touches;

    static bool matches(const EventListener* listener, EventListener::Type type, const std::string* name) {
        if (listener->m_type != type || !listener->m_enabled || listener->m_paused) return false;
        // The cast relies on callers passing a name for the Custom type only.
        return !name || static_cast<const EventListenerCustom*>(listener)->getEventName() == *name;
    }

    // Whether a listener picked for a dispatch that started at `startSerial` may still hear it.
    static bool canReceive(const Target& target, unsigned long startSerial) {
        const EventListener* listener = target.listener.get();
        // A dispatch started at serial 7 refuses a listener registered as number 8. This also
        // covers one that was removed and added again meanwhile: it is registered, but its new
        // order is too high.
        if (!listener->m_registered || listener->m_removed || listener->m_order > startSerial) return false;
        if (!listener->m_enabled || listener->m_paused) return false;
        // Fixed-priority listeners have no node, so no running state holds them back.
        return !target.node || target.node->isRunning();
    }

    // Depth-first in draw order: children with negative z, the node, then the other children.
    void collectInDrawOrder(Node* node, EventListener::Type type, const std::string* name, Targets& out) {
        // Relies on children with negative z coming first in the list: the first loop stops at the
        // first child that is not negative, and the last loop takes the rest.
        const std::vector<Node*>& children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            collectInDrawOrder(children[i], type, name, out);
        // Guards this node's own listeners only; its children are visited either way and checked
        // for themselves.
        if (node->isRunning()) {
            auto it = byNode.find(node);
            if (it != byNode.end()) {
                for (EventListener* listener : it->second)
                    if (matches(listener, type, name)) out.push_back({listener, node});
            }
        }
        for (; i < children.size(); ++i) collectInDrawOrder(children[i], type, name, out);
    }

    // Builds the order of a dispatch: negative fixed priorities, the scene graph from the top
    // down, then positive ones. With fixed listeners at -5 and 3, and node B drawn over node A,
    // the order is -5, B, A, 3.
    Targets collect(EventListener::Type type, const std::string* name = nullptr) {
        Targets out;
        auto fixedIt = fixed.begin();
        // The list is sorted and holds no zero, so this loop stops at the first positive priority
        // and the last loop goes on from the same iterator.
        for (; fixedIt != fixed.end() && (*fixedIt)->m_fixedPriority < 0; ++fixedIt)
            if (matches(*fixedIt, type, name)) out.push_back({*fixedIt, nullptr});
        if (sceneGraphCount[typeIndex(type)] > 0) {
            // Marks where the scene-graph part begins, so the reversal below leaves the negative
            // priorities in place.
            const size_t first = out.size();
            if (Scene* running = Director::getInstance()->getRunningScene()) {
                collectInDrawOrder(running, type, name, out);
                // The incoming scene of a fade is not the transition's child but is drawn over it.
                if (running->isTransition()) {
                    if (auto* transition = dynamic_cast<TransitionFade*>(running)) {
                        if (Scene* in = transition->getInScene()) collectInDrawOrder(in, type, name, out);
                    }
                }
            }
            // Topmost first; within a node that puts the later-added listener first.
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        }
        for (; fixedIt != fixed.end(); ++fixedIt)
            if (matches(*fixedIt, type, name)) out.push_back({*fixedIt, nullptr});
        return out;
    }

    // Takes the touch out of the active set and hands back its claimers, held.
    Targets takeTouch(std::map<int, TouchState>::iterator it) {
        const int id = it->first;
        Targets claimers;
        // Clears the listeners' side of each claim, while the erase below removes the touch's
        // side.
        for (EventListenerTouchOneByOne* listener : it->second.claimers) {
            listener->m_claimed.erase(id);
            claimers.push_back({listener, listener->m_node});
        }
        // Invalidates the iterator, so callers must copy the touch out before calling this.
        touches.erase(it);
        return claimers;
    }

    // Claimers are plain pointers, so a listener must be taken out of them before its reference is
    // released, or a later move would use a freed object. m_claimed names the touches to look in.
    void dropClaims(EventListener* listener) {
        if (listener->m_type != EventListener::Type::TouchOneByOne) return;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
        for (const auto& claim : touchListener->m_claimed) {
            auto it = touches.find(claim.first);
            if (it == touches.end()) continue;
            auto& claimers = it->second.claimers;
            claimers.erase(std::remove(claimers.begin(), claimers.end(), touchListener), claimers.end());
        }
        touchListener->m_claimed.clear();
    }

    // Unregisters and lets go of the dispatcher's reference (which may free the listener).
    void detach(EventListener* listener) {
        // Order matters here. The flags change first, so dispatches in progress skip the listener;
        // m_node stays set until it has selected the store to clean.
        listener->m_registered = false;
        listener->m_removed = true;
        if (Node* node = listener->m_node) {
            auto it = byNode.find(node);
            if (it != byNode.end()) {
                auto& list = it->second;
                list.erase(std::remove(list.begin(), list.end(), listener), list.end());
                if (list.empty()) byNode.erase(it);
            }
            --sceneGraphCount[typeIndex(listener->m_type)];
        } else {
            fixed.erase(std::remove(fixed.begin(), fixed.end(), listener), fixed.end());
        }
        dropClaims(listener);
        listener->m_node = nullptr;
        // Comes last: the listener may be gone afterwards, and destructors set off by it can call
        // back in, finding the lists already consistent.
        listener->release();
    }

    // Held first: releasing one listener can free nodes whose destructors remove others.
    void detachAll(std::vector<RefPtr<EventListener>> doomed) {
        // The check skips listeners that an earlier release in this loop has already detached.
        for (auto& listener : doomed)
            if (listener->m_registered) detach(listener.get());
    }

    // Only gathers. Detaching during the walk would change byNode, and could free nodes, under the
    // recursion.
    void collectSubtree(Node* node, bool recursive, std::vector<RefPtr<EventListener>>& out) const {
        auto it = byNode.find(node);
        if (it != byNode.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        if (!recursive) return;
        for (Node* child : node->getChildren()) collectSubtree(child, true, out);
    }

    // Sets a flag and keeps no count, so one resume undoes any number of pauses. Fixed-priority
    // listeners are not reached.
    void setPaused(Node* node, bool recursive, bool paused) {
        auto it = byNode.find(node);
        if (it != byNode.end()) {
            for (EventListener* listener : it->second) listener->m_paused = paused;
        }
        if (!recursive) return;
        for (Node* child : node->getChildren()) setPaused(child, true, paused);
    }
};

EventDispatcher::EventDispatcher() : m_impl(new Impl()) {}

EventDispatcher::~EventDispatcher() {
    // Listeners freed here can free nodes that call back in; by then the lists are empty.
    m_impl->touches.clear();
    removeAllEventListeners();
    delete m_impl;
    m_impl = nullptr;
}

// ---- registration ----

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ELOG_WARN("engine", "addEventListenerWithSceneGraphPriority: null listener or node ignored");
        return;
    }
    if (listener->m_registered) {
        ELOG_WARN("engine", "addEventListenerWithSceneGraphPriority: the listener is already registered; ignored");
        return;
    }
    // The dispatcher's own reference, given back in detach().
    listener->retain();
    listener->m_registered = true;
    listener->m_removed = false;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    listener->m_order = ++m_impl->serial;
    // Entering the node resumes it, leaving pauses it.
    listener->m_paused = !node->isRunning();
    m_impl->byNode[node].push_back(listener);
    ++m_impl->sceneGraphCount[typeIndex(listener->m_type)];
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        ELOG_WARN("engine", "addEventListenerWithFixedPriority: null listener ignored");
        return;
    }
    // Zero is what scene-graph listeners store as their priority, and collect() splits the fixed
    // list by sign, leaving no place for it.
    if (fixedPriority == 0) {
        ELOG_WARN("engine", "addEventListenerWithFixedPriority: priority 0 belongs to the scene graph; ignored");
        return;
    }
    if (listener->m_registered) {
        ELOG_WARN("engine", "addEventListenerWithFixedPriority: the listener is already registered; ignored");
        return;
    }
    listener->retain();
    listener->m_registered = true;
    listener->m_removed = false;
    listener->m_node = nullptr;
    listener->m_paused = false;
    listener->m_fixedPriority = fixedPriority;
    listener->m_order = ++m_impl->serial;
    auto& fixed = m_impl->fixed;
    // upper_bound lands after equal priorities and so keeps registration order among them: a new 5
    // in {-1, 5, 9} goes between 5 and 9.
    auto at = std::upper_bound(fixed.begin(), fixed.end(), fixedPriority,
                               [](int priority, const EventListener* l) { return priority < l->m_fixedPriority; });
    fixed.insert(at, listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // A second removal of the same listener ends here, before its reference could be released
    // twice.
    if (!listener || !listener->m_registered) return;
    m_impl->detach(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node || !m_impl) return;
    std::vector<RefPtr<EventListener>> doomed;
    m_impl->collectSubtree(node, recursive, doomed);
    m_impl->detachAll(std::move(doomed));
}

void EventDispatcher::removeAllEventListeners() {
    // Copied into a held list first, because detach() edits both stores.
    std::vector<RefPtr<EventListener>> doomed(m_impl->fixed.begin(), m_impl->fixed.end());
    for (const auto& entry : m_impl->byNode) doomed.insert(doomed.end(), entry.second.begin(), entry.second.end());
    m_impl->detachAll(std::move(doomed));
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (node) m_impl->setPaused(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (node) m_impl->setPaused(node, recursive, false);
}

// ---- touches ----

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    // Keeps the dispatcher alive until this returns, even if a handler drops the last other
    // reference to it.
    RefPtr<EventDispatcher> self(this);
    // The platform lost the end of the previous touch with this id.
    auto stale = m_impl->touches.find(id);
    if (stale != m_impl->touches.end()) finishTouch(id, stale->second.touch->getLocation(), true);
    // Tested after the stale touch is closed, so that one still gets its cancel. A touch refused
    // here is never stored, and its later moves and end find no entry and do nothing.
    if (m_touchesIgnored || !m_enabled) return;

    Touch* created = new Touch(id, location);
    RefPtr<Touch> touch(created);
    created->release();  // the RefPtr holds the only reference
    // Stored before any handler runs, so that a handler can end or cancel it through the usual
    // calls.
    m_impl->touches[id] = Impl::TouchState{touch, {}};

    const unsigned long start = m_impl->serial;
    Targets targets = m_impl->collect(EventListener::Type::TouchOneByOne);
    Event event(Event::Type::Touch);
    for (const Target& target : targets) {
        if (!Impl::canReceive(target, start)) continue;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(target.listener.get());
        if (!listener->onTouchBegan) continue;
        std::function<bool(Touch*, Event*)> began = listener->onTouchBegan;
        event.setCurrentTarget(target.node.get());
        const bool claimed = began(touch.get(), &event);
        // The handler may have ended or cancelled this very touch.
        auto it = m_impl->touches.find(id);
        // Comparing the id alone would miss a new touch that took it over. Comparing addresses
        // works because `touch` keeps the old object alive, so its address cannot be reused.
        if (it == m_impl->touches.end() || it->second.touch.get() != touch.get()) break;
        if (claimed) {
            // One that removed itself meanwhile claims nothing but still swallows what it took.
            if (listener->m_registered && listener->m_order <= start) {
                // Both sides of the claim are written together; takeTouch() and dropClaims()
                // depend on finding them in step.
                it->second.claimers.push_back(listener);
                listener->m_claimed[id] = true;
            }
            // Swallowing takes effect only with a claim: a swallowing listener that returns false
            // lets the touch go on to the next one.
            if (listener->m_swallow) break;
        }
        // Ends the offering but keeps the claims already made.
        if (event.isStopped()) break;
    }
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    auto it = m_impl->touches.find(id);
    if (it == m_impl->touches.end()) return;
    RefPtr<EventDispatcher> self(this);
    RefPtr<Touch> touch = it->second.touch;
    // Done even while dispatching is disabled, so the touch's position stays current for whatever
    // comes next.
    touch->moveTo(location);
    if (!m_enabled) return;
    // A held copy, since handlers may change the claimer list or erase the touch while the loop
    // runs.
    Targets claimers;
    for (EventListenerTouchOneByOne* listener : it->second.claimers) claimers.push_back({listener, listener->m_node});
    const unsigned long start = m_impl->serial;
    Impl* impl = m_impl;
    deliver(claimers, Phase::Moved, touch.get(), [impl, start, id, &touch](const Target& t) {
        if (!Impl::canReceive(t, start)) return false;
        // An earlier handler may have cancelled the touch or replaced it with a new one.
        auto current = impl->touches.find(id);
        if (current == impl->touches.end() || current->second.touch.get() != touch.get()) return false;
        return static_cast<EventListenerTouchOneByOne*>(t.listener.get())->m_claimed.count(id) > 0;
    });
}

void EventDispatcher::touchEnded(int id, const Vec2& location) { finishTouch(id, location, false); }

void EventDispatcher::touchCancelled(int id, const Vec2& location) { finishTouch(id, location, true); }

void EventDispatcher::cancelAllTouches() {
    if (m_impl->touches.empty()) return;
    RefPtr<EventDispatcher> self(this);
    // Every claim is held before any handler runs: one may remove a listener claiming another touch.
    std::vector<std::pair<RefPtr<Touch>, Targets>> cancelled;
    // Each pass erases one entry, so the active set is empty before the first handler is called.
    while (!m_impl->touches.empty()) {
        auto it = m_impl->touches.begin();
        RefPtr<Touch> touch = it->second.touch;
        cancelled.emplace_back(touch, m_impl->takeTouch(it));
    }
    // Disabling silences the handlers only; the touches and their claims are gone by now.
    if (!m_enabled) return;
    const unsigned long start = m_impl->serial;
    for (const auto& entry : cancelled) {
        deliver(entry.second, Phase::Cancelled, entry.first.get(),
                [start](const Target& t) { return Impl::canReceive(t, start); });
    }
}

// Shared by end and cancel, which differ in the callback chosen. An id with no active touch is
// ignored, so a repeated end does nothing.
void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
    auto it = m_impl->touches.find(id);
    if (it == m_impl->touches.end()) return;
    RefPtr<EventDispatcher> self(this);
    RefPtr<Touch> touch = it->second.touch;
    touch->moveTo(location);
    const unsigned long start = m_impl->serial;
    // The claims go first, so a handler can start a new touch with the same id.
    Targets claimers = m_impl->takeTouch(it);
    if (!m_enabled) return;
    // The check leaves out the claim itself, because takeTouch() has already cleared it for these
    // listeners.
    deliver(claimers, cancelled ? Phase::Cancelled : Phase::Ended, touch.get(),
            [start](const Target& t) { return Impl::canReceive(t, start); });
}

size_t EventDispatcher::getActiveTouchCount() const { return m_impl->touches.size(); }

// ---- keys and custom events ----

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!m_enabled) return;
    RefPtr<EventDispatcher> self(this);
    const unsigned long start = m_impl->serial;
    Targets targets = m_impl->collect(EventListener::Type::Keyboard);
    Event event(Event::Type::Keyboard);
    for (const Target& target : targets) {
        if (!Impl::canReceive(target, start)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(target.listener.get());
        // Copied so the handler may replace its own callback while it runs.
        std::function<void(KeyCode, Event*)> handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (!handler) continue;
        event.setCurrentTarget(target.node.get());
        handler(key, &event);
        if (event.isStopped()) break;
    }
}

// Runs the handlers before returning. userData is passed on as a plain pointer and never freed
// here, so it has to stay valid for the length of the call. A handler may dispatch again: the
// nested call has its own target list and event.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    if (!m_enabled) return;
    RefPtr<EventDispatcher> self(this);
    const unsigned long start = m_impl->serial;
    // The name filters during collection, so listeners for other names never enter the list.
    Targets targets = m_impl->collect(EventListener::Type::Custom, &eventName);
    Event event(Event::Type::Custom);
    event.name = eventName;
    event.userData = userData;
    for (const Target& target : targets) {
        if (!Impl::canReceive(target, start)) continue;
        auto* listener = static_cast<EventListenerCustom*>(target.listener.get());
        std::function<void(Event*)> handler = listener->onEvent;
        if (!handler) continue;
        event.setCurrentTarget(target.node.get());
        handler(&event);
        if (event.isStopped()) break;
    }
}

}  // namespace engine
