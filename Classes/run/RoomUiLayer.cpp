/*
 * Builds and drives the display over a run: hearts, score, coins, combo badge, prop icons,
 * pet-skill button, pause flow, boss fight, catch-pet rounds, challenge bar and task panel.
 * Touches on the jump control are passed to the RushRun, which is looked up through the scene at
 * every use because it may be absent. Timed stages are action sequences whose last callback starts
 * the next stage, while notifications bring in background pauses and the closing of reward
 * dialogs. Several nodes are retained and released in the destructor; many others are plain
 * pointers that onExit() clears with the children.
 */
#include "run/RoomUiLayer.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqGameTipsManager.h"
#include "actors/PetData.h"
#include "actors/Player.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"
#include "home/PropShowDlg.h"
#include "run/BossBarUI.h"
#include "run/CatchPetOperate.h"
#include "run/GameStageLoader.h"
#include "run/PropInfo.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"
#include "run/Thunder.h"

using engine::Vec2;

namespace {

// One list serves three methods: loadResource() adds these sheets, preloadPictures() derives their
// picture names and removeResource() drops them again. A sheet added here is covered by all three.
const char* const kSheets[] = {
    "Button/cdok.plist",          "Button/cdrun.plist",         "Button/switchSkill.plist",
    "texiao/chongcitxt.plist",    "texiao/petSkillsEff.plist",  "texiao/lightning.plist",
    "texiao/revivelightning.plist", "ui/bossBar/bossbar.plist", "texiao/goaleffect.plist",
    "texiao/yanhuares.plist",     "texiao/monsterDian.plist",   "ui/challenge/paobu.plist",
};

// Action tags on HUD nodes, so a restart never doubles a running effect.
constexpr int kGlowTurnTag = 7001;
// Opacity alone cannot tell a steady badge from one that is fading out, so comboShow() looks for
// an action with this tag.
constexpr int kComboFadeTag = 7002;
// The delayed dialog is an action on the HUD itself; while one with this tag exists,
// pauseDialogOpen() treats the dialog as already open.
constexpr int kPauseDialogDelayTag = 7003;

// The reward display's record for `reward`, on the current scene, posting "41007" on closing.
EventData* rewardRecord(const Json::Value& reward) {
    EventData* record = EventData::create();
    record->m_dialogId = PropShowDlg::DIALOG_ID;
    record->m_showType = 1;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    record->m_json = Tools::getInstance()->JsonToString(reward);
    record->m_param2 = PropShowDlg::NOTIFY_ON_CLOSE;
    return record;
}

// A name observed in onEnter() must stand here too, because onExit() and the destructor remove the
// observers by walking this list.
const char* const kObserved[] = {"START_PET_CATCH", "41007", "41008", "JNI_PAUSE_GAME"};

// The pattern must hold exactly one int directive. "texiao/go_0%d.png" with 3 gives
// "texiao/go_03.png"; a result longer than 63 characters is cut.
std::string format(const char* pattern, int n) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// Null and zero duration both count as nothing to play, so callers can test one condition before
// they build an Animate or divide by a frame count.
bool hasFrames(engine::Animation* animation) { return animation && animation->getDuration() > 0.0f; }

// Null passes through. Every object retained with this helper has its matching drop() in the
// destructor; a new keep() needs one there as well.
void keep(engine::Ref* object) {
    if (object) object->retain();
}

// Takes the pointer by reference so that the caller's variable ends null and a second drop does
// nothing.
void drop(engine::Ref*& object) {
    if (object) object->release();
    object = nullptr;
}

// A Sprite*& cannot bind to a Ref*&, so the pointer travels through a Ref* local and the field is
// nulled separately. The inner call picks the plain overload above, which is the better match for
// a Ref*, so this does not recurse.
template <typename T>
void drop(T*& object) {
    engine::Ref* ref = object;
    drop(ref);
    object = nullptr;
}

void playEffect(const std::string& name) { Tools::getInstance()->playEffect(name, false); }

engine::CallFunc* callMember(RoomUiLayer* hud, void (RoomUiLayer::*member)()) {
    return engine::CallFunc::create(engine::bindMember(hud, member));
}

}  // namespace

// ---- Construction and lifetime ----

RoomUiLayer::RoomUiLayer(RushRunScene* scene) : m_scene(scene) { init(); }

// The constructor has already run init(), so create() adds only the autorelease; the caller must
// add the HUD to a parent or retain it to keep it.
RoomUiLayer* RoomUiLayer::create(RushRunScene* scene) {
    auto* hud = new RoomUiLayer(scene);
    hud->autorelease();
    return hud;
}

RoomUiLayer::~RoomUiLayer() {
    // Observers normally go in onExit; a HUD that never left the tree must not leave them behind.
    for (const char* name : kObserved) engine::NotificationCenter::getInstance()->removeObserver(this, name);
    // Made with new in addThunder() and owned by this class alone, so it is deleted rather than
    // released.
    delete m_thunder;
    m_thunder = nullptr;
    // These releases balance the keep() calls of the add methods. Because of those calls the
    // objects outlive removeAllChildren() in onExit(), and their fields stay usable until here.
    drop(m_petSkillsBtn);
    drop(m_petCover);
    drop(m_comboSprite);
    drop(m_comboGlow);
    drop(m_comboNumHolder);
    drop(m_petWordsSprite);
    drop(m_petWordsAnimation);
    drop(m_magnetIcon);
    drop(m_shieldIcon);
    drop(m_doubleGoldIcon);
    drop(m_glideIcon);
    drop(m_dashIcon);
    drop(m_tigerShadow);
    drop(m_inOutSprite);
    drop(m_inOutAnimation);
    m_hearts.clear();
}

bool RoomUiLayer::init() {
    if (!engine::Layer::init()) return false;
    // The sheets come first: the add methods below fetch their pictures by frame name and need the
    // frames to be in the cache.
    loadResource();

    // The two clouds wait hidden outside opposite corners, A at the upper left and B at the lower
    // right. switchPerspective() sends each one to the other's corner, so they cross over the
    // middle of the screen.
    m_switchCloudA = engine::Sprite::create("loading/new_cloud.png");
    m_switchCloudA->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_switchCloudA->setScale(4.0f);
    m_switchCloudA->setPosition(-360, 1360);
    m_switchCloudA->setVisible(false);
    addChild(m_switchCloudA, 10000);
    m_switchCloudB = engine::Sprite::create("loading/new_cloud.png");
    m_switchCloudB->setFlippedY(true);
    m_switchCloudB->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_switchCloudB->setScale(4.0f);
    m_switchCloudB->setPosition(1640, -640);
    m_switchCloudB->setVisible(false);
    addChild(m_switchCloudB, 10000);

    // White at alpha 0, one order below the clouds. switchPerspective() fades it to 255 to cover
    // the moment the view changes, and copes with its absence.
    m_flashLayer = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 0), 1280, 720);
    if (m_flashLayer) addChild(m_flashLayer, 9999);

    addBlood();
    addJumpBtn();
    addPetBtn();
    addPauseBtn();
    addNumUI();
    addPetFontEF();
    addProsIcon();
    addTigerShadow();
    addGutouShow();
    addThunder();

    // Both panels depend on addNumUI() having run: the task panel is built inside the score panel,
    // and the challenge bar pushes that panel off the top of the screen.
    ZelqData* data = ZelqData::getInstance();
    if (data->getIsTaskMode()) addTaskUI();
    if (data->getRunType() != 0) showChallengeInfo();

    // The wait is an action on the HUD, so the five seconds are counted in the HUD's own action
    // time, and the offers come once per HUD.
    runAction(engine::Sequence::create(engine::DelayTime::create(5.0f),
                                       callMember(this, &RoomUiLayer::displayUserProp)));
    return true;
}

void RoomUiLayer::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
    // Entering twice without an exit in between must not register the observers twice, or one
    // notification would run its handler two times.
    if (m_observing) return;
    m_observing = true;
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, &RoomUiLayer::startCatchPet, "START_PET_CATCH");
    centre->addObserver(this, &RoomUiLayer::showBossReward, "41007");
    centre->addObserver(this, &RoomUiLayer::gameResumeOnly, "41008");
    centre->addObserver(this, &RoomUiLayer::gamePause, "JNI_PAUSE_GAME");
}

void RoomUiLayer::onExit() {
    // The observers go before the children, so that no notification finds the HUD half taken down.
    for (const char* name : kObserved) engine::NotificationCenter::getInstance()->removeObserver(this, name);
    m_observing = false;
    removeAllChildren();
    // The children are gone: the fields that did not hold them must not point at freed nodes.
    m_scoreLabel = nullptr;
    m_scorePanel = nullptr;
    m_coinLabel = nullptr;
    m_comboLabel = nullptr;
    m_flyClouds.clear();
    m_jumpBtn = nullptr;
    m_shieldNumLabel = nullptr;
    m_challengeBar = nullptr;
    m_taskLabel = nullptr;
    m_taskNumLabel = nullptr;
    m_taskWinStamp = nullptr;
    m_mapInfoLabel = nullptr;
    m_bossBar = nullptr;
    m_pauseBtn = nullptr;
    m_coinIcon = nullptr;
    m_switchCloudA = nullptr;
    m_switchCloudB = nullptr;
    m_flashLayer = nullptr;
    engine::Layer::onExit();
}

void RoomUiLayer::loadResource() {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : kSheets) cache->addSpriteFramesWithFile(sheet);
}

// Returns file names and loads nothing itself; the caller decides when the pictures are decoded.
std::vector<std::string> RoomUiLayer::preloadPictures() {
    std::vector<std::string> pictures;
    for (const char* sheet : kSheets) {
        const std::string name = sheet;
        // Cuts "plist" and keeps the dot: "Button/cdok.plist" has 17 characters, the first 12 are
        // "Button/cdok.", and with "png" the name becomes "Button/cdok.png". This relies on every
        // entry of kSheets ending in ".plist".
        pictures.push_back(name.substr(0, name.size() - 5) + "png");
    }
    // The font entries are the pictures behind the .fnt files of the score, coin and shield
    // labels, so the first label does not have to decode them.
    for (const char* loose : {"loading/new_cloud.png", "texiao/combo.png", "dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png",
                              "fonts/distancenum.png", "fonts/coinnum.png", "fonts/whiteFont.png"})
        pictures.push_back(loose);
    // The run's toasts (a prop taken, a pet met) load their sheet and number font with the first
    // one, mid-run.
    pictures.push_back("ui/gameTips/gameTips.png");
    pictures.push_back("fonts/bonenum.png");
    // What the run shows first in one of its frames (the countdown, the barriers' shadows, the
    // power-up bars, the tutorial's bubbles, the halos, the finish line and the
    // result dialog): decoded here, that frame finds them ready.
    for (const char* shown :
         {"texiao/go_03.png", "texiao/go_02.png", "texiao/go_01.png", "texiao/go_00.png",
          "role/barrier/barrier_shadow_short.png", "role/barrier/barrier_shadow_tall.png",
          "dialog/resultdialog/ui_gonggong_huangtiao-1.png", "dialog/resultdialog/ui_gonggong_huangtiao-2.png",
          "ui/guide/ui_gonggong_yindaokuang.png", "ui/guide/ui_gonggong_yindaoshou.png",
          "dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png", "dialog/ui_gonggong_youxiing_fuhuoguangquan_3.png",
          "ui/new_res/finish_line.png", "dialog/resultdialog/ui_gonggong_yidacheng.png",
          "dialog/ui_tiaozhanshenglijiemian_tiaozhanshengli_dikuangnew.png", "dialog/ui_gonggong_caidaizhengti.png",
          "dialog/resultdialog/ui_gonggong_benpaojieshu.png", "dialog/resultdialog/ui_gonggong_bzuijiachengji.png",
          "dialog/resultdialog/ui_gonggong_tiaozhanshengli_guang_1.png",
          "dialog/resultdialog/ui_gonggong_tiaozhanshengli_guang_2.png",
          "dialog/resultdialog/ui_gonggong_tiaozhanshengli_guang_3.png",
          "dialog/resultdialog/wenzi_gameresult_back.png", "dialog/resultdialog/wenzi_gameresult_share.png",
          "dialog/loseeff.png"})
        pictures.push_back(shown);
    return pictures;
}

