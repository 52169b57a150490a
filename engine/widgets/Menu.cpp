/*
 * Tracks one finger over a layer of pressable items and runs the callback of the item it lifts on.
 * onTouchBegan picks an item and moves the menu from WAITING to TRACKING_TOUCH, onTouchMoved
 * passes the selection between items, and onTouchEnded or onTouchCancelled returns to WAITING.
 * m_selectedItem is a plain pointer shared by these steps, so removing that child or leaving the
 * scene clears it too. Items keep their own enabled and selected flags, and sprite items turn
 * those flags into the one image shown.
 */
#include "engine/widgets/Menu.h"

#include <algorithm>

#include "engine/events/Touch.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Sprite.h"

namespace engine {

// ---- MenuItem ----

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    if (item->initWithCallback(std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    // Positions then mean the item's centre, which the align methods rely on.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_callback = std::move(callback);
    m_enabled = true;
    m_selected = false;
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    RefPtr<MenuItem> self(this);  // the callback may remove the menu
    // Runs a copy, because the callback may replace the item's callback and so destroy the
    // function while it is running.
    const Callback callback = m_callback;
    callback(this);
}

Rect MenuItem::rect() const { return getBoundingBox(); }

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node** slot, Node* image, int z) {
    // Setting the same image again must not go on to remove it, as that could release its last
    // reference.
    if (image == *slot) return;
    if (*slot) removeChild(*slot, true);
    *slot = image;
    if (image) {
        // Anchored at its bottom-left corner, the image covers the item's rectangle from the
        // origin.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, z);
    }
    // Needed for a null image too, so that the normal one comes back if the removed image was
    // showing.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(&m_normal, image, 0);
    // Only the normal image sets the size, and with it the touch area; a larger selected image
    // does not widen it. A null image leaves the last size.
    if (m_normal) setContentSize(m_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(&m_selectedImage, image, 0); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(&m_disabled, image, 0); }

void MenuItemSprite::updateImagesVisibility() {
    // Disabled is decided first: an item both disabled and selected shows its disabled image, or
    // the normal one if it has none, but not the selected one.
    Node* shown = m_normal;
    if (!m_enabled && m_disabled) shown = m_disabled;
    else if (m_enabled && m_selected && m_selectedImage) shown = m_selectedImage;
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The flag must change first, since the image is chosen from it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage, Callback callback) {
    return create(normalImage, selectedImage, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Callback callback) {
    auto* item = new MenuItemImage();
    if (item->initWithNormalImage(normalImage, selectedImage, disabledImage, std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Callback callback) {
    // An empty name becomes a null image, which the sprite item treats as absent.
    auto load = [](const std::string& name) -> Node* { return name.empty() ? nullptr : Sprite::create(name); };
    return initWithNormalSprite(load(normalImage), load(selectedImage), load(disabledImage), std::move(callback));
}

// ---- Menu ----

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithItem(MenuItem* item) { return createWithArray({item}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    // In a 960 by 640 window the menu sits at (480, 320), so an item at (0, 0) appears in the
    // middle of the window.
    setPosition(Vec2(win.width / 2, win.height / 2));
    for (MenuItem* item : items)
        if (item) addChild(item);
    m_enabled = true;
    m_state = State::WAITING;
    setTouchEnabled(true);
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) const {
    // Goes from the last child to the first, so where items overlap the later one gets the touch.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its position, scale and rotation into account.
        const Vec2 local = item->convertToNodeSpace(touch->getLocation());
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    // A second finger is refused while the first is being tracked.
    if (m_state != State::WAITING || !m_visible || !m_enabled) return false;
    // A hidden ancestor hides the menu without changing its own visible flag, so the whole parent
    // chain is checked.
    for (const Node* p = m_parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    m_selectedItem = getItemForTouch(touch);
    // The state has not changed yet, so a touch that misses leaves the menu waiting and is not
    // claimed.
    if (!m_selectedItem) return false;
    m_state = State::TRACKING_TOUCH;
    m_selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (m_state != State::TRACKING_TOUCH) return;
    // Null when the finger is between items. Tracking goes on, so sliding from one item across a
    // gap to another unselects the first, then selects the second.
    MenuItem* current = getItemForTouch(touch);
    if (current == m_selectedItem) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = current;
    if (m_selectedItem) m_selectedItem->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (m_state != State::TRACKING_TOUCH) return;
    // State and selection are reset before the callback runs, so it finds the menu ready for a new
    // touch.
    m_state = State::WAITING;
    if (!m_selectedItem) return;
    // The callback may remove the menu or the item; these references keep both alive until the
    // method returns.
    RefPtr<Menu> self(this);
    RefPtr<MenuItem> item(m_selectedItem);
    m_selectedItem = nullptr;
    item->unselected();
    item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_state = State::WAITING;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Drops the pointer before the child can be freed. Back in WAITING, the menu ignores the
    // remaining moves and the lift of that finger.
    if (child && child == m_selectedItem) {
        m_selectedItem->unselected();
        m_selectedItem = nullptr;
        m_state = State::WAITING;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Leaving the scene in mid-press drops the press without running the callback.
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_state = State::WAITING;
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra gap added after the last item. Two items 40
    // high with padding 5 give -5 + 45 + 45 = 85.
    float height = -padding;
    for (const Node* child : m_children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : m_children) {
        const float h = child->getContentSize().height * child->getScaleY();
        // y is the top edge still free, so the centre is half a height below it. In the same
        // example y starts at 42.5 and the centres land at 22.5 and -22.5.
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (const Node* child : m_children) width += child->getContentSize().width * child->getScaleX() + padding;
    // Runs left to right from the row's left edge. Widths 100 and 60 with padding 10 total 170, so
    // x starts at -85 and the centres are -35 and 55. Hidden children take up space as well.
    float x = -width / 2;
    for (Node* child : m_children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace engine
