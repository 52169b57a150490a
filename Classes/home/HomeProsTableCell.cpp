/*
 * Draws a technology card with two faces and handles its upgrade. setData ties the card to a
 * technology id; the level, costs and cup requirement are then looked up again from that id
 * whenever they are needed, so the card keeps no copy that could go stale. An upgrade spends the
 * player's diamonds and tech points, raises the level and posts "41006", which makes the listening
 * cards rewrite their texts. A tap starts doOribit, whose timed actions call doVisable halfway and
 * setClickable at the end; m_clickable and m_showingBack carry the state of the turn between them.
 */
#include "home/HomeProsTableCell.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqSprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Size kFace(182, 385);
const engine::Vec2 kBottomCentre(0.5f, 0.0f);

// level is the current level, while the two costs and cupLevel belong to the level after it: at
// level 3 they describe the step to 4.
struct Step {
    int level, max, techPoints, diamonds, cupLevel;
};

// Looks everything up anew at each call, so a caller sees an upgrade made just before. The costs
// are requested for level + 1 even when level has reached max, so compare the two before acting on
// them, as upLevelHandler does.
Step nextStep(int id) {
    TechModel model(id);
    Step step;
    step.level = model.getCurrentLevel(id);
    step.max = model.getMaxLevel(id);
    step.techPoints = model.getneedTechPoint(id, step.level + 1);
    step.diamonds = model.getneedDiamond(id, step.level + 1);
    step.cupLevel = model.getNeedCupLvl(id, step.level + 1);
    return step;
}

// Builds a small plate with an icon on the left and a number on the right. The label is handed
// back through the text reference, so the caller's member can be updated later; the face owns the
// plate and the plate owns the label. heightShare is a fraction of the face height measured to the
// plate's bottom edge: 0.48 gives 0.48 * 385 = 184.8.
engine::NineSliceSprite* plate(engine::Node* face, float heightShare, float plateHeight, const char* icon,
                               engine::Label*& text, const char* font) {
    engine::NineSliceSprite* plate = Tools::nineSliceOfFrame("ui_gonggong_xiaocandankuang2_9s.png");
    plate->setPreferredSize(engine::Size(140, plateHeight));
    plate->setAnchorPoint(kBottomCentre);
    plate->setPosition(engine::Vec2(kFace.width / 2 - 1, heightShare * kFace.height));
    face->addChild(plate, 1);
    engine::Sprite* picture = Tools::spriteOfFrame(icon);
    picture->setScale(0.5f);
    picture->setPosition(engine::Vec2(12, plateHeight / 2));
    plate->addChild(picture);
    text = engine::Label::createWithBMFont(font, "0");
    text->setScale(0.7f);
    text->setPosition(engine::Vec2(80, plateHeight / 2));
    plate->addChild(text);
    return plate;
}

engine::Label* backText(const std::string& text, float size, const engine::Color3B& colour, const engine::Vec2& at) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "DroidSansFallback", size);
    label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    label->setPosition(at);
    return label;
}

// The dialog is parented to the current scene, not to the card, so it does not depend on the card
// staying in the table.
void openOnScene(int dialogId) {
    EventData* record = EventData::create();
    record->m_dialogId = dialogId;
    record->m_showType = 1;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

}  // namespace

HomeProsTableCell::HomeProsTableCell() {
    engine::NotificationCenter::getInstance()->addObserver(this, &HomeProsTableCell::refreshView, "41006");
}

HomeProsTableCell::~HomeProsTableCell() {
    // The centre was given this object as a target in the constructor; without the removal a later
    // "41006" could call into a destroyed card.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (m_glowAnimation) m_glowAnimation->release();
}

