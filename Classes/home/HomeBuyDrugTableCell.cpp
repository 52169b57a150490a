/*
 * Draws one medicine card and carries out the drinking of a medicine. setData fills the pictures
 * from the medicine's model and then calls refreshView, which sets the parts that change later:
 * the selection look and the owned count. drink is static, so a card and other screens share the
 * same checks; it updates the profile first and then posts notifications. Each card observes
 * "41002", so after a drink the cards redraw themselves from the stored values.
 */
#include "home/HomeBuyDrugTableCell.h"

#include <algorithm>

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/PropModel.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

// Compared with the stored use count before it is raised: counts 0, 1 and 2 let a drink through, 3
// stops it.
const int kDailyMedicines = 3;

// The normal and the selected frame share the centre (90, 240), so showSelection can swap them in
// place although the selected one is slightly larger.
engine::NineSliceSprite* frameOf(const char* frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(engine::Vec2(90, 240));
    return sprite;
}

void openShop(int tab) {
    EventData* record = EventData::create();
    record->m_dialogId = 30003;
    record->m_param1 = tab;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

}  // namespace

// Observing starts before init and setData have run, so a "41002" may reach a card without data;
// refreshView returns early in that case.
HomeBuyDrugTableCell::HomeBuyDrugTableCell() {
    engine::NotificationCenter::getInstance()->addObserver(this, &HomeBuyDrugTableCell::refreshView, "41002");
}

// The centre would otherwise go on calling a destroyed card.
HomeBuyDrugTableCell::~HomeBuyDrugTableCell() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool HomeBuyDrugTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_frame = frameOf("ui_gonggong_paihangkuang_9s.png", engine::Size(180, 380));
    addChild(m_frame);
    m_selectedFrame = frameOf("ui_gonggong_paihangkuang_9s_xuanzhong.png", engine::Size(185, 390));
    m_selectedFrame->setVisible(false);
    addChild(m_selectedFrame);
    m_layer = engine::Layer::create();
    const engine::Size size(180, 380);
    m_layer->setContentSize(size);
    // With its anchor in force, the layer is placed and scaled about its middle, so the 1.05 of
    // showSelection grows the card evenly. Its centre is (90, 190 + 50), the same as that of the
    // frames.
    m_layer->ignoreAnchorPointForPosition(false);
    m_layer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_layer->setPosition(engine::Vec2(size.width / 2, size.height / 2 + 50));
    addChild(m_layer, 1);
    m_glow = Tools::spriteOfFrame("pbg0.png");
    m_glow->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_glow->setPosition(engine::Vec2(7, size.height - 100));
    m_layer->addChild(m_glow);
    m_name = Tools::spriteOfFrame("ui_wenzi_dazenglingyaoji.png");
    m_name->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_name->setPosition(engine::Vec2(size.width / 2, size.height - 10));
    m_layer->addChild(m_name, 1);
    m_ageChange = Tools::spriteOfFrame("ui_gonggong_+1sui.png");
    m_ageChange->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_ageChange->setPosition(engine::Vec2(size.width / 2, size.height - 40));
    m_layer->addChild(m_ageChange, 1);
    m_icon = Tools::spriteOfFrame("ui_wenzi_dazenglingyaoji.png");
    m_icon->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    m_layer->addChild(m_icon, 1);
    engine::NineSliceSprite* plate = Tools::nineSliceOfFrame("ui_gonggong_xiaocandankuang2_9s.png");
    plate->setPreferredSize(engine::Size(150, 40));
    plate->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    plate->setPosition(engine::Vec2(size.width / 2 - 2.5f, 0.07f * size.height));
    m_layer->addChild(plate, 1);
    engine::Sprite* owned = Tools::spriteOfFrame("ui_gonggong_dangqianyongyou.png");
    owned->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    owned->setPosition(engine::Vec2(5, 20));
    plate->addChild(owned);
    m_count = engine::Label::createWithBMFont("fonts/yellowFont.fnt", "0");
    m_count->setScale(0.65f);
    m_count->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    m_count->setPosition(engine::Vec2(5 + owned->getContentSize().width + 12, 23));
    plate->addChild(m_count);
    return true;
}

