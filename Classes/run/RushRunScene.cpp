/*
 * Runs one play session from reset to score. init clears the run's values in ZelqData, and onEnter
 * then builds the HUD and the stage, whose run mode supplies the hero. From then on each update
 * turns the hero's pixel position into metres, stores it in ZelqData, where the segment scheduler
 * reads it, and derives the score from it. Until a run mode with a hero exists, update does
 * nothing.
 */
#include "run/RushRunScene.h"

#include <cmath>
#include <string>

#include "Base/PetModel.h"
#include "Base/RoleModel.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "run/GameStageLoader.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"

int RushRunScene::scoreRefreshFrame = 0;

namespace {

// The hero state in which the score text is no longer redrawn, though the score itself is still
// stored.
constexpr int kStateDead = 7;
constexpr float kZoomScale = 1.5f;
constexpr float kZoomSeconds = 1.0f;
constexpr float kShakeStep = 0.05f;
constexpr float kShakeSeconds = 0.3f;

}  // namespace

// Does nothing without a HUD, and a HUD without a label still gets its challenge bar updated. The
// bar receives the score, not the metres.
void RushRunScene::refreshScore(int score) {
    if (!m_roomUiLayer) return;
    if (engine::Label* label = m_roomUiLayer->getScoreLabel()) label->setString(Tools::getInstance()->getValueWithDot(score));
    m_roomUiLayer->updateChallengeDistance(score);
}

engine::Scene* RushRunScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    RushRunScene* layer = RushRunScene::create();
    if (!layer) return nullptr;
    layer->setTag(SCENE_TAG);
    scene->addChild(layer);
    return scene;
}

RushRunScene::RushRunScene() = default;

// The loader goes first and the reference to the run mode is dropped after it, so the run mode
// outlives anything in the loader that still points to it.
RushRunScene::~RushRunScene() {
    delete m_stageLoader;
    m_stageLoader = nullptr;
    m_rushRunHold = nullptr;
    delete m_taskModel;
    m_taskModel = nullptr;
}

bool RushRunScene::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    setScale(1.0f);

    ZelqData* data = ZelqData::getInstance();
    data->setNativeInteger("hp_value", 2);
    const int role = data->getCurrentRole();
    // The life level plus 3, with one more for role 3: at life level 2 that role starts with 6 and
    // the others with 5. RoleModel is built with the role number plus one.
    data->setPlayerHp(RoleModel(role + 1).getLifeLvl() + 3 + (role == 3 ? 1 : 0));

    data->setPlayerStarNum(0);
    data->setWinBossTimes(0);
    data->setPlayerComboNum(-1);
    data->setPlayerBoneNum(0);
    data->setPlayerFragmentNum(0);
    data->setCurrentSceneName("default");
    data->setStartPointOnLand(0.0f);
    data->setIsVHeadAppear(false);
    data->setIsCatchPet(false);
    data->initAgeTableFromServer();
    data->setIsDoubleGold(false);
    data->setPlayerScore(0.0f);
    data->initTaskData();

    const int pet = data->getCurrentPet();
    PetModel petModel(pet);
    // A percentage, whereas m_scorePlusPer below is in ten-thousandths; update divides them by 100
    // and 10000.
    m_petPointPlus = static_cast<float>(petModel.getPointPlus(pet, petModel.getCurrentLevel(pet)));
    m_scorePlusPer = static_cast<float>(data->getPlayerAgeInfo("scorePlusPer"));

    // Outside task mode m_taskModel stays null, which is how taskModeHandle knows there is nothing
    // to track.
    if (data->getIsTaskMode()) {
        m_taskModel = new TaskModel(data->getTaskId());
        m_taskTargetNum = m_taskModel->getTargetCount();
    }

    // Registered before the stage exists, so it runs first in every frame of the run.
    scheduleUpdateWithPriority(0);
    return true;
}

void RushRunScene::onEnter() {
    engine::Layer::onEnter();
    // Entering again (a scene shown twice) must not build a second stage.
    if (m_stageLoader) return;
    m_stageLoader = new GameStageLoader(this);

    // Added before the stage is loaded. If creation fails, m_roomUiLayer stays null and the
    // methods that use it skip the HUD.
    if (RoomUiLayer* hud = RoomUiLayer::create(this)) {
        addChild(hud, HUD_Z, HUD_TAG);
        m_roomUiLayer = hud;
    }

    const int stage = ZelqData::getInstance()->getCurrentStage();
    // Any other stage number loads nothing; the run mode then stays null and update returns early.
    if (stage >= 0 && stage <= 2) {
        m_stageLoader->loadStagebyTag(stage);
    } else if (stage == 3) {
        Tools::getInstance()->dataEyeCustomEvent("OnTutorials_Start");
        m_stageLoader->loadStagebyTag(3);
    }
    // Taken only after loading, since the loader has no run mode to hold before that.
    m_rushRunHold = m_stageLoader->m_rushRun;
}

void RushRunScene::onExit() { engine::Layer::onExit(); }

RushRun* RushRunScene::rushRun() const { return m_stageLoader ? m_stageLoader->m_rushRun : nullptr; }