bool HomeProsTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_back = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    m_back->setPreferredSize(kFace);
    m_back->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Half of kFace, 182 / 2 and 385 / 2, so the face's lower left corner lies on the cell's
    // origin. Both faces share this centre, which makes them coincide when doVisable swaps them.
    m_back->setPosition(engine::Vec2(91, 192.5f));
    m_back->setVisible(false);
    addChild(m_back);
    m_front = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    m_front->setPreferredSize(kFace);
    m_front->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_front->setPosition(engine::Vec2(91, 192.5f));
    addChild(m_front);

    // Front.
    m_glow = Tools::spriteOfFrame("pbg0.png");
    m_glow->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_glow->setPosition(engine::Vec2(7, kFace.height - 20));
    m_front->addChild(m_glow);
    engine::Animation* glow = Tools::animationOfFrames("pbg%d.png", 0, 14, 1.0f / 15);
    // Without frames m_glowAnimation stays null, and setData then leaves the glow as a still
    // picture.
    if (glow->getFrameCount() > 0) {
        m_glowAnimation = engine::RepeatForever::create(engine::Animate::create(glow));
        // The action is created autoreleased and no node runs this instance, so the card has to
        // hold its own reference; the destructor gives it back.
        m_glowAnimation->retain();
    }
    engine::Sprite* separator = Tools::spriteOfFrame("ui_gonggong_fengexian.png");
    separator->setPosition(engine::Vec2(kFace.width / 2, 0.455f * kFace.height));
    m_front->addChild(separator);
    m_name = Tools::spriteOfFrame("ui_wenzi_xijinshi.png");
    m_name->setAnchorPoint(kBottomCentre);
    m_name->setPosition(engine::Vec2(kFace.width / 2, 0.87f * kFace.height));
    m_front->addChild(m_name, 1);
    m_portrait = Tools::spriteOfFrame("prop5002.png");
    m_portrait->setAnchorPoint(kBottomCentre);
    m_portrait->setPosition(engine::Vec2(kFace.width / 2, 0.6f * kFace.height));
    m_front->addChild(m_portrait, 1);
    plate(m_front, 0.48f, 38, "ui_gonggong_jieshu.png", m_level, "fonts/yellowFont.fnt");
    plate(m_front, 0.35f, 30, "ui_gonggong_kejidian.png", m_techCost, "fonts/whiteFont.fnt");
    plate(m_front, 0.23f, 30, "ui_gonggong_youxiing_jinbi.png", m_diamondCost, "fonts/whiteFont.fnt");
    m_upgradeButton = Button::create("ui_gonggong_daanniu_lvse.png");
    m_upgradeButton->setScale(0.85f, true);
    m_upgradeButton->setPosition(engine::Vec2(kFace.width / 2, 40));
    const engine::Size button = m_upgradeButton->getContentSize();
    m_upgradeButton->setSurfacePng("ui_wenzi_qianghua.png", engine::Vec2(15, 0), false);
    m_buttonCup = Tools::spriteOfFrame("ui_gonggong_jingjijiangbei_shuijingbei.png");
    m_buttonCup->setScale(0.3f);
    // Child positions count from the button's lower left corner, so this puts the cup 55 units
    // left of the button's middle.
    m_buttonCup->setPosition(engine::Vec2(button.width / 2 - 55, button.height / 2));
    m_upgradeButton->addChild(m_buttonCup, 1);
    // The button and the plate are our descendants.
    m_upgradeButton->setOnClicked([this]() { upLevelHandler(); });
    m_front->addChild(m_upgradeButton, 2);
    m_cupLock = ZelqSprite::createScale9Sprite("ui_gonggong_xiaocandankuang2_9s.png", false);
    m_cupLock->setPreferredSize(engine::Size(140, 30));
    m_cupLock->setPosition(engine::Vec2(kFace.width / 2 - 70, 25));
    engine::Sprite* notYet = Tools::spriteOfFrame("ui_wenzi_weidacheng.png");
    notYet->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    notYet->setPosition(engine::Vec2(15, 16));
    m_cupLock->addChild(notYet);
    m_lockCup = Tools::spriteOfFrame("ui_gonggong_jingjijiangbei_tongbei.png");
    m_lockCup->setScale(0.25f);
    m_lockCup->setPosition(engine::Vec2(120, 15));
    m_cupLock->addChild(m_lockCup);
    m_cupLock->setOnClickListener([]() { openOnScene(20007); });
    m_front->addChild(m_cupLock, 2);

    // Back: the name mirrored, as the flip shows the back face mirrored.
    m_backName = Tools::spriteOfFrame("ui_wenzi_xijinshi.png");
    m_backName->setFlippedX(true);
    m_backName->setAnchorPoint(kBottomCentre);
    m_backName->setPosition(engine::Vec2(kFace.width / 2, 0.87f * kFace.height));
    m_back->addChild(m_backName);
    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_xiaocandankuang2_9s.png");
    panel->setPreferredSize(engine::Size(150, 300));
    panel->setPosition(engine::Vec2(kFace.width / 2, kFace.height / 2 - 20));
    m_back->addChild(panel);

    // The descriptions hang on the card itself, not on the back face, so the flip does not turn
    // them. They therefore have to be hidden before a turn back starts and shown after a turn to
    // the back has ended.
    m_description = engine::Layer::create();
    m_description->setContentSize(kFace);
    m_description->setVisible(false);
    addChild(m_description, 5);
    ZelqData* data = ZelqData::getInstance();
    const engine::Color3B title(91, 70, 7);
    const engine::Color3B text(124, 88, 12);
    m_propTitle = backText(data->getLanguageText("daojushuoming"), 24, title, engine::Vec2(25, 270));
    m_propText = backText("", 18, text, engine::Vec2(25, 212));
    m_propText->setDimensions(130, 78);
    m_gradeTitle = backText(data->getLanguageText("shengjieshuoming"), 24, title, engine::Vec2(25, 155));
    m_gradeText = backText("", 18, text, engine::Vec2(25, 97));
    m_gradeText->setDimensions(130, 78);
    for (engine::Label* label : {m_propTitle, m_propText, m_gradeTitle, m_gradeText}) m_description->addChild(label);
    return true;
}

