/*
 * Runs the board before an endless run, with an honour tab and an arena tab that share one start
 * button. show stores the start mode and picks the stage, which builds the parts once and opens
 * the first tab. Choosing a tab sends a request, and the replies come back as notifications that
 * fill that tab's list. A start flies a stamina icon over the board, takes the point when it lands
 * and changes the scene; an arena start first passes through the versus card. Late replies can
 * arrive after the nodes are gone, so the handlers test them for null.
 */
#include "competition/EndlessDialog.h"

#include "competition/BoardParts.h"

#include <cstdio>

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/RangeTableView.h"
#include "Base/RoleModel.h"
#include "Base/SceneManager.h"
#include "Base/Sprite9Plus.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "Base/ZelqTab.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/TableView.h"

namespace {

const char* const kLogTag = "board";
const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);

const char* const kBackdrop = "ui/sceneRange/ui_gonggong_dibandongxuetu.png";
const char* const kStartButton = "startButton.png";
const char* const kTiliIcon = "ui_gonggong_tiliwu.png";
// Index 0 is the honour tab's caption and index 1 the arena tab's; setButtonState picks by that
// order.
const char* const kCaptions[2] = {"ui_wenzi_danrenbenpao.png", "ui_gonggong_wenzi_hetajinji.png"};
const char* const kListFrame = "ui_gonggong_toumingkuang.png";
const char* const kArrow = "ui_gonggong_chongwujiantou.png";
const char* const kHeadFrame = "ui_gonggong_touxiangkuang.png";

// With cells 80 high, a view 300 high shows three rows and most of a fourth at once.
const engine::Size kListView(733, 300);
const engine::Size kListCell(500, 80);
const engine::Vec2 kCellOffset(10, -5);
const engine::Vec2 kSoloIconEnd(872, 140);
const engine::Vec2 kChallengeIconEnd(930, 130);
const int kHomeDialogId = 40000;
const int kRefreshPrice = 10;
const int kCountDownTag = 28;
const int kCountDownLabelTag = 29;

// The format must take exactly one int. A name longer than 95 characters would be cut to fit the
// buffer.
std::string numbered(const char* format, int n) {
    char name[96];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

// Callers test the result for null before they use the frame.
engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

using boardParts::nineSlice;

// A looping frame animation on the sprite; nothing when no frame exists.
void loopFrames(engine::Sprite* sprite, const char* format, int first, int last, float delay) {
    engine::Animation* animation = Tools::animationOfFrames(format, first, last, delay, true);
    // An empty animation has nothing to repeat, so the sprite just keeps the picture it has.
    if (animation->getFrameCount() == 0) return;
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

int stamina() {
    GameUserData* user = profile();
    // With no profile the stamina reads as 0, which makes the start paths refuse to run.
    return user ? user->m_strength : 0;
}

}  // namespace

EndlessDialog* EndlessDialog::create() { return engine::createWithInit<EndlessDialog>(); }

void EndlessDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return EndlessDialog::create(); });
}

EndlessDialog::EndlessDialog() {
    ZelqData::getInstance()->setIsChallangeFriend(false);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // The observers live as long as the object, not as long as its nodes: they are set here and
    // dropped in the destructor. A reply may therefore come before init has built anything or
    // after onExit.
    centre->addObserver(this, &EndlessDialog::onDataBack, "1011");
    centre->addObserver(this, &EndlessDialog::refreshChallenge, "REFRESH_CHALLENGE_LIST");
    centre->addObserver(this, &EndlessDialog::setData, "410016");
}

EndlessDialog::~EndlessDialog() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    setMark(nullptr);
    // Balances the retain in buildSceneParts; the tab group is never added as a child, so that
    // reference is what keeps it.
    if (m_tab) m_tab->release();
}

bool EndlessDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    // Without these the board cannot start anything.
    engine::Sprite* backdrop = engine::Sprite::create(kBackdrop);
    // A sprite without a texture counts as missing too. This sprite is only a probe: buildStatic
    // creates the one that is shown.
    if (!backdrop || !backdrop->getTexture() || !frameNamed(kStartButton) || !frameNamed(kTiliIcon) ||
        !frameNamed(kCaptions[0]) || !frameNamed(kCaptions[1])) {
        ELOG_WARN(kLogTag, "the board's pictures are missing; not opened");
        return false;
    }
    buildStatic();
    return true;
}

