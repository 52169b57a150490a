// The opening cutscene of a fresh profile, headless, through the real scene changes: taps advance
// the six scenes, the sixth brings the footprint trail and burst, the subtitle on black and the
// two closing sounds, and its end goes through the loading scene into the tutorial's run (stage
// 3). A second arrival on the hub shows the hub. Also the hub's first guide bubble.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../game/HttpsTestSupport.h"
#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/LoadingScene.h"
#include "Base/StoreKey.h"
#include "Base/ZelqRichText.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Texture2D.h"
#include "home/MainScene.h"
#include "run/GuideDescDlg.h"

using namespace engine;

namespace {

// What the run scene was asked for with: the blackboard as the loading scene leaves it.
struct RunAsked {
    int stage = -1;
    int loadingTag = -1;
    int pet = -1;
    int times = 0;
};
RunAsked& runAsked() {
    static RunAsked asked;
    return asked;
}

class OpeningFlow : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        runAsked() = RunAsked();
        SceneManager::registerScene(SceneManager::TAG_MAIN, &MainScene::createScene);
        SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
        // The tutorial's run itself is not looked at here: a stand-in notes what it was started with.
        SceneManager::registerScene(SceneManager::TAG_RUN, [] {
            ZelqData* data = ZelqData::getInstance();
            RunAsked& asked = runAsked();
            asked.stage = data->getCurrentStage();
            asked.loadingTag = data->getLoadingTag();
            asked.pet = data->getCurrentPet();
            ++asked.times;
            return Scene::create();
        });
        GuideDescDlg::registerFactory();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(0);
        data->setLoadingTag(0);
        data->setIsTaskMode(false);
        data->setRunType(0);
        data->setIsneedPlayerEffects(true);
        // Nothing reaches a server here: a failure box would cover the hub.
        NotificationCenter::getInstance()->removeObserver(https(), "1018");
    }
    void TearDown() override {
        for (int tag : {SceneManager::TAG_MAIN, SceneManager::TAG_LOADING, SceneManager::TAG_RUN})
            SceneManager::registerScene(tag, nullptr);
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(0);
        data->setLoadingTag(0);
        ClientEnv::TearDown();
    }

    // The hub as the start-up asks for it, past the fade.
    MainScene* arriveOnHub() {
        SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN);
        harness().stepSeconds(0.6f);
        Scene* scene = SceneManager::getInstance()->m_curScene;
        if (!scene) return nullptr;
        for (Node* child : scene->getChildren())
            if (auto* hub = dynamic_cast<MainScene*>(child)) return hub;
        return nullptr;
    }
    static void loadOpening() {
        const auto files = ArmatureDataManager::packageFiles("kaichang/kaichang");
        ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
    }
    static std::string movementOf(MainScene* hub) {
        return hub->m_kaichang && hub->m_kaichang->getAnimation()
                   ? hub->m_kaichang->getAnimation()->getCurrentMovementID()
                   : std::string();
    }
    static RecordingAudioBackend* audio() {
        return dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    }
    static int played(const std::string& file) {
        int n = 0;
        if (RecordingAudioBackend* backend = audio())
            for (const AudioCall& call : backend->callsOf(AudioCall::Kind::PlayEffect))
                if (call.file == file) ++n;
        return n;
    }
    // Steps frame by frame until the condition holds; the number of frames taken, or -1.
    template <typename F>
    int stepUntil(F done, int maxFrames) {
        for (int i = 0; i <= maxFrames; ++i) {
            if (done()) return i;
            harness().step();
        }
        return -1;
    }
    // Taps through scenes 1-5 (each tap starts the next at once), landing on scene 6.
    void tapToTheLastScene(MainScene* hub) {
        for (int scene = 2; scene <= 6; ++scene) {
            harness().tap(Vec2(640, 360));
            ASSERT_EQ(movementOf(hub), "kaichang_" + std::to_string(scene));
            harness().step(2);
        }
    }
};

}  // namespace