// Works from m_data, so the id must be set first. A missing user counts as not reached, which
// keeps the card locked.
bool HomeProsTableCell::cupReached() {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    const Step step = nextStep(Tools::getInstance()->stringToInt(m_data));
    return user && user->m_cupLevel >= step.cupLevel;
}

void HomeProsTableCell::setData(const std::string& id) {
    // The base call has to come first, because cupReached and refreshView below read m_data and
    // not the argument.
    ZelqCell::setData(id);
    const int tech = Tools::getInstance()->stringToInt(id);
    TechModel model(tech);
    const Step step = nextStep(tech);
    const bool reached = cupReached();
    // The lock and the upgrade button share the bottom of the card; opposite flags ensure that one
    // of them shows and the other is hidden and disabled.
    m_cupLock->setVisible(!reached);
    m_cupLock->setEnabled(!reached);
    m_upgradeButton->setVisible(reached);
    m_upgradeButton->setEnabled(reached);
    const std::string cup = model.getNeedCupRes(tech, step.level + 1);
    m_buttonCup->setSpriteFrame(cup);
    m_lockCup->setSpriteFrame(cup);
    m_name->setSpriteFrame(model.getNameImgRes(tech));
    m_backName->setSpriteFrame(model.getNameImgRes(tech));
    m_portrait->setSpriteFrame(model.getPortrayImageRes(tech));
    // Called directly to fill the level and cost texts; the sender is unused, so null will do.
    refreshView(nullptr);
    if (m_glowAnimation) {
        // A reused card may still run the glow of its previous technology, and a second one would
        // otherwise be added on top.
        m_glow->stopAllActions();
        // A running action is bound to its target, so the retained one stays a template and the
        // sprite gets a fresh copy.
        m_glow->runAction(static_cast<engine::Action*>(m_glowAnimation->clone()));
    }
    m_propText->setString(model.getPropDesc(tech));
    m_gradeText->setString(model.getGradeDesc(tech));
    // These two technologies show the grade text alone. Its title and body move up by 70, from 155
    // to 225 and from 97 to 167, towards the space of the hidden property text.
    const bool gradeOnly = tech == 6001 || tech == 6002;
    m_propTitle->setVisible(!gradeOnly);
    m_propText->setVisible(!gradeOnly);
    m_gradeTitle->setPosition(engine::Vec2(25, gradeOnly ? 225 : 155));
    m_gradeText->setPosition(engine::Vec2(25, gradeOnly ? 167 : 97));
}

void HomeProsTableCell::refreshView(engine::Ref*) {
    // The card listens from its constructor on, so a notification can arrive before setData has
    // given it an id.
    if (!hasData()) return;
    const Step step = nextStep(Tools::getInstance()->stringToInt(m_data));
    m_level->setString(ZelqData::getInstance()->formatLanguageText("jieshu", {step.level, step.max}));
    m_techCost->setString(std::to_string(step.techPoints));
    m_diamondCost->setString(std::to_string(step.diamonds));
}

