#include "home/HomeDlg.h"

#include <cstdio>

#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/RoleModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqTab.h"
#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/NotificationCenter.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Renderer.h"

namespace {

const char* const kEffectSheet = "texiao/petLvupEf.plist";
const char* const kGold = "ui_gonggong_youxiing_jinbi.png";
const char* const kDiamond = "ui_gonggong_zuanshi.png";
const char* const kMax = "ui_gonggong_max_dengji.png";
const char* const kUpGreen = "ui_gonggong_shengjianniu_lv.png";
const char* const kUpGrey = "ui_gonggong_shengjianniu_hui.png";
const char* const kOneKey = "ui_gonggong_yijianmanji.png";
const char* const kOneKeyDone = "ui_gonggong_manjidacheng.png";
const char* const kGoldShort = "ui_gonggong_fuchuang_jinbibuzu.png";
const char* const kDiamondShort = "ui_gonggong_fuchuang_zuanshibuzu.png";
const char* const kSuccessSound = "sound/26.ogg";
const char* const kShortSound = "sound/62.ogg";
const engine::Vec2 kBottomCentre(0.5f, 0.0f);
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
const engine::Vec2 kRoleFigureAt(640, 133);

std::string numbered(const char* format, int n) {
    char name[96];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

engine::Label* whiteLabel(const std::string& text, float scale) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", text);
    label->setScale(scale);
    return label;
}

// A looping frame animation over `format` (first..last) on a new sprite; additive when asked.
engine::Sprite* loopingSprite(const char* format, int first, int last, bool additive) {
    engine::Sprite* sprite = Tools::spriteOfFrame(numbered(format, first));
    engine::Animation* animation = Tools::animationOfFrames(format, first, last, 0.1f);
    if (animation->getFrameCount() > 0)
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    if (additive) sprite->setBlendFunc(engine::BlendFunc::SCREEN);
    return sprite;
}

// A sprite of the frame at a point of the parent.
engine::Sprite* placed(engine::Node* parent, const std::string& frame, const engine::Vec2& at) {
    engine::Sprite* sprite = Tools::spriteOfFrame(frame);
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}

// The see-through panel the screens' texts stand on, centred at a point of the parent.
engine::NineSliceSprite* clearPanel(engine::Node* parent, const engine::Size& size, const engine::Vec2& at) {
    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_toumingkuang.png");
    panel->setPreferredSize(size);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(at);
    parent->addChild(panel);
    return panel;
}


// A point given in the dialog's space as a point on a level board standing at its shown place.
engine::Vec2 boardPoint(engine::Node* board, float x, float y) {
    const engine::Size size = board->getContentSize();
    return engine::Vec2(x - 640 + size.width / 2, y - 500 + size.height / 2);
}

// The base bonus a pet adds to its level in the stats panel.
int petBonusBase(int pet) {
    switch (pet) {
        case PET_TIGER: case PET_TORTOISE: return 5;
        case PET_LONG: return 15;
        case PET_MAONIU: return 10;
        case PET_GUANGYISHI: return 20;
        case PET_SHUANGTOULONG: return 25;
        default: return 0;
    }
}

// Scale and position of the pet armature by catalogue id.
struct PetPlace {
    int kindId;
    float scale;
    engine::Vec2 at;
};
const PetPlace kPetPlaces[] = {
    {10086, 1.0f, {610, 122}}, {10087, 1.2f, {620, 150}}, {10088, 1.0f, {940, 100}}, {10089, 1.0f, {640, 120}},
    {10090, 0.9f, {650, 130}}, {10091, 0.9f, {610, 140}}, {10092, 1.0f, {580, 100}}, {10093, 0.9f, {580, 110}},
    {10094, 0.7f, {610, 160}}, {10095, 0.8f, {610, 90}},
};

// Art kind names of the pets by id.
const char* const kPetKinds[10] = {"tiger",     "long",      "ape",        "tortoise",      "maoniu",
                                   "piaochong", "dujiaoshou", "guangyishi", "shuangtoulong", "xunmenglong"};

}  // namespace

HomeDlg* HomeDlg::create() { return engine::createWithInit<HomeDlg>(); }

void HomeDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return HomeDlg::create(); });
}

HomeDlg::HomeDlg() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kEffectSheet); }

HomeDlg::~HomeDlg() {
    if (m_upEffect) {
        m_upEffect->stopAllActions();
        m_upEffect->release();
    }
    if (m_downEffect) {
        m_downEffect->stopAllActions();
        m_downEffect->release();
    }
    if (m_tabs) m_tabs->release();
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kEffectSheet);
}

bool HomeDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    initData();
    setSwallowsTouches(false);
    return true;
}

void HomeDlg::initData() {
    m_roleIds = {1, 2, 3, 4, 5};
    m_petIds = {PET_TIGER, PET_TORTOISE, PET_MAONIU, PET_LONG, PET_GUANGYISHI, PET_SHUANGTOULONG};
    ZelqData* data = ZelqData::getInstance();
    m_curRoleId = data->getCurrentRole() + 1;
    m_roleIndex = 0;
    for (size_t i = 0; i < m_roleIds.size(); ++i)
        if (m_roleIds[i] == m_curRoleId) m_roleIndex = static_cast<int>(i);
    m_showRoleId = m_roleIds[static_cast<size_t>(m_roleIndex)];
    m_showPetId = m_carryPetId = data->getCurrentPet();
    m_petIndex = 0;
    for (size_t i = 0; i < m_petIds.size(); ++i)
        if (m_petIds[i] == m_showPetId) m_petIndex = static_cast<int>(i);
}