void RoomUiLayer::removeResource() {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->removeSpriteFramesFromFile("Button/cdrun.plist");
    cache->removeSpriteFramesFromFile("Button/cdok.plist");
    for (const char* sheet : kSheets) {
        const std::string name = sheet;
        // These two were dropped before the loop; skipping them keeps each sheet to a single
        // removal.
        if (name == "Button/cdrun.plist" || name == "Button/cdok.plist") continue;
        cache->removeSpriteFramesFromFile(name);
    }
}

// Looked up afresh at each call and null while the scene has no stage loader or the loader has no
// run, so the callers test the result instead of storing it.
RushRun* RoomUiLayer::rushRun() const {
    if (!m_scene || !m_scene->m_stageLoader) return nullptr;
    return m_scene->m_stageLoader->m_rushRun;
}

// The hero can be missing for the same reasons as the run; callers either leave or fall back to a
// default height.
Player* RoomUiLayer::player() const {
    if (!m_scene || !m_scene->m_stageLoader) return nullptr;
    return m_scene->m_stageLoader->m_player;
}

// The usual parent of overlays; without a current scene, the scene this HUD is in, or the HUD.
static engine::Node* currentSceneOf(engine::Node* hud) {
    // The HUD's own tree is the fallback. The climb ends at the topmost parent, or at the HUD
    // itself when it has none, so a non-null argument gives a non-null result.
    if (engine::Scene* scene = SceneManager::getInstance()->m_curScene) return scene;
    engine::Node* node = hud;
    while (node->getParent()) node = node->getParent();
    return node;
}

// startCatchPet() adds the overlay to the current scene and not to the HUD, so pausing and
// resuming must find it there by its tag.
engine::Node* RoomUiLayer::catchPetOverlay() const {
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    return scene ? scene->getChildByTag(CATCH_PET_OVERLAY_TAG) : nullptr;
}

// Start point for the flying prop icons: x is fixed at 350 and y is 20 above the hero. A hero at y
// 150 gives (350, 170); without a hero it is (350, 20).
Vec2 RoomUiLayer::heroPoint() const {
    Player* hero = player();
    return Vec2(350.0f, (hero ? hero->position().y : 0.0f) + 20.0f);
}

// Accepts null, so Pause() can pass the result of catchPetOverlay() without a test when no
// catch-pet round is open.
void RoomUiLayer::pauseNode(engine::Node* node) {
    if (node) node->pause();
}

void RoomUiLayer::resumeNode(engine::Node* node) {
    if (node) node->resume();
}

// ---- Controls ----

void RoomUiLayer::addJumpBtn() {
    m_jumpBtn = ControlButton::create();
    if (!m_jumpBtn) return;
    m_jumpBtn->setPosition(640, 360);
    // The lambdas hold a bare this. That works because the button is a child, which onExit()
    // removes along with the HUD's other children.
    m_jumpBtn->setOnPressed([this](const Vec2& location) { relayJumpBegin(location); });
    m_jumpBtn->setOnPressingUpdate([this](float held) { relayJumpUpdate(held); });
    m_jumpBtn->setOnReleased([this]() { relayJumpEnd(); });
    m_jumpBtn->setOnTouchMove([this](const Vec2& location) { relayMove(location); });
    // Order -1 draws the control below the children added with order 0 or above, among them the
    // pause and pet-skill buttons.
    addChild(m_jumpBtn, -1, JUMP_BTN_TAG);
}

// This relay and the three after it drop the touch when there is no run, so input that comes
// before the stage is loaded has no effect.
void RoomUiLayer::relayJumpBegin(const Vec2& location) {
    if (RushRun* run = rushRun()) run->commandPlayerJumpBegin(location);
}

void RoomUiLayer::relayJumpUpdate(float heldSeconds) {
    if (RushRun* run = rushRun()) run->commandPlayerJumpUpdate(heldSeconds);
}

void RoomUiLayer::relayJumpEnd() {
    if (RushRun* run = rushRun()) run->commandPlayerJumpEnd();
}

void RoomUiLayer::relayMove(const Vec2& location) {
    if (RushRun* run = rushRun()) run->commandMove(location);
}

void RoomUiLayer::addPauseBtn() {
    m_pauseBtn = Button::create("ui_gonggong_youxiing_zhanting.png");
    const engine::Size& size = m_pauseBtn->getContentSize();
    // Measured inward from the top right corner of a 1280 by 720 screen, with margins of 10 and 5.
    // A button of 80 by 80 is placed at (1230, 675).
    m_pauseBtn->setPosition(1280 - size.width / 2 - 10, 720 - size.height / 2 - 5);
    m_pauseBtn->setOnClicked(engine::bindMember(this, &RoomUiLayer::pauseClicked));
    addChild(m_pauseBtn);

    // Everything below belongs to the test button and is skipped outside test mode.
    if (!ZelqData::getInstance()->m_testMode) return;
    Button* test = Button::create("ui_gonggong_zhujiemiananniu_2.png");
    test->setAnchorPoint(Vec2(0.5f, 0.5f));
    test->setPosition(1160, 626);
    addChild(test, 0, TEST_BTN_TAG);
    if (engine::Label* caption = engine::Label::createWithSystemFont("Test", "Arial", 36)) {
        caption->enableShadow(engine::Color4B(100, 100, 100, 50), engine::Size(2, -2));
        caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        const engine::Size& testSize = test->getContentSize();
        caption->setPosition(testSize.width / 2, testSize.height / 2);
        test->addChild(caption, 10);
    }
    test->setOnClicked(engine::bindMember(this, &RoomUiLayer::openTestDialog));
}

void RoomUiLayer::pauseClicked() {
    // The run is frozen before the dialog is asked for. Without a stage loader there is nothing to
    // freeze, but the dialog is still requested.
    if (m_scene && m_scene->m_stageLoader) Pause();
    playEffect("sound/ui_btn_click.ogg");
    // The dialog a background pause has on its way would be a second one.
    stopActionByTag(kPauseDialogDelayTag);
    showPauseDlg();
}

void RoomUiLayer::openTestDialog() {
    EventData* data = EventData::create();
    data->m_dialogId = 99999;
    data->m_param1 = 1;
    // currentSceneOf() falls back to the HUD's own tree, so the record has a parent even when no
    // current scene is set.
    data->m_parent = currentSceneOf(this);
    DialogManager::getInstance()->createDialog(data);
}

// ---- Pause and resume ----

void RoomUiLayer::Pause() {
    // Tells listeners with their own clock to stop. The revive dialog, for one, holds its
    // countdown on "410022" and goes on at "410021".
    engine::NotificationCenter::getInstance()->postNotification("410022");
    const float score = ZelqData::getInstance()->getPlayerScore();
    // Refreshes the number so that the frozen screen shows the score of this very moment, not that
    // of the last update.
    if (m_scoreLabel) m_scoreLabel->setString(Tools::getInstance()->getValueWithDot(static_cast<int>(score)));
    updateChallengeDistance(static_cast<int>(score));
    if (RushRun* run = rushRun()) run->pause();
    // The parts are paused one by one and the HUD itself is not. Its own actions must keep
    // running, such as the 0.8 s wait before the pause dialog and the flash that completes a
    // perspective switch.
    if (m_petSkillsBtn) m_petSkillsBtn->pause();
    pauseNode(catchPetOverlay());
    for (engine::Sprite* cloud : m_flyClouds) pauseNode(cloud);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
}

// True in two cases: the dialog is up, as recorded in ZelqData, or it is still due, as the tagged
// delay from gamePause() shows. Resuming in the second case would set the run going just before
// the dialog appears.
bool RoomUiLayer::pauseDialogOpen() {
    return ZelqData::getInstance()->getIsPauseState() || getActionByTag(kPauseDialogDelayTag);
}

// Taking the picture away also ends the count, since the next step hangs on the picture's own
// sequence. doCount() and resumeHandler() call this from within that sequence.
void RoomUiLayer::removeCount() {
    if (!m_countSprite) return;
    m_countSprite->removeFromParentAndCleanup(true);
    m_countSprite = nullptr;
}

// The counterpart of Pause(), reached from the last picture of the count and from the middle of a
// perspective switch. It clears the count, enables the pause button, and then wakes the run, the
// pet button, the catch-pet overlay and the clouds.
void RoomUiLayer::resumeHandler() {
    // Nothing resumes the run under a pause dialog.
    if (pauseDialogOpen()) return;
    removeCount();
    if (m_pauseBtn) m_pauseBtn->setEnabled(true);
    if (RushRun* run = rushRun()) run->resume();
    if (m_petSkillsBtn) m_petSkillsBtn->resume();
    resumeNode(catchPetOverlay());
    for (engine::Sprite* cloud : m_flyClouds) resumeNode(cloud);
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Both switches default to true, so a player who has stored no choice hears the sound again.
    // With a switch off, that sound stays paused.
    if (store->getBoolForKey("MUSICSWITCH", true)) audio->resumeBackgroundMusic();
    if (store->getBoolForKey("EFFECTSWITCH", true)) audio->resumeAllEffects();
    // Sent last, so listeners restart their clocks when the run is already moving.
    engine::NotificationCenter::getInstance()->postNotification("410021");
}

void RoomUiLayer::Resume() {
    // A tap on pause during the count would interfere with it; resumeHandler() enables the button
    // again when the count is over.
    if (m_pauseBtn) m_pauseBtn->setEnabled(false);
    m_countNum = 3;
    doCount();
}

// Shows one picture and, through its sequence, calls itself for the next. From 3 the pictures are
// 3, 2 and 1, each lasting 0.1 + 0.1 + 0.3 = 0.5 s, so resumeHandler() runs about 1.5 s after
// Resume().
void RoomUiLayer::doCount() {
    removeCount();
    // Taken before the decrement at the end of the method, so the picture and the choice of the
    // next step come from the same number.
    const int shown = m_countNum;
    m_countSprite = engine::Sprite::create(format("texiao/go_0%d.png", shown));
    m_countSprite->setPosition(640, 480);
    m_countSprite->setScale(0.3f);
    m_countSprite->setOpacity(85);
    currentSceneOf(this)->addChild(m_countSprite, 10000);
    m_countSprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.1f, 1.2f), engine::FadeTo::create(0.1f, 255)),
        engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(0.3f),
        callMember(this, shown <= 1 ? &RoomUiLayer::resumeHandler : &RoomUiLayer::doCount)));
    playEffect("sound/39.ogg");
    --m_countNum;
}

// A lighter resume than resumeHandler(), for "41008": it wakes the run and the catch-pet overlay
// but leaves the music, the pet button, the clouds and the count picture alone.
void RoomUiLayer::gameResumeOnly(engine::Ref* sender) {
    (void)sender;
    if (pauseDialogOpen()) return;
    engine::NotificationCenter::getInstance()->postNotification("410021");
    if (RushRun* run = rushRun()) run->resume();
    resumeNode(catchPetOverlay());
}

void RoomUiLayer::gamePause(engine::Ref* sender) {
    (void)sender;
    if (ZelqData::getInstance()->getIsPauseState()) return;
    // A second background pause before the dialog is up must not open a second dialog.
    if (getActionByTag(kPauseDialogDelayTag)) return;
    // A 3-2-1 count after "continue" stops here; the new dialog's continue counts again.
    removeCount();
    // The freeze is immediate and the dialog follows 0.8 s later. In between, the tag set below
    // makes resumeHandler() and gameResumeOnly() refuse.
    Pause();
    engine::Action* later = engine::Sequence::create(engine::DelayTime::create(0.8f),
                                                     callMember(this, &RoomUiLayer::showPauseDlg));
    later->setTag(kPauseDialogDelayTag);
    runAction(later);
}

