/*
 * Runs a scripted lesson on top of a normal run. The script is a small state machine: m_step names
 * the current step, and m_spawned and m_talkShown record what that step has already done. Each
 * frame updateTutor compares the hero's x with fixed marks, creates elements ahead of him and
 * opens talks. A talk halts the run; its closing reaches onDialogClosed, which resumes the run,
 * and tutorResumeBack then moves to the next step. After the last talk come the reward and the run
 * result, and the run stays halted.
 */
#include "run/TutorialRun.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <json/json.h>

#include "Base/BaseDialog.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"
#include "run/RandomLayer.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRunScene.h"

namespace {

const char* const kTag = "TutorialRun";

constexpr int kStateDead = 7;
// The hero's start and also the zero point of the scrolling: update subtracts it from his x, so
// the scenery begins at distance 0.
constexpr float kHeroStartX = 300.0f;
constexpr float kHeroStartSpeed = 300.0f;
// Closing a bubble or reward display opened with this posts "41008" or "41007".
constexpr int kNotifyOnClose = 999;
constexpr int kBubbleLook = 1;

// Shares of the hero's height the land strips follow (far to near).
constexpr float kFarWoodShare = 0.1f;
constexpr float kMidWoodShare = 0.2f;
constexpr float kNearWoodShare = 0.4f;
// Used for the ground, the runway and the element layer alike, so that the hero and the things on
// the runway stay level with the ground as the view follows his height.
constexpr float kGroundShare = 0.42f;

// Where the script's spawns and talks sit on the runway, by the hero's x.
constexpr float kLowBarrierSpawnX = 300.0f;
// The barrier was created at x 2400 while the hero was still near 300, so this talk opens 600
// before he reaches it.
constexpr float kLowBarrierTalkX = 1800.0f;
constexpr float kHighBarrierSpawnX = 2400.0f;
// Again before the obstacle: this one stands at 4800, and the two scripted jumps at 4500 and 4600
// follow between talk and barrier.
constexpr float kHighBarrierTalkX = 4000.0f;
constexpr float kFirstJumpX = 4500.0f;
constexpr float kSecondJumpX = 4600.0f;
constexpr float kVillagersSpawnX = 4800.0f;
constexpr float kVillagersTalkX = 6900.0f;
constexpr float kMountSpawnX = 9000.0f;
constexpr float kMountTalkX = 10000.0f;
constexpr float kGroupSpawnX = 11000.0f;
constexpr float kGroupTalkX = 11800.0f;
// From the close of this talk until the one at 26000 the step is "tutor_msg_8", the stretch in
// which the pet skill button is shown.
constexpr float kPetTalkX = 16000.0f;
constexpr float kRewardTalkX = 26000.0f;
constexpr float kVillagerSpeed = 150.0f;
constexpr float kMountSpeed = 150.0f;
constexpr float kMountX = 10500.0f;
// The coin arcs never reach this floor with nine coins.
constexpr float kCoinFloor = 120.0f;

using Pictures = std::vector<std::string>;

// Parent for the dialogs. The director's running scene stands in when the scene manager has no
// current one.
engine::Node* currentScene() {
    if (engine::Scene* scene = SceneManager::getInstance()->m_curScene) return scene;
    return engine::Director::getInstance()->getRunningScene();
}

}  // namespace

TutorialRun::TutorialRun() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Both notices lead to the same handler, which tells by the sender whether the closed dialog
    // is the one the script waits for. The destructor has to remove the same two names.
    centre->addObserver(this, &TutorialRun::onDialogClosed, "41008");
    centre->addObserver(this, &TutorialRun::onDialogClosed, "41007");
}

TutorialRun::~TutorialRun() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->removeObserver(this, "41008");
    centre->removeObserver(this, "41007");
    // The element layer frees what it lists (the hero included) as it goes; nothing may still
    // point there afterwards, and the listener must not reach into a scene being torn down.
    if (m_player && m_player->getLayer()) m_player = nullptr;
    if (m_elementsLayer) m_elementsLayer->setRemovalListener(nullptr);
    forgetKeptElements();
    releaseLayers();
    end();
    // The tile sets go only after the flower layers made from them have been released.
    m_farFlowerTiles.reset();
    m_midFlowerTiles.reset();
    m_nearFlowerTiles.reset();
}