// Builds what does not depend on the stage. The z orders matter: backdrop 1, border 2, honour list
// 3, arena list 4, start button 15. Parts that buildSceneParts adds later are fitted in between
// and above.
void EndlessDialog::buildStatic() {
    m_content->setPosition(engine::Vec2(10, -20));
    m_contentLayer = engine::Layer::create();
    m_contentLayer->setContentSize(engine::Size(1280, 720));
    m_content->addChild(m_contentLayer);

    engine::NineSliceSprite* frame = nineSlice("ui_gonggong_datankuang_di_9s.png", engine::Size(1088, 610));
    frame->setAnchorPoint(kCentre);
    frame->setPosition(engine::Vec2(640, 360));
    m_contentLayer->addChild(frame, 0);
    const engine::Vec2 corners[4] = {{130, 610}, {1130, 610}, {140, 90}, {1140, 90}};
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* corner = Tools::spriteOfFrame(numbered("ui_gonggong_diwen_%d.png", i + 1));
        corner->setPosition(corners[i]);
        m_contentLayer->addChild(corner, 0);
    }
    engine::Sprite* backdrop = engine::Sprite::create(kBackdrop);
    backdrop->setPosition(engine::Vec2(632, 350));
    m_contentLayer->addChild(backdrop, 1, TAG_BACKDROP);
    engine::Sprite* border = engine::Sprite::create("ui/public/ui_kuang.png");
    border->setPosition(engine::Vec2(640, 367));
    m_contentLayer->addChild(border, 2);

    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size closeSize = close->getContentSize();
    // The corner (1142, 679) is the button's top left; half its size turns that into the centre.
    close->setPosition(engine::Vec2(1142 + closeSize.width / 2, 679 - closeSize.height / 2));
    // The button is our descendant, so it never outlives this dialog.
    close->setOnClicked([this]() { onClose(); });
    m_contentLayer->addChild(close, 10);

    engine::Sprite* sparkle = Tools::spriteOfFrame("starbtn0.png");
    sparkle->setPosition(engine::Vec2(930, 145));
    loopFrames(sparkle, "starbtn%d.png", 0, 5, 0.1f);
    // One step above the start button at z 15, so the sparkle plays over it.
    m_contentLayer->addChild(sparkle, 16);

    m_startButton = Button::create(kStartButton);
    const engine::Size startSize = m_startButton->getContentSize();
    engine::Sprite* icon = Tools::spriteOfFrame(kTiliIcon);
    icon->setAnchorPoint(kLeftMiddle);
    icon->setPosition(engine::Vec2(38, startSize.height / 2));
    m_startButton->addChild(icon);
    for (int i = 0; i < 2; ++i) {
        // Both captions are put at the same place on the button, and setButtonState leaves just
        // one visible.
        m_startCaptions[i] = Tools::spriteOfFrame(kCaptions[i]);
        m_startCaptions[i]->setAnchorPoint(kLeftMiddle);
        m_startCaptions[i]->setPosition(engine::Vec2(80, startSize.height / 2));
        m_startButton->addChild(m_startCaptions[i]);
    }
    m_startButton->setPosition(engine::Vec2(930, 145));
    m_startButton->setOnClicked([this]() { onBtnClick(); });
    m_contentLayer->addChild(m_startButton, 15, TAG_START);

    m_rankLayer = engine::Layer::create();
    m_contentLayer->addChild(m_rankLayer, 3);
    m_arenaLayer = engine::Layer::create();
    // The arena layer starts out of the way. setRangeType swaps the two layers, changing both
    // visibility and position.
    m_arenaLayer->setPosition(engine::Vec2(PARKED, PARKED));
    m_contentLayer->addChild(m_arenaLayer, 4);
}

void EndlessDialog::onEnter() { BaseDialog::onEnter(); }

void EndlessDialog::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves; late replies must not reach those nodes.
    setMark(nullptr);
    // The handlers check these pointers: onDataBack looks at m_rankLayer, refreshChallenge at
    // m_arenaLayer, setData at m_headButton and playIdle at m_idleSprite. A node pointer added to
    // this class and used after an exit needs clearing here too.
    m_contentLayer = nullptr;
    m_flyIcon = nullptr;
    m_switchPanel = nullptr;
    m_rankLayer = m_arenaLayer = nullptr;
    m_startCaptions[0] = m_startCaptions[1] = nullptr;
    m_startButton = m_headButton = nullptr;
    m_idleSprite = nullptr;
}

bool EndlessDialog::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (m_switchPanel && m_switchOpen != -1 && m_contentLayer && touch) {
        // The touch is converted into the content layer's space, because onPicker expects a point
        // in the space of the plate's parent.
        if (!boardParts::onPicker(m_switchPanel, m_contentLayer->convertToNodeSpace(touch->getLocation()))) {
            removeSwitchPet("");
            // Marks the picker as closed at once, although its plate stays for the length of the
            // closing animation, so further touches do not ask for closing again.
            m_switchOpen = -1;
        }
    }
    return true;
}

void EndlessDialog::show(EventData* data) {
    if (!data) return;
    m_startMode = data->m_param1;
    // Only the three endless stages have a board; anything else shows the default stage.
    const int scene = data->m_param2;
    // The stage is set, and its parts are built, before the base class shows the dialog. A stage
    // of 5 or -1 becomes 0.
    setRangeScene(scene >= 0 && scene <= 2 ? static_cast<unsigned>(scene) : 0u);
    BaseDialog::show(data);
}

void EndlessDialog::setRangeScene(unsigned scene) {
    m_scene = scene <= 2 ? scene : 0u;
    ZelqData::getInstance()->setCurrentStage(static_cast<int>(m_scene));
    // A second call still changes m_scene and the current stage, but builds nothing and sends no
    // request.
    if (!m_contentLayer || m_tab) return;  // the parts are built once
    buildSceneParts();
    // Comes after buildSceneParts, which connects onTabHander, so the first choice of a tab
    // already finds its handler.
    m_tab->setTab(0);
}

