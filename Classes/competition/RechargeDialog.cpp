/*
 * Sells diamond packs taken from the prop table. Entering the dialog builds a new layer with one
 * card per pack row. A tap on a card's button goes to rechargeHandler(), which stores the card's
 * index and starts the payment; payCallBack() uses that index to find the row again and credit the
 * diamonds. Both sides take their rows from packRows(), so card and credit match only while its
 * order stays the same. The dialog retains the layer and the tab group and gives them back in
 * releaseParts().
 */
#include "competition/RechargeDialog.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/PayApi.h"
#include "Base/PropModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqTab.h"
#include "competition/BannerAd.h"
#include "competition/ShopCard.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {
// The width equals the step between cards in addCommonLayer(), so neighbours touch without
// overlapping. Five cards run from x 315 to 1140, inside the well that ends at 1153.
const engine::Size kCard(165, 250);

engine::NineSliceSprite* nineSlice(const char* frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    return sprite;
}

// Amounts start right of their icons, so a long number never covers the icon.
engine::Label* amountLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", text);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setScale(0.9f);
    return label;
}
}  // namespace

RechargeDialog* RechargeDialog::create() { return engine::createWithInit<RechargeDialog>(); }

void RechargeDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return RechargeDialog::create(); });
}

// After a normal exit both pointers are already null and nothing is released a second time; this
// call covers a dialog destroyed while it still holds them.
RechargeDialog::~RechargeDialog() { releaseParts(); }

bool RechargeDialog::init() {
    if (!BaseDialog::init()) return false;
    m_packIndex = 0;
    setAutoClose(false);
    return true;
}

// Balances the retains taken in addCommonLayer(). Clearing the pointers lets building, leaving and
// destruction all call this without a double release. The pay buttons were not retained here, so
// their pointers are simply dropped.
void RechargeDialog::releaseParts() {
    if (m_layer) m_layer->release();
    if (m_tab) m_tab->release();
    m_layer = nullptr;
    m_tab = nullptr;
    m_payBtns.clear();
}

// The content is built on entry and not in init(), because onExit() gives up the layer and the tab
// group and a new entry needs them again.
void RechargeDialog::onEnter() {
    BaseDialog::onEnter();
    addCommonLayer();
}

void RechargeDialog::onExit() {
    releaseParts();
    BaseDialog::onExit();
}

bool RechargeDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void RechargeDialog::show(EventData* data) { BaseDialog::show(data); }

// An index means the same row for the cards and for the credit because both come through here.
// Seven matching rows are cut to five, three stay three, and none gives an empty list and no
// cards.
std::vector<int> RechargeDialog::packRows() {
    std::vector<int> rows = PropModel::idsStartingWith('1');
    if (rows.size() > CARD_COUNT) rows.resize(CARD_COUNT);
    return rows;
}

