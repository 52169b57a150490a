/*
 * Sells one prop for gold or diamonds, with a path of its own for the lucky egg. setData points
 * the card at a row, and refreshView updates the count and the price display, also when "41002" is
 * posted. A tap pays at once, with no confirmation: payClicked adds an ordinary prop itself, but
 * hands the egg to randPropsFafang, which draws a prop and shows it. The free-egg flag is kept in
 * ZelqData, not in the card, and decides the price display, the button and whether the egg is
 * charged.
 */
#include "competition/ShopPropsTableCell.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/PropModel.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "competition/ShopCard.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {
// Null while there is no user data or no props, so callers have to check the result.
GamePropsData* ownedProps() {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    return user ? user->m_props : nullptr;
}
const engine::Size kFrame(ShopPropsTableCell::FRAME_WIDTH, ShopPropsTableCell::FRAME_HEIGHT);
const int kRewardDialogId = 30010;
const int kGoldBuyType = 2;
const char* const kGoldIcon = "ui_gonggong_youxiing_jinbi.png";
const char* const kDiamondIcon = "ui_gonggong_zuanshi.png";
}  // namespace

// Listening starts before init has made the labels, which is why refreshView returns early while
// the card has no data.
ShopPropsTableCell::ShopPropsTableCell() {
    engine::NotificationCenter::getInstance()->addObserver(this, &ShopPropsTableCell::refreshView, "41002");
}

ShopPropsTableCell::~ShopPropsTableCell() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool ShopPropsTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_glow = ShopCard::addFrameAndGlow(this, kFrame);
    m_countLabel = ShopCard::addDividerAndOwnedCount(this, kFrame, 0);
    ShopCard::addPrice(this, kFrame, m_priceIcon, m_priceLabel);
    const float priceY = 0.27f * kFrame.height;
    m_freeText = engine::Label::createWithSystemFont(ZelqData::getInstance()->getLanguageText("daydayFree"),
                                                     "DroidSansFallback", 22);
    m_freeText->setPosition(engine::Vec2(0.27f * kFrame.width + 42, priceY + 2));
    // Hidden until refreshView decides; it shows either this text or the price with its icon, not
    // both.
    m_freeText->setVisible(false);
    addChild(m_freeText, 1);
    return true;
}

int ShopPropsTableCell::rowId() const { return Tools::getInstance()->stringToInt(m_data); }

bool ShopPropsTableCell::freeEggOffered() const { return ZelqData::getInstance()->getFreeEgg(); }

void ShopPropsTableCell::setData(const std::string& data) {
    ZelqCell::setData(data);
    PropModel row(rowId());
    if (row.buyType() == 0) return;  // not for sale: the bare card
    engine::SpriteFrame* currency = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        row.buyType() == kGoldBuyType ? kGoldIcon : kDiamondIcon);
    // A reused card may still show the other currency, so picture and scale are both set again for
    // the new row. If the frame is not in the cache, the icon keeps its present picture.
    if (currency) m_priceIcon->setSpriteFrame(currency);
    m_priceIcon->setScale(row.buyType() == kGoldBuyType ? 0.75f : 0.4f);
    m_priceLabel->setString(std::to_string(row.price()));
    refreshView();
    // refreshView makes a button only for an egg that has to be paid for, so other cards get
    // theirs from this call.
    addPayBtn();
    ShopCard::replaceCaption(this, kFrame, rowId());
    ShopCard::replaceIcon(this, kFrame, rowId(), 60, 60);
    ShopCard::runGlow(m_glow);
}

void ShopPropsTableCell::refreshView(engine::Ref*) {
    if (!m_hasData) return;
    if (rowId() != LUCKY_EGG) {
        GamePropsData* props = ownedProps();
        m_countLabel->setString(std::to_string(props ? props->getNumById(rowId()) : 0));
        m_priceLabel->setVisible(true);
        m_priceIcon->setVisible(true);
        m_freeText->setVisible(false);
        return;
    }
    // The egg hatches when it is bought and is not added to the owned props, so there is no stock
    // to count.
    m_countLabel->setString("0");
    const bool free = freeEggOffered();
    m_priceLabel->setVisible(!free);
    m_priceIcon->setVisible(!free);
    m_freeText->setVisible(free);
    // Once the free egg is taken, the yellow claim button has to give way to the green buy button.
    if (!free) addPayBtn();
}

