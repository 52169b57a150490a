#pragma once
// In-run toast tips: owns the toasts' sprite sheet, counts the toasts on screen and stacks new
// ones downwards from the right edge of the screen.
#include <string>
#include <vector>

#include "Base/ZelqGameTips.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}

class ZelqGameTipsManager {
public:
    static ZelqGameTipsManager* getInstance();
    // Deletes the manager; the next getInstance() makes a new one.
    static void destroyZelqGameTipsManager();

    // Shows a toast of `kind` (0..18) with the number `text` (empty for none) on `parent`;
    // the target's method runs when it ends. No parent: nothing happens.
    template <typename T>
    void createZelqTips(unsigned kind, const std::string& text, engine::Node* parent, T* target,
                        void (T::*method)()) {
        if (!parent) return;
        ZelqGameTips* tips = createTips(kind, text, parent);
        if (tips) tips->setEndCallBack(target, method);
    }
    void createZelqTips(unsigned kind, const std::string& text, engine::Node* parent, std::nullptr_t = nullptr,
                        std::nullptr_t = nullptr) {
        createTips(kind, text, parent);
    }

    // Where the next toast's right-middle point goes.
    engine::Vec2 getLoadingTipsPos() const;
    // A toast has ended: its entry leaves the list; a clear screen starts the stack again.
    void destroyCallBack(ZelqGameTips* tips);
    // Moves every listed toast 60 px up and resets the count to their number.
    void moveAllTips();

    int getCount() const { return m_count; }
    const std::vector<ZelqGameTips*>& getTips() const { return m_tips; }

    // Drops a toast that is going away without ending (safe without a manager).
    static void forgetTips(ZelqGameTips* tips);

private:
    ZelqGameTipsManager();
    ~ZelqGameTipsManager();
    ZelqGameTipsManager(const ZelqGameTipsManager&) = delete;
    ZelqGameTipsManager& operator=(const ZelqGameTipsManager&) = delete;

    // The placed toast, or null without a parent.
    ZelqGameTips* createTips(unsigned kind, const std::string& text, engine::Node* parent);
    void removeEntry(ZelqGameTips* tips);

    static ZelqGameTipsManager* s_instance;

    int m_count = 0;
    std::vector<ZelqGameTips*> m_tips;  // on screen, in order of creation; owned by their parents
};
