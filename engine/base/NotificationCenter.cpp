/*
 * Keeps observers in one list, in the order they were added, and runs the matching ones before a
 * post returns. An entry is shared between the list and the snapshots of posts in progress.
 * Removal therefore does two things: the removed flag stops posts already running, and the erase
 * hides the entry from later ones.
 */
#include "engine/base/NotificationCenter.h"

#include <algorithm>

namespace engine {
namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!g_center) g_center = new NotificationCenter();
    return g_center;
}

void NotificationCenter::destroyInstance() {
    delete g_center;
    g_center = nullptr;
}

bool NotificationCenter::addObserver(void* target, Callback callback, const std::string& name, Ref* sender) {
    // The sender is part of the key, so one target can watch a name once for all objects and again
    // for a particular one.
    for (const auto& o : m_observers)
        if (!o->removed && o->target == target && o->name == name && o->sender == sender) return false;
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->sender = sender;
    observer->callback = std::move(callback);
    m_observers.push_back(std::move(observer));
    return true;
}

// The sender is not compared: the target loses its observers of this name for whatever sender they
// were added.
void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (auto& o : m_observers)
        if (o->target == target && o->name == name) o->removed = true;
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [](const std::shared_ptr<Observer>& o) { return o->removed; }),
                      m_observers.end());
}

int NotificationCenter::removeAllObservers(void* target) {
    int removed = 0;
    for (auto& o : m_observers) {
        if (o->target == target) {
            o->removed = true;
            ++removed;
        }
    }
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [](const std::shared_ptr<Observer>& o) { return o->removed; }),
                      m_observers.end());
    return removed;
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    for (const auto& o : m_observers)
        if (o->target == target && o->name == name) return true;
    return false;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    std::vector<std::shared_ptr<Observer>> snapshot;
    // Senders match by address, so a post with a null object reaches just the observers added
    // without a sender.
    for (const auto& o : m_observers)
        if (o->name == name && (o->sender == nullptr || o->sender == object)) snapshot.push_back(o);
    for (const auto& o : snapshot) {
        if (o->removed) continue;
        Callback callback = o->callback;
        callback(object);
    }
}

}  // namespace engine