TEST_F(OpeningFlow, AFreshProfileWatchesTheOpeningAndGoesIntoTheTutorialOnce) {
    loadOpening();
    MainScene* hub = arriveOnHub();
    ASSERT_NE(hub, nullptr);
    RefPtr<MainScene> keep(hub);  // looked at once more after the loading scene replaced it
    Layer* layer = hub->kaichangLayer();
    ASSERT_NE(layer, nullptr) << "a fresh profile sees the opening, not the hub";
    EXPECT_EQ(layer->getLocalZOrder(), 100);
    EXPECT_EQ(hub->m_sceneUI, nullptr);
    EXPECT_EQ(movementOf(hub), "kaichang_1");

    // Taps jump scene by scene; each scene's voice still plays.
    tapToTheLastScene(hub);
    for (int scene = 2; scene <= 5; ++scene)
        EXPECT_EQ(played("kaichang/kaichang_" + std::to_string(scene) + ".ogg"), 1) << scene;
    EXPECT_EQ(played("sound/68.ogg"), 1) << "scene 6 starts the footprint trail";

    // The trail: one footprint every 0.1 s at the six points, odd steps mirrored, 0/4/5 turned.
    harness().stepSeconds(0.65f);
    ASSERT_EQ(hub->m_footprints.size(), 6u);
    const Vec2 points[] = {{521, 59}, {690, 113}, {571, 333}, {696, 445}, {573, 625}, {760, 671}};
    const float turns[] = {25, 0, 0, 0, 25, -10};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Sprite* print = hub->m_footprints[i].get();
        EXPECT_EQ(print->getParent(), layer);
        EXPECT_EQ(print->getPosition(), points[i]);
        EXPECT_EQ(print->isFlippedX(), i % 2 == 1);
        EXPECT_EQ(print->getRotation(), turns[i]);
    }

    // A tap during scene 6 changes nothing.
    harness().tap(Vec2(640, 360));
    EXPECT_EQ(movementOf(hub), "kaichang_6");
    EXPECT_EQ(hub->m_footprints.size(), 6u);

    // The burst: 61 ticks of step / 3 + 3 random footprints, then the subtitle takes their place.
    size_t most = 0;
    const int toSubtitle = stepUntil(
        [&] {
            most = std::max(most, hub->m_footprints.size());
            return layer->getChildByTag(MainScene::KAICHANG_SUBTITLE_TAG) != nullptr;
        },
        240);
    ASSERT_GE(toSubtitle, 0) << "no subtitle";
    EXPECT_EQ(most, 6u + 773u);
    EXPECT_TRUE(hub->m_footprints.empty());
    int left = 0;
    for (Node* child : layer->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            if (sprite->getTexture() && sprite->getTexture()->getPath().find("jiaoyin") != std::string::npos) ++left;
    EXPECT_EQ(left, 0) << "every footprint left the layer";
    Node* black = layer->getChildByTag(MainScene::KAICHANG_BLACK_TAG);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getOpacity(), 255);
    EXPECT_EQ(black->getScale(), 5.0f);
    Node* subtitle = layer->getChildByTag(MainScene::KAICHANG_SUBTITLE_TAG);
    EXPECT_EQ(subtitle->getPosition(), Vec2(640, 440));
    EXPECT_LT(subtitle->getOpacity(), 30) << "it fades in from nothing";
    harness().stepSeconds(0.5f);
    EXPECT_GT(subtitle->getOpacity(), 60);

    // The closing: both fade out, then 66 and 2.2 s later 67.
    const int to66 = stepUntil([&] { return played("sound/66.ogg") > 0; }, 300);
    ASSERT_GE(to66, 0);
    EXPECT_LT(subtitle->getOpacity(), 255);
    const int to67 = stepUntil([&] { return played("sound/67.ogg") > 0; }, 300);
    ASSERT_GE(to67, 0);
    EXPECT_NEAR(to67 / 60.0, 2.2, 0.1);
    EXPECT_EQ(subtitle->getOpacity(), 0);
    EXPECT_EQ(black->getOpacity(), 0);
    EXPECT_EQ(played("sound/66.ogg"), 1);
    EXPECT_EQ(played("sound/67.ogg"), 1);
    ASSERT_NE(hub->kaichangLayer(), nullptr) << "scene 6 is still playing";

    // Scene 6's own end hands over: stored, saved, the blackboard set, the loading scene asked for.
    const int toEnd = stepUntil([&] { return hub->kaichangLayer() == nullptr; }, 600);
    ASSERT_GE(toEnd, 0);
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey(StoreKey::IS_NEW, 0), StoreKey::IS_NEW_PLAYED);
    EXPECT_FALSE(user()->m_isNewUser);
    EXPECT_FALSE(KeyValueStore::getInstance()->getStringForKey("user").empty()) << "the profile is saved";
    EXPECT_EQ(data->getCurrentStage(), 3);
    EXPECT_EQ(data->getLoadingTag(), 1);
    EXPECT_EQ(data->getCurrentPet(), 8);
    EXPECT_EQ(data->getLandPetNo(), 8);
    EXPECT_EQ(SceneManager::getInstance()->m_curTag, SceneManager::TAG_LOADING);
    EXPECT_EQ(hub->m_kaichang, nullptr);

    // The loading scene prepares the run and starts it, on the tutorial's stage.
    // It preloads on a worker thread: waited for in real time.
    ASSERT_TRUE(pump([] { return runAsked().times > 0; }, 20)) << "the run never started";
    EXPECT_EQ(runAsked().stage, 3);
    EXPECT_EQ(runAsked().loadingTag, 1);
    EXPECT_EQ(runAsked().pet, 8);
    EXPECT_EQ(runAsked().times, 1);
    keep = nullptr;
    harness().stepSeconds(1.0f);

    // A later arrival on the hub (a launch with this store) shows the hub itself.
    freshProfile();
    const int voices = played("kaichang/kaichang_2.ogg");
    MainScene* again = arriveOnHub();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->kaichangLayer(), nullptr);
    EXPECT_EQ(again->m_kaichang, nullptr);
    EXPECT_TRUE(again->m_interfaceBuilt);
    EXPECT_NE(again->m_sceneUI, nullptr);
    harness().stepSeconds(5.0f);
    EXPECT_EQ(played("kaichang/kaichang_2.ogg"), voices);
}

