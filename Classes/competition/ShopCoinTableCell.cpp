/*
 * Sells one gold pack per card for real money. init lays out the fixed parts once and leaves the
 * amount and bonus labels empty; setData then fills the card from the row id it is given, so that
 * one card can serve several rows as the list reuses it. A tap goes through payClicked to PayApi
 * with an item number worked out from the row id, and payCallBack adds the gold afterwards. Both
 * steps look the row up again from m_data, so setData has to come before a tap.
 */
#include "competition/ShopCoinTableCell.h"

#include "Base/Button.h"
#include "Base/GameUserData.h"
#include "Base/PayApi.h"
#include "Base/PropModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "competition/ShopCard.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {
const engine::Size kFrame(ShopCoinTableCell::FRAME_WIDTH, ShopCoinTableCell::FRAME_HEIGHT);
const int kFirstRow = 2001;
const int kLastRow = 2004;
const int kRowToPayItem = 1995;

// The anchor is the middle of the left edge, so a longer number grows to the right and keeps its
// distance from the gold icon on its left.
engine::Label* whiteLabel(float scale) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "");
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setScale(scale);
    return label;
}
}  // namespace

int ShopCoinTableCell::payItemOf(int rowId) {
    // Row 2003 gives 2003 - 1995 = 8. The range check stops row 2005 from giving 10; it gives -1,
    // which payClicked and the gold list both take as not for sale.
    return rowId >= kFirstRow && rowId <= kLastRow ? rowId - kRowToPayItem : -1;
}

bool ShopCoinTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_glow = ShopCard::addFrameAndGlow(this, kFrame);
    engine::Sprite* divider = Tools::spriteOfFrame("ui_gonggong_fengexian.png");
    divider->setPosition(engine::Vec2(kFrame.width / 2 - 1, 0.6f * kFrame.height));
    addChild(divider);

    engine::NineSliceSprite* plate = Tools::nineSliceOfFrame("ui_gonggong_heidi.png");
    // The plate is 177 - 18 = 159 wide. Its children are placed from its own lower-left corner, so
    // the icon at y 180 sits well above the 40 px plate.
    plate->setPreferredSize(engine::Size(kFrame.width - 18, 40));
    plate->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    plate->setPosition(engine::Vec2(kFrame.width / 2 - 2, 133));
    addChild(plate, 100);
    engine::Sprite* gold = Tools::spriteOfFrame("ui_gonggong_youxiing_jinbi.png");
    gold->setScale(0.7f);
    gold->setPosition(engine::Vec2(33, 180));
    plate->addChild(gold);
    m_amountLabel = whiteLabel(0.8f);
    m_amountLabel->setPosition(engine::Vec2(40, 175));
    plate->addChild(m_amountLabel);
    engine::Label* bonusText = engine::Label::createWithTTF(ZelqData::getInstance()->getLanguageText("lingzengsong"),
                                                            "fonts/blackfont.ttf", 20);
    bonusText->setColor(engine::Color3B(255, 251, 232));
    bonusText->setPosition(engine::Vec2(32, 20));
    plate->addChild(bonusText);
    engine::Sprite* smallGold = Tools::spriteOfFrame("ui_gonggong_youxiing_jinbi.png");
    smallGold->setScale(0.5f);
    smallGold->setPosition(engine::Vec2(78, 18));
    plate->addChild(smallGold);
    m_bonusLabel = whiteLabel(0.56f);
    m_bonusLabel->setPosition(engine::Vec2(85, 18));
    plate->addChild(m_bonusLabel);

    // One button serves the card for good: the callback holds only the card and finds the row when
    // tapped, so setData need not replace it.
    ShopCard::replacePayButton(this, kFrame, "ui_gonggong_daanniu_lvse.png", "ui_wenzi_goumai.png",
                               [this]() { payClicked(); });
    return true;
}

void ShopCoinTableCell::setData(const std::string& data) {
    ZelqCell::setData(data);
    const int id = Tools::getInstance()->stringToInt(data);
    PropModel row(id);
    m_amountLabel->setString("x" + std::to_string(row.minBuyNums()));
    m_bonusLabel->setString("x" + std::to_string(row.giftNum()));
    // The price is a picture, not a label, so the old one has to go before a reused card gets its
    // new one; otherwise the two would overlap.
    removeChildByTag(TAG_PRICE);
    // The price is part of the frame name: a price of 6 asks for "ui_wenzi_rmb6.png", so a new
    // price in the table needs a picture of its own.
    engine::Sprite* price = Tools::spriteOfFrame("ui_wenzi_rmb" + std::to_string(row.price()) + ".png");
    price->setPosition(engine::Vec2(90, 0.27f * kFrame.height));
    addChild(price, 3, TAG_PRICE);
    ShopCard::replaceCaption(this, kFrame, id);
    ShopCard::replaceIcon(this, kFrame, id, 43, 45);
    ShopCard::runGlow(m_glow);
}

void ShopCoinTableCell::payClicked() {
    const int item = payItemOf(Tools::getInstance()->stringToInt(m_data));
    // A row without a pay item starts no payment.
    if (item < 0) return;
    PayApi::getInstance()->asynPay(this, &ShopCoinTableCell::payCallBack, item);
}

void ShopCoinTableCell::payCallBack() {
    PropModel row(Tools::getInstance()->stringToInt(m_data));
    Tools::getInstance()->playEffect("sound/54.ogg", false, 0.8f, false);
    ZelqData* data = ZelqData::getInstance();
    // The bonus is added in the same step as the amount: a pack of 1000 with a gift of 200 adds
    // 1200.
    if (data->m_userData) data->m_userData->addGold(row.minBuyNums() + row.giftNum(), "Shop Buy Coin");
    // Posted after the gold is added, so that observers reading the balance find the new one.
    engine::NotificationCenter::getInstance()->postNotification("41002");
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
}

void ShopCoinTableCell::jumpRecharge() { ShopCard::openRecharge(); }