void EndlessDialog::buildSceneParts() {
    m_tab = ZelqTab::create();
    // Nothing in the node tree holds the tab group, so the dialog keeps its own reference until
    // the destructor.
    m_tab->retain();
    const char* const captions[2][2] = {
        {"ui_gonggong_wenzi_rongyaosanchang_2.png", "ui_gonggong_wenzi_rongyaosanchang_1.png"},
        {"ui_gonggong_wenzi_jingjitiaozhan_2.png", "ui_gonggong_wenzi_jingjitiaozhan_1.png"},
    };
    const engine::Vec2 corners[2] = {{130, 602}, {290, 605}};
    for (int i = 0; i < 2; ++i) {
        Button* tab = Button::create("ui_gonggong_caidananniu_zhengchang.png", "ui_gonggong_caidananniu_anxia.png",
                                     captions[i][0], captions[i][1]);
        if (!tab) continue;
        const engine::Size size = tab->getContentSize();
        // The corners are the top left points of the tabs, turned into centres by half the
        // button's size.
        tab->setPosition(engine::Vec2(corners[i].x + size.width / 2, corners[i].y - size.height / 2));
        m_contentLayer->addChild(tab, 10);
        m_tab->addButton(tab);
    }
    m_tab->onTabEvent(this, &EndlessDialog::onTabHander);

    engine::Sprite* title = Tools::spriteOfFrame("ui_wenzi_wujinmoshi.png");
    title->setPosition(engine::Vec2(632, 660));
    m_contentLayer->addChild(title, 5, TAG_TITLE);

    // Glow, stand and figure are children of the backdrop, so their positions are in its space and
    // they move along with it. Without the backdrop m_idleSprite stays null and playIdle does
    // nothing.
    if (engine::Node* backdrop = m_contentLayer->getChildByTag(TAG_BACKDROP)) {
        const engine::Size size = backdrop->getContentSize();
        engine::Sprite* glow = Tools::spriteOfFrame("xgg_1.png");
        glow->setPosition(engine::Vec2(852, 92));
        // Screen blending only ever brightens what lies below, so the dark parts of the glow
        // pictures do not show.
        glow->setBlendFunc(engine::BlendFunc::SCREEN);
        loopFrames(glow, "xgg_%d.png", 1, 15, 0.1f);
        backdrop->addChild(glow);
        engine::Sprite* light = Tools::spriteOfFrame("xg_1.png");
        light->setPosition(engine::Vec2(852, 132));
        loopFrames(light, "xg_%d.png", 1, 15, 0.1f);
        backdrop->addChild(light);
        engine::Sprite* stand = Tools::spriteOfFrame("ui_gonggong_zhanshitai.png");
        stand->setScale(0.5f);
        stand->setPosition(engine::Vec2(size.width / 2 + 298, stand->getContentSize().height / 2 + 10));
        backdrop->addChild(stand, 2);
        m_idleSprite = Tools::spriteOfFrame("daiji_xiao1.png");
        // Anchored at the feet, so idle frames of different heights all stand on the same spot.
        m_idleSprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        m_idleSprite->setPosition(engine::Vec2(size.width / 2 + 288, 48));
        backdrop->addChild(m_idleSprite, 5);
        playIdle();
    }

    ZelqData* data = ZelqData::getInstance();
    // The current role counts from 0 while RoleModel counts from 1.
    m_headButton = Button::create(RoleModel(data->getCurrentRole() + 1).getHeadRes());
    m_headButton->setScale(0.87f, true);
    engine::Sprite* headFrame = Tools::spriteOfFrame(kHeadFrame);
    headFrame->setPosition(
        engine::Vec2(m_headButton->getContentSize().width / 2, m_headButton->getContentSize().height / 2));
    m_headButton->addChild(headFrame);
    m_headButton->setPosition(engine::Vec2(1110, 400));
    m_headButton->setOnClicked([this]() { onHeadClick(); });
    m_contentLayer->addChild(m_headButton, 1001, TAG_HEAD);

    PetModel pet(data->getCurrentPet());
    Button* petButton = Button::create(pet.getPetIconRes(data->getCurrentPet()));
    petButton->setScale(0.7f, true);
    petButton->setPosition(engine::Vec2(1110, 480));
    petButton->setOnClicked([this]() { onPetClick(); });
    m_contentLayer->addChild(petButton, 1001, TAG_PET);

    engine::Sprite* headArrow = Tools::spriteOfFrame(kArrow);
    headArrow->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    headArrow->setPosition(engine::Vec2(1070, 400));
    // The head's arrow starts hidden and the pet's visible; the pet's is hidden while its picker
    // is open.
    headArrow->setVisible(false);
    m_contentLayer->addChild(headArrow, 1000, TAG_HEAD_ARROW);
    engine::Sprite* petArrow = Tools::spriteOfFrame(kArrow);
    petArrow->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    petArrow->setPosition(engine::Vec2(1070, 480));
    m_contentLayer->addChild(petArrow, 1000, TAG_PET_ARROW);
}

void EndlessDialog::playIdle() {
    if (!m_idleSprite) return;
    // Runs again whenever "410016" arrives, so the old loop must stop first or two animations
    // would change the sprite in turn.
    m_idleSprite->stopAllActions();
    int role = ZelqData::getInstance()->getCurrentRole();
    // A role outside 0 to 4 falls back to the first, so the model is only asked for 1 to 5.
    if (role < 0 || role > 4) role = 0;
    engine::Animation* idle = RoleModel(role + 1).getIdleAnimation(false);
    if (idle->getFrameCount() == 0) return;
    // Shows the role's first frame straight away, before the animation takes its first step.
    if (auto* first = dynamic_cast<engine::SpriteFrame*>(idle->getFrames().front().get()))
        m_idleSprite->setSpriteFrame(first);
    m_idleSprite->runAction(engine::RepeatForever::create(engine::Animate::create(idle)));
}

void EndlessDialog::onTabHander(int tab) {
    clearSelection();
    // The flag first: a list filled while the tab changes draws the new tab's rows.
    if (tab == 0) {
        // Two flags: m_isArenaTab says which tab is open, and m_drawArena says whose rows the cell
        // callback draws. They differ only while a reply fills the list of the other tab.
        m_isArenaTab = false;
        m_drawArena = false;
        setRangeType(RANGE_HONOUR);
    } else if (tab == 1) {
        m_isArenaTab = true;
        m_drawArena = true;
        setRangeType(RANGE_ARENA);
    }
    // Comes after the flags, because the caption is chosen by m_isArenaTab.
    setButtonState();
}

void EndlessDialog::setButtonState() {
    for (engine::Sprite* caption : m_startCaptions)
        if (caption) caption->setVisible(false);
    // Always enables the button again, so calling this also ends the lock that onBtnClick puts on
    // it.
    if (m_startButton) m_startButton->setEnabled(true);
    engine::Sprite* shown = m_startCaptions[m_isArenaTab ? 1 : 0];
    if (shown) shown->setVisible(true);
}