void TutorialRun::releaseLayers() {
    // The element layer frees its elements and the ground body: the world must still be there,
    // and it is (RushRun's destructor deletes it after this).
    releasePerspective();
    releaseLayer(m_skyTop);
    releaseLayer(m_cloud);
    releaseLayer(m_waterForest);
    releaseLayer(m_waterBack);
    releaseLayer(m_waterSurface);
    releaseLayer(m_farFlowers);
    releaseLayer(m_midFlowers);
    releaseLayer(m_landSky);
    releaseLayer(m_farWood);
    releaseLayer(m_midWood);
    releaseLayer(m_nearWood);
    releaseLayer(m_ground);
    releaseLayer(m_runway);
    releaseLayer(m_elementsLayer);
    releaseLayer(m_nearFlowers);
}

// If the perspective cannot be built no layer is created and the layer members stay unset, which
// is why update and pause test them.
void TutorialRun::buildScene(const std::string& name) {
    (void)name;
    if (buildPerspective()) loadAllLayer();
}

// Creates the strips and adds them one after the other. Those added with true are visible in both
// sub-scenes; the ones added with false belong to the water or the land list in showScene and wait
// for it. A new strip therefore needs a place in one of those lists, or the value true, and a line
// in releaseLayers.
void TutorialRun::loadAllLayer() {

    m_skyTop = new ContinuousLayer(Pictures{"stage3_sky_top_forest.png"}, 1, 1150, 0, -220, 1.8f, false);
    addLayer(m_skyTop, true);
    m_cloud = new RandomLayer(Pictures{"stage3_land_cloud2_top1.png"}, 0.9f, 1252, 50, 150, 0, 0.7f);
    addLayer(m_cloud, true);
    m_waterForest = new ContinuousLayer(Pictures{"stage3_water_bj02_02_forest_1.png"}, 0.9f, 500, 0, 0, 1, false);
    addLayer(m_waterForest, false);
    m_waterBack = new ContinuousLayer(Pictures{"stage3_water_bj02_01.png"}, 1, 220, 0, -50, 1, false);
    addLayer(m_waterBack, false);
    m_waterSurface = new ContinuousLayer(Pictures{"stage3_water_bj02_shuimian.png"}, 0.8f, 530, 0, -50, 1, false);
    addLayer(m_waterSurface, false);
    m_farFlowers = tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0);
    addLayer(m_farFlowers, false);
    m_midFlowers = tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0);
    addLayer(m_midFlowers, false);
    m_landSky = new ContinuousLayer(Pictures{"stage3_land_bj03_tiankong.png"}, 1, 432, 0, -500, 1, false);
    addLayer(m_landSky, false);
    m_farWood = new ContinuousLayer(Pictures{"stage3_land_bj03_yj_01_1.png", "stage3_land_bj03_yj_01_2.png"}, 0.9f,
                                    225, 0, 0, 1, false);
    addLayer(m_farWood, false);
    m_midWood = new ContinuousLayer(Pictures{"stage3_land_bj03_zj_01_1.png", "stage3_land_bj03_zj_01_3.png",
                                             "stage3_land_bj03_zj_01_2.png", "stage3_land_bj03_zj_01_3.png"},
                                    0.8f, 115, 0, 0, 1, false);
    addLayer(m_midWood, false);
    m_nearWood = new ContinuousLayer(
        Pictures{"bj3_jinjing_01.png", "bj3_jinjing_02.png", "bj3_jinjing_03.png", "bj3_jinjing_04.png"}, 0.7f, 150, 0,
        0, 1, false);
    addLayer(m_nearWood, false);
    m_ground = new ContinuousLayer(Pictures{"stage3_land_bj03_dm_01_1.png"}, 0.7f, 60, -1, 0, 1, false);
    addLayer(m_ground, false);
    m_runway = new ContinuousLayer(Pictures{"forest_land_runway_1.png"}, 0, -45, 0, 0, 1, false);
    addLayer(m_runway, true);
    m_elementsLayer = new RunwayElementsLayer(*m_world);
    // Always shown: the hero and everything he meets live here.
    addLayer(m_elementsLayer, true);
    // Needs the element layer to exist, so it comes after its creation; the destructor takes the
    // listener off again.
    watchElementsLayer();
    m_nearFlowers = tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0);
    addLayer(m_nearFlowers, false);
}