// Recomputes the step at the click instead of trusting the drawn texts, then checks it, pays and
// raises the level. A technology at its maximum returns silently; a missing user or tech store, or
// too low a cup level, tech points or diamonds, shows the failure tip and changes nothing.
void HomeProsTableCell::upLevelHandler() {
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    GameUserData* user = data->m_userData;
    const int id = tools->stringToInt(m_data);
    const Step step = nextStep(id);
    if (step.level >= step.max) return;
    if (!user || !user->m_techs || user->m_cupLevel < step.cupLevel || user->m_techPoint < step.techPoints ||
        user->m_diamond < step.diamonds) {
        data->showUITips("ui_gonggong_fuchuang_qianghuatiaojianbuzu.png", ZelqData::TIP_PICTURE, 0);
        tools->playEffect("sound/62.ogg", false, 0.8f);
        return;
    }
    // Spending is a negative addition: a cost of 30 is passed as -30. Payment and level change are
    // finished before the notifications go out, so that listeners read the new values.
    user->addDiamond(-step.diamonds, "Home_Prop_Up_Tec", "Home_Prop_Up_Tec", id, 0);
    user->setTechpoint(user->m_techPoint - step.techPoints);
    user->m_techs->updateTech(id, step.level + 1);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification("41006", nullptr);
    centre->postNotification("41009", nullptr);
    data->showUITips("ui_gonggong_fuchuang_jisichenggong.png", ZelqData::TIP_PICTURE, 0);
    tools->playEffect("sound/31.ogg", false, 0.8f);
}

// Starts the turn to the other face. m_clickable is cleared at once and set again by the last step
// of the front's sequence, so taps during the half second of movement are ignored.
void HomeProsTableCell::doOribit() {
    if (!m_clickable) return;
    m_clickable = false;
    Tools::getInstance()->playEffect("sound/54.ogg", false, 0.8f);
    // A function rather than one shared action, because the sequence needs two separate instances.
    // The two quarters last 0.25 s each and together match the 0.5 s half turn of the back.
    // doVisable thus runs at 0.25 s, when the faces stand at 90 degrees, edge-on, and the swap is
    // not noticed.
    auto quarter = [] { return engine::OrbitCamera::create(0.25f, 0.5f, 0.5f, 0, 90, 0, 0); };
    engine::OrbitCamera* half = engine::OrbitCamera::create(0.5f, 0.5f, 0.5f, 0, 180, 0, 0);
    // The faces are our children, so the steps only run while this card lives.
    auto visable = engine::CallFunc::create([this]() { doVisable(); });
    auto clickable = engine::CallFunc::create([this]() { setClickable(); });
    if (!m_showingBack) {
        m_front->runAction(engine::Sequence::create(quarter(), visable, quarter(), clickable));
        m_back->runAction(half);
    } else {
        // Hidden before the movement begins, as it would otherwise stand still over the turning
        // faces.
        m_description->setVisible(false);
        m_front->runAction(engine::Sequence::create(quarter()->reverse(), visable, quarter()->reverse(), clickable));
        m_back->runAction(half->reverse());
    }
}

// Swaps the faces in the middle of the turn and flips m_showingBack, which up to this point still
// names the face being left. The front's controls are disabled while the back shows. On the return
// the cup level is checked again, so a level gained meanwhile decides which of the two is enabled.
void HomeProsTableCell::doVisable() {
    if (m_showingBack) {
        m_back->setVisible(false);
        m_front->setVisible(true);
        const bool reached = cupReached();
        m_upgradeButton->setEnabled(reached);
        m_cupLock->setEnabled(!reached);
        m_showingBack = false;
    } else {
        m_back->setVisible(true);
        m_front->setVisible(false);
        m_upgradeButton->setEnabled(false);
        m_cupLock->setEnabled(false);
        m_showingBack = true;
    }
}

// Ends the turn. m_showingBack has already been switched by doVisable, so the descriptions appear
// after a turn to the back and stay hidden after a turn to the front.
void HomeProsTableCell::setClickable() {
    m_clickable = true;
    m_description->setVisible(m_showingBack);
}

void HomeProsTableCell::goShop() { openOnScene(30006); }