TEST_F(OpeningFlow, TheLastSceneEndingDuringTheFootprintsStillStartsTheTutorial) {
    loadOpening();
    MainScene* hub = arriveOnHub();
    ASSERT_NE(hub, nullptr);
    RefPtr<MainScene> keep(hub);
    tapToTheLastScene(hub);
    harness().stepSeconds(1.3f);  // the trail is done, the burst is on
    ASSERT_GT(hub->m_footprints.size(), 6u);
    ASSERT_EQ(hub->kaichangLayer()->getChildByTag(MainScene::KAICHANG_SUBTITLE_TAG), nullptr);

    // The armature reports scene 6 complete now, as a shorter scene would.
    RefPtr<ArmatureEventData> done(new ArmatureEventData(ArmatureEventData::EVENT_MOVEMENT));
    done->release();
    done->m_movementType = 1;
    done->m_movementID = "kaichang_6";
    hub->playCallBack(done.get());

    EXPECT_EQ(hub->kaichangLayer(), nullptr) << "the layer goes with all its footprints";
    EXPECT_TRUE(hub->m_footprints.empty());
    EXPECT_EQ(SceneManager::getInstance()->m_curTag, SceneManager::TAG_LOADING);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentStage(), 3);
    // Nothing of the footprint steps runs on: no subtitle, no closing sounds.
    harness().stepSeconds(6.0f);
    EXPECT_EQ(played("sound/66.ogg"), 0);
    EXPECT_EQ(played("sound/67.ogg"), 0);
    ASSERT_TRUE(pump([] { return runAsked().times > 0; }, 20));
    EXPECT_EQ(runAsked().stage, 3);
}

TEST_F(OpeningFlow, TheHubGuideIsABubblePointingFurtherRight) {
    KeyValueStore::getInstance()->setIntegerForKey(StoreKey::IS_NEW, StoreKey::IS_NEW_PLAYED);
    MainScene* hub = arriveOnHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->kaichangLayer(), nullptr);
    https_test::Recorder closed({"41008"});
    hub->showMainsceneGuide();
    GuideDescDlg* guide = nullptr;
    for (Node* child : SceneManager::getInstance()->m_curScene->getChildren())
        if (auto* found = dynamic_cast<GuideDescDlg*>(child)) guide = found;
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->m_data->m_param1, 4);
    EXPECT_EQ(guide->m_data->m_param2, 1);
    EXPECT_EQ(guide->m_data->m_showType, 1);
    Node* hand = guide->m_holder->getChildByTag(GuideDescDlg::HAND_TAG);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), Vec2(1130, 360));
    ZelqRichText* text = nullptr;
    for (Node* child : guide->m_holder->getChildren())
        if (auto* found = dynamic_cast<ZelqRichText*>(child)) text = found;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_text, "    点击任务模式,开始奔跑吧!");
    EXPECT_EQ(text->getPosition(), Vec2(740, 420));

    WeakRef<GuideDescDlg> weak(guide);
    harness().stepSeconds(0.6f);
    harness().tap(Vec2(640, 360));
    harness().step(3);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(closed.count("41008"), 0u) << "the hub's bubble does not ask for it";
}