void RoomUiLayer::showPauseDlg() {
    if (ZelqData::getInstance()->getIsPauseState()) return;  // one pause dialog at most
    EventData* data = EventData::create();
    data->m_dialogId = 20000;
    data->m_parent = this;
    data->m_showType = 1;
    // m_callBack1 is the restart answer and m_callBack2 the continue answer. Continue goes through
    // Resume() and its count, so the run does not move the instant the dialog is answered.
    data->m_callBack1.set(this, &RoomUiLayer::Restart);
    data->m_callBack2.set(this, &RoomUiLayer::Resume);
    DialogManager::getInstance()->createDialog(data);
}

void RoomUiLayer::Restart() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Music and effects are stopped first so that nothing from the old run sounds into the new
    // one. The restart itself is a change to the run scene; no field of this HUD is reset for it.
    audio->stopBackgroundMusic(false);
    audio->stopAllEffects();
    SceneManager::getInstance()->changeScene(SceneManager::TAG_RUN);
}

// ---- Owned-prop offers ----

void RoomUiLayer::displayUserProp() {
    ZelqData* data = ZelqData::getInstance();
    // The offers are read from the user's props, so without a profile or its props there is
    // nothing to show.
    if (!data->m_userData || !data->m_userData->m_props) return;
    // The order of the list is the order on screen, from left to right. Props the user does not
    // own are passed over and take no place.
    static const int kOffered[] = {5002, 5005, 5006, 5004, 5007, 5008};
    int offers = 0;
    for (int id : kOffered) {
        if (offers >= 6) break;
        if (data->m_userData->m_props->getNumById(id) <= 0) continue;
        EventData* record = EventData::create();
        record->m_dialogId = 40007;
        record->m_param1 = id;
        // Sideways shift of the offer in steps of 190. A user who owns 5002 and 5006 but not 5005
        // gets shifts of -408 and -218; a sixth offer would get 190 * 5 - 408 = 542.
        record->m_param2 = 190 * offers - 408;
        record->m_showType = 1;
        record->m_parent = this;
        // The callback keeps the HUD weakly, so an answer that comes after the HUD has gone does
        // nothing.
        engine::WeakRef<RoomUiLayer> self(this);
        record->m_callFunc = [self](engine::Ref* accepted) {
            if (RoomUiLayer* hud = self.get()) hud->userPorpsHandle(accepted);
        };
        DialogManager::getInstance()->createDialog(record);
        ++offers;
    }
}

// Turns an accepted offer into a prop in the run. The offer has handed over the prop id in
// m_param1; the run then treats the result like any other prop passed to onGenerateProp().
void RoomUiLayer::userPorpsHandle(engine::Ref* data) {
    auto* record = dynamic_cast<EventData*>(data);
    RushRun* run = rushRun();
    Player* hero = player();
    if (!record || !run || !hero) return;
    const Vec2 at = hero->position();
    PropInfo info;
    // Defaults for the cases below: a shield placed a little to the right of the hero and below
    // him. With the hero at (350, 200) that is (370, 180). An id without a case keeps both values.
    info.m_name = "shield";
    info.m_position = at + Vec2(20, -20);
    switch (record->m_param1) {
        case 5002: info.m_name = "magnet"; break;
        case 5004: info.m_name = "heart"; break;
        case 5005: info.m_name = "shield"; break;
        case 5006: info.m_name = "cdtime"; break;
        case 5007: info.m_name = "glide"; break;
        // The dash is placed exactly on the hero, without the offset the other props get.
        case 5008:
            info.m_name = "dash";
            info.m_position = at;
            break;
        // displayUserProp() does not offer this id. The prop is set far to the right and higher
        // up: a hero at (350, 200) puts it at (1430, 350).
        case 5010:
            info.m_name = "devil";
            info.m_position = at + Vec2(1080, 150);
            break;
        default: break;
    }
    run->onGenerateProp(info);
}

// ---- Perspective switch ----

void RoomUiLayer::switchPerspective(int kind) {
    (void)kind;
    // The requested kind plays no part, as finishPerspectiveSwitch() works out the next view. A
    // call is refused without a hero, when he cannot switch now, or while an earlier switch is
    // still running.
    Player* hero = player();
    if (!hero || !hero->isCanSwitchPerspective() || m_isSwitching) return;
    m_isSwitching = true;
    // The run stands still while the screen turns white; the middle step of the flash resumes it
    // through finishPerspectiveSwitch().
    Pause();
    if (m_switchCloudA) {
        m_switchCloudA->setVisible(true);
        m_switchCloudA->runAction(engine::MoveTo::create(1.6f, Vec2(1640, -640)));
    }
    if (m_switchCloudB) {
        m_switchCloudB->setVisible(true);
        m_switchCloudB->runAction(engine::MoveTo::create(1.6f, Vec2(-360, 1360)));
    }
    if (m_flashLayer) {
        // At 0.8 s the screen is fully white, which hides the change of view. At 1.6 s the flash
        // has cleared and the clouds have reached their ends, so they can be hidden and put back.
        m_flashLayer->runAction(engine::Sequence::create(
            engine::FadeTo::create(0.8f, 255), callMember(this, &RoomUiLayer::finishPerspectiveSwitch),
            engine::FadeTo::create(0.8f, 0), callMember(this, &RoomUiLayer::resetPerspectiveSwitch)));
    } else {
        // Without the flash there is no sequence to hang the two halves on. They run at once, or
        // the run would stay paused and m_isSwitching would stay set.
        finishPerspectiveSwitch();
        resetPerspectiveSwitch();
    }
}

void RoomUiLayer::finishPerspectiveSwitch() {
    // Stands before the range check, so that an unexpected perspective value leaves the view
    // unchanged but still lets the run go on.
    resumeHandler();
    ZelqData* data = ZelqData::getInstance();
    const int p = data->getCurrentPerspective();
    if (p < 0 || p > 2) return;
    // Goes round three views: 0 to 1, 1 to 2 and 2 back to 0.
    const int next = (p + 1) % 3;
    data->setCurrentPerspective(next);
    if (RushRun* run = rushRun()) {
        run->showPerspective(next);
        if (RunwayElementsLayer* layer = run->getElementsLayer()) layer->delAllExPlayerAndFP();
    }
}

// Returns the clouds to the corners init() gave them, since the next switch moves them to fixed
// points from there, and then lifts the guard in switchPerspective().
void RoomUiLayer::resetPerspectiveSwitch() {
    if (m_switchCloudA) {
        m_switchCloudA->setVisible(false);
        m_switchCloudA->setPosition(-360, 1360);
    }
    if (m_switchCloudB) {
        m_switchCloudB->setVisible(false);
        m_switchCloudB->setPosition(1640, -640);
    }
    m_isSwitching = false;
}

// ---- Hearts ----

void RoomUiLayer::addBlood() {
    m_hearts.clear();
    // The number of hearts is settled here from the player's HP. Later updates swap the pictures
    // of these hearts and add none, so blood above this count is not visible.
    const int lives = ZelqData::getInstance()->getPlayerHp();
    for (int i = 0; i < lives; ++i) {
        engine::Sprite* heart = Tools::spriteOfFrame("ui_gonggong_youxiing_xinyou.png");
        heart->setTag(1);
        // The row starts 15 from the left edge with a step of 40. Hearts 36 wide stand at x 33, 73
        // and 113.
        heart->setPosition(15 + 40 * i + heart->getContentSize().width / 2, 648);
        addChild(heart);
        m_hearts.emplace_back(heart);
    }
}

void RoomUiLayer::updateLifeDisplay() {
    Player* hero = player();
    if (!hero) return;
    const int blood = hero->getBlood();
    for (size_t i = 0; i < m_hearts.size(); ++i) {
        engine::Sprite* heart = m_hearts[i].get();
        // Hearts fill from the left: with three hearts and a blood of 2, indexes 0 and 1 are full
        // and index 2 is empty. Tag 1 stands for full and 0 for empty.
        const bool full = static_cast<int>(i) < blood;
        heart->setTag(full ? 1 : 0);
        if (engine::SpriteFrame* frame =
                frameNamed(full ? "ui_gonggong_youxiing_xinyou.png" : "ui_gonggong_youxiing_xinwu.png")) {
            // When the frame is not in the cache the heart keeps its old picture, although its tag
            // has already changed.
            heart->setSpriteFrame(frame);
        }
    }
}

// Fills all hearts without asking the hero for his blood, unlike updateLifeDisplay().
void RoomUiLayer::ReviveLifeDisplay() {
    engine::SpriteFrame* frame = frameNamed("ui_gonggong_youxiing_xinyou.png");
    for (auto it = m_hearts.rbegin(); it != m_hearts.rend(); ++it) {
        (*it)->setTag(1);
        if (frame) (*it)->setSpriteFrame(frame);
    }
}

// ---- Score, coins, combo ----

void RoomUiLayer::addNumUI() {
    m_scorePanel = Tools::spriteOfFrame("ui_gonggong_fenshukuang.png");
    m_scorePanel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_scorePanel->setPosition(640, 690);
    addChild(m_scorePanel);
    const engine::Size panel = m_scorePanel->getContentSize();
    m_scoreLabel = engine::Label::createWithBMFont("fonts/distancenum.fnt", "0");
    m_scoreLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_scoreLabel->setPosition(panel.width / 2, panel.height / 2 - 10);
    // The label is a child of the panel, so it travels with it when the challenge bar or a boss
    // fight moves the panel off the screen.
    m_scorePanel->addChild(m_scoreLabel);

    m_coinIcon = Tools::spriteOfFrame("ui_gonggong_youxiing_jinbi.png");
    m_coinIcon->setScale(0.8f);
    m_coinIcon->setPosition(m_coinIcon->getContentSize().width * 0.5f + 15, 690);
    addChild(m_coinIcon);

    m_coinLabel = engine::Label::createWithBMFont("fonts/coinnum.fnt", ":0");
    m_coinLabel->setPosition(m_coinLabel->getContentSize().width / 2 + 66, 690);
    m_coinLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(m_coinLabel);

    m_comboSprite = engine::Sprite::create("texiao/combo.png");
    keep(m_comboSprite);
    // Opacity doubles as the state of the badge: 0 means no combo is shown. comboShow() and
    // comboCountOver() both decide by it, so nothing else may leave it at a stray value.
    m_comboSprite->setOpacity(0);
    m_comboSprite->setPosition(640, 488);
    addChild(m_comboSprite);
    const engine::Size badge = m_comboSprite->getContentSize();

    m_comboGlow = engine::Sprite::create("dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png");
    keep(m_comboGlow);
    m_comboGlow->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_comboGlow->setScale(0.9f);
    m_comboGlow->setVisible(false);
    // Glow and number share one centre, 40 above the top of the badge; order -1 puts the glow
    // behind the badge.
    m_comboGlow->setPosition(badge.width / 2, badge.height + 40);
    m_comboSprite->addChild(m_comboGlow, -1);

    // A sprite without a picture that serves as a fixed place for the number; comboCount()
    // replaces the label inside it.
    m_comboNumHolder = engine::Sprite::create();
    keep(m_comboNumHolder);
    m_comboNumHolder->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_comboNumHolder->setVisible(false);
    m_comboNumHolder->setPosition(badge.width / 2, badge.height + 40);
    m_comboSprite->addChild(m_comboNumHolder);
}

void RoomUiLayer::changeCoinNum(int n) {
    if (!m_coinLabel) return;
    m_coinLabel->setString(format(":%d", n));
    // Half the width is added so that the left edge stays at x 71 however many digits there are: a
    // text 60 wide is centred at 101.
    m_coinLabel->setPosition(m_coinLabel->getContentSize().width / 2 + 71, 690);
    // Coins can come faster than the 0.3 s pop. Stopping the old pop and restoring the scale lets
    // the new one start from full size.
    m_coinLabel->stopAllActions();
    m_coinLabel->setScale(1.0f);
    m_coinLabel->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.2f),
                                                    engine::ScaleTo::create(0.1f, 0.8f),
                                                    engine::ScaleTo::create(0.1f, 1.0f)));
}