void HomeDlg::show(EventData* data) { BaseDialog::show(data); }

void HomeDlg::onEnter() {
    BaseDialog::onEnter();
    const char* const names[6] = {"background", "effect", "public", "pet", "role", "top"};
    engine::Layer** layers[6] = {&m_bgLayer, &m_effectLayer, &m_publicLayer, &m_petLayer, &m_roleLayer, &m_topLayer};
    for (int i = 0; i < 6; ++i) {
        *layers[i] = engine::Layer::create();
        (*layers[i])->setName(names[i]);
        m_content->addChild(*layers[i]);
    }
    addBgLayer();
    addRoleLayer();
    addPetLayer();
    initAnimation();
    addPublicLayer();
    setData();
    switchPetHandler();
    switchRoleHandler();
}

void HomeDlg::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves: nothing below may be reached afterwards.
    m_bgLayer = m_effectLayer = m_publicLayer = m_petLayer = m_roleLayer = m_topLayer = nullptr;
    m_petPlayer = nullptr;
    m_roleSprite = nullptr;
    m_leftArea = m_rightArea = nullptr;
    m_leftArrow = m_rightArrow = nullptr;
    m_bottomButton = nullptr;
    m_priceGroup = nullptr;
    m_priceIcon = nullptr;
    m_priceLabel = nullptr;
    m_currentMark = nullptr;
    m_roleName = m_roleSkillName = m_roleSkillInfo = m_roleStomp = m_scorePercent = nullptr;
    m_scoreBonus = m_lifeBonus = nullptr;
    m_roleBoard = m_petBoard = nullptr;
    m_lifePips.clear();
    m_skillPips.clear();
    m_petPips.clear();
    m_lifeButton = m_skillButton = m_roleOneKey = m_petButton = m_petOneKey = nullptr;
    m_lifeIcon = m_skillIcon = m_petIcon = m_roleOneKeyGlow = m_petOneKeyGlow = nullptr;
    m_lifePriceLabel = m_skillPriceLabel = m_petPriceLabel = nullptr;
    m_petSkillPicture = m_petTerrainPicture = m_petName = m_petSkillIcon = nullptr;
    m_petLevelLabel = m_petCoinBonus = m_petScoreBonus = nullptr;
}

// ---- Layout ----

void HomeDlg::addBgLayer() {
    // The close button is our descendant, so it never outlives this dialog.
    Tools::addWindowFrame(m_topLayer, m_bgLayer, "ui_gonggong_jiayuan.png", engine::Vec2(0.0f, 1.0f),
                          engine::Vec2(560, 686), [this]() { close(); });
    engine::Sprite* floor = engine::Sprite::create("ui/sceneRange/ui_gonggong_dibandongxuetu.png");
    floor->setAnchorPoint(kBottomCentre);
    floor->setPosition(engine::Vec2(640, 110));
    m_bgLayer->addChild(floor);
}

void HomeDlg::addLevelRow(engine::Node* board, float y, std::vector<engine::Sprite*>& pips, Button*& button,
                          engine::Sprite*& icon, engine::Label*& price) {
    // Pips from the board's left end up to the button at x 550, the price at x 605, in the
    // dialog's space.
    for (int i = 0; i < LEVEL_MAX; ++i) {
        engine::Sprite* pip = Tools::spriteOfFrame("ui_gonggong_shengjimokuai.png");
        pip->setPosition(boardPoint(board, 305 + 45.0f * i, y));
        board->addChild(pip, 1);
        pips.push_back(pip);
    }
    button = Button::create(kUpGreen);
    button->setPosition(boardPoint(board, 550, y));
    board->addChild(button, 2);
    icon = Tools::spriteOfFrame(kGold);
    icon->setPosition(boardPoint(board, 615, y));
    board->addChild(icon, 2);
    price = whiteLabel("x0", 0.7f);
    price->setAnchorPoint(kLeftMiddle);
    price->setPosition(boardPoint(board, 640, y));
    board->addChild(price, 2);
}

