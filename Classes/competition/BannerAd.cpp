/*
 * Shows a one-picture banner that sells a prop bundle. A tap runs menuCallback, which plays a
 * sound and starts the payment; payCallBack then adds the props, posts the notice and shows the
 * success tip.
 */
#include "competition/BannerAd.h"

#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/PayApi.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "engine/widgets/Menu.h"

namespace {
// Each id is granted kEach times, so a purchase adds 6 x 5 = 30 props.
const int kBundle[] = {5002, 5005, 5006, 5007, 5008, 5010};
const int kEach = 5;
}  // namespace

BannerAd* BannerAd::create() { return engine::createWithInit<BannerAd>(); }

bool BannerAd::init() {
    if (!engine::Layer::init()) return false;
    const char* picture = "ui/banner/banner_bg.png";
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(picture, picture, [this](engine::Ref* sender) { menuCallback(sender); });
    // A picture that can't be loaded leaves an empty layer, not a failed init.
    if (!item) return true;
    const engine::Size size = item->getContentSize();
    item->setPosition(size.width / 2, size.height / 2);
    engine::Menu* menu = engine::Menu::createWithItem(item);
    if (!menu) return true;
    menu->setPosition(0, 0);
    addChild(menu);
    return true;
}

void BannerAd::menuCallback(engine::Ref*) {
    Tools::getInstance()->playEffect("sound/50.ogg", false, 0.8f, false);
    PayApi::getInstance()->asynPay(this, &BannerAd::payCallBack, PAY_ITEM);
}

void BannerAd::payCallBack() {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // Without a profile the props are skipped, but the notice and tip still follow.
    if (user && user->m_props)
        for (int id : kBundle) user->m_props->addPropById(id, kEach, "ShopAd");
    engine::NotificationCenter::getInstance()->postNotification("41002");
    ZelqData::getInstance()->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
}
