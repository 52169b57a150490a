#pragma once
// Named notifications. Observers are keyed by (target, name, sender): a second observer with the
// same key is refused. Posting runs the matching observers at once, on the posting thread, over a
// snapshot: observers may add or remove observers (themselves included) while it runs, and one
// removed meanwhile is not called.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    // An observer with a sender only hears posts of that object; without one it hears every post.
    bool addObserver(void* target, Callback callback, const std::string& name, Ref* sender = nullptr);
    template <typename T>
    bool addObserver(T* target, void (T::*member)(Ref*), const std::string& name, Ref* sender = nullptr) {
        return addObserver(static_cast<void*>(target), [target, member](Ref* object) { (target->*member)(object); },
                           name, sender);
    }
    void removeObserver(void* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(void* target);
    bool hasObserver(void* target, const std::string& name) const;

    void postNotification(const std::string& name) { postNotification(name, nullptr); }
    void postNotification(const std::string& name, Ref* object);

private:
    struct Observer {
        void* target;
        std::string name;
        Ref* sender;
        Callback callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> m_observers;
};

}  // namespace engine