void EndlessDialog::setRangeType(unsigned type) {
    // After onExit, or before init has finished, there are no layers to switch and no request is
    // sent.
    if (!m_rankLayer || !m_arenaLayer) return;
    m_rangeType = type;
    // The requests count the stages from 1: scene 0 to 2 becomes chapter 1 to 3.
    const int chapter = static_cast<int>(m_scene) + 1;
    if (type == RANGE_HONOUR) {
        // Empties the opponents along with their text, so no arena row can be drawn or challenged
        // while the honour tab is open.
        m_listText.clear();
        parseOpponents();
        clearSelection();
        m_rankLayer->setVisible(true);
        m_rankLayer->setPosition(engine::Vec2::ZERO);
        m_arenaLayer->setVisible(false);
        m_arenaLayer->setPosition(engine::Vec2(PARKED, PARKED));
        // Frame, list and introduction are made on the first visit only. The request below goes
        // out on each visit, and onDataBack fills the list found by this tag.
        if (!m_rankLayer->getChildByTag(TAG_RANK_LIST)) {
            engine::NineSliceSprite* frame = nineSlice(kListFrame, engine::Size(550, 342));
            frame->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            frame->setPosition(engine::Vec2(90, 505));
            m_rankLayer->addChild(frame, 1);
            RangeTableView* list = RangeTableView::create();
            list->setTableCellCallBack(&EndlessDialog::tableCellAtIndexCallBack, this);
            list->setPosition(engine::Vec2(105, 180));
            m_rankLayer->addChild(list, 2, TAG_RANK_LIST);
            engine::Sprite* intro = Tools::spriteOfFrame("ui_gonggong_jieshao_1.png");
            intro->setAnchorPoint(kLeftMiddle);
            intro->setPosition(engine::Vec2(110, 120));
            m_rankLayer->addChild(intro, 3);
        }
        // The spinner stays up until onDataBack hides it.
        onAddLoading();
        EventData* request = EventData::create();
        request->m_param1 = chapter;
        GameHttps::getInstance()->postNotification("1010", request);
        return;
    }
    if (type != RANGE_ARENA) return;
    // Starts from the list kept in the profile, so m_opponents matches the last known rows until
    // the new reply arrives.
    m_listText = cachedOpponents();
    parseOpponents();
    clearSelection();
    m_rankLayer->setVisible(false);
    m_rankLayer->setPosition(engine::Vec2(PARKED, PARKED));
    m_arenaLayer->setVisible(true);
    m_arenaLayer->setPosition(engine::Vec2::ZERO);
    // The frame stands for a finished first visit, so a later one only asks for fresh rows and
    // refreshChallenge puts them into the existing list.
    if (m_arenaLayer->getChildByTag(TAG_ARENA_FRAME)) {
        EventData* request = EventData::create();
        request->m_param1 = chapter;
        GameHttps::getInstance()->postNotification("1016", request);
        return;
    }
    engine::NineSliceSprite* frame = nineSlice(kListFrame, engine::Size(550, 342));
    frame->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    frame->setPosition(engine::Vec2(90, 505));
    m_arenaLayer->addChild(frame, 3, TAG_ARENA_FRAME);
    engine::Sprite* loading = Tools::spriteOfFrame("ui_gonggong_loding2.png");
    loading->setPosition(engine::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
    // One turn takes 0.8 seconds, the same as the wait below, so the loading picture goes after
    // about one full round.
    loading->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.8f, -360.0f)));
    frame->addChild(loading);
    // The frame runs the wait, so it ends with the frame; the frame is our descendant.
    frame->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.8f), engine::CallFunc::create([this, frame, loading, chapter]() {
            loading->removeFromParentAndCleanup(true);
            RangeTableView* list = RangeTableView::create();
            list->setTableCellCallBack(&EndlessDialog::tableCellAtIndexCallBack, this);
            list->setPosition(engine::Vec2(15, 20));
            frame->addChild(list, 2, TAG_ARENA_LIST);
            // Sent only once the list is in the frame. A reply that came earlier would find no
            // list, and refreshChallenge would then only store it.
            EventData* request = EventData::create();
            request->m_param1 = chapter;
            GameHttps::getInstance()->postNotification("1016", request);
        })));
}

void EndlessDialog::onAddLoading() { boardParts::showSpinner(); }

std::string EndlessDialog::cachedOpponents() const {
    GameUserData* user = profile();
    // Without a profile, or without a slot for the stage, the answer is an empty text, which
    // parseOpponents turns into no rows.
    if (!user || m_scene >= user->m_matchLists.size()) return "";
    return user->m_matchLists[m_scene];
}

int EndlessDialog::cachedBestScore() const {
    GameUserData* user = profile();
    if (user && m_scene < user->m_friendRankLists.size()) {
        const Json::Value reply = safeJson::objectFromText(user->m_friendRankLists[m_scene]);
        // A score of 0 in the friend ranking is still taken; only a reply without the member falls
        // through to m_bestScore.
        if (reply.isMember("score")) return safeJson::memberInt(reply, "score");
    }
    // No friend ranking for the stage: the best the stage's ranking reported, if any.
    return m_bestScore > 0 ? m_bestScore : 0;
}

void EndlessDialog::parseOpponents() {
    // Both vectors are filled in step: entry i of the second is the place of opponent i in the
    // server's list. From [row, 7, row] the number is dropped, leaving two opponents with the
    // indexes 0 and 2. Challenges go by that original index, so the two must never be changed
    // apart.
    m_opponents.clear();
    m_opponentIndexes.clear();
    Json::Value list;
    if (m_listText.empty() || !safeJson::parse(m_listText, list) || !list.isArray()) return;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        if (!list[i].isObject()) continue;
        m_opponents.push_back(list[i]);
        m_opponentIndexes.push_back(static_cast<int>(i));
    }
}

size_t EndlessDialog::shownRowCount() const { return m_drawArena ? m_opponents.size() : m_rankRows.size(); }

