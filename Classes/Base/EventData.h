#pragma once
// The message record: it travels with named notifications and is handed to every dialog's show.
// A new record is already in the autorelease pool, so one that nobody retains is gone when the
// frame ends; a dialog keeps its record from show until hide.
#include <functional>
#include <string>
#include <type_traits>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}  // namespace engine

class EventData : public engine::Ref {
public:
    // A (target, member function) pair. The target is not retained: a pair whose target has
    // been freed is skipped, never called.
    class CallBack {
    public:
        CallBack() = default;
        template <typename T, typename M>
        CallBack(T* target, void (M::*member)()) {
            set(target, member);
        }

        // A null target or member leaves the pair empty.
        template <typename T, typename M>
        void set(T* target, void (M::*member)()) {
            static_assert(std::is_base_of<engine::Ref, T>::value, "a callback target is a reference-counted object");
            static_assert(std::is_base_of<M, T>::value, "the member must belong to the target's class");
            clear();
            if (!target || !member) return;
            m_target = engine::WeakRef<engine::Ref>(static_cast<engine::Ref*>(target));
            m_invoke = [target, member]() { (target->*member)(); };
        }
        void clear();

        // Both halves were given (the target may have been freed since).
        bool isSet() const { return static_cast<bool>(m_invoke); }
        // The target while it lives; null when none was given or it has been freed.
        engine::Ref* getTarget() const { return m_target.get(); }
        // Runs the member on the target when both are set and the target still lives; true when it ran.
        bool call() const;
        bool operator()() const { return call(); }

    private:
        engine::WeakRef<engine::Ref> m_target;
        std::function<void()> m_invoke;
    };

    // Puts the record into the autorelease pool.
    EventData();
    // The same as `new EventData()`: already autoreleased, never autorelease it again.
    static EventData* create() { return new EventData(); }

    int m_dialogId = -1;
    // The node a dialog is added to (not retained).
    engine::Node* m_parent = nullptr;
    int m_param1 = -1;
    int m_param2 = -1;
    // 0 slide, 1 pop, any other value no animation.
    int m_showType = 1;
    std::string m_text;
    std::string m_json;
    int m_value = 0;
    std::function<void(engine::Ref*)> m_callFunc;
    CallBack m_callBack1;
    CallBack m_callBack2;
    CallBack m_callBack3;
    CallBack m_callBack4;

protected:
    // Records live in the pool, never on the stack.
    ~EventData() override;
};