// The hero is placed before the script starts, since its rows go by his position.
void TutorialRun::begin() {
    scheduleModeUpdate();
    if (m_player && m_elementsLayer) m_player->beginAt(m_elementsLayer, kHeroStartX, kHeroStartSpeed);
    initTutor();
}

// Sets the script to its first step and takes the pet skill button away until "tutor_msg_8". The
// hero is made invincible, and no later step of the script changes that.
void TutorialRun::initTutor() {
    if (m_scene && m_scene->m_roomUiLayer) {
        RoomUiLayer* hud = m_scene->m_roomUiLayer;
        if (Button* button = hud->getPetSkillsBtn()) button->setEnabled(false);
        hud->setPetSkillBtn(false);
    }
    m_step = "tutor_msg_0";
    m_talkShown = false;
    m_spawned = false;
    if (m_player) m_player->m_isInvincible = true;
}

void TutorialRun::end() {
    unscheduleModeUpdate();
    // The loader ends the mode and its destructor ends it again: unload once.
    if (!m_resourcesRemoved) removeResource();
}

// Halts both the element layer and the mode's update, so the script stands still as well.
// m_modePaused tells waitFor and onDialogClosed whether there is a halt to lift.
void TutorialRun::pause() {
    if (m_elementsLayer) m_elementsLayer->pause();
    pauseModeUpdate();
    m_modePaused = true;
}

void TutorialRun::resume() {
    // The run is over once its result is up; nothing brings it back.
    if (m_step == "tutor_end") return;
    if (m_waiting) {
        // The bubble or reward display is still up: the run stays halted beneath it.
        if (m_waitDialog.get()) return;
        // It went without telling (removed with its parent): nothing to wait for any more.
        m_waiting = false;
    }
    if (m_elementsLayer) m_elementsLayer->resume();
    resumeModeUpdate();
    m_modePaused = false;
    // Comes last because moving the step can halt the run again: closing the talk of "tutor_msg_8"
    // opens the reward from here, and its pause must not be undone by the lines above.
    tutorResumeBack();
}

// The two lists are switched against each other: one is shown, the other hidden. A name other than
// "water" and "default" leaves both lists and m_sceneMode as they are and only shows the runway.
void TutorialRun::showScene(std::string name) {
    const std::vector<PerspectiveLayer*> water{m_waterForest, m_waterBack,  m_waterSurface,
                                               m_farFlowers,  m_midFlowers, m_nearFlowers};
    const std::vector<PerspectiveLayer*> land{m_landSky, m_farWood, m_midWood, m_nearWood, m_ground};
    if (name == "water") {
        m_sceneMode = SCENE_WATER;
        for (PerspectiveLayer* layer : water) show(layer, true);
        for (PerspectiveLayer* layer : land) show(layer, false);
    } else if (name == "default") {
        m_sceneMode = SCENE_LAND;
        for (PerspectiveLayer* layer : land) show(layer, true);
        for (PerspectiveLayer* layer : water) show(layer, false);
    }
    show(m_runway, true);
}

void TutorialRun::showPerspective(int kind) { (void)kind; }

// ---- talks ----

void TutorialRun::showTalk(const std::string& text) { showTalk(text, 0.0f, 0.0f); }

// Text and position travel as one JSON string in the record's m_text. For the bubble the request
// to be told of its closing goes into m_param1; the reward display takes it in m_param2.
void TutorialRun::showTalk(const std::string& text, float x, float y) {
    Json::Value content(Json::objectValue);
    content["content"] = text;
    content["x"] = x;
    content["y"] = y;
    EventData* data = EventData::create();
    data->m_dialogId = GUIDE_DIALOG_ID;
    data->m_showType = 0;
    data->m_parent = currentScene();
    data->m_param1 = kNotifyOnClose;
    data->m_param2 = kBubbleLook;
    data->m_text = Tools::getInstance()->JsonToString(content);
    waitFor(DialogManager::getInstance()->createDialog(data));
}

void TutorialRun::talk(const std::string& step) { talk(step, 0.0f, 0.0f); }

// The flag is set before the dialog is opened, because waitFor resumes at once when nothing
// opened, and tutorResumeBack moves the step only if m_talkShown is already true. A talk that
// fails to open is thus skipped instead of being tried again each frame.
void TutorialRun::talk(const std::string& step, float x, float y) {
    m_talkShown = true;
    pause();
    showTalk(ZelqData::getInstance()->getLanguageText(step), x, y);
}