void HomeDlg::addRoleLayer() {
    engine::NineSliceSprite* left = clearPanel(m_roleLayer, engine::Size(280, 270), engine::Vec2(290, 250));
    m_roleName = placed(left, "ui_wenzi_renming_1.png", engine::Vec2(140, 235));
    m_roleSkillName = placed(left, "ui_wenzi_role_skillName_1.png", engine::Vec2(140, 185));
    placed(left, "ui_wenzi_qicheng.png", engine::Vec2(70, 75));
    m_roleSkillInfo = placed(left, "ui_wenzi_role_skillInfo_1.png", engine::Vec2(140, 130));
    m_roleStomp = placed(left, "ui_wenzi_role_caita_1.png", engine::Vec2(175, 75));

    engine::NineSliceSprite* right = clearPanel(m_roleLayer, engine::Size(280, 270), engine::Vec2(970, 250));
    engine::Sprite* scoreCaption = Tools::spriteOfFrame("ui_wenzi-fenshujiacheng.png");
    scoreCaption->setAnchorPoint(kLeftMiddle);
    scoreCaption->setPosition(engine::Vec2(20, 180));
    right->addChild(scoreCaption);
    m_scoreBonus = whiteLabel("0", 0.8f);
    m_scoreBonus->setAnchorPoint(kLeftMiddle);
    // Ends left of the "%" (x 145, or 166 for two digits).
    m_scoreBonus->setPosition(engine::Vec2(112, 140));
    right->addChild(m_scoreBonus);
    m_scorePercent = engine::Sprite::create("ui/wenzi/pecent.png");
    m_scorePercent->setPosition(engine::Vec2(145, 140));
    right->addChild(m_scorePercent);
    engine::Sprite* lifeCaption = Tools::spriteOfFrame("ui_wenzi-shengmingjiacheng.png");
    lifeCaption->setAnchorPoint(kLeftMiddle);
    lifeCaption->setPosition(engine::Vec2(20, 95));
    right->addChild(lifeCaption);
    m_lifeBonus = whiteLabel("0", 0.8f);
    m_lifeBonus->setAnchorPoint(kLeftMiddle);
    m_lifeBonus->setPosition(engine::Vec2(130, 55));
    right->addChild(m_lifeBonus);

    engine::Sprite* board = placed(m_roleLayer, "ui_gonggong_dengjidabankuai_juese.png", engine::Vec2(640, 500));
    m_roleBoard = board;
    addLevelRow(board, 545, m_lifePips, m_lifeButton, m_lifeIcon, m_lifePriceLabel);
    addLevelRow(board, 458, m_skillPips, m_skillButton, m_skillIcon, m_skillPriceLabel);
    m_lifeButton->setOnClicked([this]() { roleLifeupHandler(); });
    m_skillButton->setOnClicked([this]() { roleSkillupHandler(); });

    m_roleOneKey = Button::create(kOneKey);
    m_roleOneKey->setPosition(engine::Vec2(1080, 500));
    m_roleOneKey->setOnClicked([this]() { onRoleOneKeyClick(); });
    m_roleLayer->addChild(m_roleOneKey, 2);
    engine::Sprite* pointer = Tools::spriteOfFrame("ui_gonggong_fangxiangjiantou.png");
    pointer->setScale(0.6f);
    pointer->setPosition(engine::Vec2(0, m_roleOneKey->getContentSize().height / 2));
    m_roleOneKey->addChild(pointer);
    m_roleOneKeyGlow = loopingSprite("manji_%d.png", 1, 15, true);
    m_roleOneKeyGlow->setPosition(
        engine::Vec2(m_roleOneKey->getContentSize().width / 2, m_roleOneKey->getContentSize().height / 2));
    m_roleOneKey->addChild(m_roleOneKeyGlow, 1);

    m_roleSprite = Tools::spriteOfFrame("daiji_xiao1.png");
    m_roleSprite->setAnchorPoint(kBottomCentre);
    m_roleSprite->setScale(1.2f);
    m_roleSprite->setPosition(kRoleFigureAt);
    m_roleLayer->addChild(m_roleSprite, 3);
}

void HomeDlg::addPetLayer() {
    engine::NineSliceSprite* left = clearPanel(m_petLayer, engine::Size(280, 270), engine::Vec2(290, 260));
    placed(left, "ui_wenzi_teji.png", engine::Vec2(70, 225));
    m_petSkillPicture = placed(left, "ui_wenzi_tejiwenzi_2.png", engine::Vec2(140, 170));
    placed(left, "ui_wenzi_shiyong_home.png", engine::Vec2(70, 100));
    m_petTerrainPicture = placed(left, "ui_wenzi_ludi.png", engine::Vec2(140, 55));

    engine::NineSliceSprite* right = clearPanel(m_petLayer, engine::Size(260, 270), engine::Vec2(970, 260));
    const char* const captions[3] = {"ui/wenzi/ui_wenzi_dengji.png", "ui/wenzi/ui_wenzi-jinbijiacheng.png",
                                     "ui/wenzi/ui_wenzi_fenshujiacheng.png"};
    engine::Label** labels[3] = {&m_petLevelLabel, &m_petCoinBonus, &m_petScoreBonus};
    for (int i = 0; i < 3; ++i) {
        const float y = 215.0f - 80.0f * i;
        engine::Sprite* caption = engine::Sprite::create(captions[i]);
        caption->setAnchorPoint(kLeftMiddle);
        caption->setPosition(engine::Vec2(20, y));
        right->addChild(caption);
        *labels[i] = whiteLabel("0", 0.8f);
        (*labels[i])->setAnchorPoint(kLeftMiddle);
        (*labels[i])->setPosition(engine::Vec2(140, y - 30));
        right->addChild(*labels[i]);
        if (i > 0) {
            engine::Sprite* percent = engine::Sprite::create("ui/wenzi/pecent.png");
            percent->setAnchorPoint(kLeftMiddle);
            percent->setPosition(engine::Vec2(200, y - 30));
            right->addChild(percent);
        }
    }

    engine::Sprite* board = placed(m_petLayer, "ui_gonggong_dengjidabankuai.png", engine::Vec2(PARKED_X, PARKED_Y));
    m_petBoard = board;
    addLevelRow(board, 500, m_petPips, m_petButton, m_petIcon, m_petPriceLabel);
    m_petButton->setOnClicked([this]() { petLvlupHandler(); });

    m_petOneKey = Button::create(kOneKey);
    m_petOneKey->setPosition(engine::Vec2(1080, 500));
    m_petOneKey->setOnClicked([this]() { onPetOneKeyClick(); });
    m_petLayer->addChild(m_petOneKey, 2);
    m_petOneKeyGlow = loopingSprite("manji_%d.png", 1, 15, true);
    m_petOneKeyGlow->setPosition(
        engine::Vec2(m_petOneKey->getContentSize().width / 2, m_petOneKey->getContentSize().height / 2));
    m_petOneKey->addChild(m_petOneKeyGlow, 1);

    placed(m_petLayer, "ui_gonggong_cwmingzidiban.png", engine::Vec2(640, 587));
    m_petName = Tools::spriteOfFrame(PetModel(PET_TIGER).getNameImgRes(PET_TIGER));
    m_petName->setPosition(engine::Vec2(660, 587));
    m_petLayer->addChild(m_petName, 1);
    m_petSkillIcon = Tools::spriteOfFrame(PetModel(PET_TIGER).getPetIconRes(PET_TIGER));
    m_petSkillIcon->setScale(0.6f);
    m_petSkillIcon->setPosition(engine::Vec2(560, 577));
    m_petLayer->addChild(m_petSkillIcon, 1);
}

