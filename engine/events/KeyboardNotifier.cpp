/*
 * Keeps a list of delegates and passes each keyboard change to them in turn. The four notify
 * functions first store the frame and the shown flag, then hand the matching callback to notify,
 * which walks a copy of the list and checks each entry against the live one. Delegates take
 * themselves off the list when destroyed.
 */
#include "engine/events/KeyboardNotifier.h"

#include <algorithm>

namespace engine {
namespace {
KeyboardNotifier* g_notifier = nullptr;
}

KeyboardDelegate::~KeyboardDelegate() {
    // No notifier is created just to leave it.
    if (g_notifier) g_notifier->removeDelegate(this);
}

void KeyboardDelegate::keyboardWillShow(const KeyboardInfo&) {}
void KeyboardDelegate::keyboardDidShow(const KeyboardInfo&) {}
void KeyboardDelegate::keyboardWillHide(const KeyboardInfo&) {}
void KeyboardDelegate::keyboardDidHide(const KeyboardInfo&) {}

KeyboardNotifier* KeyboardNotifier::getInstance() {
    if (!g_notifier) g_notifier = new KeyboardNotifier();
    return g_notifier;
}

void KeyboardNotifier::destroyInstance() {
    delete g_notifier;
    g_notifier = nullptr;
}

void KeyboardNotifier::addDelegate(KeyboardDelegate* delegate) {
    // Adding a delegate twice keeps its first place and serial, so it is called once per
    // notification.
    if (!delegate || hasDelegate(delegate)) return;
    m_delegates.push_back({delegate, ++m_serial});
}

void KeyboardNotifier::removeDelegate(KeyboardDelegate* delegate) {
    m_delegates.erase(std::remove_if(m_delegates.begin(), m_delegates.end(),
                                     [delegate](const Entry& e) { return e.delegate == delegate; }),
                      m_delegates.end());
}

bool KeyboardNotifier::hasDelegate(const KeyboardDelegate* delegate) const {
    return std::any_of(m_delegates.begin(), m_delegates.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate; });
}

void KeyboardNotifier::notify(void (KeyboardDelegate::*callback)(const KeyboardInfo&), const KeyboardInfo& info) {
    // A copy of the info too: a delegate may trigger the next notification from inside this one.
    const KeyboardInfo sent = info;
    // Callbacks may add or remove delegates, which would invalidate iterators into m_delegates.
    const std::vector<Entry> snapshot = m_delegates;
    for (const Entry& entry : snapshot) {
        // Looked up again before each call, since an earlier callback may have destroyed this
        // delegate. One added with serial 1, then removed and re-added as 2, no longer matches its
        // snapshot entry and is skipped this time.
        const bool stillThere = std::any_of(m_delegates.begin(), m_delegates.end(), [&entry](const Entry& e) {
            return e.delegate == entry.delegate && e.serial == entry.serial;
        });
        if (stillThere) (entry.delegate->*callback)(sent);
    }
}

void KeyboardNotifier::notifyWillShow(const KeyboardInfo& info) {
    // Stored before the callbacks run, so a delegate that asks the notifier from inside one reads
    // the new state.
    m_info = info;
    m_shown = true;
    notify(&KeyboardDelegate::keyboardWillShow, info);
}

void KeyboardNotifier::notifyDidShow(const KeyboardInfo& info) {
    m_info = info;
    m_shown = true;
    notify(&KeyboardDelegate::keyboardDidShow, info);
}

void KeyboardNotifier::notifyWillHide(const KeyboardInfo& info) {
    m_info = info;
    // Already false here, though the hide animation may still be running.
    m_shown = false;
    notify(&KeyboardDelegate::keyboardWillHide, info);
}

void KeyboardNotifier::notifyDidHide(const KeyboardInfo& info) {
    m_info = info;
    m_shown = false;
    notify(&KeyboardDelegate::keyboardDidHide, info);
}

}  // namespace engine
