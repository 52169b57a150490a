// Runs on the cave and the forest, the way a player gets one: the run loading with the real
// content, the stage's own mode and segments, a death, the declined revive and the result, and
// the run's score kept by a real korvel-server process in the chapter of the stage played. And
// the water stretch of every stage: in, swimming by drags on the HUD into a fish and a jellyfish,
// and out onto an empty runway with the companion back.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../game/RunDialogsTestSupport.h"
#include "Base/LoadingScene.h"
#include "Base/SceneManager.h"
#include "ServerProcess.h"
#include "ServerQueries.h"
#include "actors/Barrier.h"
#include "actors/BarrierToWater.h"
#include "actors/Player.h"
#include "engine/nodes/Scene.h"
#include "run/CaveRun.h"
#include "run/ForestRun.h"
#include "run/GameStageLoader.h"
#include "run/ReviviDialog.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRunScene.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif

using namespace engine;

namespace {

struct StageArt {
    int stage;
    // The barrier art the stage's maps name.
    std::set<std::string> barrierArt;
};

class CaveForestRun : public rundialog_test::DialogEnv {
protected:
    void SetUp() override {
        DialogEnv::SetUp();
        if (HasFatalFailure()) return;
        SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
        SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setRunType(0);
        data->setPlayerReviveCount(0);
    }

    // Steps frames until done() holds, at most `limit` of them; whether it came to hold.
    template <typename F>
    bool until(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) harness().step();
        return done();
    }

    // The run loading of `stage`, then its run scene once its hero stands on the runway.
    RushRunScene* loadRun(int stage) {
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(stage);
        data->setLoadingTag(1);
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
        // The loading scene preloads on a worker thread: wait in real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            harness().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            SceneManager* scenes = SceneManager::getInstance();
            if (scenes->m_curTag != SceneManager::TAG_RUN || !scenes->m_curScene) continue;
            auto* run = dynamic_cast<RushRunScene*>(scenes->m_curScene->getChildByTag(RushRunScene::SCENE_TAG));
            if (run && run->rushRun() && run->rushRun()->m_player) return run;
        }
        return nullptr;
    }

    // Runs the hero on for `seconds`, keeping him alive, and checks what the runway holds.
    void runAndCheckTheRunway(RushRunScene* run, const StageArt& art, float seconds) {
        RushRun* mode = run->rushRun();
        Player* hero = mode->m_player;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            hero->Invincible(1.0f, false);
            harness().step();
        }
        ASSERT_GT(mode->playerDistance(), 2000.0f) << "the hero runs";
        int barriers = 0;
        for (RunwayElementsLayer::Element* element : mode->getElementsLayer()->elements("Barrier")) {
            auto* barrier = static_cast<Barrier*>(element);
            ++barriers;
            EXPECT_TRUE(art.barrierArt.count(barrier->getArtName())) << barrier->getArtName();
        }
        EXPECT_GT(barriers + static_cast<int>(mode->getElementsLayer()->elements("Coin").size()), 0);
    }

    // Hurts the hero to death, declines the revive; the run result's score.
    int dieAndDecline(RushRunScene* run) {
        Player* hero = run->rushRun()->m_player;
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
        if (!offer) {
            ADD_FAILURE() << "no revive offer after the death";
            return -1;
        }
        offer->removeReviviBtn();
        harness().step(5);
        for (Node* child : SceneManager::getInstance()->m_curScene->getChildren())
            if (auto* result = dynamic_cast<GameResultDialog*>(child))
                return Tools::getInstance()->stringToJson(result->m_data->m_json)["score"].asInt();
        ADD_FAILURE() << "no result dialog";
        return -1;
    }
};

}  // namespace