void HomeDlg::initAnimation() {
    engine::Sprite* platform = Tools::spriteOfFrame("ui_gonggong_renwuchongwutai.png");
    platform->setAnchorPoint(kBottomCentre);
    platform->setPosition(engine::Vec2(640, 35));
    m_effectLayer->addChild(platform);
    engine::Sprite* glow = loopingSprite("xgg_%d.png", 1, 15, true);
    glow->setPosition(engine::Vec2(640, 180));
    m_effectLayer->addChild(glow, 1);
    engine::Sprite* light = loopingSprite("xg_%d.png", 1, 15, false);
    light->setPosition(engine::Vec2(640, 240));
    m_effectLayer->addChild(light, 1);
    m_upEffect = Tools::spriteOfFrame("petUpEf0.png");
    m_upEffect->retain();
    m_upEffect->setPosition(engine::Vec2(640, 280));
    m_upEffect->setVisible(false);
    m_effectLayer->addChild(m_upEffect, 5);
    m_downEffect = Tools::spriteOfFrame("petDownEf0.png");
    m_downEffect->retain();
    m_downEffect->setPosition(engine::Vec2(640, 140));
    m_downEffect->setVisible(false);
    m_effectLayer->addChild(m_downEffect, 5);
}

void HomeDlg::addPublicLayer() {
    const float swayDx[2] = {-20.0f, 20.0f};
    const engine::Vec2 at[2] = {{200, 395}, {1180, 395}};
    for (int side = 0; side < 2; ++side) {
        ControlButton* area = ControlButton::create();
        area->setSize(engine::Size(125, 250));
        area->setPosition(at[side]);
        engine::Sprite* arrow = Tools::spriteOfFrame("ui_gonggong_fangxiangjiantou.png");
        arrow->setFlippedX(side == 1);  // at the area's origin, which is the centre it hit-tests around
        area->addChild(arrow);
        area->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(swayDx[side], 0)),
                                     engine::MoveBy::create(0.5f, engine::Vec2(-swayDx[side], 0)))));
        const int step = side == 0 ? -1 : 1;
        // The area is our descendant, so its callbacks never outlive this dialog.
        area->setOnPressed([arrow](const engine::Vec2&) { arrow->setScale(1.2f); });
        area->setOnReleased([this, arrow, step]() {
            arrow->setScale(1.0f);
            moveEndLogic(step);
        });
        m_publicLayer->addChild(area, 5);
        (side == 0 ? m_leftArea : m_rightArea) = area;
        (side == 0 ? m_leftArrow : m_rightArrow) = arrow;
    }

    m_bottomButton = Button::create("ui_gonggong_daanniu_lvse.png");
    m_bottomButton->setScale(0.85f, true);
    m_bottomButton->setPosition(engine::Vec2(640, 100));
    m_bottomButton->setOnClicked([this]() { bottomBtnHandler(); });
    m_publicLayer->addChild(m_bottomButton, 3);
    const engine::Size size = m_bottomButton->getContentSize();
    m_priceGroup = engine::Node::create();
    // Under the button's right half, low enough to clear the dialog frame's bottom band.
    m_priceGroup->setPosition(engine::Vec2(size.width / 2 + 100, size.height / 2 - 78));
    m_bottomButton->addChild(m_priceGroup, 2);
    m_priceIcon = placed(m_priceGroup, kDiamond, engine::Vec2::ZERO);  // laid by setBottomBtn
    m_priceLabel = whiteLabel("x0", 1.0f);
    m_priceLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    m_priceGroup->addChild(m_priceLabel);
    m_currentMark = Tools::spriteOfFrame("ui_gonggong_dangqianchuzhan.png");
    m_currentMark->setAnchorPoint(kBottomCentre);
    m_currentMark->setPosition(engine::Vec2(640, 75));
    m_publicLayer->addChild(m_currentMark, 4);

    m_tabs = ZelqTab::create();
    m_tabs->retain();
    const char* const captions[2][2] = {{"ui_gonggong_juesehui.png", "ui_gonggong_jueselan.png"},
                                        {"ui_gonggong_chongwuhui.png", "ui_gonggong_chongwulan.png"}};
    const float ys[2] = {560, 455};
    for (int i = 0; i < 2; ++i) {
        Button* tab = Button::create("ui_gonggong_qiehuananniu_2.png", "ui_gonggong_qiehuananniu_1.png", captions[i][0],
                                     captions[i][1]);
        tab->setPosition(engine::Vec2(80 + tab->getContentSize().width / 2, ys[i]));
        m_publicLayer->addChild(tab, i == 0 ? 1 : -1);
        m_tabs->addButton(tab);
    }
    m_tabs->onTabEvent(this, &HomeDlg::switchBtn);
    m_tabs->setTab(0);
}

