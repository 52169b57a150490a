// The fusion run, which no stage tag reaches, built by the stage loader's fusion branch in a real
// run scene with the real content: it starts in the forest, the teleport prop switches it to the
// islands and then to the cave (each time showing only that backdrop and reading that stage's
// segments), and it ends in a death, the declined revive and the result.
//
// With KORVEL_FUSION_SHOTS set to a folder, a frame of each backdrop is drawn offscreen and saved
// there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "../game/RunDialogsTestSupport.h"
#include "Base/LoadingScene.h"
#include "Base/SceneManager.h"
#include "actors/Barrier.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/SdlRenderer.h"
#include "run/ContinuousLayer.h"
#include "run/FusionRun.h"
#include "run/FusionRunConfig.h"
#include "run/GameStageLoader.h"
#include "run/ReviviDialog.h"
#include "run/RoomUiLayer.h"
#include "run/Runway.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

class FusionRunFlow : public rundialog_test::DialogEnv {
protected:
    void SetUp() override {
        DialogEnv::SetUp();
        if (HasFatalFailure()) return;
        SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setRunType(0);
        user()->saveGuide("water");
        user()->saveGuide("water");
        // What the run loading prepares for each of the three stages the fusion run shows.
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        for (int stage = 0; stage <= 2; ++stage) {
            for (const std::string& texture : LoadingScene::runTextureList(stage))
                frames->addSpriteFramesWithFile(texture.substr(0, texture.size() - 4) + ".plist");
            for (const std::string& name : LoadingScene::runArmatureList(stage, 0, 1)) {
                const auto files = ArmatureDataManager::packageFiles(name);
                ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
            }
        }
        ASSERT_TRUE(frames->addSpriteFramesWithFile("background/stage3/land/foresttile.plist"));
        // And what the start-up and the HUD load: the prop icons and the HUD's sheets.
        frames->addSpriteFramesWithFile("ui/public/public.plist");
        RoomUiLayer::loadResource();
    }
    void TearDown() override {
        ZelqData::getInstance()->setCurrentPerspective(0);
        DialogEnv::TearDown();
    }

    // A run scene that built no stage (its tag leads nowhere), then the loader's fusion branch.
    RushRunScene* fusionRun() {
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(4);
        SceneManager::getInstance()->changeScene(SceneManager::TAG_RUN);
        RushRunScene* run = nullptr;
        for (int i = 0; i < 120 && !run; ++i) {
            harness().step();
            SceneManager* scenes = SceneManager::getInstance();
            if (scenes->m_curTag == SceneManager::TAG_RUN && scenes->m_curScene)
                run = dynamic_cast<RushRunScene*>(scenes->m_curScene->getChildByTag(RushRunScene::SCENE_TAG));
        }
        if (!run || !run->m_stageLoader || run->rushRun()) return nullptr;
        data->setCurrentStage(0);
        data->setCurrentPerspective(2);  // the branch starts in the forest whatever came before
        run->m_stageLoader->loadFusionStage();
        return run;
    }

    // Runs the hero on for `seconds`, keeping him alive; the barrier art met on the way.
    std::set<std::string> runOn(RushRun* mode, float seconds) {
        std::set<std::string> art;
        Player* hero = mode->m_player;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            hero->Invincible(1.0f, false);
            harness().step();
            for (RunwayElementsLayer::Element* element : mode->getElementsLayer()->elements("Barrier"))
                art.insert(static_cast<Barrier*>(element)->getArtName());
        }
        return art;
    }

    // The teleport prop's switch, through the HUD's transition.
    void teleport(RushRunScene* run) {
        Player* hero = run->rushRun()->m_player;
        const int before = ZelqData::getInstance()->getCurrentPerspective();
        hero->teleportationPropHandler(500);
        for (int i = 0; i < 240 && ZelqData::getInstance()->getCurrentPerspective() == before; ++i) {
            hero->Invincible(1.0f, false);
            harness().step();
        }
        harness().step(120);
    }

    static void expectShown(FusionRun* mode, int kind) {
        for (int k = 0; k < FusionRun::PERSPECTIVE_COUNT; ++k) {
            EXPECT_EQ(mode->isPerspectiveShown(k), k == kind) << "backdrop " << k;
            EXPECT_EQ(mode->getFrontPerspective(k)->node()->isVisible(), k == kind) << "backdrop " << k;
        }
    }

    // With KORVEL_FUSION_SHOTS set: one frame drawn offscreen and saved as `name`.png there.
    void shoot(const std::string& name) {
        const char* dir = std::getenv("KORVEL_FUSION_SHOTS");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        auto renderer = SdlRenderer::createOffscreen();
        ASSERT_NE(renderer, nullptr);
        Director* director = Director::getInstance();
        Renderer* before = director->getRenderer();
        director->setRenderer(renderer.get());
        harness().step();
        EXPECT_TRUE(director->saveScreenshot(std::string(dir) + "/" + name + ".png"));
        director->setRenderer(before);
    }
};

}  // namespace