void RushRunScene::update(float dt) {
    (void)dt;
    RushRun* run = rushRun();
    // Nothing to measure before the stage is built, or when the tag built none.
    if (!run || !run->m_player) return;

    taskModeHandle();

    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    // Teleported metres are added on top of the distance run, so they count towards the score and
    // the end of a water stretch, but do not change the hero's x.
    data->setPlayerDistance(tools->pixelsToMeter(run->playerDistance()) + m_teleportationDistance);

    const float d = data->getPlayerDistance();
    Player* hero = run->m_player;
    const int combo = hero->getComboScoreBonus();
    // Each metre is worth 2 points, and both bonuses are added together before multiplying. With
    // 500 m, a combo bonus of 200, m_scorePlusPer 2500 and m_petPointPlus 25, the score is 1200 *
    // 1.5 = 1800. The fraction is cut off, not rounded.
    const float raw = (2.0f * d + static_cast<float>(combo)) *
                      (1.0f + m_scorePlusPer / 10000.0f + m_petPointPlus / 100.0f);
    const float score = static_cast<float>(static_cast<long long>(raw));
    data->setPlayerScore(score);

    // Redraws on every third frame: the counter goes back to 0 here and is then raised to 1. While
    // the hero is dead it only counts on.
    if (scoreRefreshFrame % 3 == 0 && hero->getState() != kStateDead) {
        refreshScore(static_cast<int>(score));
        scoreRefreshFrame = 0;
    }
    ++scoreRefreshFrame;

    if (data->getCurrentSceneName() == "water" && data->getPlayerDistance() >= data->getWaterEndPoint())
        hero->goOutWaterStart();

    data->sysUpdate();
}

// Copies the count from the model and shows it as text such as "3/10". Reaching the target raises
// the complete flag, which also makes RushRunConfig stop reading segment files.
void RushRunScene::taskModeHandle() {
    ZelqData* data = ZelqData::getInstance();
    if (!data->getIsTaskMode() || !m_taskModel) return;
    m_taskGetNum = m_taskModel->getCurrentNum();
    if (m_roomUiLayer)
        m_roomUiLayer->updateTaskInfo(std::to_string(m_taskGetNum) + "/" + std::to_string(m_taskTargetNum));
    if (m_taskGetNum >= m_taskTargetNum && !data->getIsTaskComplete()) data->setIsTaskComplete(true);
}

void RushRunScene::setTeleportationDistance(float metres) { m_teleportationDistance += metres; }

void RushRunScene::CameraZoomIn() {
    const int stage = ZelqData::getInstance()->getCurrentStage();
    // Scaling grows the picture away from the anchor, so the left edge stays put; stage 1 keeps a
    // line a fifth of the way up fixed instead of the bottom.
    setAnchorPoint(stage == 1 ? engine::Vec2(0.0f, 0.2f) : engine::Vec2(0.0f, 0.0f));
    runAction(engine::ScaleTo::create(kZoomSeconds, kZoomScale));
}

void RushRunScene::CameraZoomOut() {
    // The centre anchor returns only once the scale is back at 1, because changing it while
    // enlarged would make the picture jump.
    runAction(engine::Sequence::create(engine::ScaleTo::create(kZoomSeconds, 1.0f),
                                       engine::CallFunc::create([this]() { setAnchorPoint(engine::Vec2(0.5f, 0.5f)); })));
}

// Each loop swings 10 px out and back in 0.1 s, so 0.3 s gives about three swings on both axes.
// The loops never end by themselves, hence the tags used to stop them; a zoom running meanwhile is
// left alone. The position is restored because the stop can catch a swing halfway.
void RushRunScene::shakeScreen() {
    const engine::Vec2 start = getPosition();
    engine::Action* horizontal = engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kShakeStep, engine::Vec2(10.0f, 0.0f)),
                                 engine::MoveBy::create(kShakeStep, engine::Vec2(-10.0f, 0.0f))));
    horizontal->setTag(SHAKE_X_TAG);
    engine::Action* vertical = engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kShakeStep, engine::Vec2(0.0f, 10.0f)),
                                 engine::MoveBy::create(kShakeStep, engine::Vec2(0.0f, -10.0f))));
    vertical->setTag(SHAKE_Y_TAG);
    runAction(horizontal);
    runAction(vertical);
    runAction(engine::Sequence::create(engine::DelayTime::create(kShakeSeconds), engine::CallFunc::create([this, start]() {
        stopAllActionsByTag(SHAKE_X_TAG);
        stopAllActionsByTag(SHAKE_Y_TAG);
        setPosition(start);
    })));
}

void RushRunScene::warp() {}

void RushRunScene::warpBack() {}

// Adds n instead of replacing the count; in task mode the next taskModeHandle overwrites the sum
// with the model's count.
void RushRunScene::setTaskGetNum(int n) { m_taskGetNum += n; }

// Only task 1 has a count here; every other task id gives 0.
int RushRunScene::getCurrentTaskProgress() {
    ZelqData* data = ZelqData::getInstance();
    return data->getTaskId() == 1 ? data->getPropDevilNum() : 0;
}
