/*
 * Builds a layer with two spinning halo sprites at creation and puts a one-item picture menu on
 * top later. init makes the halos; setImgAndCallback makes the menu and may be called again, since
 * it first takes the former menu away while the halos keep turning.
 */
#include "Base/GiftButton.h"

#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Sprite.h"
#include "engine/widgets/Menu.h"

namespace {

const char* const kHaloFile = "ui/main_new/gift_btn_bg.png";

}  // namespace

GiftButton* GiftButton::create() { return engine::createWithInit<GiftButton>(); }

bool GiftButton::init() {
    if (!Layer::init()) return false;
    // Two halos, the first turned by 45 degrees, turning at different speeds.
    const float periods[] = {8, 10};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* halo = engine::Sprite::create(kHaloFile);
        // A halo that cannot be made is left out; the button still initialises without it.
        if (!halo) continue;
        if (i == 0) halo->setRotation(45);
        halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(periods[i], 360)));
        addChild(halo);
    }
    return true;
}

void GiftButton::setImgAndCallback(const std::string& fileName, Callback callback, int tag) {
    // Both pointers are cleared before anything new is made, so if a creation below fails
    // getItem() gives null and not an item that left with its menu.
    if (m_menu) {
        m_menu->removeFromParentAndCleanup(true);
        m_menu = nullptr;
        m_item = nullptr;
    }
    engine::MenuItemImage* item = engine::MenuItemImage::create(fileName, fileName, std::move(callback));
    if (!item) return;
    item->setTag(tag);
    item->setPosition(0, 0);
    engine::Menu* menu = engine::Menu::createWithItem(item);
    if (!menu) return;
    menu->setAnchorPoint(engine::Vec2(0, 0));
    menu->setPosition(0, 0);
    addChild(menu);
    m_menu = menu;
    m_item = item;
}