// ---- Switching ----

void HomeDlg::switchBtn(int tab) {
    m_tab = tab;
    if (!m_roleLayer) return;
    Button* roleTab = m_tabs ? m_tabs->getButton(0) : nullptr;
    Button* petTab = m_tabs ? m_tabs->getButton(1) : nullptr;
    const engine::Vec2 parked(PARKED_X, PARKED_Y);
    if (tab == 0) {
        if (roleTab) roleTab->setLocalZOrder(1);
        if (petTab) petTab->setLocalZOrder(-1);
        m_roleLayer->setVisible(true);
        m_petLayer->setVisible(false);
        m_roleOneKey->setPosition(engine::Vec2(1080, 500));
        m_roleBoard->setPosition(engine::Vec2(640, 500));
        m_petBoard->setPosition(parked);
        m_effectLayer->setPosition(engine::Vec2(-10, 0));
        checkArrow(0);
    } else if (tab == 1) {
        if (roleTab) roleTab->setLocalZOrder(-1);
        if (petTab) petTab->setLocalZOrder(1);
        m_roleLayer->setVisible(false);
        m_petLayer->setVisible(true);
        m_roleOneKey->setPosition(parked);
        m_roleBoard->setPosition(parked);
        m_petBoard->setPosition(engine::Vec2(640, 500));
        m_effectLayer->setPosition(engine::Vec2::ZERO);
        checkArrow(1);
    }
    m_roleSprite->setPosition(kRoleFigureAt);
    setData();
}

void HomeDlg::checkArrow(int tab) {
    if (!m_leftArrow || !m_rightArrow) return;
    const int index = tab == 0 ? m_roleIndex : m_petIndex;
    const int last = tab == 0 ? 4 : 5;
    m_leftArrow->setVisible(index > 0);
    m_rightArrow->setVisible(index < last);
}

void HomeDlg::moveEndLogic(int step) {
    if (m_tab == 0)
        switchRole(step);
    else if (m_tab == 1)
        switchPet(step);
}

void HomeDlg::switchRole(int step) {
    const int next = m_roleIndex + step;
    if (next < 0 || next > 4) return;
    m_roleIndex = next;
    setData();
    switchRoleHandler();
}

void HomeDlg::switchPet(int step) {
    const int next = m_petIndex + step;
    if (next < 0 || next > 5) return;
    m_petIndex = next;
    setData();
    switchPetHandler();
}

bool HomeDlg::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (touch) m_touchBeganX = touch->getLocation().x;
    return true;
}

void HomeDlg::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!touch) return;
    const engine::Vec2 end = convertToNodeSpace(touch->getLocation());
    if (end.y > 500) return;
    const float dx = end.x - m_touchBeganX;
    if (dx < -100)
        moveEndLogic(1);
    else if (dx > 100)
        moveEndLogic(-1);
    m_touchBeganX = end.x;
}

// ---- Display ----

void HomeDlg::showRow(Button* button, engine::Sprite* icon, engine::Label* price, bool belowMax, int priceType) {
    if (!button) return;
    button->setSpriteFrame(belowMax ? kUpGreen : kUpGrey);
    button->setEnabled(belowMax);
    price->setVisible(belowMax);
    engine::Node* board = icon->getParent();
    if (belowMax) {
        icon->setSpriteFrame(priceType ? kDiamond : kGold);
        icon->setScale(priceType ? 0.6f : 0.8f);
        icon->setPositionX(boardPoint(board, 615, 0).x);
    } else {
        icon->setSpriteFrame(kMax);
        icon->setScale(1.2f);
        icon->setPositionX(boardPoint(board, 635, 0).x);
    }
}