void TutorialRun::waitFor(BaseDialog* dialog) {
    // A dialog without a parent is not on the screen and counts as not opened. The reference kept
    // is weak, which lets resume notice a dialog that vanished without a notice.
    if (dialog && dialog->getParent()) {
        m_waitDialog = dialog;
        m_waiting = true;
        return;
    }
    // Nothing opened to close: the run must not stay halted for a tap that cannot come.
    ELOG_WARN(kTag, "step %s: its dialog did not open; going on", m_step.c_str());
    m_waitDialog.reset();
    m_waiting = false;
    if (m_modePaused) resume();
}

// Reacts only while the script waits. A notice without a sender is accepted, and so is one that
// comes after the dialog itself is gone.
void TutorialRun::onDialogClosed(engine::Ref* sender) {
    if (!m_waiting) return;
    BaseDialog* dialog = m_waitDialog.get();
    // Another screen's bubble or reward is none of the script's business.
    if (dialog && sender && sender != dialog) return;
    // Cleared before resume is called, which would otherwise treat the run as still waiting, as
    // would tutorResumeBack.
    m_waiting = false;
    m_waitDialog.reset();
    // The pause dialog came up over the bubble: its continue resumes the run, the step with it.
    if (ZelqData::getInstance()->getIsPauseState()) return;
    if (m_modePaused) {
        resume();
    } else {
        tutorResumeBack();
    }
}

// ---- the script ----

void TutorialRun::setStep(const std::string& step) {
    m_step = step;
    m_talkShown = false;
    m_spawned = false;
}

void TutorialRun::spawnBarrier(const char* kind, float x, float y, int variants) {
    BarrierInfo info;
    info.m_name = kind;
    info.m_position = engine::Vec2(x, y);
    info.m_variantCount = variants;
    onGenerateBarrier(info);
}

// Nine coins, 90 apart, falling off evenly on both sides of the centre. For centre 2390, top 300
// and drop 40 the middle coin lies at (2390, 300) and the outermost at x 2030 and 2750, y 140.
void TutorialRun::spawnCoinArc(float centreX, float top, float drop) {
    for (int i = -4; i <= 4; ++i) {
        CoinInfo info;
        info.m_name = "small";
        info.m_position = engine::Vec2(centreX + 90.0f * static_cast<float>(i),
                                       std::max(top - drop * static_cast<float>(std::abs(i)), kCoinFloor));
        onGenerateCoin(info);
    }
}

void TutorialRun::spawnVillager(const char* kind, float x) {
    VillagerInfo info;
    info.m_name = kind;
    info.m_position = engine::Vec2(x, 0.0f);
    info.m_speed = kVillagerSpeed;
    onGenerateVillager(info);
}

// Called on each script update, but it touches the button only when its visibility does not match
// the step.
void TutorialRun::updatePetSkillButton() {
    if (!m_scene || !m_scene->m_roomUiLayer) return;
    RoomUiLayer* hud = m_scene->m_roomUiLayer;
    Button* button = hud->getPetSkillsBtn();
    if (!button) return;
    if (m_step == "tutor_msg_8") {
        if (!button->isVisible()) {
            hud->setPetSkillBtn(true);
            button->setEnabled(true);
        }
    } else if (button->isVisible()) {
        hud->setPetSkillBtn(false);
        button->setEnabled(false);
    }
}

