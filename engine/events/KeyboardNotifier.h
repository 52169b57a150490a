#pragma once
// Tells text entry boxes when the on-screen keyboard comes and goes, so they can move out of its
// way. The platform host calls the notify functions; render thread only.
#include <vector>

#include "engine/base/Types.h"

namespace engine {

struct KeyboardInfo {
    Rect begin;  // the keyboard's frame before the animation, in design coordinates
    Rect end;    // and after it
    float duration = 0.0f;  // seconds the animation takes
};

// Every callback does nothing unless overridden. A delegate leaves the notifier when destroyed.
class KeyboardDelegate {
public:
    virtual ~KeyboardDelegate();
    virtual void keyboardWillShow(const KeyboardInfo& info);
    virtual void keyboardDidShow(const KeyboardInfo& info);
    virtual void keyboardWillHide(const KeyboardInfo& info);
    virtual void keyboardDidHide(const KeyboardInfo& info);
};

class KeyboardNotifier {
public:
    static KeyboardNotifier* getInstance();
    // Not from inside a notification.
    static void destroyInstance();

    // Delegates are not owned and are told in the order added. Adding or removing one while a
    // notification runs is safe: one removed is not called again, one added waits for the next.
    void addDelegate(KeyboardDelegate* delegate);
    void removeDelegate(KeyboardDelegate* delegate);
    bool hasDelegate(const KeyboardDelegate* delegate) const;

    void notifyWillShow(const KeyboardInfo& info);
    void notifyDidShow(const KeyboardInfo& info);
    void notifyWillHide(const KeyboardInfo& info);
    void notifyDidHide(const KeyboardInfo& info);

    // Shown from will-show until will-hide; a box opened meanwhile can read where the keyboard is.
    bool isKeyboardShown() const { return m_shown; }
    const KeyboardInfo& getKeyboardInfo() const { return m_info; }

private:
    KeyboardNotifier() = default;
    struct Entry {
        KeyboardDelegate* delegate;
        unsigned long serial;  // tells a delegate re-added at the same address from the old one
    };
    void notify(void (KeyboardDelegate::*callback)(const KeyboardInfo&), const KeyboardInfo& info);

    std::vector<Entry> m_delegates;
    unsigned long m_serial = 0;
    KeyboardInfo m_info;
    bool m_shown = false;
};

}  // namespace engine