void HomeDlg::setData() {
    if (!m_roleLayer || !m_bottomButton) return;
    Tools* tools = Tools::getInstance();
    // Role side.
    m_showRoleId = m_roleIds[static_cast<size_t>(m_roleIndex)];
    RoleModel role(m_showRoleId);
    m_lifeLvl = role.getLifeLvl();
    m_skillLvl = role.getSkillLvl();
    m_lifePrice = role.getLifeupNeedCoin(m_lifeLvl);
    m_skillPrice = role.getSkillUpNeedCoin(m_skillLvl);
    m_lifePriceType = role.getLifeupPriceType(m_lifeLvl);
    m_skillPriceType = role.getSkillUpPriceType(m_skillLvl);
    m_roleOwned = role.getIsHave();
    for (int i = 0; i < LEVEL_MAX; ++i) {
        m_lifePips[static_cast<size_t>(i)]->setVisible(i < m_lifeLvl);
        m_skillPips[static_cast<size_t>(i)]->setVisible(i < m_skillLvl);
    }
    m_lifePriceLabel->setString("x" + tools->intToString(m_lifePrice));
    m_skillPriceLabel->setString("x" + tools->intToString(m_skillPrice));
    const int score = role.getPointPlus();
    m_scoreBonus->setString(tools->intToString(score));
    m_scorePercent->setPositionX(score < 10 ? 145 : 166);
    m_lifeBonus->setString(tools->intToString(role.getLifePlus()));
    m_roleName->setSpriteFrame(role.getNameRes());
    m_roleSkillName->setSpriteFrame(role.getSkillName());
    m_roleSkillInfo->setSpriteFrame(role.getJiNeng());
    m_roleStomp->setSpriteFrame(role.getCaita());
    const int maxLvl = role.getMaxLvl();
    showRow(m_lifeButton, m_lifeIcon, m_lifePriceLabel, m_lifeLvl < maxLvl, m_lifePriceType);
    showRow(m_skillButton, m_skillIcon, m_skillPriceLabel, m_skillLvl < maxLvl, m_skillPriceType);
    const bool roleBelowMax = m_lifeLvl < maxLvl || m_skillLvl < maxLvl;
    m_roleOneKey->setSpriteFrame(roleBelowMax ? kOneKey : kOneKeyDone);
    m_roleOneKey->setEnabled(roleBelowMax);
    m_roleOneKeyGlow->setVisible(roleBelowMax);
    if (!m_roleOwned) {
        m_lifeButton->setSpriteFrame(kUpGrey);
        m_skillButton->setSpriteFrame(kUpGrey);
        m_lifeButton->setEnabled(false);
        m_skillButton->setEnabled(false);
        m_roleOneKey->setEnabled(false);
        tools->grayAdd(m_roleOneKey);
        m_roleOneKeyGlow->setVisible(false);
    } else {
        tools->grayRemove(m_roleOneKey);
    }

    // Pet side.
    m_showPetId = m_petIds[static_cast<size_t>(m_petIndex)];
    GameUserData* user = profile();
    PetModel pet(m_showPetId);
    m_petOwned = user && user->m_pets && user->m_pets->checkIdIsExit(m_showPetId);
    m_petLvl = pet.getCurrentLevel(m_showPetId);
    m_petPrice = pet.getneedCoin(m_showPetId, m_petLvl);
    m_petPriceType = pet.getNextLvlPriceType(m_showPetId, m_petLvl);
    m_petSkillIcon->setSpriteFrame(pet.getPetIconRes(m_showPetId));
    m_petName->setSpriteFrame(pet.getNameImgRes(m_showPetId));
    m_petSkillPicture->setSpriteFrame(pet.getSkillDetailRes());
    m_petTerrainPicture->setSpriteFrame(pet.getPerspectiveDetailRes());
    for (int i = 0; i < LEVEL_MAX; ++i) m_petPips[static_cast<size_t>(i)]->setVisible(i < m_petLvl);
    m_petPriceLabel->setString("x" + tools->intToString(m_petPrice));
    petLvupInfo(m_showPetId, m_petLvl);
    const bool petBelowMax = m_petLvl < pet.getMaxLevel(m_showPetId) && m_petLvl < LEVEL_MAX;
    showRow(m_petButton, m_petIcon, m_petPriceLabel, petBelowMax, m_petPriceType);
    m_petOneKey->setSpriteFrame(petBelowMax ? kOneKey : kOneKeyDone);
    m_petOneKey->setEnabled(petBelowMax);
    m_petOneKeyGlow->setVisible(petBelowMax);
    m_petOneKey->setColor(engine::Color3B(255, 255, 255));
    if (!m_petOwned) {
        m_petOneKey->setEnabled(false);
        m_petOneKey->setColor(engine::Color3B(100, 100, 100));
        m_petOneKeyGlow->setVisible(false);
        m_petButton->setSpriteFrame(kUpGrey);
        m_petButton->setEnabled(false);
    }
    setBottomBtn();
}

void HomeDlg::petLvupInfo(int pet, int level) {
    if (!m_petLevelLabel) return;
    Tools* tools = Tools::getInstance();
    const int base = petBonusBase(pet);
    const int bonus = base ? level + base : 0;
    m_petLevelLabel->setString(tools->intToString(level));
    m_petCoinBonus->setString(tools->intToString(bonus));
    m_petScoreBonus->setString(tools->intToString(bonus));
}