void RoomUiLayer::comboShow(int n) {
    // Stored before any return. comboCount() reads the field when the pop ends, so a combo that
    // rises during the pop shows its latest value.
    m_comboNum = static_cast<unsigned int>(n);
    if (!m_comboSprite) return;
    // A combo during the fade-out starts the badge afresh rather than fading the new number away.
    if (m_comboSprite->getActionByTag(kComboFadeTag)) {
        m_comboSprite->stopActionByTag(kComboFadeTag);
        // Opacity 0 sends the call past the next check and into the full pop below.
        m_comboSprite->setOpacity(0);
    }
    // The badge is already up, so the number alone is redrawn.
    if (m_comboSprite->getOpacity() != 0) {
        comboCount();
        return;
    }
    // Made visible before the pop starts, so a further combo during the pop takes the short way
    // above and does not start a second one. The number follows after 0.1 + 0.1 + 0.1 + 0.1 = 0.4
    // s.
    m_comboSprite->setOpacity(255);
    m_comboSprite->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 0.6f), engine::ScaleTo::create(0.1f, 1.0f),
        engine::DelayTime::create(0.1f), callMember(this, &RoomUiLayer::comboCount)));
    // The glow turns once in 5 s without end. The tag check keeps a second turn from being added,
    // which would double its speed.
    if (m_comboGlow && !m_comboGlow->getActionByTag(kGlowTurnTag)) {
        engine::Action* turn = engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360.0f));
        turn->setTag(kGlowTurnTag);
        m_comboGlow->runAction(turn);
    }
}

void RoomUiLayer::comboCount() {
    if (!m_comboNumHolder) return;
    // The old label goes with the holder's children, so its pointer is cleared at once. A new
    // label starts at double size and shrinks to normal in 0.1 s.
    m_comboNumHolder->removeAllChildren();
    m_comboLabel = nullptr;
    m_comboNumHolder->setVisible(true);
    if (m_comboGlow) m_comboGlow->setVisible(true);
    m_comboLabel = engine::Label::createWithBMFont("fonts/combocoin.fnt", std::to_string(m_comboNum));
    m_comboLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_comboLabel->setScale(2.0f);
    const engine::Size holder = m_comboNumHolder->getContentSize();
    m_comboLabel->setPosition(holder.width / 2, holder.height / 2);
    m_comboNumHolder->addChild(m_comboLabel);
    m_comboLabel->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(0.5f)));
}

void RoomUiLayer::comboCountOver() {
    // Opacity 0 means that no badge is up, so there is nothing to end.
    if (!m_comboSprite || m_comboSprite->getOpacity() == 0) return;
    if (m_comboNumHolder) {
        m_comboNumHolder->removeAllChildren();
        m_comboNumHolder->setVisible(false);
    }
    m_comboLabel = nullptr;
    if (m_comboGlow) {
        m_comboGlow->setVisible(false);
        // Stopped by its tag, so the next comboShow() finds no turn and starts one.
        m_comboGlow->stopActionByTag(kGlowTurnTag);
    }
    // The pop may still be running; its last step would bring the number back.
    m_comboSprite->stopAllActions();
    engine::Action* fade = engine::FadeTo::create(0.1f, 0);
    // The number and the glow vanish at once while the badge fades for 0.1 s. The tag lets a combo
    // that arrives in that time cut the fade short.
    fade->setTag(kComboFadeTag);
    m_comboSprite->runAction(fade);
}

void RoomUiLayer::changeBoneNum(int n) { (void)n; }

void RoomUiLayer::addGutouShow() {}

// ---- Prop indicators ----

void RoomUiLayer::addProsIcon() {
    // The icons are made once, hidden and retained; showProsIcon() later brings them into view
    // instead of creating new ones.
    auto makeIcon = [this](const char* frame) {
        engine::Sprite* icon = Tools::spriteOfFrame(frame);
        keep(icon);
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        icon->setVisible(false);
        addChild(icon);
        return icon;
    };
    m_magnetIcon = makeIcon("prop5002.png");
    m_shieldIcon = makeIcon("prop5005.png");
    m_doubleGoldIcon = makeIcon("prop6004.png");
    m_glideIcon = makeIcon("prop5007.png");
    m_dashIcon = makeIcon("prop5008.png");
    // The last three places are all based on the gold icon's half width, which keeps them 90
    // apart. For a width of 80 they are at x 210, 300 and 390.
    const float goldHalf = m_doubleGoldIcon->getContentSize().width / 2;
    m_magnetIcon->setPosition(m_magnetIcon->getContentSize().width / 2 - 10, 600);
    m_shieldIcon->setPosition(m_shieldIcon->getContentSize().width / 2 + 80, 600);
    m_doubleGoldIcon->setPosition(goldHalf + 170, 600);
    m_glideIcon->setPosition(goldHalf + 260, 600);
    m_dashIcon->setPosition(goldHalf + 350, 600);

    m_shieldNumLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x1");
    m_shieldNumLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_shieldNumLabel->setPosition(m_shieldIcon->getContentSize().width / 2, -23);
    // As a child of the icon, the count flies and hides with the shield. propIconEnd() empties the
    // icons it handles, and the shield is not one of them, so this label stays.
    m_shieldIcon->addChild(m_shieldNumLabel);
}

// Hangs a shrinking bar under an icon and lets the bar's own action time the icon's stay: when it
// is empty, propIconEnd() sends the icon away.
void RoomUiLayer::addRunningBar(engine::Sprite* icon, float seconds, int kind) {
    // The glide icon's width centres the bar for whichever icon is passed in; without that icon
    // the centre falls to x 0.
    const float g = m_glideIcon ? m_glideIcon->getContentSize().width : 0.0f;
    engine::Sprite* back = engine::Sprite::create("dialog/resultdialog/ui_gonggong_huangtiao-1.png");
    back->setPosition(g / 2, -10);
    icon->addChild(back, 1);
    engine::ProgressTimer* bar =
        engine::ProgressTimer::create(engine::Sprite::create("dialog/resultdialog/ui_gonggong_huangtiao-2.png"));
    if (!bar) return;
    bar->setType(engine::ProgressTimer::Type::Bar);
    // A midpoint at the left edge and a change along x alone make the bar shrink towards its left
    // end.
    bar->setMidpoint(Vec2(0.0f, 0.5f));
    bar->setBarChangeRate(Vec2(1.0f, 0.0f));
    bar->setPosition(back->getPosition());
    bar->setPercentage(100);
    icon->addChild(bar, 8);
    engine::WeakRef<RoomUiLayer> self(this);
    bar->runAction(engine::Sequence::create(engine::ProgressFromTo::create(seconds, 100, 0),
                                            engine::CallFunc::create([self, kind]() {
                                                if (RoomUiLayer* hud = self.get()) hud->propIconEnd(kind);
                                            })));
}

// Ends the icons that carry a running bar. Other kinds, the shield among them, return without a
// change.
void RoomUiLayer::propIconEnd(int kind) {
    engine::Sprite* icon = nullptr;
    switch (kind) {
        case PROP_ICON_MAGNET: icon = m_magnetIcon; break;
        case PROP_ICON_GLIDE: icon = m_glideIcon; break;
        case PROP_ICON_DASH: icon = m_dashIcon; break;
        default: return;
    }
    if (!icon) return;
    // Takes away the bar and its backing. The bar is the very node whose finished action usually
    // makes this call.
    icon->removeAllChildren();
    // The dash leaves at its own height; the magnet and the glide leave along the shield's row.
    // The goal at x -500 lies well beyond the left edge.
    const float y = (kind == PROP_ICON_DASH || !m_shieldIcon) ? icon->getPositionY() : m_shieldIcon->getPositionY();
    icon->runAction(engine::MoveTo::create(0.5f, Vec2(-500, y)));
}

void RoomUiLayer::showProsIcon(int kind, float value) {
    // The icons are all made together in addProsIcon(), so the magnet stands for the whole group
    // here.
    if (!m_magnetIcon) return;
    const Vec2 from = heroPoint();
    const float shieldHalf = m_shieldIcon->getContentSize().width / 2;
    auto flyHome = [](engine::Sprite* icon, const Vec2& home) {
        // The icon flies from the hero to its place in the row in 0.5 s while it shrinks to half
        // size.
        icon->runAction(engine::Spawn::create(engine::MoveTo::create(0.5f, home), engine::ScaleTo::create(0.5f, 0.5f)));
    };
    auto showAt = [&from](engine::Sprite* icon) {
        icon->setVisible(true);
        icon->setPosition(from);
    };
    switch (kind) {
        case PROP_ICON_MAGNET:
            // An icon still on its way out from an earlier prop would go on to x -500 and fight
            // the new flight, so its actions end first.
            m_magnetIcon->stopAllActions();
            showAt(m_magnetIcon);
            addRunningBar(m_magnetIcon, value, kind);
            flyHome(m_magnetIcon, Vec2(m_magnetIcon->getContentSize().width / 2 - 10, 600));
            break;
        case PROP_ICON_SHIELD:
            m_shieldIcon->stopAllActions();
            showAt(m_shieldIcon);
            // For the shield, value is a number of shields and is cut to a whole one. For the
            // magnet, the glide and the dash it is the length of the bar in seconds.
            setShieldCount(static_cast<int>(value));
            flyHome(m_shieldIcon, Vec2(shieldHalf + 60, 600));
            break;
        case PROP_ICON_GLIDE:
            showAt(m_glideIcon);
            addRunningBar(m_glideIcon, value, kind);
            // This stops the icon's own actions. The bar just added keeps running, because its
            // countdown is an action on the bar and not on the icon.
            m_glideIcon->stopAllActions();
            flyHome(m_glideIcon, Vec2(shieldHalf + 130, 600));
            break;
        case PROP_ICON_DASH:
            showAt(m_dashIcon);
            flyHome(m_dashIcon, Vec2(shieldHalf + 210, 600));
            addRunningBar(m_dashIcon, value, kind);
            break;
        case PROP_ICON_CDTIME: {
            // A throwaway picture that flies to the pet-skill button and removes itself. Without a
            // button its target is its start, so it rests there for 0.5 s and goes.
            engine::Sprite* flyer = Tools::spriteOfFrame("prop5006.png");
            flyer->setAnchorPoint(Vec2(0.5f, 0.5f));
            flyer->setPosition(from);
            addChild(flyer);
            const Vec2 target = m_petSkillsBtn ? m_petSkillsBtn->getPosition() : from;
            flyer->runAction(
                engine::Sequence::create(engine::MoveTo::create(0.5f, target), engine::RemoveSelf::create(true)));
            break;
        }
        default: break;  // gold double shows nothing
    }
}

void RoomUiLayer::setShieldCount(int n) {
    if (m_shieldNumLabel) m_shieldNumLabel->setString(format("x%d", n));
}

void RoomUiLayer::hideProsIcon0() {
    // Slides the icon out to the left and leaves it visible; showProsIcon() sets the position anew
    // when the prop is taken again.
    if (m_magnetIcon) m_magnetIcon->runAction(engine::MoveTo::create(0.5f, Vec2(-500, m_magnetIcon->getPositionY())));
}

void RoomUiLayer::hideProsIcon1() {
    if (m_shieldIcon) m_shieldIcon->runAction(engine::MoveTo::create(0.5f, Vec2(-500, m_shieldIcon->getPositionY())));
}

void RoomUiLayer::hideProsIcon2() {
    if (m_doubleGoldIcon && m_shieldIcon) {
        m_doubleGoldIcon->runAction(engine::MoveTo::create(0.5f, Vec2(-500, m_shieldIcon->getPositionY())));
    }
    // Does more than hide a picture: the hero's coin ratio goes back to 1 here, whether or not the
    // icons exist.
    if (Player* hero = player()) hero->setCoinPlusRatio(1);
}

// ---- Pet-skill button ----

