/*
 * Shows one technology's effect, level and price, and sells its next level for gold. setData()
 * binds the cell to a technology id; refreshView() redraws price, bar and button, and also runs on
 * every "41006" post, so one purchase updates all living cards. upLevelHandler() checks level and
 * gold, charges, stores the new level and then posts. The effect text is not part of
 * refreshView(), so setData() and upLevelHandler() set it themselves.
 */
#include "home/RoomPropTableCell.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {


// The effect text stays inside the card: a long one is drawn smaller.
void setDescription(engine::Label* label, const std::string& text, float width) {
    // A reused label may still be shrunk for its former text, so the scale starts afresh.
    label->setScale(1.0f);
    label->setString(text);
    const float drawn = label->getContentSize().width;
    // The content size ignores the label's scale, so the ratio is exact: a text 300 wide in a
    // space of 240 is drawn at 0.8.
    if (drawn > width) label->setScale(width / drawn);
}

// One reading of a technology's numbers, taken anew for each redraw or click and not kept in the
// cell.
struct Levels {
    int level;
    int max;
    int price;
};

// At level 3 of 10 the price is that of level 4; at level 10 it stays that of level 10, so no
// level past the maximum is asked for.
Levels levelsOf(int id) {
    TechModel model(id);
    Levels out;
    out.level = model.getCurrentLevel(id);
    out.max = model.getMaxLevel(id);
    // At the top the price shown is that of the top level itself.
    out.price = model.getneedDiamond(id, out.level >= out.max ? out.max : out.level + 1);
    return out;
}

}  // namespace

RoomPropTableCell::RoomPropTableCell() {
    // Observing starts before init() and setData(), so a post can reach a cell that has no
    // technology yet; refreshView() checks for that.
    engine::NotificationCenter::getInstance()->addObserver(this, &RoomPropTableCell::refreshView, "41006");
}

// The registration lasts as long as the cell, even while it waits off the table for reuse, so it
// ends here and not on leaving the stage.
RoomPropTableCell::~RoomPropTableCell() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

float RoomPropTableCell::barPercent(int level, int maxLevel) {
    if (maxLevel <= 0) return 0.0f;
    // The casts come before the division, as integers would give 0 below the top level: level 3 of
    // 10 fills 30 percent.
    return static_cast<float>(level) / static_cast<float>(maxLevel) * 100.0f;
}

bool RoomPropTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_card = Tools::spriteOfFrame("ui_gonggong_daojudadiban.png");
    m_card->setAnchorPoint(engine::Vec2::ZERO);
    m_card->setPosition(engine::Vec2(0, 10));
    addChild(m_card);
    const engine::Size card = m_card->getContentSize();
    const float cx = card.width / 2;
    m_description = engine::Label::createWithTTF("", "fonts/blackfont.ttf", 24);
    m_description->setTextColor(engine::Color4B(123, 88, 23, 255));
    m_description->setPosition(engine::Vec2(cx, 220));
    m_card->addChild(m_description, 1);
    // This frame only fills the place until setData() sets the technology's own portrait.
    m_portrait = Tools::spriteOfFrame("prop5002.png");
    m_portrait->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_portrait->setPosition(engine::Vec2(cx, 0.6f * card.height + 12));
    m_card->addChild(m_portrait, 1);
    engine::Sprite* gold = Tools::spriteOfFrame("ui_gonggong_youxiing_jinbi.png");
    gold->setScale(0.8f);
    gold->setPosition(engine::Vec2(cx - 40, 0.23f * card.height + 26));
    m_card->addChild(gold, 1);
    m_price = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "0");
    m_price->setScale(0.7f);
    m_price->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    m_price->setPosition(engine::Vec2(cx - 15, 0.23f * card.height + 26));
    m_card->addChild(m_price, 1);
    m_bar = engine::ProgressTimer::create(Tools::spriteOfFrame("ui_gonggong_dengjixiaotiao.png"));
    m_bar->setType(engine::ProgressTimer::Type::Bar);
    // A midpoint at the left edge and a change rate along x alone make the bar grow from left to
    // right at full height.
    m_bar->setMidpoint(engine::Vec2(0, 0.5f));
    m_bar->setBarChangeRate(engine::Vec2(1, 0));
    m_bar->setPercentage(0);
    m_bar->setPosition(engine::Vec2(cx - 2, 186.5f));
    m_card->addChild(m_bar, 1, TAG_BAR);
    m_button = Button::create("ui_gonggong_daanniu_lvse.png");
    m_button->setScale(0.85f, true);
    m_button->setPosition(engine::Vec2(cx, 68));
    m_caption = Tools::spriteOfFrame("ui_wenzi-shengji.png");
    m_caption->setPosition(engine::Vec2(m_button->getContentSize().width / 2, m_button->getContentSize().height / 2));
    m_button->addChild(m_caption, 1, TAG_CAPTION);
    // The button is our descendant.
    m_button->setOnClicked([this]() { upLevelHandler(); });
    m_card->addChild(m_button, 2, TAG_BUTTON);
    return true;
}

