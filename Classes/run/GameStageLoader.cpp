/*
 * Builds one stage per loader. A tag picks a public load method, which names the scheduler class,
 * mode class, music and start order, and the loadStage template does the building. The first
 * successful load fills m_rushRun, and from then on further loads are refused, so one loader
 * serves one stage until its destructor takes it apart.
 */
#include "run/GameStageLoader.h"

#include <string>

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/Log.h"
#include "run/CaveRun.h"
#include "run/CaveRunConfig.h"
#include "run/ForestRun.h"
#include "run/ForestRunConfig.h"
#include "run/FusionRun.h"
#include "run/FusionRunConfig.h"
#include "run/PlayerInfo.h"
#include "run/RushRunConfig.h"
#include "run/RushRunScene.h"
#include "run/TrainningRun.h"
#include "run/TutorialRun.h"
#include "run/TutorialRunConfig.h"

namespace {

const char* const kTag = "GameStageLoader";
const char* const kDefaultMusic = "sound/bgm/trainning_bgm.ogg";
const char* const kForestMusic = "sound/bgm/forest_bgm.ogg";

}  // namespace

GameStageLoader::GameStageLoader(RushRunScene* scene) : m_scene(scene) {}

// At most one of the five scheduler pointers is set, because loadStage refuses a second stage;
// deleting the null ones does nothing.
GameStageLoader::~GameStageLoader() {
    // The scheduler goes first: its update reaches into the run mode.
    delete m_rushRunConfig;
    m_rushRunConfig = nullptr;
    delete m_caveRunConfig;
    m_caveRunConfig = nullptr;
    delete m_forestRunConfig;
    m_forestRunConfig = nullptr;
    delete m_fusionRunConfig;
    m_fusionRunConfig = nullptr;
    delete m_tutorialRunConfig;
    m_tutorialRunConfig = nullptr;
    if (m_rushRun) {
        // end() comes before release(), which may drop the last reference and free the mode.
        m_rushRun->end();
        m_rushRun->release();
        m_rushRun = nullptr;
    }
    // Only forgotten, not deleted: the hero is not the loader's to free.
    m_player = nullptr;
}

void GameStageLoader::loadStagebyTag(int tag) {
    // The tag is stored before the switch, so tag 7 leaves m_stageTag at 7 with no stage built.
    m_stageTag = tag;
    switch (tag) {
        case STAGE_DEFAULT: loadDefaultStage(); break;
        case STAGE_CAVE: loadCaveStage(); break;
        case STAGE_FOREST: loadForestStage(); break;
        case STAGE_TUTORIAL: loadTutorialsStage(); break;
        default: break;
    }
}

void GameStageLoader::placeRun(RushRun* run) {
    m_rushRun = run;
    run->addToView(m_scene, 0);

    PlayerInfo info;
    // Roles count from 0 and the names from 1: role 0 gives "player_1".
    info.m_name = "player_" + std::to_string(ZelqData::getInstance()->getCurrentRole() + 1);
    info.m_value = 250.0f;
    m_player = run->buildPlayer(info);

    run->buildScene("useless param");
}

template <typename Config, typename Run>
bool GameStageLoader::loadStage(Config*& field, const char* music, StartOrder order) {
    if (m_rushRun) {
        // A second build would leave the first stage's updates running.
        ELOG_WARN(kTag, "stage already loaded");
        return false;
    }
    // Set before the scheduler and mode are constructed, so whatever reads the scene name during
    // the build finds "default".
    ZelqData::getInstance()->setCurrentSceneName("default");

    // `field` is a reference to the loader's own member, so the scheduler lands where the
    // destructor will delete it.
    field = new Config();
    Run* run = new Run();
    placeRun(run);

    // The scheduler gets its mode before it starts, and it starts before run->begin() in both
    // branches below; swapping them would change the per-frame update order.
    field->setRushRun(run);
    field->begin();

    Tools::getInstance()->playBackgroundMusic(music, true);

    if (order == StartOrder::BeginFirst) {
        run->begin();
        run->showScene("default");
    } else {
        run->showScene("default");
        if (order == StartOrder::SceneAndPerspectiveFirst)
            run->showPerspective(ZelqData::getInstance()->getCurrentPerspective());
        run->begin();
    }

    run->buildFollowPet();
    return true;
}

void GameStageLoader::loadDefaultStage() {
    loadStage<RushRunConfig, TrainningRun>(m_rushRunConfig, kDefaultMusic, StartOrder::BeginFirst);
}

void GameStageLoader::loadCaveStage() {
    loadStage<CaveRunConfig, CaveRun>(m_caveRunConfig, "sound/bgm/cave_bgm.mp3", StartOrder::SceneFirst);
}

void GameStageLoader::loadForestStage() {
    loadStage<ForestRunConfig, ForestRun>(m_forestRunConfig, kForestMusic, StartOrder::SceneFirst);
}

// No stage tag leads here: the fusion run starts in the forest (perspective 0).
void GameStageLoader::loadFusionStage() {
    // Checked here as well as in loadStage, because the perspective is written first: a refused
    // call would otherwise still change it under the running stage.
    if (m_rushRun) {
        ELOG_WARN(kTag, "stage already loaded");
        return;
    }
    ZelqData::getInstance()->setCurrentPerspective(0);
    loadStage<FusionRunConfig, FusionRun>(m_fusionRunConfig, kForestMusic, StartOrder::SceneAndPerspectiveFirst);
}

// The tutorial plays the default stage's music.
void GameStageLoader::loadTutorialsStage() {
    loadStage<TutorialRunConfig, TutorialRun>(m_tutorialRunConfig, kDefaultMusic, StartOrder::SceneFirst);
}

void GameStageLoader::removeALL() {}
