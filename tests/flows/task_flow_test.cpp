// A task-map run end to end against a real korvel-server process: the forest building opens the
// map on the open task, the start spends a point and loads a task-mode run, the run reaches the
// task's distance and ends with the won stamp and the result, the task is done in the store and
// the profile, and back in the hub the map stamps it and unveils the next task.
#include <gtest/gtest.h>

#include "Base/LoadingScene.h"
#include "Base/TaskModel.h"
#include "HomeFlowFixture.h"
#include "actors/Player.h"
#include "home/MainScene.h"
#include "home/PropShowDlg.h"
#include "home/TaskModeDlg.h"
#include "run/GameResultDialog.h"
#include "run/GuideDescDlg.h"
#include "run/PauseDialog.h"
#include "run/ReviviDialog.h"
#include "run/RushRun.h"

using namespace home_test;

namespace {

// Walks one task from the hub map through a run and back, checking the profile, the store and the
// screen at each stop. The fixture registers the scene creators and dialog factories first,
// because the test changes scene through SceneManager and not by building the later scenes itself.
// Its helpers read the current scene afresh on each call, so they follow the game across scene
// changes, while pointers fetched earlier belong to the scene they came from. A restart and second
// login at the end compare the stored results with what the first session saw.
class TaskFlow : public HomeFlow {
protected:
    void SetUp() override {
        HomeFlow::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"ui/main/main_yun.plist", "texiao/coindiamod.plist", "dialog/resultdialog.plist"})
            frames->addSpriteFramesWithFile(sheet);
        engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
        for (const char* stem : {"ui/main/home", "ui/main/shop", "ui/main/jingji", "ui/main/xuanfudao", "ui/main/cave",
                                 "ui/main/tree", "ui/main/heliu"}) {
            const auto files = engine::ArmatureDataManager::packageFiles(stem);
            armatures->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
        }
        SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
        SceneManager::registerScene(SceneManager::TAG_MAIN, &MainScene::createScene);
        SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
        TaskModeDlg::registerFactory();
        GameResultDialog::registerFactory();
        ReviviDialog::registerFactory();
        PauseDialog::registerFactory();
        GuideDescDlg::registerFactory();
        PropShowDlg::registerFactory();
        ZelqData::getInstance()->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_PLAYED);
    }
    void TearDown() override {
        // The registrations are static and would outlive this fixture, so a null creator is put in
        // place of each scene.
        for (int tag : {SceneManager::TAG_LOADING, SceneManager::TAG_MAIN, SceneManager::TAG_RUN})
            SceneManager::registerScene(tag, nullptr);
        DialogManager::registerDialog(TaskModeDlg::DIALOG_ID, nullptr);
        HomeFlow::TearDown();
    }

    // Finds the first direct child of the current scene that is a T; deeper nodes are not
    // searched. With no scene or no match it returns null, which lets the waiting loops poll it.
    // The scene owns the result.
    template <typename T>
    T* onScene() const {
        engine::Scene* scene = SceneManager::getInstance()->m_curScene;
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    // Looks the run up by tag and then checks its type, so it gives null while another scene is
    // current, and callers must test it before using it.
    RushRunScene* runScene() const {
        engine::Scene* scene = SceneManager::getInstance()->m_curScene;
        return scene ? dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
    }
    // Reads the task's state from its stored JSON. The fallback -9 differs from the 1, 0 and -1
    // seeded by the test, so a missing state cannot pass for a real one.
    static int stored(int task) {
        return safeJson::memberInt(https_test::parse(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::task(task))),
                                   "state", -9);
    }
};