void RoomUiLayer::addPetBtn() {
    const int pet = ZelqData::getInstance()->getCurrentPet();
    PetModel model(pet);
    m_petSkillsBtn = Button::create(model.getPetIconRes(pet), "peticoncover.png", "petSkillsBar.png", 6);
    if (!m_petSkillsBtn) return;
    keep(m_petSkillsBtn);
    // The cooldown depends on the pet and on its current level, so it must be set again whenever
    // the pet changes, as switchPetHead() does.
    m_petSkillsBtn->setCDTime(model.getCdTime(pet, model.getCurrentLevel(pet)));
    const engine::Size size = m_petSkillsBtn->getContentSize();
    m_petSkillsBtn->setPosition(size.width / 2 + 10, 470);
    m_petSkillsBtn->setOnClicked(engine::bindMember(this, &RoomUiLayer::onPetSkillClicked));
    addChild(m_petSkillsBtn);

    m_petCover = engine::ProgressTimer::create(Tools::spriteOfFrame("peticoncover.png"));
    if (!m_petCover) return;
    keep(m_petCover);
    m_petCover->setType(engine::ProgressTimer::Type::Bar);
    m_petCover->setPosition(size.width / 2 + 50, 470);
    m_petCover->setVisible(false);
    // A midpoint at the bottom and a change along y alone make the cover shrink downwards.
    m_petCover->setMidpoint(Vec2(1.0f, 0.0f));
    m_petCover->setBarChangeRate(Vec2(0.0f, 1.0f));
    m_petCover->setScale(1.2f, 1.0f);
    addChild(m_petCover);
}

void RoomUiLayer::onPetSkillClicked() {
    // A tap that starts no skill (no run mode, a hero who cannot take a pet now) costs nothing.
    RushRun* run = rushRun();
    if (!run || !run->commandPetSkillBegin()) return;
    // The cover stays hidden and its 15 s progress serves as a clock: at the end tip 7 is shown.
    // Stopping the earlier progress first means that a new skill restarts the clock and the tip
    // comes once.
    if (m_petCover) {
        m_petCover->setVisible(false);
        m_petCover->stopAllActions();
        m_petCover->setPercentage(100);
        engine::WeakRef<RoomUiLayer> self(this);
        m_petCover->runAction(engine::Sequence::create(engine::ProgressFromTo::create(15.0f, 100, 0),
                                                       engine::CallFunc::create([self]() {
                                                           RoomUiLayer* hud = self.get();
                                                           if (!hud) return;
                                                           hud->hidePetCover();
                                                           ZelqGameTipsManager::getInstance()->createZelqTips(7, "", hud);
                                                       })));
    }
    ZelqData* data = ZelqData::getInstance();
    const std::string sceneName = data->getCurrentSceneName();
    // "default" uses the current pet and "water" the water pet. In any other scene pet stays at -1
    // and the button keeps the cooldown it has.
    int pet = -1;
    if (sceneName == "default") pet = data->getCurrentPet();
    else if (sceneName == "water") pet = data->getWaterPetNo();
    if (pet >= 0 && m_petSkillsBtn) {
        PetModel model(pet);
        m_petSkillsBtn->setCDTime(model.getCdTime(pet, model.getCurrentLevel(pet)));
    }
    // Refused taps have returned at the top, so this counts the skills that really started.
    data->setPlayerdoPetSkillNum(data->getPlayerdoPetSkillNum() + 1);
}

void RoomUiLayer::setPetSkillBtn(bool show) {
    if (!m_petSkillsBtn) return;
    m_petSkillsBtn->setVisible(show);
    ZelqData* data = ZelqData::getInstance();
    Player* hero = player();
    // In water mode the hero's pet is the water pet, so that one decides whether there is a skill
    // to offer.
    const int pet = (hero && hero->isWaterMode()) ? data->getWaterPetNo() : data->getCurrentPet();
    // Overrules the request: show = true still ends hidden when the pet is not a riding one.
    if (!PetModel(pet).isRidingPet()) m_petSkillsBtn->setVisible(false);
}

void RoomUiLayer::hidePetCover() {
    if (m_petCover) m_petCover->setVisible(false);
}

void RoomUiLayer::switchPetHead(int pet) {
    if (!m_petSkillsBtn) return;
    PetModel model(pet);
    engine::SpriteFrame* frame = frameNamed(model.getPetIconRes(pet));
    // Without the picture nothing changes, so the button keeps the old pet's head and cooldown
    // together.
    if (!frame) return;
    m_petSkillsBtn->setSpriteFrame(frame);
    m_petSkillsBtn->cleanButtonAction();
    // This id gets no skill button; the return also leaves its cooldown unset and unstarted.
    if (pet == 1) {
        setPetSkillBtn(false);
        return;
    }
    setPetSkillBtn(true);
    // The time is set before the progress starts, so that the progress runs with the new pet's
    // cooldown.
    m_petSkillsBtn->setCDTime(model.getCdTime(pet, model.getCurrentLevel(pet)));
    m_petSkillsBtn->startTimeProgress();
}

// Swaps the pet heads on the skill button's place in 0.24 s. The old head moves out in front while
// the new one moves the opposite way behind it, they change order half way, and
// skillEffectPlayEnd() then updates the real button.
void RoomUiLayer::addSwitchSkillEffect(std::string oldPicture) {
    playEffect("sound/57.ogg");
    engine::Animation* frames = Tools::animationOfFrames("switchSkill_%d.png", 1, 1000, 0.04f, true);
    // Besides avoiding an empty effect, this check keeps the frame count used as a divisor further
    // down above zero.
    if (!hasFrames(frames)) return;
    engine::Sprite* effect = Tools::spriteOfFrame("switchSkill_1.png");
    effect->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(effect, 100, SWITCH_EFFECT_TAG);

    engine::Sprite* oldHead = engine::Sprite::createWithSpriteFrameName(oldPicture);
    if (!oldHead) {
        // Without a head there is nothing to swap: the effect would stay on screen for good.
        effect->removeFromParentAndCleanup(true);
        return;
    }
    oldHead->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(oldHead, 2, OLD_HEAD_TAG);
    effect->setPosition(oldHead->getContentSize().width / 2 + 10, 470);
    oldHead->setPosition(effect->getPosition());
    oldHead->setScale(1.0f);
    // The callback sits between the two moves, when the heads are furthest apart. headMoveBack()
    // then lifts the new head, so that it comes back on top of the old one.
    oldHead->runAction(engine::Sequence::create(engine::MoveBy::create(0.12f, Vec2(50, 50)),
                                                callMember(this, &RoomUiLayer::headMoveBack),
                                                engine::MoveBy::create(0.12f, Vec2(-50, -50))));

    engine::Sprite* newHead = engine::Sprite::createWithSpriteFrameName(PetData::getInstance()->getPicName());
    if (!newHead) {
        // Takes back what has been added so far, since skillEffectPlayEnd() will not run to clear
        // it.
        effect->removeFromParentAndCleanup(true);
        oldHead->removeFromParentAndCleanup(true);
        return;
    }
    newHead->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(newHead, 1, NEW_HEAD_TAG);
    newHead->setPosition(effect->getPosition());
    newHead->setScale(1.0f);
    newHead->runAction(engine::Sequence::create(engine::MoveBy::create(0.12f, Vec2(-50, -50)),
                                                engine::MoveBy::create(0.12f, Vec2(50, 50))));

    // Fits any number of frames into the 0.24 s of the two head moves. The duration over 0.04 is
    // the frame count: 12 frames last 0.48 s, which gives 12, and 0.24 / 12 = 0.02 s for each.
    frames->setDelayPerUnit(0.24f / (frames->getDuration() / 0.04f));
    // The delay beside the animation holds the step to at least 0.24 s, so the heads have finished
    // moving before they are removed.
    effect->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::Animate::create(frames), engine::DelayTime::create(0.24f)),
        callMember(this, &RoomUiLayer::skillEffectPlayEnd)));
}

void RoomUiLayer::headMoveBack() {
    // Order 3 is above the old head's 2; until now the new head was below it at 1.
    if (engine::Node* head = getChildByTag(NEW_HEAD_TAG)) reorderChild(head, 3);
}

void RoomUiLayer::skillEffectPlayEnd() {
    engine::Node* effect = getChildByTag(SWITCH_EFFECT_TAG);
    engine::Node* oldHead = getChildByTag(OLD_HEAD_TAG);
    engine::Node* newHead = getChildByTag(NEW_HEAD_TAG);
    if (!effect || !oldHead || !newHead) return;
    // All three go together, the effect included, although its own last action is what calls this
    // method.
    for (engine::Node* node : {effect, oldHead, newHead}) {
        node->stopAllActions();
        node->removeFromParentAndCleanup(true);
    }
    // Comes after the removal and takes the id from PetData, the same source that gave the new
    // head's picture.
    switchPetHead(PetData::getInstance()->getId());
}

// ---- Pet-skill effects ----

void RoomUiLayer::addPetFontEF() {
    m_petWordsAnimation = Tools::animationOfFrames("chongcitxt%d.png", 1, 13, 0.05f, true, 2);
    // The field must hold the animation itself, as nothing else needs it between two plays;
    // showPetPushWords() wraps it in a new Animate each time.
    keep(m_petWordsAnimation);
    m_petWordsSprite = Tools::spriteOfFrame("chongcitxt1.png");
    keep(m_petWordsSprite);
    m_petWordsSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_petWordsSprite->setPosition(640, 540);
    m_petWordsSprite->setVisible(false);
    addChild(m_petWordsSprite);
}

void RoomUiLayer::showPetPushWords() {
    if (!m_petWordsSprite) return;
    // Ends both the loop and the 3 s clock of an earlier call, so the words stay for 3 s after the
    // latest one.
    m_petWordsSprite->stopAllActions();
    if (hasFrames(m_petWordsAnimation)) {
        m_petWordsSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_petWordsAnimation)));
    }
    m_petWordsSprite->setVisible(true);
    // Runs beside the endless animation on the same sprite. HidePetPushWords() stops all actions
    // there and so ends the loop too.
    m_petWordsSprite->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                                         callMember(this, &RoomUiLayer::HidePetPushWords)));
}

void RoomUiLayer::HidePetPushWords() {
    if (!m_petWordsSprite) return;
    m_petWordsSprite->stopAllActions();
    m_petWordsSprite->setVisible(false);
}

void RoomUiLayer::addTigerShadow() {
    m_tigerShadow = Tools::spriteOfFrame("huanying.png");
    keep(m_tigerShadow);
    m_tigerShadow->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_tigerShadow->setRotation(15.0f);
    m_tigerShadow->setVisible(false);
    addChild(m_tigerShadow);

    m_inOutAnimation = Tools::animationOfFrames("churu%d.png", 1, 11, 0.03f, true);
    keep(m_inOutAnimation);
    m_inOutSprite = Tools::spriteOfFrame("churu1.png");
    keep(m_inOutSprite);
    m_inOutSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_inOutSprite->setVisible(false);
    addChild(m_inOutSprite);
}

// Plays the burst on the right alone, or the burst on the left together with the shadow's flight
// to the hero.
void RoomUiLayer::showTigerShadow(bool atRight) {
    if (!m_inOutSprite || !m_tigerShadow) return;
    auto playInOut = [this]() {
        m_inOutSprite->stopAllActions();
        m_inOutSprite->setVisible(true);
        if (hasFrames(m_inOutAnimation)) {
            m_inOutSprite->runAction(engine::Sequence::create(engine::Animate::create(m_inOutAnimation),
                                                              callMember(this, &RoomUiLayer::hideInOutSprite)));
        } else {
            // Without frames a delay of zero still leads to hideInOutSprite(), so the sprite does
            // not remain on the screen.
            m_inOutSprite->runAction(engine::Sequence::create(engine::DelayTime::create(0.0f),
                                                              callMember(this, &RoomUiLayer::hideInOutSprite)));
        }
    };
    if (atRight) {
        m_inOutSprite->setPosition(1050, 230);
        playInOut();
        return;
    }
    Player* hero = player();
    const float heroY = hero ? hero->position().y : 0.0f;
    m_tigerShadow->stopAllActions();
    m_tigerShadow->setPosition(-290, 180);
    m_tigerShadow->setVisible(true);
    // The flight takes 0.18 + 0.1 + 0.08 = 0.36 s. Its end height was read before the start, so a
    // hero who jumps in the meantime does not bend the path.
    m_tigerShadow->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.18f, Vec2(10, 275)), engine::MoveTo::create(0.1f, Vec2(250, 160)),
        engine::MoveTo::create(0.08f, Vec2(350, heroY)), callMember(this, &RoomUiLayer::hideTigerShadow)));
    m_inOutSprite->setPosition(100, 230);
    playInOut();
}