Json::Value EndlessDialog::shownRow(long index) const {
    // Tested before the cast, which would turn a negative index into a huge one. A null value is
    // the answer for any row out of range, and showCell stops on it.
    if (index < 0) return Json::Value();
    const size_t i = static_cast<size_t>(index);
    if (m_drawArena) return i < m_opponents.size() ? m_opponents[i] : Json::Value();
    if (i >= m_rankRows.size()) return Json::Value();
    return safeJson::objectFromText(m_rankRows[i]);
}

int EndlessDialog::opponentIndex(long index) const {
    // m_selectedRow is -1 when nothing is chosen, so this also answers -1 and the start button
    // shows the tip instead.
    if (index < 0 || static_cast<size_t>(index) >= m_opponentIndexes.size()) return -1;
    return m_opponentIndexes[static_cast<size_t>(index)];
}

void EndlessDialog::onDataBack(engine::Ref* object) {
    EventData* data = dynamic_cast<EventData*>(object);
    if (!data) return;
    // The spinner goes even when the nodes are already gone, so a late reply cannot leave it
    // standing.
    ZelqLoad::getInstance()->hide();
    // Kept before the node test: this also sets m_bestScore, which cachedBestScore uses later for
    // the versus card.
    m_rankRows = boardParts::honourRows(data->m_json, m_bestScore);
    if (!m_rankLayer) return;
    if (auto* view = dynamic_cast<RangeTableView*>(m_rankLayer->getChildByTag(TAG_RANK_LIST))) {
        // Cells are drawn through the callback, which reads m_drawArena. The honour rows are
        // chosen for the fill and the open tab's choice is put back afterwards.
        m_drawArena = false;
        view->setTableView(kListView, kListCell, static_cast<long>(m_rankRows.size()), 0);
        m_drawArena = m_isArenaTab;
    }
}

void EndlessDialog::refreshChallenge(engine::Ref* object) {
    EventData* data = dynamic_cast<EventData*>(object);
    if (!data) return;
    GameUserData* user = profile();
    // The cache keeps its three slots; a reply for a slot it does not have changes nothing there.
    if (user && m_scene < user->m_matchLists.size()) user->m_matchLists[m_scene] = data->m_json;
    // On the honour tab the text goes to the profile's cache only, and setRangeType reads it from
    // there when the arena tab opens.
    if (m_isArenaTab) {
        m_listText = data->m_json;
        parseOpponents();
    }
    // Selection is by row number, and after a refresh the same number may mean another rival, so
    // it is dropped before the rows are drawn anew.
    clearSelection();
    if (!m_arenaLayer) return;
    engine::Node* frame = m_arenaLayer->getChildByTag(TAG_ARENA_FRAME);
    auto* view = frame ? dynamic_cast<RangeTableView*>(frame->getChildByTag(TAG_ARENA_LIST)) : nullptr;
    if (!view) return;
    m_drawArena = true;
    // On the honour tab m_opponents is empty, so the hidden list gets 0 rows until the arena tab
    // is opened and answered again.
    view->setTableView(kListView, kListCell, static_cast<long>(m_opponents.size()), 0);
    m_drawArena = m_isArenaTab;
}

void EndlessDialog::tableCellAtIndexCallBack(engine::TableViewCell* cell, long* index) {
    if (!cell || !index) return;
    // Without rows the cell stays as it is, and *index is not read.
    if (shownRowCount() == 0) return;
    showCell(cell, *index, kCellOffset);
}

void EndlessDialog::showCell(engine::Node* cell, long index, const engine::Vec2& offset) {
    if (!cell) return;
    const Json::Value row = shownRow(index);
    if (!row.isObject()) return;
    // Decides once whether this row gets the arena extras; the honour rows end after the score.
    const bool arena = m_drawArena;
    const int i = static_cast<int>(index);

    Sprite9Plus* plate = Sprite9Plus::create("ui_gonggong_paihangkuang_9s.png");
    engine::NineSliceSprite* box = plate;
    // A missing plate picture still gives a row, drawn on a plain nine-slice, but one that cannot
    // be tapped: the click handler below needs the plate.
    if (!box) box = engine::NineSliceSprite::create();
    box->setPreferredSize(engine::Size(498, 72));
    box->setAnchorPoint(engine::Vec2::ZERO);
    box->setPosition(offset);
    cell->addChild(box, 1, TAG_ROW);
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;

    // With a row 72 high the head stands at (70, 41) and its frame at (60, 41). The head is
    // anchored at its left middle, which is why the two x values differ.
    boardParts::addRowHead(box, row, i, engine::Vec2(70, h / 2 + 5), engine::Vec2(60, h / 2 + 5));
    boardParts::addRowPlace(box, i);

    std::string name = safeJson::memberText(row, "rolename");
    if (name.empty()) name = ZelqData::getInstance()->getLanguageText("noName");
    engine::Label* nameLabel = engine::Label::createWithSystemFont(name, "DroidSansFallback", 28);
    nameLabel->setColor(engine::Color3B(89, 66, 22));
    nameLabel->setAnchorPoint(kLeftMiddle);
    nameLabel->setPosition(engine::Vec2(150, h / 2));
    box->addChild(nameLabel, 5);

    const std::string score = Tools::getInstance()->getValueWithDot(safeJson::memberInt(row, "score"));
    if (engine::Label* scoreLabel = engine::Label::createWithBMFont("fonts/yellowFont.fnt", score)) {
        scoreLabel->setScale(0.75f);
        scoreLabel->setAnchorPoint(kCentre);
        scoreLabel->setPosition(engine::Vec2(378, 47));
        box->addChild(scoreLabel, 9);
    }

    if (!arena) return;
    // A rival already raced (1 or 2) gets the stamp and a disabled plate. Returning here leaves
    // out the mark and the click handler, so such a row cannot be selected.
    const int result = safeJson::memberInt(row, "result");
    if (result == 1 || result == 2) {
        boardParts::addRaceStamp(box, result);
        if (plate) plate->setEnable(false);
        return;
    }
    // The mark is 1.02 times the row: 498 * 1.02 = 507.96 and 72 * 1.02 = 73.44, so its rim stands
    // out on all sides.
    engine::NineSliceSprite* mark = nineSlice("ui_gonggong_paihangkuang_3.png", engine::Size(507.96f, 73.44f));
    mark->setAnchorPoint(kCentre);
    mark->setPosition(engine::Vec2(w / 2, h / 2));
    mark->setVisible(false);
    box->addChild(mark, 1, TAG_ROW_MARK);
    // A row can be drawn again while it is selected. The new mark is then shown and replaces the
    // old one in m_selectedMark, so the next tap hides the right node.
    if (i == m_selectedRow) {
        mark->setVisible(true);
        setMark(mark);
    }
    if (plate) {
        // The weak reference makes the click do nothing once the dialog is gone. The row number
        // and mark are copied, since the locals end with this call.
        engine::WeakRef<EndlessDialog> self(this);
        // The plate owns this callback, and the mark is the plate's child.
        plate->setOnClick([self, i, mark]() {
            if (EndlessDialog* dialog = self.get()) dialog->onRowClick(i, mark);
        });
    }
}