// Steps through the script by the hero's x. The rows stand in script order, so a step changed in
// one row can be taken up by a later row within the same call.
void TutorialRun::updateTutor(float dt) {
    (void)dt;
    // The hero may have been freed under the script (RushRun forgets him): nothing to follow.
    if (!m_player) return;
    const float x = playerDistance();
    // Each row acts once per step: spawns and talks are flagged, and the rows that leave a step
    // by themselves change it, so a hero past several marks at once meets each exactly once.
    if (m_step == "tutor_msg_0" && !m_talkShown) talk("tutor_msg_0");

    // Spawn rows come before the talk row of their step, so the talk finds its subject on the
    // runway even when the hero has passed both marks.
    if (m_step == "tutor_msg_1" && x >= kLowBarrierSpawnX && !m_spawned) {
        m_spawned = true;
        spawnBarrier("obstacles_15", 2400.0f, 0.0f, 1);
        spawnCoinArc(2390.0f, 300.0f, 40.0f);
    }
    if (m_step == "tutor_msg_1" && x >= kLowBarrierTalkX && !m_talkShown) talk("tutor_msg_1");

    if (m_step == "tutor_msg_2" && x >= kHighBarrierSpawnX && !m_spawned) {
        m_spawned = true;
        spawnBarrier("obstacles_14", 4800.0f, 100.0f, 1);
        spawnCoinArc(4790.0f, 490.0f, 50.0f);
    }
    if (m_step == "tutor_msg_2" && x >= kHighBarrierTalkX && !m_talkShown) talk("tutor_msg_2");

    // The script makes this jump itself. The step is assigned directly, which works because
    // setStep cleared both flags on entering "tutor_msg_2_1" and no row has set them since; the
    // next row can therefore open its talk.
    if (m_step == "tutor_msg_2_1" && x > kFirstJumpX) {
        m_step = "tutor_msg_2_2";
        if (m_player) m_player->jumpBegin(engine::Vec2(640.0f, 360.0f));
    }
    if (m_step == "tutor_msg_2_2" && x > kSecondJumpX && !m_talkShown) talk("tutor_msg_2_2");
    // The talk before this step already needed x above the same mark, so the second jump starts as
    // soon as this row is reached after the bubble has closed.
    if (m_step == "tutor_msg_2_3" && x > kSecondJumpX) {
        m_step = "tutor_msg_4";
        if (m_player) m_player->jumpBegin(engine::Vec2(640.0f, 360.0f));
    }

    // The villagers are made 2200 ahead of the mark, and the talk about them opens at 6900, short
    // of the first one's starting place at 7000.
    if (m_step == "tutor_msg_4" && x >= kVillagersSpawnX && !m_spawned) {
        m_spawned = true;
        spawnVillager("boy", 7000.0f);
        spawnVillager("oldMan", 7260.0f);
        spawnVillager("girl", 7520.0f);
        spawnVillager("man", 7800.0f);
    }
    if (m_step == "tutor_msg_4" && x >= kVillagersTalkX && !m_talkShown) talk("tutor_msg_4", 50.0f, 15.0f);

    // The mount is made at x 10500 when the hero passes 9000, and its talk opens at 10000.
    if (m_step == "tutor_msg_5" && x >= kMountSpawnX && !m_spawned) {
        m_spawned = true;
        RidableAnimalInfo info;
        info.m_name = "pig";
        info.m_speed = kMountSpeed;
        info.m_x = kMountX;
        onGenerateRidableAnimal(info);
    }
    if (m_step == "tutor_msg_5" && x >= kMountTalkX && !m_talkShown) talk("tutor_msg_5", 40.0f, 0.0f);

    // The group starts at x 12600; its talk opens at 11800, which is 800 before it.
    if (m_step == "tutor_msg_6" && x >= kGroupSpawnX && !m_spawned) {
        m_spawned = true;
        spawnBarrier("back_pig", 12600.0f, 0.0f, 3);
    }
    if (m_step == "tutor_msg_6" && x >= kGroupTalkX && !m_talkShown) talk("tutor_msg_6", 40.0f, 0.0f);

    // Stands before the last two talks, so the button is brought in line with the step before
    // either of them can halt the run.
    updatePetSkillButton();

    if (m_step == "tutor_msg_7" && x >= kPetTalkX && !m_talkShown) talk("tutor_msg_7", 40.0f, 0.0f);
    if (m_step == "tutor_msg_8" && x >= kRewardTalkX && !m_talkShown) talk("tutor_msg_8", 40.0f, 0.0f);
}