void RoomUiLayer::hideTigerShadow() {
    // Only hidden, so every later pet-skill start shows its flight again.
    if (!m_tigerShadow) return;
    m_tigerShadow->stopAllActions();
    m_tigerShadow->setVisible(false);
}

void RoomUiLayer::hideInOutSprite() {
    if (!m_inOutSprite) return;
    m_inOutSprite->stopAllActions();
    m_inOutSprite->setVisible(false);
}

// ---- Sky cloud sweeps ----

void RoomUiLayer::showFlyCloudUp() {
    if (ZelqData::getInstance()->getCurrentStage() == 1) return;
    m_flyClouds.clear();
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* cloud = Tools::spriteOfFrame("stage3_land_cloud1_top1.png");
        cloud->setAnchorPoint(Vec2(0.5f, 0.5f));
        cloud->setScale(1.0f + static_cast<float>(engine::Random::nextDouble()));
        const float r2 = static_cast<float>(engine::Random::nextDouble());
        const float r3 = static_cast<float>(engine::Random::nextDouble());
        // Spreads the clouds to the right and above the screen, higher with each index. With both
        // draws at 0.5, the cloud with index 1 starts at (1780, 1970).
        cloud->setPosition(1280 + 1000 * r2, 1020 + 200 * i + 1500 * r3);
        addChild(cloud);
        m_flyClouds.push_back(cloud);
        // The clouds fall to a common point in the same 2.5 s and each carries the callback. The
        // first call clears the whole sweep, and a later one finds an empty list.
        cloud->runAction(engine::Sequence::create(engine::MoveTo::create(2.5f, Vec2(200, -330)),
                                                  callMember(this, &RoomUiLayer::hindFlyCloud)));
    }
}

void RoomUiLayer::showFlyCloudDown() {
    if (ZelqData::getInstance()->getCurrentStage() == 1) return;
    m_flyClouds.clear();
    for (int i = 0; i < 5; ++i) {
        engine::Sprite* cloud = Tools::spriteOfFrame("stage3_land_cloud1_top1.png");
        cloud->setAnchorPoint(Vec2(0.5f, 0.5f));
        cloud->setScale(1.0f + static_cast<float>(engine::Random::nextDouble()));
        const float r2 = static_cast<float>(engine::Random::nextDouble());
        const float r3 = static_cast<float>(engine::Random::nextDouble());
        // Here the clouds start below the screen and rise. With both draws at 0.5 a cloud starts
        // at (1980, -830).
        cloud->setPosition(1480 + 1000 * r2, -330 - 1000 * r3);
        addChild(cloud);
        m_flyClouds.push_back(cloud);
        engine::FiniteTimeAction* move = engine::MoveTo::create(2.0f, Vec2(0, 1050));
        // The last cloud alone carries the callback that clears the sweep. The 4 has to follow the
        // loop's bound of 5, or the clouds would stay.
        if (i == 4) {
            cloud->runAction(engine::Sequence::create(move, callMember(this, &RoomUiLayer::hindFlyCloud)));
        } else {
            cloud->runAction(move);
        }
    }
}

void RoomUiLayer::hindFlyCloud() {
    std::vector<engine::Sprite*> clouds;
    // The list is emptied before the clouds go, so neither Pause() nor a second callback can meet
    // a pointer to a removed cloud.
    clouds.swap(m_flyClouds);
    for (engine::Sprite* cloud : clouds) cloud->removeFromParentAndCleanup(true);
}

// ---- Kept for completeness ----

void RoomUiLayer::showCaitaCoin(int n, Vec2 p) {
    (void)n;
    (void)p;
}

void RoomUiLayer::comboAdditionShow(int n, int a, int b) {
    (void)n;
    (void)a;
    (void)b;
}

void RoomUiLayer::onTouchEf(Vec2 p) { (void)p; }

void RoomUiLayer::showTestInfo(std::string text) { (void)text; }

void RoomUiLayer::gamefailShow() {}

// ---- Lightning ----

void RoomUiLayer::addThunder() {
    m_thunder = new Thunder();
    m_thunder->addPlayer(m_scene);
    m_thunder->addTo(this);
}

// ---- Boss fight ----

void RoomUiLayer::addBossBattleStartEffect(int) {
    m_bossCountNum = 3;
    doBossCount();
    // The pause button is gone while the fight is being announced; startEffectEndCallBack() brings
    // it back when the fight opens.
    if (m_pauseBtn) {
        m_pauseBtn->setEnabled(false);
        m_pauseBtn->setVisible(false);
    }
}

// Shows one number and lets its sequence call the next step. Each takes 0.15 + 0.15 + 0.3 = 0.6 s,
// so the numbers 3, 2 and 1 last about 1.8 s before startEffectEndCallBack().
void RoomUiLayer::doBossCount() {
    char name[64];
    std::snprintf(name, sizeof(name), "texiao/go_0%d.png", m_bossCountNum);
    engine::Sprite* count = engine::Sprite::create(name);
    count->setPosition(640, 360);
    addChild(count);
    count->setScale(0.3f);
    count->setOpacity(85);
    // Settled before the decrement at the end of the method and captured by value, since the
    // callback runs when m_bossCountNum has already moved on.
    const bool last = m_bossCountNum <= 1;
    engine::WeakRef<RoomUiLayer> self(this);
    count->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.15f, 1.5f), engine::FadeTo::create(0.15f, 255)),
        engine::ScaleTo::create(0.15f, 1.0f), engine::DelayTime::create(0.3f), engine::CallFunc::create([self, last]() {
            RoomUiLayer* hud = self.get();
            if (!hud) return;
            if (last) {
                hud->startEffectEndCallBack();
            } else {
                hud->doBossCount();
            }
        }),
        engine::RemoveSelf::create()));
    Tools::getInstance()->playEffect("sound/39.ogg");
    --m_bossCountNum;
}

// Plays the war animation and opens the fight when that animation reports its end. The opening
// steps are kept in one lambda, so the path without an animation runs exactly the same ones.
void RoomUiLayer::startEffectEndCallBack() {
    engine::WeakRef<RoomUiLayer> self(this);
    auto opened = [self]() {
        RoomUiLayer* hud = self.get();
        if (!hud) return;
        hud->addBossBar();
        hud->updatePlayerHP(5);
        GameUserData* profile = ZelqData::getInstance()->m_userData;
        // The sky hint is shown while the stored guide value is 1 or less, and the guide is saved
        // together with the showing.
        if (profile && profile->getGuide("sky") <= 1) {
            if (Player* hero = hud->player()) hero->showGuide("ui/guide/ui_gonggong_newyingdao_3.png");
            profile->saveGuide("sky");
        }
        // The wave count starts from zero for this fight.
        if (RushRun* run = hud->rushRun()) run->m_waveCount = 0;
        if (hud->m_pauseBtn) {
            hud->m_pauseBtn->setEnabled(true);
            hud->m_pauseBtn->setVisible(true);
        }
    };
    ArmaturePlayer* war = ArmaturePlayer::create("boss_war_animation", [opened](engine::Ref* ref) {
        auto* event = dynamic_cast<ArmatureEventData*>(ref);
        // The armature can report other events as well; the fight opens on a movement event of
        // type 1 for "boss_war" alone.
        if (event && event->m_type == ArmatureEventData::EVENT_MOVEMENT && event->m_movementType == 1 &&
            event->m_movementID == "boss_war")
            opened();
    });
    bool playing = false;
    if (war) {
        war->setIdleStr("boss_war");
        war->idle();
        war->setAnchorPoint(Vec2(0.5f, 0.5f));
        war->setPosition(640, 380);
        addChild(war);
        // Asks the armature which movement is current instead of assuming that idle() worked. If
        // "boss_war" is not running, its end event cannot be waited for.
        playing = war->getAnimation() && war->getAnimation()->getCurrentMovementID() == "boss_war";
    }
    // Clears the top of the screen for the boss bar: y 783 lies above the 720 of the screen.
    // hideBossBar() brings one of the two panels back.
    if (m_scorePanel) m_scorePanel->runAction(engine::MoveTo::create(0.5f, Vec2(640, 783)));
    if (ZelqData::getInstance()->getRunType() != 0 && m_challengeBar)
        m_challengeBar->runAction(engine::MoveTo::create(0.5f, Vec2(640, 783)));
    // Without the animation the fight opens at once.
    if (!playing) opened();
}

void RoomUiLayer::addBossBar() {
    m_bossBar = BossBarUI::create();
    if (!m_bossBar) return;
    m_bossBar->setPosition(-20, 55);
    addChild(m_bossBar, 1000);
}

// Without a bar the value is dropped, so HP changes outside a boss fight need no check by the
// caller. updateBossHp() does the same.
void RoomUiLayer::updatePlayerHP(int hp) {
    if (m_bossBar) m_bossBar->showPlayerHP(hp);
}

void RoomUiLayer::updateBossHp(int hp) {
    if (m_bossBar) m_bossBar->showBossHp(hp);
}

void RoomUiLayer::hideBossBar() {
    if (m_bossBar) {
        m_bossBar->hideAction();
        // The bar plays its own exit from here on. Dropping the pointer makes later HP updates
        // pass it by.
        m_bossBar = nullptr;
    }
    engine::Node* panel = m_scorePanel;
    // The challenge bar comes back only in a challenge whose target is still open; otherwise the
    // score panel takes the place.
    if (ZelqData::getInstance()->getRunType() != 0 && !m_challengeReached && m_challengeBar) panel = m_challengeBar;
    if (panel) panel->runAction(engine::EaseBackOut::create(engine::MoveTo::create(0.5f, Vec2(640, 690))));
}

void RoomUiLayer::showBossResult(bool win) {
    // Kept in a field because showBossresultCallBack() runs 2 s later, after 0.3 + 1.5 + 0.2 s of
    // the picture.
    m_bossWin = win;
    engine::Sprite* picture = engine::Sprite::create(win ? "texiao/boss_youwin.png" : "texiao/boss_youlost.png");
    picture->setPosition(640, 360);
    addChild(picture);
    picture->setScale(2.0f);
    picture->setOpacity(80);
    engine::WeakRef<RoomUiLayer> self(this);
    picture->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.3f, 1.0f), engine::FadeTo::create(0.3f, 255)),
        engine::DelayTime::create(1.5f),
        engine::Spawn::create(engine::ScaleTo::create(0.2f, 2.0f), engine::FadeTo::create(0.2f, 0)),
        engine::CallFunc::create([self]() {
            if (RoomUiLayer* hud = self.get()) hud->showBossresultCallBack();
        }),
        engine::RemoveSelf::create()));
    Tools::getInstance()->playEffect("sound/41.ogg");
}

void RoomUiLayer::showBossresultCallBack() {
    // A lost fight has no reward, so the hero leaves the sky at once and the run is not paused.
    if (!m_bossWin) {
        if (Player* hero = player()) hero->dropOutSkyScene();
        return;
    }
    // Stays paused while the reward dialog is open. Its closing posts "41007", and
    // showBossReward() resumes the run.
    if (RushRun* run = rushRun()) run->pause();
    static const int kProps[] = {5002, 5004, 5005};
    const int prop = kProps[engine::Random::range(0, 2)];
    ZelqData* data = ZelqData::getInstance();
    // One gold for ten of distance, at most 1000: a distance of 4560 gives 456 and 25000 gives
    // 1000.
    const int gold = std::min(1000, static_cast<int>(data->getPlayerDistance() / 10.0f));
    Json::Value reward(Json::objectValue);
    reward["prop"]["id"] = prop;
    reward["prop"]["num"] = 1;
    reward["gold"] = gold;
    reward["goldrain"] = true;
    // Stored in ZelqData because "41007" brings no reward with it; showBossReward() reads both
    // values back.
    data->setBossPropId(prop);
    data->setBossGold(gold);
    EventData* record = rewardRecord(reward);
    // Without the dialog the reward must still come: as if it had closed.
    if (!DialogManager::getInstance()->createDialog(record)) showBossReward(nullptr);
}

