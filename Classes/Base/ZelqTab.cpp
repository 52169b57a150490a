/*
 * Keeps a group of buttons of which one is selected. A click reaches changeTab, which finds the
 * button's index and passes it to setTab; setTab updates the indices, switches the buttons over
 * and then calls the owner.
 */
#include "Base/ZelqTab.h"

#include "Base/Tools.h"

namespace {
const char* const kTabSound = "sound/54.ogg";
}  // namespace

ZelqTab::~ZelqTab() {
    // Buttons outliving the group must not call into it.
    for (const engine::RefPtr<Button>& button : m_buttons) button->setOnTabClicked(nullptr);
}

void ZelqTab::addButton(Button* button) {
    if (!button) return;
    m_buttons.emplace_back(button);
    // The group owns its buttons, so their handlers hold it weakly; a strong reference would form
    // a cycle and neither side would be freed.
    engine::WeakRef<ZelqTab> self(this);
    button->setOnTabClicked([self](engine::Ref* clicked) {
        if (ZelqTab* tab = self.get()) tab->changeTab(clicked);
    });
}

Button* ZelqTab::getButton(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_buttons.size()) return nullptr;
    return m_buttons[static_cast<size_t>(i)].get();
}

void ZelqTab::changeTab(engine::Ref* button) {
    Tools::getInstance()->playEffect(kTabSound);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].get() != button) continue;
        m_clicked = true;
        setTab(static_cast<int>(i));
        return;
    }
}

void ZelqTab::setTab(int i) {
    if (i < 0 || static_cast<size_t>(i) >= m_buttons.size() || i == m_current) return;
    engine::RefPtr<ZelqTab> keep(this);
    // A first setTab(2) sets both indices to 2, so no button is switched off; setTab(0) then gives
    // previous 2 and current 0.
    if (m_current == -1 && m_previous == -1) {
        m_current = m_previous = i;
    } else {
        m_previous = m_current;
        m_current = i;
    }
    Button* selected = m_buttons[static_cast<size_t>(i)].get();
    selected->setSelect(true);
    selected->setEnabled(false);
    if (m_previous != m_current) {
        if (Button* previous = getButton(m_previous)) {
            previous->setSelect(false);
            previous->setEnabled(true);
        }
    }
    m_clicked = false;
    // The stored call uses a raw pointer to the owner, so the weak reference is tested first.
    if (m_callback && m_target.get()) {
        std::function<void(int)> callback = m_callback;
        callback(m_current);
    }
}