// Maps each finished step to its successor. "tutor_msg_2_1" and "tutor_msg_2_3" are missing on
// purpose here: updateTutor leaves them by the hero's x, not by the close of a talk. A resume
// without a shown talk, as after an ordinary pause, falls out at the first check.
void TutorialRun::tutorResumeBack() {
    // Only the close of what the step opened moves it on; any other resume leaves it.
    if (!m_talkShown || m_waiting) return;
    if (m_step == "tutor_msg_0") {
        setStep("tutor_msg_1");
    } else if (m_step == "tutor_msg_1") {
        setStep("tutor_msg_2");
    } else if (m_step == "tutor_msg_2") {
        setStep("tutor_msg_2_1");
    } else if (m_step == "tutor_msg_2_2") {
        setStep("tutor_msg_2_3");
    } else if (m_step == "tutor_msg_4") {
        setStep("tutor_msg_5");
    } else if (m_step == "tutor_msg_5") {
        setStep("tutor_msg_6");
    } else if (m_step == "tutor_msg_6") {
        setStep("tutor_msg_7");
    } else if (m_step == "tutor_msg_7") {
        setStep("tutor_msg_8");
    } else if (m_step == "tutor_msg_8") {
        setStep("tutor_reward");
        openReward();
    } else if (m_step == "tutor_reward") {
        setStep("tutor_end");
        openResult();
    }
}

// The gold is credited when the reward opens, not when it closes. If the display does not open,
// waitFor resumes the run, and since m_talkShown is set the script goes straight on to the result.
void TutorialRun::openReward() {
    m_talkShown = true;
    pause();
    ZelqData* data = ZelqData::getInstance();
    if (data->m_userData) data->m_userData->addGold(REWARD_GOLD, "Novice task");
    Tools::getInstance()->dataEyeCustomEvent("OnTutorials_End");
    Json::Value reward(Json::objectValue);
    reward["gold"] = REWARD_GOLD;
    EventData* record = EventData::create();
    record->m_dialogId = REWARD_DIALOG_ID;
    record->m_showType = 1;
    record->m_parent = currentScene();
    record->m_param2 = kNotifyOnClose;
    record->m_json = Tools::getInstance()->JsonToString(reward);
    waitFor(DialogManager::getInstance()->createDialog(record));
}

// Unlike the reward this does not go through waitFor: the step is already "tutor_end", for which
// resume returns at once, so the halt made here lasts. The gold in the record is for display,
// having been credited by openReward.
void TutorialRun::openResult() {
    m_talkShown = true;
    pause();
    ZelqData* data = ZelqData::getInstance();
    Json::Value result(Json::objectValue);
    result["type"] = 0;
    // The casts cut off the fraction, so the result shows whole numbers.
    result["distance"] = static_cast<int>(data->getPlayerDistance());
    result["gold"] = REWARD_GOLD;
    result["score"] = static_cast<int>(data->getPlayerScore());
    result["cup"] = 0;
    result["bone"] = 0;
    result["fragment"] = 0;
    result["exp_now"] = 0;
    result["exp_plus"] = 0;
    EventData* record = EventData::create();
    record->m_dialogId = RESULT_DIALOG_ID;
    record->m_showType = 2;
    record->m_parent = currentScene();
    record->m_json = Tools::getInstance()->JsonToString(result);
    if (!DialogManager::getInstance()->createDialog(record)) ELOG_WARN(kTag, "the run result did not open");
}

// ---- per frame ----

void TutorialRun::update(float dt) {
    // The world steps first, so that scenery, camera and script below work with the hero's new
    // position. The script comes last because a talk may halt the mode, and the rest of the frame
    // is done by then.
    stepWorld();

    // Once the hero is dead the scroll distance and the heights keep their last values.
    if (m_perspective && m_player && playerState() != kStateDead) {
        m_perspective->setHorizontalDistance(playerDistance() - kHeroStartX);
        // Only the land strips follow his height: at y 100 the far wood moves by 10, the middle
        // wood by 20, the near wood by 40 and ground, runway and elements by 42, which makes near
        // things shift more than far ones. In the water sub-scene these heights are not updated.
        if (m_sceneMode == SCENE_LAND) {
            const float y = playerDistanceY();
            if (m_farWood) m_farWood->setHeight(y * kFarWoodShare);
            if (m_midWood) m_midWood->setHeight(y * kMidWoodShare);
            if (m_nearWood) m_nearWood->setHeight(y * kNearWoodShare);
            if (m_ground) m_ground->setHeight(y * kGroundShare);
            if (m_runway) m_runway->setHeight(y * kGroundShare);
            if (m_elementsLayer) m_elementsLayer->setHeight(y * kGroundShare);
        }
    }

    if (m_rootNode) m_rootNode->setVisible(true);
    if (m_perspective) m_perspective->update(dt);
    updateVHeadAndPlayer();
    updateCamera();
    checkUpdateMagnetArea();
    updateTutor(dt);
}