void HomeDlg::setBottomBtn() {
    if (!m_bottomButton) return;
    Tools* tools = Tools::getInstance();
    const bool roleTab = m_tab == 0;
    const bool owned = roleTab ? m_roleOwned : m_petOwned;
    if (owned) {
        m_priceGroup->setVisible(false);
        const bool current = roleTab ? m_showRoleId == m_curRoleId
                                     : (m_showPetId == m_carryPetId || m_showPetId == PET_TORTOISE);
        if (current) {
            m_bottomButton->setVisible(false);
            m_currentMark->setVisible(true);
            m_currentMark->setSpriteFrame(roleTab ? "ui_gonggong_dangqianchuzhan.png" : "ui_gonggong_dangqianxiedai.png");
        } else {
            m_bottomButton->setVisible(true);
            m_bottomButton->setSurfacePng("ui_wenzi_jihui.png");
            m_currentMark->setVisible(false);
        }
        return;
    }
    int price = 0;
    int priceType = 1;
    if (roleTab) {
        RoleModel role(m_showRoleId);
        price = role.getPrice();
        priceType = role.getPriceType();
    } else {
        PetModel pet(m_showPetId);
        price = pet.getPrice();
        priceType = pet.getPriceType();
    }
    m_bottomButton->setVisible(true);
    m_priceGroup->setVisible(true);
    m_priceIcon->setSpriteFrame(priceType == 1 ? kDiamond : kGold);
    m_priceIcon->setScale(priceType == 1 ? 0.55f : 0.8f);
    m_priceLabel->setScale(priceType == 1 ? 1.0f : 0.7f);
    m_priceLabel->setString("x" + tools->intToString(price));
    // The label ends at the group's point; the icon stands just left of it, clear of its digits.
    const float labelWidth = m_priceLabel->getContentSize().width * m_priceLabel->getScale();
    const float iconHalf = m_priceIcon->getContentSize().width * m_priceIcon->getScale() / 2;
    m_priceIcon->setPositionX(-labelWidth - iconHalf - 4);
    m_bottomButton->setSurfacePng("ui_wenzi_goumai.png", engine::Vec2(-20, 0), false);
    m_currentMark->setVisible(false);
}

void HomeDlg::switchRoleHandler() {
    checkArrow(0);
    if (!m_roleSprite) return;
    RoleModel role(m_showRoleId);
    engine::AudioEngine::getInstance()->stopAllEffects();
    Tools::getInstance()->playEffect(role.getSwithVoice(), false, 0.8f);
    m_roleSprite->stopAllActions();
    engine::Animation* idle = role.getIdleAnimation(true);
    if (idle->getFrameCount() > 0) {
        if (auto* first = dynamic_cast<engine::SpriteFrame*>(idle->getFrames().front().get()))
            m_roleSprite->setSpriteFrame(first);
        m_roleSprite->runAction(engine::RepeatForever::create(engine::Animate::create(idle)));
    }
    m_roleSprite->setPosition(m_showRoleId == 4 ? engine::Vec2(615, 133) : kRoleFigureAt);
}

void HomeDlg::switchPetHandler() {
    checkArrow(1);
    if (!m_petLayer) return;
    if (m_petPlayer) {
        m_petPlayer->removeFromParentAndCleanup(true);
        m_petPlayer = nullptr;
    }
    const int id = m_showPetId;
    PetData* catalogue = PetData::getInstance();
    const PetData::BuildInfo info = catalogue->retrieveBuildInfo(id >= 1 && id <= 10 ? kPetKinds[id - 1] : "tiger");
    PetAnimationData* names = catalogue->getPetAnimationData();
    // The armature is our descendant, so the callback never outlives this dialog.
    m_petPlayer = ArmaturePlayer::create(info.m_artName, [this](engine::Ref* event) { petAnimationplayCallBack(event); });
    m_petPlayer->setScale(1.0f);
    m_petPlayer->setAnchorPoint(kBottomCentre);
    m_showcase.start(m_petPlayer, names ? names->m_idleB : "", names ? names->m_idleA : "");
    m_petLayer->addChild(m_petPlayer, 998);
    for (const PetPlace& place : kPetPlaces) {
        if (place.kindId != info.m_petKindId) continue;
        m_petPlayer->setScale(place.scale);
        m_petPlayer->setPosition(place.at);
    }
}

void HomeDlg::petAnimationplayCallBack(engine::Ref* event) { m_showcase.onEvent(m_petPlayer, event); }

void HomeDlg::showLvlUpEffect(int) {
    Tools::playOnceThenHide(m_upEffect, Tools::animationOfFrames("petUpEf%d.png", 0, 9, 0.1f));
    Tools::playOnceThenHide(m_downEffect, Tools::animationOfFrames("petDownEf%d.png", 0, 9, 0.1f));
}

// ---- Handlers ----

bool HomeDlg::charge(int price, int priceType, const std::string& goldReason, const std::string& diamondReason,
                     int id, int flag) {
    GameUserData* user = profile();
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    const bool diamonds = priceType != 0;
    // A price the table cannot give (a pet that is never sold) buys nothing.
    if (!user || price < 0 || (diamonds ? user->m_diamond : user->m_gold) < price) {
        data->showUITips(diamonds ? kDiamondShort : kGoldShort, ZelqData::TIP_PICTURE, 0);
        tools->playEffect(kShortSound, false, 0.8f);
        return false;
    }
    if (diamonds)
        user->addDiamond(-price, diamondReason, diamondReason, id, flag);
    else
        user->addGold(-price, goldReason);
    return true;
}

void HomeDlg::levelChanged(int kind) {
    Tools::getInstance()->playEffect(kSuccessSound, false, 0.8f);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification("41003", nullptr);
    centre->postNotification("41004", nullptr);
    setData();
    showLvlUpEffect(kind);
}