void RoomUiLayer::showBossReward(engine::Ref*) {
    RushRun* run = rushRun();
    // Stands before the checks on purpose of order: the fragment dialog of the catch-pet rounds
    // also posts "41007" on closing, and then this resume is all that is needed.
    if (run) run->resume();
    Player* hero = player();
    // Outside the sky there is no boss reward to pay out, so a notification from another reward
    // dialog ends here.
    if (!hero || hero->getState() != Player::FlyToSky) return;
    hero->dropOutSkyScene();
    ZelqData* data = ZelqData::getInstance();
    const int prop = data->getBossPropId();
    // The magnet and the shield go through the run like props picked up on the way, while 5004
    // becomes one blood directly.
    if ((prop == 5002 || prop == 5005) && run) {
        PropInfo info;
        info.m_name = prop == 5002 ? "magnet" : "shield";
        info.m_position = hero->position() + Vec2(20, -20);
        run->onGenerateProp(info);
    } else if (prop == 5004) {
        hero->addBlood(1);
        updateLifeDisplay();
    }
    const int gold = data->getBossGold();
    if (gold >= 1) {
        data->setPlayerStarNum(gold + data->getPlayerStarNum());
        // The total is read back after the change, so the label shows what ZelqData now holds.
        changeCoinNum(data->getPlayerStarNum());
    }
}

// ---- Catch-pet flow ----

void RoomUiLayer::startCatchPet(engine::Ref*) {
    ZelqData* data = ZelqData::getInstance();
    // endCatchPetEvent() sets status 3, so a late notification cannot start another round after
    // the event is over.
    if (data->getCatchPetStatus() == 3) return;
    engine::Node* scene = SceneManager::getInstance()->m_curScene;
    if (!scene) return;
    // Clears away the previous round's overlay, so that the tag leads catchPetOverlay() to the
    // current one.
    if (engine::Node* earlier = scene->getChildByTag(CATCH_PET_OVERLAY_TAG)) earlier->removeFromParentAndCleanup(true);
    CatchPetOperate* game = CatchPetOperate::create();
    if (!game) return;
    game->setRushRunScene(m_scene);
    game->setCurrentStatus(static_cast<unsigned>(data->getCatchPetStatus()));
    game->setTag(CATCH_PET_OVERLAY_TAG);
    game->setOperateEndCallBack(&RoomUiLayer::endCatchPet, this);
    scene->addChild(game);
    // The skill button stays away for the whole event, across its rounds, until endCatchPetEvent()
    // asks for it again.
    setPetSkillBtn(false);
    if (m_scene) m_scene->CameraZoomIn();
}

void RoomUiLayer::endCatchPet(unsigned result) {
    ZelqData* data = ZelqData::getInstance();
    Player* hero = player();
    engine::WeakRef<RoomUiLayer> self(this);
    // Results 0 and 1 both carry the event forward and 1 is also recorded in ZelqData; anything
    // larger is a failure.
    if (result <= 1) {
        if (result == 1) data->setCatchPetResult(1);
        // Status 2 is the final round and pays one piece. Below it the status rises by one and the
        // next round starts 3 s later, so an event that begins at 0 has rounds 0, 1 and 2.
        if (data->getCatchPetStatus() == 2) {
            data->setPlayerQTENum(data->getPlayerQTENum() + 1);
            m_catchPieceNum = 1;
            data->setPlayerFragmentNum(data->getPlayerFragmentNum() + m_catchPieceNum);
            ZelqGameTipsManager::getInstance()->createZelqTips(
                static_cast<unsigned>(data->getCurrentStage() + 1), "+" + std::to_string(m_catchPieceNum), this);
            if (hero) hero->exitCatchPet();
            showCatchPetResultDialog(m_catchPieceNum);
        } else {
            data->setCatchPetStatus(data->getCatchPetStatus() + 1);
            runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::CallFunc::create([self]() {
                                                   if (RoomUiLayer* hud = self.get()) hud->startCatchPet(nullptr);
                                               })));
        }
    } else {
        // The pet is lost at once, but the event is closed 3 s later, which leaves time for the
        // failure effect.
        if (hero) hero->LossPet();
        showCatchPetFailedEffect();
        runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::CallFunc::create([self]() {
                                               if (RoomUiLayer* hud = self.get()) hud->endCatchPetEvent();
                                           })));
        if (hero) hero->addEmotion("biaoqing_fennu");
    }
    // Balances the zoom-in of startCatchPet() after every round; the next round zooms in again.
    if (m_scene) m_scene->CameraZoomOut();
}

// The common end of success and failure: status 3 bars new rounds, distance updates are switched
// on again, and the skill button returns if the pet is a riding one.
void RoomUiLayer::endCatchPetEvent() {
    ZelqData* data = ZelqData::getInstance();
    data->setCatchPetStatus(3);
    if (RushRun* run = rushRun()) run->setIsUpdateDis(true);
    data->setIsCatchPet(false);
    setPetSkillBtn(true);
}

void RoomUiLayer::showCatchPetResultDialog(int n) {
    // The run rests behind the dialog. The record asks for "41007" on closing, which brings it
    // back through showBossReward().
    if (RushRun* run = rushRun()) run->pause();
    ZelqData* data = ZelqData::getInstance();
    PetModel model(data->getCatchPetId());
    Json::Value reward(Json::objectValue);
    reward["suipian"]["resname"] = model.getFragmentRes(data->getCatchPetId());
    reward["suipian"]["num"] = n;
    EventData* record = rewardRecord(reward);
    engine::WeakRef<RoomUiLayer> self(this);
    // Captures its values by copy, because the dialog may call it long after this method has
    // returned. The HUD is held weakly and tested again after the 3 s wait.
    auto rewardStep = [self, n]() {
        RoomUiLayer* hud = self.get();
        if (!hud) return;
        hud->givePieceEffect(n);
        hud->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::CallFunc::create([self]() {
                                                    RoomUiLayer* later = self.get();
                                                    if (!later) return;
                                                    later->endCatchPetEvent();
                                                    if (Player* hero = later->player())
                                                        hero->addEmotion("biaoqing_chaoxiao");
                                                })));
    };
    record->m_callFunc = [rewardStep](engine::Ref*) { rewardStep(); };
    // Without the dialog the reward still comes, and the run goes on.
    if (!DialogManager::getInstance()->createDialog(record)) {
        rewardStep();
        // No dialog means no "41007" either, so the run has to be resumed here.
        if (RushRun* run = rushRun()) run->resume();
    }
}

void RoomUiLayer::showCatchPetFailedEffect() {
    engine::Animation* font = Tools::animationOfFrames("seize_lose_font_%d.png", 1, 5, 0.04f, true);
    engine::Animation* debris = Tools::animationOfFrames("seize_lose_debris_%d.png", 0, 3, 0.05f, true);
    // An animation without frames is replaced by a delay of zero, which lets the rest of the
    // sequence, down to the hiding, run as usual.
    auto animate = [](engine::Animation* animation) -> engine::FiniteTimeAction* {
        if (animation->getFrameCount() > 0) return engine::Animate::create(animation);
        return engine::DelayTime::create(0.0f);
    };
    engine::Sprite* word = Tools::spriteOfFrame("seize_lose_font_1.png");
    word->setAnchorPoint(Vec2(0.5f, 0.5f));
    word->setPosition(640, 800);
    addChild(word);
    word->runAction(engine::Sequence::create(engine::EaseSineIn::create(engine::MoveTo::create(0.5f, Vec2(640, 360))),
                                             engine::DelayTime::create(0.4f), animate(font),
                                             engine::DelayTime::create(0.2f), engine::Hide::create()));
    engine::Sprite* pieces = Tools::spriteOfFrame("seize_lose_debris_0.png");
    pieces->setAnchorPoint(Vec2(0.5f, 0.5f));
    pieces->setPosition(640, 470);
    pieces->setVisible(false);
    addChild(pieces);
    // The debris appears at 0.45 s, just before the word finishes its 0.5 s fall to the middle of
    // the screen.
    pieces->runAction(engine::Sequence::create(engine::DelayTime::create(0.45f), engine::Show::create(), animate(debris),
                                               engine::DelayTime::create(0.12f), engine::Hide::create()));
}

void RoomUiLayer::givePieceEffect(int n) {
    // Ends the chain of calls: with n = 3 the pictures start at 0, 0.1 and 0.2 s, and the call
    // with 0 stops here. A count below 1 shows nothing.
    if (n < 1) return;
    PetModel model(ZelqData::getInstance()->getCatchPetId());
    engine::Sprite* piece = Tools::spriteOfFrame(model.getFragmentRes(ZelqData::getInstance()->getCatchPetId()));
    piece->setPosition(350, 175);
    addChild(piece, 1000);
    // The picture removes itself after 1.2 s, well after the 0.1 s at which its other action
    // starts the next one. A flight shorter than that would break the chain.
    piece->runAction(engine::Spawn::create(
        engine::Sequence::create(engine::MoveTo::create(1.2f, Vec2(50, 580)), engine::RemoveSelf::create(true)),
        engine::ScaleTo::create(1.0f, 0.8f)));
    // The next picture starts 0.1 s later, from an action on this one.
    engine::WeakRef<RoomUiLayer> self(this);
    piece->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([self, n]() {
                                                  if (RoomUiLayer* hud = self.get()) hud->givePieceEffect(n - 1);
                                              })));
}

void RoomUiLayer::addFragmenttoServer(int n) {
    ZelqData* data = ZelqData::getInstance();
    if (!data->m_userData || !data->m_userData->m_pieces) return;
    const int stage = data->getCurrentStage();
    // Stage 1 updates piece 6, stage 2 piece 5 and any other stage piece 7.
    data->m_userData->m_pieces->updatePiece(stage == 1 ? 6 : stage == 2 ? 5 : 7, n);
}

// ---- Challenge bar ----

namespace {

constexpr int kOwnHeadTag = 1011;
constexpr int kRivalHeadTag = 1012;
constexpr int kFillTag = 1014;
constexpr int kFillGlowTag = 1015;

// A uid as a number whether the row carries it as a number or as a text.
int uidOf(const Json::Value& row) {
    const Json::Value& uid = row["uid"];
    // A missing uid reads as a null value, which is neither a number nor a text, and so ends as 0.
    if (uid.isIntegral()) return uid.asInt();
    if (uid.isString()) return Tools::getInstance()->stringToInt(uid.asString());
    return 0;
}

// The rival's row named by the challenge uid in the profile's cached lists, or null.
Json::Value rivalRow(int runType, int uid) {
    ZelqData* data = ZelqData::getInstance();
    if (!data->m_userData || uid < 0) return Json::Value();
    // The challenge uid packs two numbers: the low two bits choose the list and the rest is the
    // row. A uid of 13 means list 1 and row 3.
    const size_t list = static_cast<size_t>(uid & 3);
    const Json::ArrayIndex row = static_cast<Json::ArrayIndex>(uid >> 2);
    const std::vector<std::string>& lists =
        runType == 1 ? data->m_userData->m_matchLists : data->m_userData->m_friendRankLists;
    if (list >= lists.size()) return Json::Value();
    Json::Value rows = Tools::getInstance()->stringToJson(lists[list]);
    // The match lists are plain arrays, while a friend list is an object with its rows under
    // "ranklist". Any other shape becomes null and is refused by the next check.
    if (runType != 1) rows = rows.isObject() ? rows["ranklist"] : Json::Value();
    if (!rows.isArray() || row >= rows.size() || !rows[row].isObject()) return Json::Value();
    return rows[row];
}

// A frame animation played `loops` times on a new sprite at `at`, which then goes away.
void playOnce(engine::Node* parent, const char* pattern, int last, float delay, unsigned loops, const Vec2& at) {
    // Frame 0 must exist, or nothing is played. The pattern goes through format() and so needs a
    // single int directive.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(format(pattern, 0));
    if (!sprite) return;
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setPosition(at);
    parent->addChild(sprite, 100);
    engine::Animation* frames = Tools::animationOfFrames(pattern, 0, last, delay, true);
    sprite->runAction(engine::Sequence::create(engine::Repeat::create(engine::Animate::create(frames), loops),
                                               engine::RemoveSelf::create(true)));
}

}  // namespace