void RechargeDialog::addCommonLayer() {
    releaseParts();
    m_layer = engine::Layer::create();
    // The content holds the layer as well; this extra reference keeps m_layer valid until
    // releaseParts(), even if the content lets go of it first.
    m_layer->retain();
    m_content->addChild(m_layer);
    m_layer->setPosition(m_layer->getPosition() + engine::Vec2(10, -20));

    engine::NineSliceSprite* panel = nineSlice("ui_gonggong_datankuang_di_9s.png", engine::Size(1088, 610));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(engine::Vec2(640, 360));
    m_layer->addChild(panel, -1);
    engine::NineSliceSprite* well = nineSlice("ui_gonggong_candankuang1_9s.png", engine::Size(853, 536));
    well->setAnchorPoint(engine::Vec2(0, 0));
    well->setPosition(engine::Vec2(300, 80));
    m_layer->addChild(well);

    m_tab = ZelqTab::create();
    m_tab->retain();
    // If this button cannot be created it is left out, and the rest of the dialog is still built.
    if (Button* channel = Button::create("ui_gonggong_caidananniu_zhengchang.png", "ui_gonggong_caidananniu_anxia2.png",
                                         "ui_wenzi_MMzhifu.png", "ui_wenzi_MMzhifu_dianjixiaoguo.png")) {
        Tools::placeByCorner(channel, 141, 553);
        m_layer->addChild(channel, 10);
        m_tab->addButton(channel);
    }
    m_tab->onTabEvent(this, &RechargeDialog::switchBtn);

    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    m_layer->addChild(frame, 2);
    engine::Sprite* title = Tools::spriteOfFrame("ui_wenzi_chongzhi.png");
    Tools::placeByCorner(title, 528, 695);
    m_layer->addChild(title, 3);

    // Cards only for the rows there are: a missing row must not sell a pay item for nothing.
    const std::vector<int> rows = packRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        PropModel row(rows[i]);
        engine::NineSliceSprite* card = nineSlice("ui_gonggong_paihangkuang_9s.png", kCard);
        card->setAnchorPoint(engine::Vec2(0, 0));
        card->setPosition(engine::Vec2(315 + 165 * static_cast<float>(i), 295));
        m_layer->addChild(card, 4);
        engine::Sprite* glow = Tools::spriteOfFrame("pbg0.png");
        glow->setPosition(engine::Vec2(82.5f, 155));
        card->addChild(glow);
        ShopCard::runGlow(glow);

        Button* buy = Button::create("ui_gonggong_daanniu_lvse.png");
        buy->setScale(0.78f, true);
        buy->setSurfacePng("ui_wenzi_rmb" + std::to_string(row.price()) + ".png", false);
        buy->setPosition(engine::Vec2(82.5f, buy->getContentSize().height / 2 + 5));
        // The handler captures this copy by value, since the loop is long over when the button is
        // tapped.
        const int index = static_cast<int>(i);
        buy->setOnClicked([this, index]() { rechargeHandler(index); });
        card->addChild(buy, 3);
        m_payBtns.push_back(buy);

        // The picture follows the card's position and not the row's id: the first card uses
        // prop1001.png, the second prop1002.png.
        engine::Sprite* pack = Tools::spriteOfFrame("prop100" + std::to_string(i + 1) + ".png");
        pack->setPosition(engine::Vec2(82.5f, 130 - 5 * static_cast<float>(i) + pack->getContentSize().height / 2));
        card->addChild(pack, 1);

        engine::Sprite* diamond = Tools::spriteOfFrame("ui_gonggong_zuanshi.png");
        diamond->setScale(0.4f);
        diamond->setPosition(engine::Vec2(55.5f, 230));
        card->addChild(diamond, 2);
        engine::Label* amount = amountLabel("x" + std::to_string(row.minBuyNums()));
        amount->setPosition(engine::Vec2(68, 230));
        card->addChild(amount, 2);

        engine::NineSliceSprite* plate = nineSlice("ui_gonggong_heidi.png", engine::Size(147, 40));
        plate->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        plate->setPosition(engine::Vec2(80.5f, 95));
        card->addChild(plate, 2);
        engine::Label* bonusText = engine::Label::createWithTTF(
            ZelqData::getInstance()->getLanguageText("lingzengsong"), "fonts/blackfont.ttf", 20);
        bonusText->setColor(engine::Color3B(255, 251, 232));
        bonusText->setPosition(engine::Vec2(31, 20));
        plate->addChild(bonusText);
        engine::Sprite* bonusDiamond = Tools::spriteOfFrame("ui_gonggong_zuanshi.png");
        bonusDiamond->setScale(0.4f);
        bonusDiamond->setPosition(engine::Vec2(82.5f, 95));
        card->addChild(bonusDiamond, 3);
        engine::Label* bonus = amountLabel("x" + std::to_string(row.giftNum()));
        bonus->setPosition(engine::Vec2(95, 95));
        // A long bonus shrinks to end on its plate instead of running past it.
        const float room = plate->getPositionX() + plate->getContentSize().width / 2 - 4 - bonus->getPositionX();
        // With the plate centred at 80.5 and 147 wide, the room is 80.5 + 73.5 - 4 - 95 = 55. A
        // bonus 80 wide before scaling measures 72 at scale 0.9, so its scale drops to 0.9 * 55 /
        // 72 = 0.6875 and it ends up 55 wide. The left anchor keeps its start in place.
        const float width = bonus->getContentSize().width * bonus->getScaleX();
        if (room > 0 && width > room) bonus->setScale(bonus->getScaleX() * room / width);
        card->addChild(bonus, 3);
    }

    engine::Sprite* divider = Tools::spriteOfFrame("ui_gonggong_fengexian_long.png");
    divider->setPosition(engine::Vec2(745, 270));
    m_layer->addChild(divider, 4);
    if (BannerAd* banner = BannerAd::create()) {
        banner->setPosition(engine::Vec2(319, 100));
        // The high order puts the banner above the cards at 4 and the close button at 100.
        m_layer->addChild(banner, 10000);
    }
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    Tools::placeByCorner(closeButton, 1142, 679);
    closeButton->setOnClicked([this]() { close(); });
    m_layer->addChild(closeButton, 100);
    // Selected last, when the button and the handler are in place. switchBtn() has an empty body,
    // so the cards do not depend on the tab.
    m_tab->setTab(0);
}

// The index is stored before the payment starts because payCallBack() takes no argument and reads
// it from the member. Pay items count from 1, so card 0 asks for item 1. The opener's callback is
// called here whatever the outcome of the payment.
void RechargeDialog::rechargeHandler(int index) {
    m_packIndex = index;
    PayApi::getInstance()->asynPay(this, &RechargeDialog::payCallBack, index + 1);
    if (m_data) m_data->m_callBack1.call();
}

// The rows are read again, and an index outside them ends the call before any credit or success
// picture. The credit is the base amount plus the gift: 100 and 20 add 120 diamonds in one step.
void RechargeDialog::payCallBack() {
    const std::vector<int> rows = packRows();
    if (m_packIndex < 0 || static_cast<size_t>(m_packIndex) >= rows.size()) return;
    PropModel row(rows[static_cast<size_t>(m_packIndex)]);
    ZelqData* data = ZelqData::getInstance();
    if (data->m_userData) data->m_userData->addDiamond(row.minBuyNums() + row.giftNum(), "Recharge", "here is code", 0, 0);
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
}

// The opener's callback and the notification both go out before hide(), so their receivers run
// before the dialog starts to go away.
void RechargeDialog::close() {
    if (m_data) m_data->m_callBack1.call();
    engine::NotificationCenter::getInstance()->postNotification("410019", this);
    hide();
}
