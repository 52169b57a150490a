// Spending what a run earned, against a real korvel-server process: the gold of a finished run
// buys a life level on the home screen and the next run's hero has the extra life; diamonds buy a
// pet that, carried, is the next run's companion. After a restart of the game and the server the
// levels are in the store and the balances and the pet come back with the login.
#include <gtest/gtest.h>

#include "../game/HomeTestSupport.h"
#include "Base/ControlButton.h"
#include "Base/ZelqTab.h"
#include "ServerProcess.h"
#include "actors/FollowPet.h"
#include "actors/Player.h"
#include "home/HomeDlg.h"
#include "engine/nodes/Scene.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif

using namespace home_test;

namespace {

class HomeFlow : public HomeEnv {
protected:
    void SetUp() override {
        HomeEnv::SetUp();
        if (HasFatalFailure()) return;
        // Here the profile's changes go to the server.
        https()->addHttpObservers();
        HomeDlg::registerFactory();
        for (const char* stem : {"role/man/player_1/man"}) {
            const auto files = engine::ArmatureDataManager::packageFiles(stem);
            engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
        }
        RoomUiLayer::loadResource();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setPlayerReviveCount(0);
        m_server = std::make_unique<ServerProcess>(KORVEL_SERVER_EXECUTABLE, m_dir + "/server");
        ASSERT_TRUE(m_server->ready()) << "korvel-server did not start";
        https()->m_baseUrl = m_server->url();
    }
    void TearDown() override {
        DialogManager::registerDialog(HomeDlg::DIALOG_ID, nullptr);
        engine::HttpClient::destroyInstance();
        m_server.reset();
        HomeEnv::TearDown();
    }

    ::testing::AssertionResult login(int kind) {
        const size_t before = m_recorder->count("1005");
        post("1004", param(kind));
        if (pump([&] { return m_recorder->count("1005") > before; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no login answer";
    }
    // Lets every request sent so far reach the server.
    void settle() { pump([] { return false; }, 0.6); }

    // The run scene of the next run, built as the loading scene hands it over; its hero and pet.
    RushRunScene* startRun() {
        engine::Scene* scene = RushRunScene::createScene();
        m_scene = scene;
        SceneManager::getInstance()->m_curScene = scene;
        harness().runScene(scene);
        harness().step();
        return dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
    }
    // Back to a plain scene, as the hub would be.
    void backToHub() {
        m_scene = engine::Scene::create();
        SceneManager::getInstance()->m_curScene = m_scene;
        harness().runScene(m_scene);
        harness().step();
    }
    // A restart: a new client, the same store read anew, a new server process on the same data.
    void restart() {
        settle();
        engine::HttpClient::destroyInstance();
        m_server.reset();
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        freshProfile();
        m_server = std::make_unique<ServerProcess>(KORVEL_SERVER_EXECUTABLE, m_dir + "/server");
        ASSERT_TRUE(m_server->ready());
        https()->m_baseUrl = m_server->url();
    }

    std::unique_ptr<ServerProcess> m_server;
};

TEST_F(HomeFlow, GoldFromARunBuysALifeLevelThatTheNextRunHas) {
    ASSERT_TRUE(login(2));
    const int goldAtStart = user()->m_gold;
    // A finished run pays its gold as the hero's end of run does.
    user()->syncRunResult(500, 10, 1500, 0, 0);
    user()->syncResult(0, 10, 1500, 0, 0);
    const int earned = user()->m_gold;
    ASSERT_EQ(earned, goldAtStart + 1500);
    RushRunScene* before = startRun();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->rushRun()->m_player->getMaxBlood(), 3);
    backToHub();

    auto* home = dynamic_cast<HomeDlg*>(open(HomeDlg::DIALOG_ID));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->m_lifeButton->isEnabled());
    tapNode(home->m_lifeButton);
    EXPECT_EQ(RoleModel(1).getLifeLvl(), 1);
    EXPECT_EQ(user()->m_gold, earned - 1200);
    home->close();
    harness().stepSeconds(0.5f);

    RushRunScene* run = startRun();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->rushRun()->m_player->getMaxBlood(), 4) << "one more life";
    EXPECT_EQ(ZelqData::getInstance()->getPlayerHp(), 4);
    backToHub();

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(RoleModel(1).getLifeLvl(), 1) << "the level is in the store";
    ASSERT_TRUE(login(1));
    EXPECT_EQ(user()->m_gold, earned - 1200) << "the server kept the charge";
}

TEST_F(HomeFlow, APetBoughtWithDiamondsAndCarriedIsTheNextCompanion) {
    ASSERT_TRUE(login(2));
    user()->addDiamond(400, "test", "test", 0, 0);
    settle();
    auto* home = dynamic_cast<HomeDlg*>(open(HomeDlg::DIALOG_ID));
    ASSERT_NE(home, nullptr);
    tapNode(home->m_tabs->getButton(1));
    harness().stepSeconds(0.3f);
    // Pets in order 1, 4, 5, 2: three steps right to the dragon.
    ControlButton* right = home->m_rightArea;
    for (int i = 0; i < 3; ++i) harness().tap(right->getParent()->convertToWorldSpace(right->getPosition()));
    ASSERT_EQ(home->m_showPetId, 2);
    tapNode(home->m_bottomButton);  // buy
    EXPECT_EQ(user()->m_diamond, 50);
    EXPECT_EQ(user()->m_pets->getLVById(2), 0);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 1) << "bought, not carried";
    harness().stepSeconds(0.3f);
    tapNode(home->m_bottomButton);  // carry
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 2);
    home->close();
    harness().stepSeconds(0.5f);

    const auto files = engine::ArmatureDataManager::packageFiles("role/pet/long/long");
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
    RushRunScene* run = startRun();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->rushRun()->m_followPet, nullptr);
    EXPECT_EQ(run->rushRun()->m_followPet->getPetKindId(), 10087) << "the dragon runs along";
    backToHub();

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(login(1));
    EXPECT_EQ(user()->m_diamond, 50);
    EXPECT_EQ(user()->m_pets->getLVById(2), 0) << "the server kept the pet";
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 2);
}

}  // namespace
