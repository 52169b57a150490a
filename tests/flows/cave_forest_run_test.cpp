// Runs on the cave and the forest, the way a player gets one: the run loading with the real
// content, the stage's own mode and segments, a death, the declined revive and the result, and
// the run's score kept by a real korvel-server process in the chapter of the stage played.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../game/RunDialogsTestSupport.h"
#include "Base/LoadingScene.h"
#include "Base/SceneManager.h"
#include "ServerProcess.h"
#include "actors/Barrier.h"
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

// The best score the server keeps for a player on a chapter, asked as the client would.
int serverBestScore(const std::string& url, const std::string& uid, int chapter) {
    httplib::Client client(url);
    const std::string body = "{\"scoreRank\":{\"uid\":" + uid + ",\"chapterid\":" + std::to_string(chapter) + "}}";
    auto reply = client.Post("/parkour/controller", body, "application/json");
    if (!reply || reply->status != 200) return -1;
    const Json::Value answer = https_test::parse(reply->body);
    return answer["scoreRankResponse"].get("score", -1).asInt();
}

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
