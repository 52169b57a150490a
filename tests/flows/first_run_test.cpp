// A fresh profile's first run, end to end and headless: the hub's opening cutscene tapped
// through, the tutorial's loading, its talks tapped away, jumps on the HUD's jump control at the
// obstacles, the villagers and the pig where the script puts them, the 1000 gold, the reward
// display and the run result, and back to the hub, which does not play the opening again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../game/HttpsTestSupport.h"
#include "Base/ArmaturePlayer.h"
#include "Base/LoadingScene.h"
#include "Base/StoreKey.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureDataManager.h"
#include "home/MainScene.h"
#include "home/PropShowDlg.h"
#include "run/GameResultDialog.h"
#include "run/GuideDescDlg.h"
#include "run/PauseDialog.h"
#include "run/ReviviDialog.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRunScene.h"
#include "run/TutorialRun.h"

using namespace engine;

namespace {

// The obstacles the player jumps himself (the high one in between the script jumps for him).
struct Obstacle {
    float x;
    bool jumped;
};

class FirstRun : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        if (HasFatalFailure()) return;
        // Offline from here on: no request may open a failure box over the screens. The client
        // takes a missing "1001" observer for a new notification centre and would listen again.
        NotificationCenter* centre = NotificationCenter::getInstance();
        GameHttps* client = https();
        centre->removeAllObservers(client);
        centre->addObserver(static_cast<void*>(client), [](Ref*) {}, "1001");
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        for (const char* sheet : {"ui/main/main.plist", "ui/main/main_yun.plist", "texiao/coindiamod.plist",
                                  "props/prop.plist", "dialog/resultdialog.plist"})
            frames->addSpriteFramesWithFile(sheet);
        ArmatureDataManager* armatures = ArmatureDataManager::getInstance();
        for (const char* stem : {"ui/main/home", "ui/main/shop", "ui/main/jingji", "ui/main/xuanfudao", "ui/main/cave",
                                 "ui/main/tree", "ui/main/heliu", "kaichang/kaichang"}) {
            const auto files = ArmatureDataManager::packageFiles(stem);
            armatures->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
        }
        SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
        SceneManager::registerScene(SceneManager::TAG_MAIN, &MainScene::createScene);
        SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
        GuideDescDlg::registerFactory();
        PropShowDlg::registerFactory();
        GameResultDialog::registerFactory();
        PauseDialog::registerFactory();
        ReviviDialog::registerFactory();
        ZelqData* data = ZelqData::getInstance();
        data->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_NOT_PLAYED);
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setRunType(0);
        data->setCurrentRole(0);
        data->m_testMode = false;
        srand48(11);
    }

    template <typename T>
    T* onScene() const {
        Scene* scene = SceneManager::getInstance()->m_curScene;
        if (!scene) return nullptr;
        for (Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    RushRunScene* runScene() const {
        Scene* scene = SceneManager::getInstance()->m_curScene;
        return scene ? dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
    }
    // Steps until `done`, in real time (the loaders work on worker threads).
    bool until(const std::function<bool()>& done, double seconds = 30) { return pump(done, seconds); }
};

TEST_F(FirstRun, FromTheOpeningThroughTheTutorialToTheRewardAndBackToTheHub) {
    GameUserData* profile = user();
    const int goldBefore = profile->m_gold;

    // The hub plays the opening to a new player; taps move it on a part at a time.
    Scene* hubScene = MainScene::createScene();
    SceneManager::getInstance()->m_curScene = hubScene;
    SceneManager::getInstance()->m_curTag = SceneManager::TAG_MAIN;
    harness().runScene(hubScene);
    harness().stepSeconds(0.5f);
    MainScene* hub = onScene<MainScene>();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->getChildByTag(MainScene::KAICHANG_LAYER_TAG), nullptr) << "a new player sees the opening";
    ASSERT_NE(hub->m_kaichang, nullptr);
    for (int part = 2; part <= 6; ++part) {
        harness().tap(Vec2(640, 360));
        harness().step(3);
        EXPECT_EQ(hub->m_kaichang->getAnimation()->getCurrentMovementID(), "kaichang_" + std::to_string(part));
    }
    ASSERT_TRUE(until([] { return SceneManager::getInstance()->m_curTag == SceneManager::TAG_LOADING; }, 120))
        << "the opening's last part leads to the tutorial's loading";
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(data->getCurrentStage(), 3);
    EXPECT_EQ(data->getNativeInteger(StoreKey::IS_NEW, 0), StoreKey::IS_NEW_PLAYED);

    // The loading scene preloads the tutorial and hands over to the run.
    ASSERT_TRUE(until([this] { return runScene() && runScene()->rushRun(); }, 60)) << "the run never came";
    RushRunScene* run = runScene();
    auto* tutorial = dynamic_cast<TutorialRun*>(run->rushRun());
    ASSERT_NE(tutorial, nullptr) << "stage 3 is the tutorial";
    Player* hero = tutorial->m_player;
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->m_isInvincible);
    auto* audio = dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    ASSERT_NE(audio, nullptr);
    const std::vector<AudioCall> music = audio->callsOf(AudioCall::Kind::PlayMusic);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().file, "sound/bgm/trainning_bgm.ogg") << "the tutorial plays the default stage's music";

    // The run: talks tapped away once ready, jumps at the obstacles, until the reward display.
    std::vector<Obstacle> obstacles = {{2400.0f, false}, {12600.0f, false}};
    int talks = 0;
    size_t mostVillagers = 0;
    bool villagersWhereScripted = false;
    bool pigWhereScripted = false;
    std::vector<std::string> steps;
    auto note = [&steps, tutorial] {
        if (steps.empty() || steps.back() != tutorial->getStep()) steps.push_back(tutorial->getStep());
    };
    // Bubbles are told apart by their serial: a new one may be built where a freed one was.
    int tapped = 0;
    for (int frame = 0; frame < 30000 && !onScene<PropShowDlg>(); ++frame) {
        note();
        EXPECT_EQ(onScene<CommonDialog>(), nullptr) << "nothing covers the run";
        if (GuideDescDlg* bubble = onScene<GuideDescDlg>(); bubble && bubble->m_showId != tapped) {
            EXPECT_TRUE(tutorial->isModePaused()) << "the run waits under the bubble";
            if (bubble->isTapReady()) {
                harness().tap(Vec2(640, 360));
                tapped = bubble->m_showId;
                ++talks;
                note();
            }
            harness().step();
            continue;
        }
        ASSERT_NE(tutorial->m_player, nullptr);
        const float x = hero->position().x;
        for (Obstacle& obstacle : obstacles) {
            if (!obstacle.jumped && x >= obstacle.x - 260.0f && x < obstacle.x &&
                hero->getState() == Player::Run) {
                harness().press(Vec2(640, 300));
                harness().step();
                harness().release(Vec2(640, 300));
                obstacle.jumped = hero->getBody() && hero->getBody()->GetLinearVelocity().y > 0.0f;
                EXPECT_TRUE(obstacle.jumped) << "the jump control lifts the hero before x " << obstacle.x;
                obstacle.jumped = true;
            }
        }
        RunwayElementsLayer* layer = tutorial->getElementsLayer();
        const std::vector<RunwayElementsLayer::Element*> villagers = layer->elements("Villager");
        if (villagers.size() > mostVillagers) {
            mostVillagers = villagers.size();
            // They are placed ahead of the hero from x 7000 on and start running from there.
            if (mostVillagers == 4) villagersWhereScripted = villagers.front()->position().x > 6500.0f && x < 7000.0f;
        }
        for (RunwayElementsLayer::Element* mount : layer->elements("RidableAnimal"))
            if (mount->position().x > 10000.0f && x < 10000.0f) pigWhereScripted = true;
        harness().step();
    }
    ASSERT_NE(onScene<PropShowDlg>(), nullptr) << "the tutorial never reached its reward; last step "
                                               << tutorial->getStep();
    EXPECT_EQ(talks, 9) << "one talk per step";
    EXPECT_EQ(steps, (std::vector<std::string>{"tutor_msg_0", "tutor_msg_1", "tutor_msg_2", "tutor_msg_2_1",
                                               "tutor_msg_2_2", "tutor_msg_2_3", "tutor_msg_4", "tutor_msg_5",
                                               "tutor_msg_6", "tutor_msg_7", "tutor_msg_8", "tutor_reward"}));
    EXPECT_TRUE(obstacles[0].jumped && obstacles[1].jumped);
    EXPECT_EQ(mostVillagers, 4u);
    EXPECT_TRUE(villagersWhereScripted);
    EXPECT_TRUE(pigWhereScripted);
    EXPECT_EQ(profile->m_gold, goldBefore + 1000) << "paid as the reward display opens";

    // The reward display closes on a tap; the run result follows with the gold.
    harness().step(30);
    harness().tap(Vec2(640, 360));
    ASSERT_TRUE(until([this] { return onScene<GameResultDialog>() != nullptr; }, 10));
    EXPECT_EQ(tutorial->getStep(), "tutor_end");
    GameResultDialog* result = onScene<GameResultDialog>();
    ASSERT_NE(result->m_data, nullptr);
    const Json::Value shown = Tools::getInstance()->stringToJson(result->m_data->m_json);
    EXPECT_EQ(shown["type"].asInt(), 0);
    EXPECT_EQ(shown["gold"].asInt(), 1000);
    EXPECT_EQ(profile->m_gold, goldBefore + 1000) << "the result applies nothing more";

    // Back (once the hub is preloaded) returns to the hub, without the opening this time.
    ASSERT_TRUE(until([result] { return result->m_hubLoaded; }, 30));
    harness().stepSeconds(3.0f);
    ASSERT_NE(result->m_backButton, nullptr);
    const Vec2 back = result->m_backButton->getParent()->convertToWorldSpace(result->m_backButton->getPosition());
    harness().tap(back);
    ASSERT_TRUE(until([] { return SceneManager::getInstance()->m_curTag == SceneManager::TAG_MAIN; }, 10));
    harness().stepSeconds(1.0f);
    MainScene* again = onScene<MainScene>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getChildByTag(MainScene::KAICHANG_LAYER_TAG), nullptr) << "the opening plays once";
    EXPECT_EQ(again->m_kaichang, nullptr);
    EXPECT_EQ(profile->m_gold, goldBefore + 1000);
}

}  // namespace