void EndlessDialog::onRowClick(int row, engine::Node* mark) {
    if (!m_isArenaTab) return;
    // Tapping the selected row again does not unselect it; it only reaches setButtonState, which
    // enables the start button.
    if (row != m_selectedRow) {
        if (m_selectedMark && m_selectedRow != -1) m_selectedMark->setVisible(false);
        if (mark) mark->setVisible(true);
        setMark(mark);
        m_selectedRow = row;
    }
    setButtonState();
}

void EndlessDialog::setMark(engine::Node* mark) {
    if (mark == m_selectedMark) return;
    // The mark is retained because its row may be removed by the table at any time, and
    // clearSelection still calls setVisible on it. The new one is taken before the old one is let
    // go.
    if (mark) mark->retain();
    if (m_selectedMark) m_selectedMark->release();
    m_selectedMark = mark;
}

void EndlessDialog::clearSelection() {
    // Hides the mark before letting go of it, since setMark changes only the reference.
    if (m_selectedMark) m_selectedMark->setVisible(false);
    setMark(nullptr);
    m_selectedRow = -1;
}

void EndlessDialog::onBtnClick() {
    // One start at a time: a tab change re-enables the button while the icon is still flying.
    if (m_flyIcon) return;
    engine::Random::seedFromClock();
    ZelqData* data = ZelqData::getInstance();
    if (m_isArenaTab) {
        // Turns the shown row into the index of the server's list, which is what the challenge is
        // recorded by. Below 0 means no row is selected, and only a tip appears.
        const int rival = opponentIndex(m_selectedRow);
        if (rival < 0) {
            data->showUITips(data->getLanguageText("jingji_tips"), ZelqData::TIP_TEXT, 0);
            return;
        }
        if (m_startButton) m_startButton->setEnabled(false);
        // Only opens the versus card. No stamina is looked at or taken until the player accepts
        // and notifyChallenge runs.
        challengeCallBack(rival);
        data->setIsChallangeFriend(false);
        return;
    }
    if (stamina() < 1) {
        notifyTiliNotEnough();
        return;
    }
    if (m_startButton) m_startButton->setEnabled(false);
    Tools::getInstance()->playEffect("sound/53.ogg", false, 0.8f);
    // The point is not taken yet: that happens when the icon has landed.
    useTiliEffect();
    data->setIsChallangeFriend(false);
}

void EndlessDialog::removeFlyIcon() {
    if (m_flyIcon) m_flyIcon->removeFromParentAndCleanup(true);
    // The null pointer doubles as the sign that no start is under way, which onBtnClick and
    // notifyChallenge test.
    m_flyIcon = nullptr;
}

void EndlessDialog::useTiliEffect() {
    GameHttps::getInstance()->postNotification("TILI_UPDATE", nullptr);
    if (!m_contentLayer) return;
    removeFlyIcon();
    m_flyIcon = Tools::spriteOfFrame(kTiliIcon);
    // The start point moves 47 to the right per stamina point, so 5 points give 47 * 5 + 258 =
    // 493.
    m_flyIcon->setPosition(engine::Vec2(47.0f * stamina() + 258, 705));
    m_contentLayer->addChild(m_flyIcon, 1000);
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::MoveTo::create(0.5f, kSoloIconEnd));
    engine::Animation* burst = Tools::animationOfFrames("tilibaozha%d.png", 0, 4, 0.1f, true);
    // The burst is optional: without its frames the sequence goes straight from the flight to the
    // start.
    if (burst->getFrameCount() > 0) steps.push_back(engine::Animate::create(burst));
    // The icon is our descendant: the step runs only while this dialog lives.
    steps.push_back(engine::CallFunc::create([this]() {
        removeFlyIcon();
        // The point may have gone meanwhile (another screen spent it): no free run.
        if (stamina() < 1) {
            notifyTiliNotEnough();
            setButtonState();
            return;
        }
        // Spent before setGameData, which may change the scene.
        boardParts::spendTili();
        ZelqData* data = ZelqData::getInstance();
        data->setRunType(0);
        data->setIsCatchPet(false);
        setGameData();
    }));
    m_flyIcon->runAction(engine::Sequence::createWithVector(steps));
}

