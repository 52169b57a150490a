#pragma once
// A group of tab buttons: one is selected (and disabled, so it takes no click) at a time, and the
// owner hears the new index. The owner is held weakly: once it is freed it is no longer called.
#include <functional>
#include <type_traits>
#include <vector>

#include "Base/Button.h"
#include "engine/base/Ref.h"

class ZelqTab : public engine::Ref {
public:
    static ZelqTab* create() { return engine::createWithInit<ZelqTab>(); }
    ~ZelqTab() override;
    bool init() { return true; }

    // A tab button was clicked: selects it when it belongs to the group.
    virtual void changeTab(engine::Ref* button);

    // The owner's member is called with the new index after every change.
    template <typename T, typename M>
    void onTabEvent(T* target, void (M::*member)(int)) {
        static_assert(std::is_base_of<engine::Ref, T>::value, "a callback target is a reference-counted object");
        static_assert(std::is_base_of<M, T>::value, "the member must belong to the target's class");
        m_target = engine::WeakRef<engine::Ref>();
        m_callback = nullptr;
        if (!target || !member) return;
        m_target = engine::WeakRef<engine::Ref>(static_cast<engine::Ref*>(target));
        m_callback = [target, member](int index) { (target->*member)(index); };
    }

    // Appends a tab; its clicks come to changeTab. Null is ignored.
    void addButton(Button* button);
    // Selects tab i; nothing for an index out of range or the current one.
    void setTab(int i);
    // -1 before the first selection.
    int getTab() const { return m_current; }
    int getPrevious() const { return m_previous; }
    bool isClicked() const { return m_clicked; }
    size_t getButtonCount() const { return m_buttons.size(); }
    Button* getButton(int i) const;

    ZelqTab() = default;

protected:
    engine::WeakRef<engine::Ref> m_target;
    std::function<void(int)> m_callback;
    std::vector<engine::RefPtr<Button>> m_buttons;
    int m_previous = -1;
    bool m_clicked = false;
    int m_current = -1;
};