// Gives 0 when the profile holds no row for the challenge.
int RoomUiLayer::challengeRivalUid() {
    ZelqData* data = ZelqData::getInstance();
    const Json::Value rival = rivalRow(data->getRunType(), data->getChallengeUid());
    return rival.isNull() ? 0 : uidOf(rival);
}

void RoomUiLayer::showChallengeInfo() {
    m_challengeBar = engine::Sprite::createWithSpriteFrameName("ui_gonggong_vskuang.png");
    // Without the bar the score panel stays where it is, so the score is still seen.
    if (!m_challengeBar) return;
    // The two change places: the score panel goes above the top edge, and the bar takes its spot
    // at y 690.
    if (m_scorePanel) m_scorePanel->setPosition(640, 783);
    m_challengeBar->setPosition(640, 690);
    addChild(m_challengeBar, 1);
    const engine::Size bar = m_challengeBar->getContentSize();

    if (engine::Sprite* own = Tools::getInstance()->getCurrentHeadSprite()) {
        own->setScale(1.05f);
        own->setAnchorPoint(Vec2(0.5f, 1.0f));
        own->setPosition(68, bar.height / 2 + 24);
        // Order -1 puts the head behind the bar's frame; the rival's head is added in the same
        // way.
        m_challengeBar->addChild(own, -1, kOwnHeadTag);
    }
    ZelqData* data = ZelqData::getInstance();
    const Json::Value rival = rivalRow(data->getRunType(), data->getChallengeUid());
    if (!rival.isNull()) {
        if (engine::Sprite* head = Tools::getInstance()->getHeadSpriteForUid(challengeRivalUid())) {
            head->setAnchorPoint(Vec2(0.5f, 1.0f));
            head->setPosition(443, bar.height / 2 + 24);
            m_challengeBar->addChild(head, -1, kRivalHeadTag);
        }
    }
    engine::Sprite* fill = Tools::spriteOfFrame("ui_gonggong_vskuang_jindutiao.png");
    // Anchored at its left edge, so the setScaleX() of updateChallengeDistance() makes it grow to
    // the right.
    fill->setAnchorPoint(Vec2(0.0f, 0.5f));
    fill->setPosition(142, bar.height / 2 - 11);
    m_challengeBar->addChild(fill, 2, kFillTag);
    m_challengeDis = data->getChallengeDis();
    engine::Sprite* glow = Tools::spriteOfFrame("ui_gonggong_vskuang_jindutiao_xiaoguo.png");
    // Anchored at its right edge, so its x is the front of the filled part. It stays hidden until
    // the fill is longer than the glow itself.
    glow->setAnchorPoint(Vec2(1.0f, 0.5f));
    glow->setPosition(142, bar.height / 2 - 11);
    glow->setVisible(false);
    m_challengeBar->addChild(glow, 3, kFillGlowTag);
}

void RoomUiLayer::updateChallengeDistance(int score) {
    if (ZelqData::getInstance()->getRunType() == 0) return;
    RushRun* run = rushRun();
    // Progress stands still while the run cannot go, and the target cannot be reached in that
    // time.
    if (!run || !run->isCanGo()) return;
    float ratio = 0.0f;
    // A target of 0 is met here by any score from 0 up, and a negative score gives ratio 0 below
    // without dividing, so the division does not meet a zero.
    if (score >= m_challengeDis) {
        if (!m_challengeReached) {
            ZelqGameTipsManager::getInstance()->createZelqTips(10, "", this);
            // Makes the tip and the effects happen once, and tells hideBossBar() to bring back the
            // score panel instead of this bar.
            m_challengeReached = true;
            playOnce(this, "goaleffect%d.png", 5, 0.08f, 6, Vec2(640, 440));
            playOnce(this, "donghua%d.png", 7, 0.1f, 3, Vec2(840, 560));
            playOnce(this, "donghua%d.png", 7, 0.1f, 3, Vec2(400, 440));
            Player* hero = player();
            const bool inSky = hero && hero->getState() == Player::FlyToSky;
            // In the sky the boss fight has already moved both panels away; hideBossBar() then
            // returns the right one. On the ground the bar leaves first and the score panel
            // follows when it is gone.
            if (!inSky && m_challengeBar) {
                engine::WeakRef<RoomUiLayer> self(this);
                m_challengeBar->runAction(engine::Sequence::create(
                    engine::MoveTo::create(0.5f, Vec2(640, 783)), engine::CallFunc::create([self]() {
                        RoomUiLayer* hud = self.get();
                        if (!hud || !hud->m_scorePanel) return;
                        hud->m_scorePanel->runAction(
                            engine::EaseBackOut::create(engine::MoveTo::create(0.5f, Vec2(640, 690))));
                    })));
            }
        }
        ratio = score < 0 ? 0.0f : 1.0f;
    } else {
        // A score of 300 against a target of 1200 gives 0.25.
        ratio = score <= 0 ? 0.0f : static_cast<float>(score) / static_cast<float>(m_challengeDis);
    }
    if (!m_challengeBar) return;
    engine::Node* fill = m_challengeBar->getChildByTag(kFillTag);
    engine::Node* glow = m_challengeBar->getChildByTag(kFillGlowTag);
    if (!fill) return;
    fill->setScaleX(ratio);
    const float filled = ratio * fill->getContentSize().width;
    // With a fill 300 wide and ratio 0.25 the filled part is 75. A glow narrower than that is put
    // at 142 + 75 + 9 = 226; a wider one would stick out at the left end, so it waits.
    if (glow && filled > glow->getContentSize().width) {
        glow->setVisible(true);
        glow->setPositionX(fill->getPositionX() + filled + 9);
    }
}

// ---- Task panel ----

void RoomUiLayer::addTaskUI() {
    // The panel is built inside the score panel and takes the place of its number, so both must
    // exist.
    if (!m_scorePanel || !m_scoreLabel) return;
    TaskModel task(ZelqData::getInstance()->getTaskId());
    const int t = task.getTaskTargetType();
    const std::string icon = task.getTaskIconRes();
    // The task text gets a run of blanks where the number belongs, and the number is a label of
    // its own laid over that gap. d moves it from the centre to the gap: type 1 uses 21 blanks and
    // d = 23, which puts it at the centre - 10 + 23, or 13 to the right.
    int spaces = 19;
    int d = 0;
    float panelScale = 1.4f;
    switch (t) {
        case 1: spaces = 21; d = 23; break;
        case 2: spaces = 15; d = 10; break;
        case 3: spaces = 7; d = -32; panelScale = 1.5f; break;
        case 5: case 7: case 9: case 10: case 11: case 12: case 13: case 19: spaces = 10; d = -17; break;
        case 6: spaces = 10; d = -42; break;
        case 8: spaces = 7; d = -42; break;
        case 14: case 15: spaces = 10; d = 41; break;
        case 16: spaces = 10; d = -18; break;
        case 17: case 21: case 22: case 23: case 24: case 25: spaces = 10; d = 2; break;
        case 18: spaces = 10; d = 35; break;
        case 20: spaces = 10; d = 24; break;
        case 26: spaces = 10; d = -12; break;
        default: break;
    }
    m_scoreLabel->setVisible(false);
    // Scaling the panel also scales the labels and the picture inside it, while the positions
    // below use its unscaled size.
    m_scorePanel->setScale(panelScale);
    const engine::Size panel = m_scorePanel->getContentSize();

    m_taskLabel = engine::Label::createWithTTF("labeltest", "fonts/blackfont.ttf", 20);
    m_taskLabel->setTextColor(engine::Color4B(255, 211, 104, 255));
    m_taskLabel->enableOutline(engine::Color4B(82, 44, 5, 255), 1);
    m_taskLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_taskLabel->setPosition(panel.width / 2, panel.height / 2 - 7);
    m_scorePanel->addChild(m_taskLabel);
    // The language text is data: filled without printf, so a wrong directive cannot misread.
    m_taskText = ZelqData::getInstance()->formatLanguageText("taskdetail_" + std::to_string(t),
                                                             {std::string(static_cast<size_t>(spaces), ' ')});
    m_taskLabel->setString(m_taskText);

    m_taskNumLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "");
    m_taskNumLabel->setScale(0.7f);
    m_taskNumLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_taskNumLabel->setPosition(panel.width / 2 - 10 + d, panel.height / 2 - 7);
    m_scorePanel->addChild(m_taskNumLabel);

    if (!icon.empty()) {
        // A task with an icon uses another layout, with a short word at the left, the number in
        // the middle and the picture at the right. It replaces the text and the position set
        // above, so spaces and d have no effect here.
        m_taskLabel->setString(ZelqData::getInstance()->getLanguageText("shouji"));
        m_taskLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
        m_taskLabel->setPosition(62, panel.height / 2 - 7);
        engine::Sprite* picture = Tools::spriteOfFrame(icon);
        picture->setAnchorPoint(Vec2(1.0f, 0.5f));
        picture->setPosition(panel.width - 70, panel.height / 2 - 7);
        picture->setScale(t == 26 ? 0.25f : t == 2 ? 0.7f : 0.4f);
        m_scorePanel->addChild(picture);
        m_taskNumLabel->setPosition(panel.width / 2, panel.height / 2 - 7);
    }

    m_taskWinStamp = engine::Sprite::create("dialog/resultdialog/ui_gonggong_yidacheng.png");
    m_taskWinStamp->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_taskWinStamp->setPosition(1120, 680);
    // Hidden until the task is won; showTaskWin() takes a visible stamp as the sign that the
    // ending is already under way.
    m_taskWinStamp->setVisible(false);
    addChild(m_taskWinStamp);
}

void RoomUiLayer::updateTaskInfo(std::string text) {
    // Outside task mode there is no such label and the text is dropped.
    if (m_taskNumLabel) m_taskNumLabel->setString(text);
}

void RoomUiLayer::showTaskWin(bool show) {
    (void)show;
    ZelqData* data = ZelqData::getInstance();
    // The argument does not decide anything: the stamp needs task mode, a completed task and the
    // panel that addTaskUI() builds.
    if (!data->getIsTaskMode() || !data->getIsTaskComplete() || !m_taskWinStamp) return;
    // The run ends once: a second call while the stamp runs does not start another ending.
    if (m_taskWinStamp->isVisible()) return;
    m_taskWinStamp->setVisible(true);
    m_taskWinStamp->setPosition(640, 360);
    m_taskWinStamp->setScale(10.0f);
    // The stamp drops in, rests, flies to (780, 690) and waits: 0.2 + 2.1 + 0.2 + 0.5 + 1.5 = 4.5
    // s in all. taskresultCallBack() then hands the ending to the hero.
    m_taskWinStamp->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 3.0f), engine::DelayTime::create(2.1f),
        engine::Spawn::create(engine::ScaleTo::create(0.2f, 0.5f), engine::MoveTo::create(0.2f, Vec2(780, 690))),
        engine::DelayTime::create(0.5f), engine::CallFunc::create([]() {}), engine::DelayTime::create(1.5f),
        callMember(this, &RoomUiLayer::taskresultCallBack)));
}

void RoomUiLayer::taskresultCallBack() {
    if (Player* hero = player()) hero->reviviCloseBack();
}

void RoomUiLayer::showTaskReward(engine::Ref* sender) { (void)sender; }

void RoomUiLayer::updateMapInfo(std::string text) {
    if (m_mapInfoLabel) m_mapInfoLabel->setString(text);
}