void RoomPropTableCell::setData(const std::string& id) {
    ZelqCell::setData(id);
    const int tech = Tools::getInstance()->stringToInt(id);
    TechModel model(tech);
    m_portrait->setSpriteFrame(model.getPortrayImageRes(tech));
    const Levels levels = levelsOf(tech);
    setDescription(m_description, model.getpropDes(tech, levels.level), m_card->getContentSize().width - 20);
    refreshView(nullptr);
}

void RoomPropTableCell::refreshView(engine::Ref*) {
    // Without data there is no id to look up.
    if (!hasData()) return;
    const Levels levels = levelsOf(Tools::getInstance()->stringToInt(m_data));
    m_price->setString(std::to_string(levels.price));
    m_bar->setPercentage(barPercent(levels.level, levels.max));
    setBtnState(levels.level != levels.max);
}

void RoomPropTableCell::setBtnState(bool enabled) {
    m_button->setEnabled(enabled);
    m_button->setSpriteFrame(enabled ? "ui_gonggong_daanniu_lvse.png" : "ui_gonggong_daanniu_huise.png");
    m_caption->setSpriteFrame(enabled ? "ui_wenzi-shengji.png" : "ui_gonggong_max-dengji.png");
}

void RoomPropTableCell::upLevelHandler() {
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    GameUserData* user = data->m_userData;
    const int id = tools->stringToInt(m_data);
    // Read again at the click, since the button shows the state of the last refresh.
    const Levels levels = levelsOf(id);
    if (levels.level >= levels.max) {
        data->showUITips(data->getLanguageText("prop_max_lv"), ZelqData::TIP_TEXT, 0);
        tools->playEffect("sound/62.ogg", false, 0.8f);
        return;
    }
    // A missing profile or tech store ends in the same refusal as too little gold, before anything
    // is charged. Gold equal to the price is enough.
    if (!user || !user->m_techs || user->m_gold < levels.price) {
        data->showUITips("ui_gonggong_fuchuang_jinbibuzu.png", ZelqData::TIP_PICTURE, 0);
        tools->playEffect("sound/62.ogg", false, 0.8f);
        return;
    }
    user->addGold(-levels.price, "Home_Prop_Up_Tec");
    // Stored before the posts below, because refreshView() reads the levels anew.
    user->m_techs->updateTech(id, levels.level + 1);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Every card refreshes, this one among them; the card may be reused meanwhile, so nothing of
    // it is read after the posts but the description below.
    centre->postNotification("41006", nullptr);
    centre->postNotification("41009", nullptr);
    data->showUITips("ui_gonggong_fuchuang_jinjiechenggong.png", ZelqData::TIP_PICTURE, 0);
    tools->playEffect("sound/31.ogg", false, 0.8f);
    // Works from the local id and the level just bought, so going from 3 to 4 shows the effect of
    // level 4.
    setDescription(m_description, TechModel(id).getpropDes(id, levels.level + 1), m_card->getContentSize().width - 20);
}

void RoomPropTableCell::goShop() {
    EventData* record = EventData::create();
    record->m_dialogId = 30006;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}
