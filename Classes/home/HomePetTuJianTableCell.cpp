/*
 * Draws one handbook card from a JSON record and lets the player obtain the pet. setData stores
 * the record and refreshCell builds the card from it, choosing picture, caption and button by pet
 * id and ownership. A tap either trades fragments for the pet in bottomBtnHandler or opens another
 * dialog in goCharge. A successful trade changes the profile first and then posts "40011", which
 * brings the cards back through refreshCell.
 */
#include "home/HomePetTuJianTableCell.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"

namespace {

const engine::Vec2 kBottomCentre(0.5f, 0.0f);

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

// A missing profile or pet list counts as not owning the pet.
bool owns(int id) {
    GameUserData* user = profile();
    return user && user->m_pets && user->m_pets->checkIdIsExit(id);
}

// Gives -1 when there is no profile or fragment store, which differs from holding 0 fragments.
int fragmentsOf(int id) {
    GameUserData* user = profile();
    return user && user->m_pieces ? user->m_pieces->getPieceById(id) : -1;
}

// Takes the pointer by reference so that it also becomes null. refreshCell relies on this to tell
// whether a caption was made in the current pass.
template <typename T>
void removeNode(T*& node) {
    if (node) node->removeFromParentAndCleanup(true);
    node = nullptr;
}

}  // namespace

HomePetTuJianTableCell::HomePetTuJianTableCell() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Both notifications lead to the same full refresh; the sender is ignored.
    centre->addObserver(this, &HomePetTuJianTableCell::refreshCell, "41009");
    centre->addObserver(this, &HomePetTuJianTableCell::refreshCell, "40011");
}

HomePetTuJianTableCell::~HomePetTuJianTableCell() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // Matches the retain in addCommonLayer; the pointer is null if init never got that far.
    if (m_sparkleAnimation) m_sparkleAnimation->release();
}

bool HomePetTuJianTableCell::init() {
    if (!ZelqCell::init()) return false;
    addCommonLayer();
    return true;
}

// Builds the parts that stay for the life of the cell; whatever depends on the pet is made in
// refreshCell.
void HomePetTuJianTableCell::addCommonLayer() {
    m_card = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    m_card->setPreferredSize(engine::Size(190, 285));
    m_card->setAnchorPoint(engine::Vec2::ZERO);
    // The card is raised by 50 to leave room below it for the button, which hangs on the cell
    // itself and not on the card.
    m_card->setPosition(engine::Vec2(0, 50));
    addChild(m_card);
    const engine::Size size = m_card->getContentSize();
    m_sparkle = Tools::spriteOfFrame("pbg0.png");
    m_sparkle->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_sparkle->setPosition(engine::Vec2(7, size.height - 20));
    m_card->addChild(m_sparkle);
    m_sparkleAnimation = Tools::animationOfFrames("pbg%d.png", 0, 14, 1.0f / 15);
    m_sparkleAnimation->retain();
    // With no frames found there is nothing to loop, so no action is started.
    if (m_sparkleAnimation->getFrameCount() > 0)
        m_sparkle->runAction(engine::RepeatForever::create(engine::Animate::create(m_sparkleAnimation)));
    m_petBackground = Tools::spriteOfFrame("ui_gonggong_chongwubeijin.png");
    m_petBackground->setAnchorPoint(kBottomCentre);
    m_petBackground->setPosition(engine::Vec2(size.width / 2, 0.4f * size.height));
    m_card->addChild(m_petBackground, 1);
}

void HomePetTuJianTableCell::setData(const std::string& record) {
    // refreshCell reads m_data, so the base class has to take the record first.
    ZelqCell::setData(record);
    refreshCell(nullptr);
}

