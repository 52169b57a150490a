#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <unordered_map>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

// Entries are never erased while an update runs: removal marks them, and the sweep at the end of
// the update (or of the call, outside one) erases them. Every release is collected first and done
// last, when the lists are consistent again, because a release can free a node or a callback
// whose destructor calls back into the manager.
struct ActionManager::Impl {
    struct Entry {
        Action* action;          // retained
        unsigned long addedAt;   // update count when added: stepped only by later updates
        bool removed;
    };
    struct Element {
        Node* target;  // retained while `live` > 0; never touched once `dead`
        std::vector<Entry> entries;
        size_t live = 0;
        bool paused = false;
        bool dead = false;
    };
    using Garbage = std::vector<Ref*>;

    std::vector<Element*> elements;  // in order of creation, which is the stepping order
    std::unordered_map<const Node*, Element*> byTarget;
    unsigned long updates = 0;
    int updating = 0;
    bool needsSweep = false;

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    void markRemoved(Element* e, size_t index, Garbage& garbage) {
        Entry& entry = e->entries[index];
        if (entry.removed) return;
        entry.removed = true;
        needsSweep = true;
        if (--e->live == 0) {
            // The target's last action: let it go now, so it can be freed at the end of this call.
            e->dead = true;
            byTarget.erase(e->target);
            garbage.push_back(e->target);
        }
    }

    void removeMatching(Element* e, int tag, bool all, Garbage& garbage) {
        for (size_t i = 0; i < e->entries.size() && !e->dead; ++i) {
            const Entry& entry = e->entries[i];
            if (entry.removed || entry.action->getTag() != tag) continue;
            markRemoved(e, i, garbage);
            if (!all) return;
        }
    }

    void removeAll(Element* e, Garbage& garbage) {
        for (size_t i = 0; i < e->entries.size() && !e->dead; ++i) markRemoved(e, i, garbage);
    }

    // Erases removed entries and dead elements; only outside an update.
    void sweep(Garbage& garbage) {
        if (updating > 0 || !needsSweep) return;
        needsSweep = false;
        size_t kept = 0;
        for (Element* e : elements) {
            if (sweepEntries(e, garbage)) elements[kept++] = e;
        }
        elements.resize(kept);
    }

    // The same for one element, after a call outside an update that touched only it.
    void sweep(Element* e, Garbage& garbage) {
        if (updating > 0) return;
        if (!sweepEntries(e, garbage)) elements.erase(std::find(elements.begin(), elements.end(), e));
    }

    // False (and the element deleted) when it is dead.
    static bool sweepEntries(Element* e, Garbage& garbage) {
        auto alive = std::remove_if(e->entries.begin(), e->entries.end(), [&garbage](const Entry& entry) {
            if (entry.removed) garbage.push_back(entry.action);
            return entry.removed;
        });
        e->entries.erase(alive, e->entries.end());
        if (!e->dead) return true;
        delete e;
        return false;
    }

    static void releaseAll(Garbage& garbage) {
        for (Ref* object : garbage) object->release();
    }
};

ActionManager::ActionManager() : m_impl(new Impl()) {}

ActionManager::~ActionManager() {
    removeAllActions();
    delete m_impl;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Impl::Element* e = m_impl->find(target);
    if (!e) {
        e = new Impl::Element();
        e->target = target;
        e->paused = paused;
        target->retain();
        m_impl->elements.push_back(e);
        m_impl->byTarget.emplace(target, e);
    } else {
        for (const Impl::Entry& entry : e->entries) {
            if (entry.action == action && !entry.removed) {
                ELOG_WARN("engine", "addAction: the action already runs on this target; ignored");
                return;
            }
        }
    }
    action->retain();
    e->entries.push_back({action, m_impl->updates, false});
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    Impl::Garbage garbage;
    for (Impl::Element* e : m_impl->elements)
        if (!e->dead) m_impl->removeAll(e, garbage);
    m_impl->sweep(garbage);
    Impl::releaseAll(garbage);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    Impl::Garbage garbage;
    m_impl->removeAll(e, garbage);
    m_impl->sweep(e, garbage);
    Impl::releaseAll(garbage);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl::Element* e = m_impl->find(action->getOriginalTarget());
    if (!e) return;
    Impl::Garbage garbage;
    for (size_t i = 0; i < e->entries.size(); ++i) {
        if (e->entries[i].action == action && !e->entries[i].removed) {
            m_impl->markRemoved(e, i, garbage);
            break;
        }
    }
    m_impl->sweep(e, garbage);
    Impl::releaseAll(garbage);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    Impl::Garbage garbage;
    m_impl->removeMatching(e, tag, false, garbage);
    m_impl->sweep(e, garbage);
    Impl::releaseAll(garbage);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    Impl::Garbage garbage;
    m_impl->removeMatching(e, tag, true, garbage);
    m_impl->sweep(e, garbage);
    Impl::releaseAll(garbage);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    const Impl::Element* e = m_impl->find(target);
    if (!e) return nullptr;
    for (const Impl::Entry& entry : e->entries)
        if (!entry.removed && entry.action->getTag() == tag) return entry.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Impl::Element* e = m_impl->find(target);
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Element* e = m_impl->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Element* e = m_impl->find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Impl::Element* e = m_impl->find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    Impl& impl = *m_impl;
    const unsigned long now = ++impl.updates;
    ++impl.updating;
    // Elements and entries added meanwhile are appended; their addedAt keeps them for the next update.
    for (size_t i = 0; i < impl.elements.size(); ++i) {
        Impl::Element* e = impl.elements[i];
        if (e->dead || e->paused) continue;
        // The target lives through the steps even if an action frees its last other reference.
        RefPtr<Node> keepTarget(e->target);
        for (size_t j = 0; j < e->entries.size(); ++j) {
            if (e->dead || e->paused) break;
            // A copy: stepping may grow the vector. The entry keeps its action alive until the sweep.
            const Impl::Entry entry = e->entries[j];
            if (entry.removed || entry.addedAt >= now) continue;
            entry.action->step(dt);
            if (!e->entries[j].removed && entry.action->isDone()) {
                entry.action->stop();
                // At most the target's reference comes back; keepTarget holds it through the loop.
                Impl::Garbage garbage;
                impl.markRemoved(e, j, garbage);
                Impl::releaseAll(garbage);
            }
        }
    }
    --impl.updating;
    Impl::Garbage garbage;
    impl.sweep(garbage);
    Impl::releaseAll(garbage);
}

}  // namespace engine