void EndlessDialog::challengeCallBack(int row) {
    m_challengeRow = row;
    Json::Value rival;
    // The argument is an index of the server's list, so the rival is searched by that index
    // instead of being read from m_opponents[row]. With indexes 0 and 2, row 2 finds the second
    // opponent.
    for (size_t i = 0; i < m_opponentIndexes.size(); ++i)
        if (m_opponentIndexes[i] == row) rival = m_opponents[i];
    // Kept for notifyChallenge, which runs later and no longer has the rival's row at hand.
    m_challengeScore = safeJson::memberInt(rival, "score");
    EventData* record = EventData::create();
    record->m_dialogId = 20008;
    record->m_parent = this;
    record->m_showType = 1;
    record->m_param1 = cachedBestScore();
    record->m_json = rival.isObject() ? Tools::getInstance()->JsonToString(rival) : std::string("{}");
    // The card calls this when the player accepts; dismissing it calls nothing here.
    record->m_callBack1.set(this, &EndlessDialog::notifyChallenge);
    DialogManager::getInstance()->createDialog(record);
}

void EndlessDialog::notifyChallenge() {
    if (m_flyIcon) return;
    // Tested on accepting and again when the icon lands, because half a second passes in between
    // and the point is only taken at the end.
    if (stamina() < 1) {
        notifyTiliNotEnough();
        return;
    }
    if (!m_contentLayer) return;
    removeFlyIcon();
    m_flyIcon = Tools::spriteOfFrame(kTiliIcon);
    // Gives the same place as the formula in useTiliEffect: for 5 points 47 * 4 + 305 = 493.
    m_flyIcon->setPosition(engine::Vec2(47.0f * (stamina() - 1) + 305, 705));
    m_contentLayer->addChild(m_flyIcon, 1000);
    m_flyIcon->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, kChallengeIconEnd), engine::CallFunc::create([this]() {
                                     removeFlyIcon();
                                     if (stamina() < 1) {
                                         notifyTiliNotEnough();
                                         return;
                                     }
                                     boardParts::spendTili();
                                     GameHttps::getInstance()->postNotification("TILI_UPDATE", nullptr);
                                     ZelqData* data = ZelqData::getInstance();
                                     // Packs two values into one: the stage takes the lowest two
                                     // bits, which is enough for 0 to 2, and the rival's index
                                     // sits above them. Index 3 on stage 1 gives 12 | 1 = 13. A
                                     // reader gets them back with value >> 2 and value & 3.
                                     data->setChallengeUid((m_challengeRow << 2) | static_cast<int>(m_scene));
                                     data->setChallengeDis(m_challengeScore);
                                     // An arena challenge is run type 1 and one from another list
                                     // type 2, while the solo start in useTiliEffect sets 0.
                                     data->setRunType(m_rangeType == RANGE_ARENA ? 1 : 2);
                                     setGameData();
                                 })));
}

void EndlessDialog::setGameData() {
    ZelqData* data = ZelqData::getInstance();
    data->setIsTaskMode(false);
    data->setSelectPetIdx(data->getCurrentPet());
    // Mode, pet and loading tag are stored before the scene changes. Mode 1 goes to the loading
    // scene and 0 to the main scene; with any other mode the board stays.
    data->setLoadingTag(m_startMode);
    if (m_startMode == 1)
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
    else if (m_startMode == 0)
        SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN);
}

void EndlessDialog::notifyTiliNotEnough() {
    // The box tells the refill's price; its OK buys at exactly that price.
    m_refillPrice = ZelqData::getTiliRefillPrice(profile() ? profile()->m_strength : 0);
    ZelqData::getInstance()->showTiliShortBox(this, &EndlessDialog::purchaseTili, this);
}

void EndlessDialog::purchaseTili() { payCallBack(); }

void EndlessDialog::payCallBack() {
    EventData* request = EventData::create();
    request->m_param1 = m_refillPrice;
    GameHttps::getInstance()->postNotification("PURCHASE_TILI", request);
}

void EndlessDialog::setData(engine::Ref*) {
    if (m_headButton) {
        const std::string head = RoleModel(ZelqData::getInstance()->getCurrentRole() + 1).getHeadRes();
        // When the frame for the new role is missing, the button keeps its present picture.
        if (engine::SpriteFrame* frame = frameNamed(head)) m_headButton->setSpriteFrame(frame);
    }
    playIdle();
}

void EndlessDialog::onClose() {
    // The close button leaves at once, without the closing animation.
    engine::RefPtr<EndlessDialog> keep(this);
    // Removing the dialog may drop its last reference, so the one above holds it until this method
    // has returned.
    removeFromParentAndCleanup(true);
}