void HomePetTuJianTableCell::refreshCell(engine::Ref*) {
    // The observers are added in the constructor, so a notification may come before init has made
    // the card.
    if (!m_card) return;
    m_sparkle->stopAllActions();
    m_sparkle->setVisible(false);
    removeNode(m_attribute);
    removeNode(m_name);
    removeNode(m_picture);
    removeNode(m_plate);
    removeNode(m_count);
    removeNode(m_caption);
    removeNode(m_button);

    const Json::Value record = safeJson::objectFromText(m_data);
    const int id = safeJson::memberInt(record, "id");
    // The number of fragments the pet costs; it is both displayed in the count and compared in
    // bottomBtnHandler.
    const int need = safeJson::memberInt(record, "maxFragmentNum");
    const bool owned = owns(id);
    const engine::Size size = m_card->getContentSize();
    const float w = size.width;
    const float h = size.height;
    m_petBackground->setSpriteFrame(safeJson::memberText(record, "bgRes"));
    m_petBackground->setVisible(true);

    m_attribute = Tools::spriteOfFrame(safeJson::memberText(record, "shuxiniconRes"));
    m_attribute->setAnchorPoint(kBottomCentre);
    // Positions are shares of the card's size. At 190 by 285 this icon is centred at x 35 with its
    // lower edge at about 242, and the name beside it at x 107.
    m_attribute->setPosition(engine::Vec2(w / 2 - 60, 0.85f * h));
    m_card->addChild(m_attribute, 2);
    m_name = Tools::spriteOfFrame(safeJson::memberText(record, "nameTopRes"));
    m_name->setScale(0.85f);
    m_name->setAnchorPoint(kBottomCentre);
    m_name->setPosition(engine::Vec2(w / 2 + 12, 0.85f * h));
    m_card->addChild(m_name, 2);
    // A pet that is not owned shows the record's "jianyin" picture in place of its normal one.
    m_picture = Tools::spriteOfFrame(safeJson::memberText(record, owned ? "imgRes" : "jianyin"));
    m_picture->setAnchorPoint(kBottomCentre);
    m_picture->setPosition(engine::Vec2(w / 2, 0.25f * h));
    m_card->addChild(m_picture, 2);
    m_plate = Tools::nineSliceOfFrame("ui_gonggong_xiaocandankuang2_9s.png");
    m_plate->setPreferredSize(engine::Size(150, 40));
    m_plate->setAnchorPoint(kBottomCentre);
    m_plate->setPosition(engine::Vec2(w / 2, 0.07f * h));
    m_card->addChild(m_plate, 2);

    m_button = Button::create("ui_gonggong_daanniu_lvse.png");
    m_button->setAnchorPoint(kBottomCentre);
    // With the anchor at the bottom centre, an x of half the button's width lines its left edge up
    // with the cell's.
    m_button->setPosition(engine::Vec2(m_button->getContentSize().width / 2, -2));
    addChild(m_button, 3);
    // Held and needed fragments, so 12 held of 20 passes 12 and 20 to the text. It is displayed
    // only for an unowned pet outside ids 1 to 4.
    const std::string count = ZelqData::getInstance()->formatLanguageText(
        "jieshu", {owned ? need : fragmentsOf(id), need});
    // Ownership is tested before the id ranges, so an owned pet 6 gets no usable button although
    // it lies in the exchange range.
    if (owned) {
        m_button->setSurfacePng("ui_wenzi_yilingqu.png");
        m_button->setScale(0.8f, true);
        m_button->setEnabled(false);
        m_button->setVisible(false);
    } else if (id >= 5 && id <= 7) {
        m_button->setSurfacePng("ui_wenzi_suipianduihuan.png");
        m_button->setScale(0.8f, true);
        // The button is our descendant.
        m_button->setOnClicked([this]() { bottomBtnHandler(); });
    } else if (id >= 8 && id <= 10) {
        m_button->setSurfacePng("ui_wenzi_qianwangchongzhi.png");
        m_button->setScale(0.8f, true);
        m_button->setOnClicked([this]() { goCharge(); });
    } else {
        m_button->setEnabled(false);
        m_button->setVisible(false);
    }
    const engine::Size plate = m_plate->getContentSize();
    // Pets 1 to 4 get this caption whether owned or not, so the test comes before the one for
    // ownership.
    if (id >= 1 && id <= 4) {
        m_caption = Tools::spriteOfFrame("ui_wenzi_morensiyang.png");
    } else if (owned) {
        m_caption = Tools::spriteOfFrame("ui_wenziyisiyang.png");
    } else {
        engine::Label* label = engine::Label::createWithBMFont("fonts/yellowFont.fnt", count);
        label->setScale(0.75f);
        label->setPosition(engine::Vec2(plate.width / 2, plate.height / 2 + 4));
        m_plate->addChild(label, 1);
        m_count = label;
    }
    // Null when the fragment count was put on the plate instead.
    if (m_caption) {
        m_caption->setPosition(engine::Vec2(plate.width / 2, plate.height / 2 - 1));
        m_plate->addChild(m_caption, 1);
    }
}

// Trades fragments for the pet. All conditions are checked before anything changes, so a refused
// trade shows a tip and leaves the profile as it was.
void HomePetTuJianTableCell::bottomBtnHandler() {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = profile();
    // The card's own record supplies only the number of the stored record; the pet id and the
    // price are taken from the stored one.
    const int n = safeJson::memberInt(safeJson::objectFromText(m_data), "coutId");
    // The stored record, read afresh: the card's copy may be older.
    const Json::Value record =
        safeJson::objectFromText(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::pet(n)));
    const int id = safeJson::memberInt(record, "id");
    const int need = safeJson::memberInt(record, "maxFragmentNum");
    // fragmentsOf copes with a missing profile itself, so it can be called ahead of the check on
    // user.
    const int held = fragmentsOf(id);
    // Holding exactly the needed number is enough. The ownership test stops a second trade for the
    // same pet, for instance when the card has not been refreshed yet.
    if (!user || !user->m_pets || !user->m_pieces || held < need || owns(id)) {
        data->showUITips(data->getLanguageText("tujiangetfailed"), ZelqData::TIP_TEXT, 0);
        return;
    }
    user->m_pets->updatePets(id, 0);
    // The fragments spent are stored and told to the server like the pet they bought.
    user->m_pieces->updatePiece(id, held - need);
    EventData* show = EventData::create();
    show->m_dialogId = 40011;
    show->m_param1 = 0;
    // Tells the dialog which pet was just obtained.
    show->m_param2 = id;
    show->m_showType = 1;
    show->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(show);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification("41005", nullptr);
    // These cards listen to "40011". It is posted after both updates, so they read the new
    // ownership and fragment count.
    centre->postNotification("40011", nullptr);
}

// Only opens dialog 30006 over the current scene; neither the profile nor this card is changed
// here.
void HomePetTuJianTableCell::goCharge() {
    EventData* record = EventData::create();
    record->m_dialogId = 30006;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}