void HomeDlg::roleLifeupHandler() {
    RoleModel role(m_showRoleId);
    const int level = role.getLifeLvl();
    // The button is grey for these as well; the handler does not rely on it.
    if (!role.getIsHave() || level >= LEVEL_MAX) return;
    if (!charge(role.getLifeupNeedCoin(level), role.getLifeupPriceType(level), "Home Role Up Level",
                "Home Role Up Level", 0, 0))
        return;
    role.setCurrentLifeLvl(level + 1);
    levelChanged(0);
}

void HomeDlg::roleSkillupHandler() {
    RoleModel role(m_showRoleId);
    const int level = role.getSkillLvl();
    if (!role.getIsHave() || level >= LEVEL_MAX) return;
    if (!charge(role.getSkillUpNeedCoin(level), role.getSkillUpPriceType(level), "Home Role Up Level",
                "Home Role Up Level", 0, 0))
        return;
    role.setCurrentSkillLvl(level + 1);
    levelChanged(0);
}

void HomeDlg::onRoleOneKeyClick() {
    ZelqData::getInstance()->showPaySecondCon(RoleModel(m_showRoleId).getOnKeyLvlUpPrice(0),
                                              &HomeDlg::onKeyLvlUpHandler, this, "erciqueren3");
}

void HomeDlg::onKeyLvlUpHandler() {
    RoleModel role(m_showRoleId);
    if (!role.getIsHave() || (role.getLifeLvl() >= LEVEL_MAX && role.getSkillLvl() >= LEVEL_MAX)) return;
    if (!charge(role.getOnKeyLvlUpPrice(0), 1, "Home_Buy_Role", "Home_Buy_Role", m_showRoleId, 1)) return;
    role.setCurrentLifeLvl(LEVEL_MAX);
    role.setCurrentSkillLvl(LEVEL_MAX);
    levelChanged(0);
}

void HomeDlg::petLvlupHandler() {
    GameUserData* user = profile();
    const int pet = m_showPetId;
    // Levelling a pet the player does not own would add it to the store.
    if (!user || !user->m_pets || !user->m_pets->checkIdIsExit(pet)) return;
    PetModel model(pet);
    const int level = model.getCurrentLevel(pet);
    if (level >= LEVEL_MAX) return;
    if (!charge(model.getneedCoin(pet, level), model.getNextLvlPriceType(pet, level), "Home Pet Up Level",
                "Home pet LevelUp", 0, 0))
        return;
    user->m_pets->updatePets(pet, level + 1);
    levelChanged(1);
}

void HomeDlg::onPetOneKeyClick() {
    ZelqData::getInstance()->showPaySecondCon(PetModel(m_showPetId).getOneKeyPrice(m_showPetId),
                                              &HomeDlg::PetoneKeyLvlUpHandler, this, "erciqueren3");
}

void HomeDlg::PetoneKeyLvlUpHandler() {
    GameUserData* user = profile();
    const int pet = m_showPetId;
    if (!user || !user->m_pets || !user->m_pets->checkIdIsExit(pet)) return;
    PetModel model(pet);
    if (model.getCurrentLevel(pet) >= LEVEL_MAX) return;
    // The diamond record names the pet bought up, not the role on the other tab.
    if (!charge(model.getOneKeyPrice(pet), 1, "Home_Buy_Role", "Home_Buy_Role", pet, 1)) return;
    user->m_pets->updatePets(pet, LEVEL_MAX);
    levelChanged(1);
}

void HomeDlg::bottomBtnHandler() {
    GameUserData* user = profile();
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    if (m_tab == 0) {
        RoleModel role(m_showRoleId);
        if (role.getIsHave()) {
            if (m_showRoleId == m_curRoleId) return;
            tools->playEffect(kSuccessSound, false, 0.8f);
            data->setCurrentRole(m_showRoleId - 1);
            m_curRoleId = m_showRoleId;
            showLvlUpEffect(0);
            setBottomBtn();
            engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
            centre->postNotification("CHANGE_ROLE_EVENT", nullptr);
            centre->postNotification("410016", nullptr);
            setData();
            return;
        }
        if (charge(role.getPrice(), role.getPriceType(), "Home_Buy_Role", "Home_Buy_Role", m_showRoleId, 1)) {
            tools->playEffect(kSuccessSound, false, 0.8f);
            role.setIsHave(true);
        }
    } else if (m_tab == 1) {
        if (!user || !user->m_pets) return;
        const int pet = m_showPetId;
        if (user->m_pets->checkIdIsExit(pet)) {
            if (pet == m_carryPetId) return;
            data->setWaterPetNo(PET_TORTOISE);
            m_carryPetId = pet;
            showLvlUpEffect(1);
            setBottomBtn();
            tools->playEffect(kSuccessSound, false, 0.8f);
            // The water pet goes along by itself; the carried pet is the land pet.
            if (pet != PET_TORTOISE) data->setCurrentPet(pet);
            return;
        }
        if (charge(PetModel(pet).getPrice(), 1, "Home_Buy_Pet", "Home_Buy_Pet", pet, 1)) {
            tools->playEffect(kSuccessSound, false, 0.8f);
            user->m_pets->updatePets(pet, 0);
        }
    }
    setBottomBtn();
    setData();
}

void HomeDlg::close() {
    engine::RefPtr<HomeDlg> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}
