#pragma once
// Image menus: a layer of items that a finger presses. The menu claims (and swallows) a touch that
// starts on an enabled, visible item, shows that item selected while the finger stays on it, and
// runs the item's callback when the finger lifts on it.
#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/Layer.h"

namespace engine {

// A node that can be pressed; placed by its centre, its content is its rectangle.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = nullptr);
    bool init() override;
    virtual bool initWithCallback(Callback callback);

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // Runs the callback with this item, when enabled.
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The item's rectangle in its parent's space.
    Rect rect() const;

    MenuItem() = default;

protected:
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// Shows the normal image, the selected one while pressed and the disabled one while disabled
// (each falling back to the normal one). The item's size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback = nullptr);
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    MenuItemSprite() = default;

protected:
    void replaceImage(Node** slot, Node* image, int z);
    void updateImagesVisibility();

    Node* m_normal = nullptr;  // children
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// A sprite item from image files (an empty name gives no image for that state).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 Callback callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Callback callback = nullptr);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, Callback callback);

    MenuItemImage() = default;
};

class Menu : public Layer {
public:
    // Vertical and horizontal spacing of align*.
    static constexpr float kDefaultPadding = 5.0f;

    // Window-sized and placed at the window's centre, as menus are; items are placed from there.
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <typename... Items>
    static Menu* create(MenuItem* item, Items*... items) {
        return createWithArray(std::vector<MenuItem*>{item, items...});
    }
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Centres the items in a column (row) around the menu's origin.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

    // The item under a finger, or null.
    MenuItem* getItemForTouch(Touch* touch) const;
    MenuItem* getSelectedItem() const { return m_selectedItem; }

    Menu() = default;

protected:
    enum class State { WAITING, TRACKING_TOUCH };

    bool m_enabled = true;
    State m_state = State::WAITING;
    MenuItem* m_selectedItem = nullptr;  // one of the children
};

}  // namespace engine
