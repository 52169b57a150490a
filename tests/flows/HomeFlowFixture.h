#pragma once
// The home screens against a real korvel-server process: the home-screen test environment with the
// profile's changes going to the server, the hero's armature for runs, logins through the game's
// normal path, the run scene of the next run, and a restart of the game and the server.
#include <gtest/gtest.h>

#include <memory>

#include "../game/HomeTestSupport.h"
#include "ServerProcess.h"
#include "home/HomeDlg.h"
#include "engine/nodes/Scene.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunScene.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif

namespace home_test {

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

}  // namespace home_test