void ShopPropsTableCell::addPayBtn() {
    // Both conditions are needed: the flag is shared through ZelqData, and without the id check
    // ordinary props would show the claim button too.
    const bool claim = rowId() == LUCKY_EGG && freeEggOffered();
    m_payBtn = ShopCard::replacePayButton(this, kFrame,
                                          claim ? "ui_gonggong_daanniu_huangse.png" : "ui_gonggong_daanniu_lvse.png",
                                          claim ? "ui_wenzi_lingqu.png" : "ui_wenzi_goumai.png",
                                          [this]() { payClicked(); });
}

void ShopPropsTableCell::payClicked() {
    const int id = rowId();
    PropModel row(id);
    if (row.buyType() == 0) return;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    if (!user || !user->m_props) return;
    const bool gold = row.buyType() == kGoldBuyType;
    const int price = row.price();
    Tools* tools = Tools::getInstance();
    // The balance comes first, for the egg too: a free egg is not taken while the price is short.
    if ((gold ? user->m_gold : user->m_diamond) < price) {
        data->showUITips(gold ? "ui_gonggong_fuchuang_jinbibuzu.png" : "ui_gonggong_fuchuang_zuanshibuzu.png",
                         ZelqData::TIP_PICTURE, 1);
        tools->playEffect("sound/62.ogg", false, 0.8f, false);
        return;
    }
    tools->playEffect("sound/54.ogg", false, 0.8f, false);
    const std::string reason = "Shop_Buy_prop " + row.name();
    // Captures by reference, which holds because the lambda is only called before this method
    // returns.
    auto pay = [&]() {
        if (gold) user->addGold(-price, reason);
        else user->addDiamond(-price, reason, "Shop_Buy_prop", id, 0);
    };
    if (id != LUCKY_EGG) {
        pay();
        // Adds the row's pack size, not one: with 2 owned and a pack of 3, the count shows 5 after
        // the post below.
        user->m_props->addPropById(id, row.minBuyNums(), "ShopBuy");
        engine::NotificationCenter::getInstance()->postNotification("41002");
    } else {
        if (freeEggOffered()) {
            // The flag must drop before refreshView reads it; that call then brings back the price
            // and the buy button, and the next egg is charged.
            data->setFreeEgg(false);
            refreshView();
        } else {
            pay();
        }
        // Runs for the free and the paid egg alike, and posts "41002" itself, which is why this
        // branch does not.
        randPropsFafang();
    }
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
}

void ShopPropsTableCell::randPropsFafang() {
    GamePropsData* props = ownedProps();
    if (!props) return;
    // The prop is already the player's after this call; the dialog below only displays the id it
    // answered.
    const int drawn = props->addRandProp(1, "eggRand");
    Json::Value reward(Json::objectValue);
    // A drawn id of 5003 gives {"prop":{"id":5003,"num":1}}.
    reward["prop"]["id"] = drawn;
    reward["prop"]["num"] = 1;
    EventData* record = EventData::create();
    record->m_dialogId = kRewardDialogId;
    record->m_showType = 1;
    record->m_param2 = 0;
    // The parent is the current scene and not this card, which the list may reuse for another row.
    record->m_parent = SceneManager::getInstance()->m_curScene;
    record->m_json = Tools::getInstance()->JsonToString(reward);
    DialogManager::getInstance()->createDialog(record);
    ZelqData::getInstance()->showUITips("ui_gonggong_fuchuang_lingquchenggong.png", ZelqData::TIP_PICTURE, 0);
    engine::NotificationCenter::getInstance()->postNotification("41002");
}

void ShopPropsTableCell::jumpRecharge() { ShopCard::openRecharge(); }