TEST_F(CaveForestRun, EachStagePlaysToADeathAndItsScoreGoesToItsChapter) {
    ServerProcess server(KORVEL_SERVER_EXECUTABLE, m_dir + "/server");
    ASSERT_TRUE(server.ready()) << "korvel-server did not start";
    https()->m_baseUrl = server.url();
    post("1004", param(2));
    ASSERT_TRUE(pump([&] { return m_recorder->count("1005") >= 1; })) << "no login answer";
    const std::string uid = user()->m_uid;

    const StageArt stages[] = {
        {GameStageLoader::STAGE_CAVE,
         {"dici_ai", "dici_gao", "mogu", "shikuai", "jushi", "back_qiuyu", "boy_girl_qiuyu"}},
        {GameStageLoader::STAGE_FOREST, {"jingji_ai", "jingji_gao", "mogu", "shikuai", "jushi", "back_pig", "boy_girl"}}};
    for (const StageArt& art : stages) {
        SCOPED_TRACE(art.stage);
        RushRunScene* run = loadRun(art.stage);
        ASSERT_NE(run, nullptr) << "the loading scene never reached the run";
        if (art.stage == GameStageLoader::STAGE_CAVE) {
            EXPECT_NE(dynamic_cast<CaveRun*>(run->rushRun()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<ForestRun*>(run->rushRun()), nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(runAndCheckTheRunway(run, art, 12.0f));

        const size_t answers = m_recorder->count("1009");
        const int score = dieAndDecline(run);
        ASSERT_GT(score, 0);
        ASSERT_TRUE(pump([&] { return m_recorder->count("1009") > answers; })) << "the run result was not answered";
        EXPECT_EQ(ZelqData::getInstance()->getCurrentStage(), art.stage);
        EXPECT_EQ(serverBestScore(server.url(), uid, art.stage + 1), score)
            << "the run is kept in the chapter of the stage played";
    }
    EXPECT_LE(serverBestScore(server.url(), uid, 1), 0) << "nothing was played on the default stage";
}

TEST_F(CaveForestRun, EveryStagesWaterIsSwumThroughAndLeft) {
    ZelqData* data = ZelqData::getInstance();
    user()->saveGuide("water");
    user()->saveGuide("water");  // the first-time prompt would halt the run
    for (int stage : {GameStageLoader::STAGE_DEFAULT, GameStageLoader::STAGE_CAVE, GameStageLoader::STAGE_FOREST}) {
        SCOPED_TRACE(stage);
        RushRunScene* run = loadRun(stage);
        ASSERT_NE(run, nullptr);
        RushRun* mode = run->rushRun();
        Player* hero = mode->m_player;
        ASSERT_TRUE(until([hero] { return hero->getState() == Player::Run; }, 600)) << "the countdown never ended";
        harness().step(30);

        // In, as the drop from the sky leaves the hero: the water sub-scene shown, then the mode.
        data->setCurrentSceneName("water");
        mode->showScene("water");
        hero->goInWaterMode();
        EXPECT_TRUE(hero->isWaterMode());
        EXPECT_TRUE(data->getIsInWater());
        EXPECT_NEAR(data->getWaterEndPoint() - data->getWaterStartPoint(), 2000.0f, 0.01f);
        EXPECT_EQ(data->getWaterPetNo(), 4);

        // Swim: hold the control and drag towards the next fish or jellyfish ahead.
        data->setPlayerHintFishNum(0);
        bool fishHit = false;
        bool jellyHit = false;
        float lowest = 1e9f, highest = -1e9f;
        Vec2 finger(640, 300);
        harness().press(finger);
        for (int frame = 0; frame < 60 * 60 && !(fishHit && jellyHit); ++frame) {
            hero->Invincible(1.0f, false);
            const float x = hero->position().x;
            BarrierToWater* next = nullptr;
            for (RunwayElementsLayer::Element* e : mode->getElementsLayer()->elements("BarrierToWater")) {
                auto* obstacle = static_cast<BarrierToWater*>(e);
                const float ahead = obstacle->position().x - x;
                if (obstacle->getIsDeath() || ahead < -40.0f || ahead > 700.0f) continue;
                if (obstacle->getType() == BarrierToWater::Fish ? fishHit : jellyHit) continue;
                if (!next || obstacle->position().x < next->position().x) next = obstacle;
            }
            if (next) {
                const float dy = std::max(-12.0f, std::min(12.0f, next->position().y - hero->position().y));
                finger.y = std::max(20.0f, std::min(700.0f, finger.y + dy));
                harness().move(finger);
            }
            harness().step();
            // A touched fish is dead; a touched jellyfish drifts (its gravity is no longer off).
            for (RunwayElementsLayer::Element* e : mode->getElementsLayer()->elements("BarrierToWater")) {
                auto* obstacle = static_cast<BarrierToWater*>(e);
                if (obstacle->getType() == BarrierToWater::Fish) {
                    fishHit = fishHit || obstacle->getIsDeath();
                } else if (b2Body* body = obstacle->getBody()) {
                    jellyHit = jellyHit || body->GetGravityScale() != 0.0f;
                }
            }
            lowest = std::min(lowest, hero->position().y);
            highest = std::max(highest, hero->position().y);
        }
        harness().release(finger);
        EXPECT_TRUE(fishHit) << "no fish met";
        EXPECT_TRUE(jellyHit) << "no jellyfish met";
        EXPECT_GE(data->getPlayerHintFishNum(), 2) << "each touch counts";
        EXPECT_GT(highest - lowest, 40.0f) << "the drags moved the hero";
        EXPECT_LE(highest, 480.0f + 60.0f);
        harness().step(5);
        const float held = hero->position().y;
        harness().step(30);
        EXPECT_NEAR(hero->position().y, held, 2.0f) << "let go, he stays at his height";

        // Out: the water's end is reached; he floats, leaps, and land comes back empty.
        data->setWaterEndPoint(data->getPlayerDistance());
        ASSERT_TRUE(until([hero] { return !hero->isWaterMode(); }, 600)) << "the hero never left the water";
        EXPECT_EQ(data->getCurrentSceneName(), "default");
        EXPECT_FALSE(data->getIsInWater());
        EXPECT_EQ(data->getWaterTimes() > 0, true);
        harness().step(2);
        EXPECT_TRUE(mode->getElementsLayer()->elements("BarrierToWater").empty());
        EXPECT_TRUE(mode->getElementsLayer()->elements("Coin").empty()) << "the land starts empty";
        EXPECT_EQ(mode->getElementsLayer()->elements("FollowPet").size(), 1u) << "the companion is back";
        ASSERT_TRUE(until([hero] { return hero->getState() == Player::Run; }, 900)) << "he never landed";
    }
}

// Runs in a row as a player plays them: each left from its result dialog's back button, which
// pauses the run before the hub comes; the next run's loading, count and start follow.
TEST_F(CaveForestRun, ARunLeftFromItsResultLetsTheNextOneStart) {
    // Cave after cave, cave after forest, the default stage after the cave.
    for (int stage : {GameStageLoader::STAGE_FOREST, GameStageLoader::STAGE_CAVE, GameStageLoader::STAGE_CAVE,
                      GameStageLoader::STAGE_DEFAULT}) {
        SCOPED_TRACE(stage);
        RushRunScene* run = loadRun(stage);
        ASSERT_NE(run, nullptr) << "the loading scene never reached the run";
        RushRun* mode = run->rushRun();
        Player* hero = mode->m_player;
        ASSERT_TRUE(until([hero] { return hero->getState() != Player::Ready; }, 600)) << "the run never started";
        const float started = mode->playerDistance();
        for (int frame = 0; frame < 60; ++frame) {
            hero->Invincible(1.0f, false);
            harness().step();
        }
        EXPECT_GT(mode->playerDistance(), started + 100.0f) << "the hero runs";

        ASSERT_GE(dieAndDecline(run), 0);
        GameResultDialog* result = nullptr;
        for (Node* child : SceneManager::getInstance()->m_curScene->getChildren())
            if (auto* found = dynamic_cast<GameResultDialog*>(child)) result = found;
        ASSERT_NE(result, nullptr);
        result->m_hubLoaded = true;
        result->showEnd();
        harness().step(90);  // the fade to the hub
    }
}
