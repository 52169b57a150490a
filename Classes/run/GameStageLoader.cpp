#include "run/GameStageLoader.h"

#include <string>

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/Log.h"
#include "run/PlayerInfo.h"
#include "run/RushRunConfig.h"
#include "run/RushRunScene.h"
#include "run/TrainningRun.h"
#include "run/TutorialRun.h"
#include "run/TutorialRunConfig.h"

namespace {

const char* const kTag = "GameStageLoader";
const char* const kDefaultMusic = "sound/bgm/trainning_bgm.ogg";

}  // namespace

GameStageLoader::GameStageLoader(RushRunScene* scene) : m_scene(scene) {}

GameStageLoader::~GameStageLoader() {
    // The scheduler goes first: its update reaches into the run mode.
    delete m_rushRunConfig;
    m_rushRunConfig = nullptr;
    delete m_tutorialRunConfig;
    m_tutorialRunConfig = nullptr;
    if (m_rushRun) {
        m_rushRun->end();
        m_rushRun->release();
        m_rushRun = nullptr;
    }
    m_player = nullptr;
}

int GameStageLoader::playableStage(int tag) {
    return tag == STAGE_CAVE || tag == STAGE_FOREST ? STAGE_DEFAULT : tag;
}

void GameStageLoader::loadStagebyTag(int tag) {
    m_stageTag = tag;
    const int playable = playableStage(tag);
    if (playable != tag) {
        // A run scene without a mode would wait for ever.
        ELOG_WARN(kTag, "stage %d is not in this build; the default stage is played", tag);
        ZelqData::getInstance()->setCurrentStage(playable);
    }
    switch (playable) {
        case STAGE_DEFAULT: loadDefaultStage(); break;
        case STAGE_TUTORIAL: loadTutorialsStage(); break;
        default: break;
    }
}

void GameStageLoader::placeRun(RushRun* run) {
    m_rushRun = run;
    run->addToView(m_scene, 0);

    PlayerInfo info;
    info.m_name = "player_" + std::to_string(ZelqData::getInstance()->getCurrentRole() + 1);
    info.m_value = 250.0f;
    m_player = run->buildPlayer(info);

    run->buildScene("useless param");
}

void GameStageLoader::loadDefaultStage() {
    if (m_rushRun) {
        // A second build would leave the first stage's updates running.
        ELOG_WARN(kTag, "stage already loaded");
        return;
    }
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentSceneName("default");

    m_rushRunConfig = new RushRunConfig();

    TrainningRun* run = new TrainningRun();
    placeRun(run);

    m_rushRunConfig->setRushRun(run);
    m_rushRunConfig->begin();

    Tools::getInstance()->playBackgroundMusic(kDefaultMusic, true);

    run->begin();
    run->showScene("default");

    run->buildFollowPet();
}

// The cave stage arrives with its mode and scheduler; until then no tag leads here (its tag
// plays the default stage).
void GameStageLoader::loadCaveStage() {}

// The forest stage arrives with its mode and scheduler; until then no tag leads here (its tag
// plays the default stage).
void GameStageLoader::loadForestStage() {}

// No stage tag leads here; the fusion mode arrives with its stage.
void GameStageLoader::loadFusionStage() {}

void GameStageLoader::loadTutorialsStage() {
    if (m_rushRun) {
        // A second build would leave the first stage's updates running.
        ELOG_WARN(kTag, "stage already loaded");
        return;
    }
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentSceneName("default");

    m_tutorialRunConfig = new TutorialRunConfig();

    TutorialRun* run = new TutorialRun();
    placeRun(run);

    m_tutorialRunConfig->setRushRun(run);
    m_tutorialRunConfig->begin();

    // The tutorial plays the default stage's music.
    Tools::getInstance()->playBackgroundMusic(kDefaultMusic, true);

    run->showScene("default");
    run->begin();

    run->buildFollowPet();
}

void GameStageLoader::removeALL() {}
