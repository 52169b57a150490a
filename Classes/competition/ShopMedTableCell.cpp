/*
 * Sells one prop for gold or diamonds once the player has confirmed. init builds the parts,
 * setData points them at a row, and refreshView reads the owned count again when "41002" is
 * posted. payClicked only opens the confirmation box and hands it payHandler, which checks the
 * balance, takes the price, adds the props and posts "41002".
 */
#include "competition/ShopMedTableCell.h"

#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/PropModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "competition/ShopCard.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"

namespace {
const engine::Size kFrame(ShopMedTableCell::FRAME_WIDTH, ShopMedTableCell::FRAME_HEIGHT);
const int kGoldBuyType = 2;
}  // namespace

ShopMedTableCell::ShopMedTableCell() {
    engine::NotificationCenter::getInstance()->addObserver(this, &ShopMedTableCell::refreshView, "41002");
}

// Without this the notification center would keep calling a deleted card.
ShopMedTableCell::~ShopMedTableCell() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool ShopMedTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_glow = ShopCard::addFrameAndGlow(this, kFrame);
    m_countLabel = ShopCard::addDividerAndOwnedCount(this, kFrame, 0);
    ShopCard::addPrice(this, kFrame, m_priceIcon, m_priceLabel);
    ShopCard::replacePayButton(this, kFrame, "ui_gonggong_daanniu_lvse.png", "ui_wenzi_goumai.png",
                               [this]() { payClicked(); });
    return true;
}

void ShopMedTableCell::setData(const std::string& data) {
    ZelqCell::setData(data);
    const int id = Tools::getInstance()->stringToInt(data);
    m_priceLabel->setString(std::to_string(PropModel(id).price()));
    refreshView();
    ShopCard::replaceIcon(this, kFrame, id, 60, 60);
    ShopCard::replaceCaption(this, kFrame, id);
    ShopCard::runGlow(m_glow);
}

void ShopMedTableCell::refreshView(engine::Ref*) {
    // The card listens from its constructor on, so a post can arrive before it has a row or
    // labels.
    if (!m_hasData) return;
    GameUserData* user = ZelqData::getInstance()->m_userData;
    const int id = Tools::getInstance()->stringToInt(m_data);
    m_countLabel->setString(std::to_string(user && user->m_props ? user->m_props->getNumById(id) : 0));
}

void ShopMedTableCell::payClicked() {
    PropModel row(Tools::getInstance()->stringToInt(m_data));
    ZelqData::getInstance()->showPaySecondCon(row.price(), &ShopMedTableCell::payHandler, this, "");
}

void ShopMedTableCell::payHandler() {
    const int id = Tools::getInstance()->stringToInt(m_data);
    PropModel row(id);
    // Type 0 is not for sale, type 2 takes gold, and other types take diamonds.
    if (row.buyType() == 0) return;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    if (!user || !user->m_props) return;
    const bool gold = row.buyType() == kGoldBuyType;
    const int price = row.price();
    // Checked before anything changes, so a refusal leaves balance and props as they were. A
    // balance equal to the price is enough: with a price of 50, 50 passes and 49 does not.
    if ((gold ? user->m_gold : user->m_diamond) < price) {
        data->showPayResultDlg(false, &ShopMedTableCell::jumpRecharge, this);
        return;
    }
    Tools::getInstance()->playEffect("sound/54.ogg", false, 0.8f, false);
    const std::string reason = "Shop_Buy_prop_" + row.name();
    if (gold) user->addGold(-price, reason);
    else user->addDiamond(-price, reason, "Shop_Buy_prop", id, 0);
    user->m_props->addPropById(id, row.minBuyNums(), reason);
    // Must follow addPropById, since the cards read their owned counts again during this post.
    engine::NotificationCenter::getInstance()->postNotification("41002");
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
}

void ShopMedTableCell::jumpRecharge() { ShopCard::openRecharge(); }