TEST_F(FusionRunFlow, ItSwitchesBackdropsAndSegmentsByPerspectiveAndEndsInADeath) {
    RushRunScene* run = fusionRun();
    ASSERT_NE(run, nullptr) << "the run scene never entered";
    auto* mode = dynamic_cast<FusionRun*>(run->rushRun());
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(run->m_stageLoader->m_fusionRunConfig, nullptr);
    EXPECT_EQ(run->m_stageLoader->m_player, mode->m_player);
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(data->getCurrentPerspective(), FusionRun::PERSPECTIVE_FOREST);
    EXPECT_EQ(mode->getSceneName(), "default");
    auto* audio = dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    ASSERT_NE(audio, nullptr);
    ASSERT_FALSE(audio->callsOf(AudioCall::Kind::PlayMusic).empty());
    EXPECT_EQ(audio->callsOf(AudioCall::Kind::PlayMusic).back().file, "sound/bgm/forest_bgm.ogg");
    expectShown(mode, FusionRun::PERSPECTIVE_FOREST);
    // The forest's land is up, its water not; the hidden backdrops stand by.
    EXPECT_TRUE(mode->m_forest.m_runwayGround->isVisable());
    EXPECT_FALSE(mode->m_forest.m_waterBack->isVisable());
    EXPECT_NE(mode->m_forest.m_forestTiles, nullptr);

    Player* hero = mode->m_player;
    for (int i = 0; i < 600 && hero->getState() != Player::Run; ++i) harness().step();
    ASSERT_EQ(hero->getState(), Player::Run) << "the countdown never ended";

    // Forest segments: the forest's thorns and its back-to-back pigs, nothing of the cave.
    const std::set<std::string> forestArt = {"jingji_ai", "jingji_gao", "mogu", "shikuai", "jushi", "back_pig",
                                             "boy_girl", "langan_ai", "langan_gao", "ciwei"};
    std::set<std::string> met = runOn(mode, 12.0f);
    EXPECT_GT(mode->playerDistance(), 2000.0f) << "the hero runs";
    EXPECT_FALSE(met.empty());
    for (const std::string& art : met) EXPECT_TRUE(forestArt.count(art)) << art;
    // On land the forest's runway ground follows the hero's height (0.42 of it).
    const float y = mode->playerDistanceY();
    EXPECT_NEAR(mode->m_forest.m_runwayGround->getDistance().y, (67.98f - y * 0.42f) * 0.15f - 45, 0.5f);
    ASSERT_NO_FATAL_FAILURE(shoot("fusion_0_forest"));

    teleport(run);
    EXPECT_EQ(data->getCurrentPerspective(), FusionRun::PERSPECTIVE_ISLAND);
    expectShown(mode, FusionRun::PERSPECTIVE_ISLAND);
    EXPECT_EQ(mode->m_island.getSceneCode(), IslandScenery::SCENE_DEFAULT) << "the stored sub-scene is shown again";
    EXPECT_TRUE(mode->m_island.m_runway->isVisable());
    EXPECT_GE(hero->getState(), Player::Run);
    // The switch cleared the runway but for the hero and the companion; the islands' segments follow.
    const std::set<std::string> islandArt = {"langan_ai", "langan_gao", "shikuai", "jushi", "ciwei", "mogu",
                                             "back_yangtuo", "boy_girl_yangtuo", "dici", "zhangai_daoci"};
    met = runOn(mode, 12.0f);
    EXPECT_FALSE(met.empty());
    for (const std::string& art : met) EXPECT_TRUE(islandArt.count(art)) << art;
    ASSERT_NO_FATAL_FAILURE(shoot("fusion_1_islands"));

    teleport(run);
    EXPECT_EQ(data->getCurrentPerspective(), FusionRun::PERSPECTIVE_CAVE);
    expectShown(mode, FusionRun::PERSPECTIVE_CAVE);
    EXPECT_TRUE(mode->m_cave.m_nearWall->isVisable());
    const std::set<std::string> caveArt = {"shikuai", "jushi", "dici_ai", "dici_gao", "ciwei", "mogu",
                                           "back_qiuyu", "boy_girl_qiuyu"};
    met = runOn(mode, 12.0f);
    EXPECT_FALSE(met.empty());
    for (const std::string& art : met) EXPECT_TRUE(caveArt.count(art)) << art;
    ASSERT_NO_FATAL_FAILURE(shoot("fusion_2_cave"));

    // The death: the revive offer, declined, and the result.
    for (int i = 0; i < 20 && hero->getState() != Player::Dead; ++i) {
        hero->Uninvincible();
        hero->hurt();
    }
    ReviviDialog* offer = nullptr;
    for (int i = 0; i < 600 && !offer; ++i) {
        harness().step();
        for (Node* child : run->m_roomUiLayer->getChildren())
            if (auto* found = dynamic_cast<ReviviDialog*>(child)) offer = found;
    }
    ASSERT_NE(offer, nullptr) << "no revive offer after the death";
    offer->removeReviviBtn();
    harness().step(5);
    bool result = false;
    for (Node* child : SceneManager::getInstance()->m_curScene->getChildren())
        if (dynamic_cast<GameResultDialog*>(child)) result = true;
    EXPECT_TRUE(result) << "no result dialog";
}