void EndlessDialog::onHeadClick() {
    Tools::getInstance()->playEffect("sound/voice/20.ogg", false, 0.8f);
    EventData* record = EventData::create();
    record->m_dialogId = kHomeDialogId;
    // The dialog it opens is attached to the scene, so it does not depend on this board staying
    // open.
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

void EndlessDialog::onPetClick() {
    if (!m_contentLayer) return;
    GameUserData* user = profile();
    if (!user || !user->m_pets) return;
    const std::vector<int> pets = user->m_pets->getPetsByScene(static_cast<int>(m_scene));
    // With fewer than two pets for the stage there is nothing to switch to. m_switchReady is false
    // while a picker is closing, so a tap during the animation is ignored.
    if (pets.size() < 2 || !m_switchReady) return;
    Button* petButton = dynamic_cast<Button*>(m_contentLayer->getChildByTag(TAG_PET));
    if (!petButton) return;
    if (!m_switchPanel) {
        m_switchOpen = 0;
        // The button steps aside by (5, 10) while the picker is open; removeSwitchPet moves it
        // back by (-5, -10). Change both together or the button wanders with each use.
        petButton->setPosition(petButton->getPosition() + engine::Vec2(5, 10));
        if (engine::Node* arrow = m_contentLayer->getChildByTag(TAG_PET_ARROW)) arrow->setVisible(false);
        const float w = petButton->getBoundingBox().size.width;
        // The picker starts 15 inside the button's right edge, as seen after the step aside.
        clickPet(0, petButton->getPosition() + engine::Vec2(w / 2 - 15, 0));
    } else if (m_switchOpen != -1) {
        removeSwitchPet("");
        m_switchOpen = -1;
    }
}

void EndlessDialog::clickPet(int slot, const engine::Vec2& position) {
    if (!m_contentLayer || m_switchPanel) return;
    GameUserData* user = profile();
    if (!user || !user->m_pets) return;
    const std::vector<int> pets = user->m_pets->getPetsByScene(static_cast<int>(m_scene));
    const int n = static_cast<int>(pets.size());
    if (n == 0) return;
    // movePetIcon goes through this many icon tags when closing, and the slot tells
    // removeSwitchPet which button and arrow to restore.
    m_pickerCount = n;
    m_pickerSlot = slot;
    // The icons are our descendants, so they never outlive this dialog.
    m_switchPanel = Tools::addPetPicker(m_contentLayer, pets, position, TAG_PICKER_ICON,
                                        [this](int id, const std::string& picture) {
                                            // A choice takes effect at once; the picture is passed
                                            // on so that the button changes when the picker has
                                            // closed. An empty picture means closing without a
                                            // choice.
                                            ZelqData::getInstance()->setCurrentPet(id);
                                            removeSwitchPet(picture);
                                        });
}

void EndlessDialog::removeSwitchPet(const std::string& picture) {
    // A picker already closing is not closed twice.
    if (!m_switchPanel || !m_switchReady || !m_contentLayer) return;
    // Blocks opening and closing until movePetIcon has set the flag again.
    m_switchReady = false;
    movePetIcon();
    const int slot = m_pickerSlot;
    // The animation works on this pointer and not on the member, which is cleared at the end only
    // if it still names the same plate.
    engine::NineSliceSprite* panel = m_switchPanel;
    panel->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 0.2f, 1.0f), engine::CallFunc::create([this, slot, picture, panel]() {
            if (!m_contentLayer) return;
            // Slot 0 belongs to the pet button; any other slot restores the head button and its
            // arrow.
            const int buttonTag = slot == 0 ? TAG_PET : TAG_HEAD;
            if (auto* button = dynamic_cast<Button*>(m_contentLayer->getChildByTag(buttonTag))) {
                if (!picture.empty())
                    if (engine::SpriteFrame* frame = frameNamed(picture)) button->setSpriteFrame(frame);
                button->runAction(
                    engine::MoveBy::create(0.08f, slot == 0 ? engine::Vec2(-5, -10) : engine::Vec2(-5, 10)));
            }
            if (engine::Node* arrow = m_contentLayer->getChildByTag(slot == 0 ? TAG_PET_ARROW : TAG_HEAD_ARROW))
                arrow->setVisible(true);
            if (m_switchPanel == panel) m_switchPanel = nullptr;
            panel->removeFromParentAndCleanup(true);
        })));
}

void EndlessDialog::movePetIcon() {
    if (!m_contentLayer || !m_switchPanel) {
        // The flag has to be set on this way out too, or the picker could not be opened again.
        m_switchReady = true;
        return;
    }
    const engine::Vec2 p = m_switchPanel->getPosition();
    bool any = false;
    for (int j = 0; j < m_pickerCount; ++j) {
        engine::Node* icon = m_contentLayer->getChildByTag(TAG_PICKER_ICON + j);
        // Some tags may have no icon, so the loop skips gaps instead of stopping at the first.
        if (!icon) continue;
        any = true;
        // The width at a scale of 0.8. An icon 100 wide counts as 80 and slides to 45 left of the
        // plate's x: 5 for the gap and 40 for its half. The slide takes 0.3 seconds, as long as
        // the plate's shrinking.
        const float w = icon->getContentSize().width * 0.8f;
        icon->stopAllActions();
        icon->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, engine::Vec2(p.x - 5 - w / 2, p.y)),
                                                 engine::CallFunc::create([this]() { m_switchReady = true; }),
                                                 engine::RemoveSelf::create(true)));
    }
    // With no icon to wait for (the current pet was the only other one) the picker is ready at once.
    if (!any) m_switchReady = true;
}

void EndlessDialog::notifyRefresh() {
    GameUserData* user = profile();
    if (!user) return;
    // The refresh is paid in diamonds: without the balance nothing is asked for or charged.
    if (user->m_diamond < kRefreshPrice) {
        Tools::getInstance()->playEffect("sound/62.ogg", false, 0.8f);
        ZelqData::getInstance()->showUITips("ui_gonggong_fuchuang_zuanshibuzu.png", ZelqData::TIP_PICTURE, 0);
        return;
    }
    onAddLoading();
    EventData* request = EventData::create();
    // The chapter counts from 1, as in the other list requests.
    request->m_param1 = static_cast<int>(m_scene) + 1;
    GameHttps::getInstance()->postNotification("1019", request);
    user->addDiamond(-kRefreshPrice, "Refresh_REQ_List", "Refresh_REQ_List", 0, 0);
}

void EndlessDialog::changeRecommendData() {
    ZelqLoad::getInstance()->show();
    GameHttps::getInstance()->postNotification("1024", EventData::create());
}

void EndlessDialog::addJingjiTips() { boardParts::showRefreshHelp(SceneManager::getInstance()->m_curScene); }

void EndlessDialog::notifyPay() { boardParts::openRecharge(); }

void EndlessDialog::timeEndCallBack() {
    EventData* request = EventData::create();
    request->m_param1 = static_cast<int>(m_scene) + 1;
    // Asks for the arena rows the same way setRangeType does, so the answer also ends in
    // refreshChallenge.
    GameHttps::getInstance()->postNotification("1016", request);
    // This board shows no refresh countdown (content tag 28, label tag 29), so there is none to restart.
    engine::Node* holder = m_contentLayer ? m_contentLayer->getChildByTag(kCountDownTag) : nullptr;
    if (holder && holder->getChildByTag(kCountDownLabelTag))
        ELOG_INFO(kLogTag, "list refresh countdown found; it keeps its own time");
}