TEST_F(TaskFlow, ATaskRunCompletesItsTaskAndTheMapStampsIt) {
    ASSERT_TRUE(login(2));
    // Task 1 done; task 2 (run 600 m, 500 gold) is the open one.
    for (int i = 1; i <= TaskModel::TASK_COUNT; ++i)
        ZelqData::getInstance()->setNativeString(StoreKey::task(i),
                                                 i == 1 ? "{\"state\":1}" : i == 2 ? "{\"state\":0}" : "{\"state\":-1}");
    // Starting from 5 makes the cost visible: one point for the start leaves the 4 expected once
    // the run is up.
    user()->setStrength(5);

    engine::Scene* hubScene = MainScene::createScene();
    m_scene = hubScene;
    // The hub is built by hand, so SceneManager has to be told about it; onScene reads m_curScene
    // and would find nothing otherwise.
    SceneManager::getInstance()->m_curScene = hubScene;
    SceneManager::getInstance()->m_curTag = SceneManager::TAG_MAIN;
    harness().runScene(hubScene);
    harness().stepSeconds(0.5f);
    MainScene* hub = onScene<MainScene>();
    ASSERT_NE(hub, nullptr);
    // Calls the hub's handler directly with the task tag, then gives the map 1.2 s to open before
    // it is looked up and tapped.
    hub->onMianHander(MainScene::TAG_TASK);
    harness().stepSeconds(1.2f);
    TaskModeDlg* map = onScene<TaskModeDlg>();
    ASSERT_NE(map, nullptr) << "the forest building opens the task map";
    ASSERT_EQ(ZelqData::getInstance()->getTaskId(), 2);
    // Taken before the start, so that the gain can be measured whatever gold the account began
    // with.
    const int goldBefore = user()->m_gold;
    tapNode(map->m_startButton);

    // Both parts are needed: the scene must be current and its run must exist before the player is
    // read from it.
    ASSERT_TRUE(pump([this] { return runScene() && runScene()->rushRun(); }, 60)) << "the run never came";
    ZelqData* data = ZelqData::getInstance();
    EXPECT_TRUE(data->getIsTaskMode());
    EXPECT_EQ(user()->m_strength, 4);
    Player* hero = runScene()->rushRun()->m_player;
    ASSERT_NE(hero, nullptr);
    // The stage's obstacles must not end this run before its distance.
    hero->m_isInvincible = true;
    bool completed = false;
    // The frame limit keeps a stuck run from hanging the test; normally the loop ends as soon as
    // the result dialog is on the scene.
    for (int frame = 0; frame < 20000 && !onScene<GameResultDialog>(); ++frame) {
        // The pointers are fetched again and the flag is set again before each step, so a change
        // of scene or a reset of the flag during the run does no harm.
        if (runScene() && runScene()->rushRun() && runScene()->rushRun()->m_player)
            runScene()->rushRun()->m_player->m_isInvincible = true;
        // Keeps the first sight of the complete flag, even if the game clears it before the result
        // appears.
        completed = completed || data->getIsTaskComplete();
        harness().step();
    }
    ASSERT_TRUE(completed) << "the run never reached 600 m; it got to " << data->getPlayerDistance();
    ASSERT_TRUE(pump([this] { return onScene<GameResultDialog>() != nullptr; }, 30)) << "no result after the task";
    EXPECT_EQ(stored(2), TaskModel::TASK_DONE) << "the task is done in the store";
    EXPECT_EQ(stored(3), TaskModel::TASK_OPEN) << "and the next one open";
    // A lower bound, since gold gained in the run may come on top of the prize: from 1000,
    // anything from 1500 up passes.
    EXPECT_GE(user()->m_gold, goldBefore + 500) << "the prize is paid with the run";
    const int goldAfter = user()->m_gold;

    GameResultDialog* result = onScene<GameResultDialog>();
    // The way back is only tried once the result reports the hub as loaded; the 3 s that follow
    // give the profile time to be updated.
    ASSERT_TRUE(pump([result] { return result->m_hubLoaded; }, 30));
    harness().stepSeconds(3.0f);
    EXPECT_EQ(user()->m_taskRunCount, 1) << "the profile counts the completed task run";
    ASSERT_NE(result->m_backButton, nullptr);
    tapNode(result->m_backButton);
    ASSERT_TRUE(pump([] { return SceneManager::getInstance()->m_curTag == SceneManager::TAG_MAIN; }, 30));
    harness().stepSeconds(0.5f);
    TaskModeDlg* again = onScene<TaskModeDlg>();
    ASSERT_NE(again, nullptr) << "back from a task run the hub reopens the map";
    EXPECT_EQ(data->getTaskId(), 2) << "first on the finished task";
    // About 1.1 s after the return the stamp must be showing. Two seconds later it must be gone
    // and the selection moved from task 2 to task 3.
    harness().stepSeconds(0.6f);
    EXPECT_NE(again->m_stamp, nullptr);
    harness().stepSeconds(2.0f);
    EXPECT_EQ(again->m_stamp, nullptr);
    EXPECT_EQ(data->getTaskId(), 3) << "then on the task it opened";
    EXPECT_TRUE(again->m_rings[2]->isVisible());

    // Assertions inside restart would only leave that helper, so the wrapper stops the test here
    // if it fails.
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(login(1));
    EXPECT_EQ(user()->m_gold, goldAfter) << "the server kept the run's gold";
    EXPECT_EQ(stored(2), TaskModel::TASK_DONE);
}

}  // namespace