void HomeBuyDrugTableCell::setData(const std::string& id) {
    ZelqCell::setData(id);
    PropModel medicine(Tools::getInstance()->stringToInt(id));
    m_name->setSpriteFrame(medicine.getNameImageRes());
    m_ageChange->setSpriteFrame(medicine.getAgeChangeRes());
    m_icon->setSpriteFrame(medicine.icon());
    // A card may be given data more than once; without this, every call would add another endless
    // glow to the one already running.
    m_glow->stopAllActions();
    engine::Animation* glow = Tools::animationOfFrames("pbg%d.png", 0, 14, 1.0f / 15);
    // An animation without frames is not run, and the glow picture then stands still.
    if (glow->getFrameCount() > 0) m_glow->runAction(engine::RepeatForever::create(engine::Animate::create(glow)));
    refreshView(nullptr);
}

void HomeBuyDrugTableCell::showSelection() {
    // The selection is compared by medicine id, not by the card's place in the list.
    const bool selected = Tools::getInstance()->stringToInt(m_data) == ZelqData::getInstance()->getHomeSelMedId();
    m_frame->setVisible(!selected);
    m_selectedFrame->setVisible(selected);
    m_layer->setScale(selected ? 1.05f : 1.0f);
}

void HomeBuyDrugTableCell::refreshView(engine::Ref*) {
    if (!hasData()) return;
    showSelection();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // A missing profile or missing props count as owning none.
    const int owned = user && user->m_props ? user->m_props->getNumById(Tools::getInstance()->stringToInt(m_data)) : 0;
    m_count->setString(std::to_string(owned));
}

bool HomeBuyDrugTableCell::drink(int id) {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    // Stock is tested before the daily limit: a player with no medicine left gets the shop even
    // when the limit is reached. Both tests come before any change, so a refused drink costs
    // nothing.
    if (!user || !user->m_props || user->m_props->getNumById(id) < 1) {
        openShop(2);
        return false;
    }
    if (data->getNativeInteger(StoreKey::USE_MED_COUNT, StoreKey::DEFAULT_USE_MED_COUNT) >= kDailyMedicines) {
        data->showUITips("ui_gongong_fuchuang_keyaoguoduo.png", ZelqData::TIP_PICTURE, 0);
        Tools::getInstance()->playEffect("sound/62.ogg", false, 0.8f);
        return false;
    }
    Tools::getInstance()->playEffect("sound/32.ogg", false, 0.8f);
    data->setNativeInteger(StoreKey::USE_MED_COUNT,
                           data->getNativeInteger(StoreKey::USE_MED_COUNT, StoreKey::DEFAULT_USE_MED_COUNT) + 1);
    GameConfigs* configs = data->m_gameConfigs;
    JsonReader* props = configs ? configs->m_props : nullptr;
    JsonReader* ages = configs ? configs->m_explevel : nullptr;
    if (props && ages && ages->getRowCount() > 0) {
        // At age 20 a medicine with addAge 5 and lifeRegen 0 aims at 25; one with addAge 0 and
        // lifeRegen 3 aims at 17.
        int target = user->m_age + props->getIntByIDAndKey(id, "addAge") - props->getIntByIDAndKey(id, "lifeRegen");
        // A target past the table keeps to its rows, so the experience is never reset.
        const std::vector<int> rows = ages->getAllIds();
        // If the rows ran from 1 to 60, a target of 63 would become 60 and one of -2 would become
        // 1. min_element and max_element need a list that is not empty, hence the row count test
        // above.
        target = std::max(*std::min_element(rows.begin(), rows.end()),
                          std::min(target, *std::max_element(rows.begin(), rows.end())));
        // The age is moved through experience: the amount passed is the gap to the target row.
        // With 1200 now and 1500 in the row it is 300; for a younger target it is negative.
        user->addExp(ages->getIntByIDAndKey(target, "exp") - user->m_exp);
    }
    // Taken before the notifications go out, so that observers read the reduced stock.
    user->m_props->addPropById(id, -1, "HomeUseMed");
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification("41002", nullptr);
    centre->postNotification("41009", nullptr);
    return true;
}

void HomeBuyDrugTableCell::payClicked() { drink(Tools::getInstance()->stringToInt(m_data)); }

void HomeBuyDrugTableCell::jumpRecharge() { openShop(2); }
