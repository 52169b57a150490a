// One run on the default stage, frame by frame: the order of the run's three per-frame updates
// and what each computes, segments spawned onto the element layer as the hero advances, the
// sweep of elements left behind, pausing, and the way in through the loading scene, after which
// the run's first seconds decode no picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../game/RunModeTestSupport.h"
#include "Base/LoadingScene.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/nodes/Label.h"
#include "ShellFlowFixture.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/testing/Harness.h"
#include "run/CaveRun.h"
#include "run/ElementGenerator.h"
#include "run/ForestRun.h"
#include "run/GameStageLoader.h"
#include "run/NodeCamera.h"
#include "run/TempNode.h"
#include "run/RushRunConfig.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunScene.h"
#include "run/TrainningRun.h"

using namespace engine;
using runmode::SteadyHero;

namespace {

// The default-stage mode with a log of what the scheduler and the mode ask of it, in order.
class LoggedRun : public TrainningRun {
public:
    // The flag is up for the whole base update, so what the mode asks of itself is not logged.
    // Each update adds exactly one "mode" entry, placed before the work it stands for.
    void update(float dt) override {
        m_inMode = true;
        log.push_back("mode");
        TrainningRun::update(dt);
        m_inMode = false;
    }
    // Logged only when the call comes from outside the mode's own update, which in a frame means
    // the scheduler asking.
    bool isCanGo() override {
        if (!m_inMode) log.push_back("canGo");
        return TrainningRun::isCanGo();
    }
    // Logs outside calls only. That includes calls made by a test, so the log has to be cleared
    // after a test has read the distance itself.
    float playerDistance() override {
        if (!m_inMode) log.push_back("x");
        return TrainningRun::playerDistance();
    }
    std::vector<std::string> log;

private:
    bool m_inMode = false;
};

// Every test gets its own temporary directory for written data, a backend that records sound
// instead of playing it, and a new harness. The scene, run and hero pointers are filled by the
// enter helpers and stay null in tests that build their scene themselves.
class RunWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korvel-run-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        FileUtils* files = FileUtils::getInstance();
        // Remembered because the file utilities are shared by the whole process; TearDown puts it
        // back.
        m_oldRoot = files->getResourceRoot();
        files->setResourceRoot(shellflow::resourcesDir());
        files->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The pointer is taken before ownership moves to the audio engine. It stays good until
        // another backend is set.
        m_audio = backend.get();
        AudioEngine::getInstance()->setBackend(std::move(backend));
        // Made only after the files, the store and the audio backend are in place.
        m_harness = std::make_unique<engine::testing::Harness>();
        // Checked before any stage is built, so absent maps are reported as such and not as
        // puzzling failures in each test.
        ASSERT_TRUE(files->isFileExist(std::string(RushRunConfig::FOLDER) + "waterelements_0.txt"))
            << "the generated maps are missing under " << shellflow::resourcesDir();
        // Singleton values survive from test to test, so those the run reads are all set here.
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(0);
        data->setCurrentRole(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setIsInWater(false);
        data->setWaterEndPoint(ZelqData::NO_WATER_AHEAD);
        data->m_debugDraw = false;
        // A fixed seed makes the choices drawn from the drand48 family repeat from run to run.
        srand48(7);
    }
    void TearDown() override {
        // Scenes go first, while the harness still exists, then the harness. The frame and texture
        // caches are emptied after the nodes that used them.
        SceneManager::destoryInstance();
        m_harness.reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::destroyInstance();
        // m_audio must not be used from here on, since its backend is replaced.
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        // The store is moved to another file before the directory is deleted, so it is no longer
        // working on the one the test used.
        KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        // With an error code the removal does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }

    // The run scene entered on stage 0 by the stage loader, with the steady hero at x 300 in place
    // of the built one; no update of the run has run yet.
    void enterStage0() {
        Scene* scene = RushRunScene::createScene();
        ASSERT_NE(scene, nullptr);
        // createScene returns the enclosing scene; the run layer is its child and is found by tag.
        m_scene = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
        ASSERT_NE(m_scene, nullptr);
        m_harness->runScene(scene);
        // The mode is fetched only after the scene has been handed to the harness. The cast also
        // proves that stage 0 got the default-stage mode.
        m_run = dynamic_cast<TrainningRun*>(m_scene->rushRun());
        ASSERT_NE(m_run, nullptr);
        m_hero = runmode::standInHero(m_run);
        // The loader keeps a hero pointer of its own, so it has to be changed along with the
        // mode's or it would still name the built hero.
        m_scene->m_stageLoader->m_player = m_hero;
        runmode::placeHero(m_run, m_hero);
    }

    // The same stage assembled in the loader's order around a logged mode.
    void enterLoggedStage() {
        ZelqData::getInstance()->setCurrentStage(9);  // the loader builds nothing itself
        Scene* scene = RushRunScene::createScene();
        m_scene = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
        m_harness->runScene(scene);
        GameStageLoader* loader = m_scene->m_stageLoader;
        ASSERT_NE(loader, nullptr);
        // Back to 0 before the scheduler and the mode are made, so that they work on the default
        // stage's data.
        ZelqData::getInstance()->setCurrentStage(0);
        // The scheduler and the mode are stored in the loader as if it had built them, so they are
        // freed with it when the scene goes.
        loader->m_rushRunConfig = new RushRunConfig();
        m_logged = new LoggedRun();
        loader->m_rushRun = m_logged;
        m_logged->addToView(m_scene, 0);
        m_hero = runmode::standInHero(m_logged);
        m_logged->buildScene("");
        // The scheduler needs the mode before it begins, and it begins ahead of the mode. The
        // frame order test below expects their updates in that same order.
        loader->m_rushRunConfig->setRushRun(m_logged);
        loader->m_rushRunConfig->begin();
        m_logged->begin();
        m_logged->showScene("default");
        runmode::placeHero(m_logged, m_hero);
        // Lets the tests use m_run whichever of the two helpers built the stage.
        m_run = m_logged;
    }

    std::string m_dir;
    std::string m_oldRoot;
    RecordingAudioBackend* m_audio = nullptr;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RushRunScene* m_scene = nullptr;
    TrainningRun* m_run = nullptr;
    LoggedRun* m_logged = nullptr;
    SteadyHero* m_hero = nullptr;
};

TEST_F(RunWorld, FirstFrameMeasuresTheHeroAtItsStartThenTheModeMovesIt) {
    enterStage0();
    ASSERT_FLOAT_EQ(m_run->playerDistance(), 300.0f);
    m_harness->step();
    ZelqData* data = ZelqData::getInstance();
    // 300 / 32 - 9.5, measured before the mode's step moved the hero.
    EXPECT_FLOAT_EQ(data->getPlayerDistance(), -0.125f);
    // The score is twice the distance cut to a whole number, and 2 * -0.125 = -0.25 becomes 0.
    EXPECT_FLOAT_EQ(data->getPlayerScore(), 0.0f);
    EXPECT_GT(m_run->playerDistance(), 300.0f);
    // One frame gives the hero one update, so its move above comes from a single step of the mode.
    EXPECT_EQ(m_hero->updates, 1);
}

TEST_F(RunWorld, EachFrameRunsSceneThenSchedulerThenMode) {
    enterLoggedStage();
    for (int frame = 0; frame < 3; ++frame) {
        // Read before the log is cleared, because this call comes from outside the mode and would
        // itself add an "x" at the front.
        const float before = m_run->playerDistance();
        m_logged->log.clear();
        m_harness->step();
        const std::vector<std::string>& log = m_logged->log;
        // Fatal, since the entries are indexed below.
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[0], "x") << "the scene measures first";
        EXPECT_EQ(log[1], "canGo") << "then the scheduler asks whether the run goes on";
        EXPECT_EQ(log.back(), "mode") << "and the mode comes last";
        EXPECT_EQ(std::count(log.begin(), log.end(), "mode"), 1);
        // What the scene stored is the hero before this frame's step.
        EXPECT_FLOAT_EQ(ZelqData::getInstance()->getPlayerDistance(), before / 32.0f - 9.5f);
    }
}

TEST_F(RunWorld, ScoreFollowsDistanceAndTheCameraKeepsTheHeroInView) {
    enterStage0();
    m_harness->step(120);
    ZelqData* data = ZelqData::getInstance();
    const float x = m_run->playerDistance();
    // From x 300, that is more than 550 px in 120 frames.
    EXPECT_GT(x, 850.0f);
    const float d = data->getPlayerDistance();
    // A distance of 18.6 gives 37.2 and so a score of 37.
    EXPECT_FLOAT_EQ(data->getPlayerScore(), std::trunc(2.0f * d));
    // The focus trails the hero by 300 px and the eye follows it one frame behind.
    EXPECT_NEAR(m_run->getFocus()->getPositionX(), x - 300.0f, 0.01f);
    // The eye is compared with this frame's focus although it is a frame late, so the tolerance
    // leaves room for one frame of running.
    EXPECT_NEAR(m_run->getCamera()->getEye().x, x - 300.0f, 6.0f);
    EXPECT_FLOAT_EQ(data->getScreenZeroPoint().x, x - 600.0f);

    // The score text is redrawn on every third frame, and not while the hero is dead.
    ASSERT_NE(m_scene->m_roomUiLayer, nullptr);
    Label* label = m_scene->m_roomUiLayer->getScoreLabel();
    ASSERT_NE(label, nullptr);
    // The counter is static and carries over from earlier runs, so its phase is unknown here. At
    // most three steps bring it to 1, the frame on which the label has just been drawn.
    for (int i = 0; i < 3 && RushRunScene::scoreRefreshFrame != 1; ++i) m_harness->step();
    ASSERT_EQ(RushRunScene::scoreRefreshFrame, 1);
    const std::string shown = Tools::getInstance()->getValueWithDot(static_cast<int>(data->getPlayerScore()));
    EXPECT_EQ(label->getString(), shown);
    m_hero->setState(Player::Dead);
    // 3200 px are 100 units of distance, which would change the score text if it were still drawn.
    m_hero->moveTo(Vec2(x + 3200.0f, 140.0f));
    // Six frames span two rounds of the three-frame counter, so a redraw would have had its
    // chance.
    m_harness->step(6);
    EXPECT_EQ(label->getString(), shown);
    EXPECT_GT(data->getPlayerDistance(), d + 90.0f) << "distance is still measured";
}

TEST_F(RunWorld, SegmentsAppearOnTheElementLayerAsTheRunAdvances) {
    enterStage0();
    RunwayElementsLayer* layer = m_run->getElementsLayer();
    ASSERT_NE(layer, nullptr);
    // Nothing is laid out while the stage is built; coins come with the first update.
    EXPECT_EQ(layer->elements("Coin").size(), 0u);
    m_harness->step();
    const size_t first = layer->elements("Coin").size();
    EXPECT_GT(first, 0u) << "the first segment's coins are placed in the first frame";
    for (RunwayElementsLayer::Element* coin : layer->elements("Coin")) {
        // Nothing is placed nearer than this bound, even in the first segment.
        EXPECT_GE(coin->position().x, RushRunConfig::PLACE_AHEAD);
        EXPECT_EQ(coin->getLayer(), layer);
    }
    // Later segments come once the hero passes the next trigger, 1280 px on.
    float furthest = 0;
    for (RunwayElementsLayer::Element* e : layer->elements()) furthest = std::max(furthest, e->position().x);
    // About 1400 px past the start, which is more than the 1280 px to the next trigger.
    m_hero->moveTo(Vec2(1700.0f, 140.0f));
    m_harness->step(2);
    float now = 0;
    for (RunwayElementsLayer::Element* e : layer->elements()) now = std::max(now, e->position().x);
    EXPECT_GT(now, furthest);
}

TEST_F(RunWorld, ElementsFarBehindTheHeroAreSweptAndThoseNearAreKept) {
    enterStage0();
    RunwayElementsLayer* layer = m_run->getElementsLayer();
    m_harness->step();
    auto* behind = new runmode::CoinLike();
    // Both coins start 2000 px ahead of the hero, where the sweep does not concern them. They are
    // added to the layer before the hero jumps.
    behind->beginAt(layer, Vec2(m_run->playerDistance() + 2000.0f, 300.0f));
    auto* near = new runmode::CoinLike();
    near->beginAt(layer, Vec2(m_run->playerDistance() + 2000.0f, 300.0f));
    // Put the hero ahead: the first coin ends 801 px behind it, the second 700 px.
    const float heroX = m_run->playerDistance() + 2000.0f + 801.0f;
    m_hero->moveTo(Vec2(heroX, 140.0f));
    // The physics body is in units of 32 px, so pixel positions are divided by 32.
    near->getBody()->SetTransform(b2Vec2((heroX - 700.0f) / 32.0f, 300.0f / 32.0f), 0.0f);
    // The hero runs on by a few pixels per frame, so the second coin ends slightly more than 700
    // px behind and must still be within the limit.
    m_harness->step(3);
    std::vector<RunwayElementsLayer::Element*> left = layer->elements("Coin");
    // The swept coin may have been freed, so its pointer is only compared and never followed.
    EXPECT_EQ(std::count(left.begin(), left.end(), behind), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), near), 1);
    EXPECT_NE(m_run->m_player, nullptr) << "the hero is never swept";
}

TEST_F(RunWorld, PauseStopsTheModeAndTheSoundWhileSceneAndSchedulerGoOn) {
    enterStage0();
    m_harness->step(10);
    RunwayElementsLayer* layer = m_run->getElementsLayer();
    RoomUiLayer* hud = m_scene->m_roomUiLayer;
    ASSERT_NE(hud, nullptr);
    Node* probe = Node::create();
    layer->getElementsLayerNode()->addChild(probe);
    // The probe moves at 100 px per second for 10 s, longer than the test needs, so it stands
    // still only if its actions are paused.
    probe->runAction(MoveBy::create(10.0f, Vec2(1000.0f, 0.0f)));
    // One frame gets the action going before its position is noted.
    m_harness->step();
    const float probeX = probe->getPositionX();

    hud->Pause();
    EXPECT_EQ(m_audio->musicState(), PlaybackState::Paused);
    const float x = m_run->playerDistance();
    // Counts the hero's updates; equality after 30 frames shows that not a single one got through.
    const int updates = m_hero->updates;
    m_harness->step(30);
    EXPECT_EQ(m_hero->updates, updates) << "no element update while paused";
    EXPECT_FLOAT_EQ(m_run->playerDistance(), x) << "no physics step while paused";
    EXPECT_FLOAT_EQ(probe->getPositionX(), probeX) << "actions on the element layer stop";
    // The scene still measures, and the scheduler still lays out segments ahead of the hero.
    EXPECT_FLOAT_EQ(ZelqData::getInstance()->getPlayerDistance(), x / 32.0f - 9.5f);
    const size_t before = layer->elements().size();
    // Setting the position by hand moves the hero although physics is stopped. 2600 px cover two
    // trigger distances of 1280, so new segments fall due.
    m_hero->moveTo(Vec2(x + 2600.0f, 140.0f));
    m_harness->step(2);
    EXPECT_GT(layer->elements().size(), before);

    hud->resumeHandler();
    m_harness->step(5);
    // Exactly one update per frame after resuming: the 32 paused frames are not caught up.
    EXPECT_EQ(m_hero->updates, updates + 5);
    EXPECT_GT(probe->getPositionX(), probeX);
    EXPECT_NE(m_audio->musicState(), PlaybackState::Paused);
}

TEST_F(RunWorld, RunStartsOnTheStageMusicAndTheModeUnregistersWhenTheSceneGoes) {
    enterStage0();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Kept as a plain address. After the scene has gone it serves only as the key for asking the
    // scheduler and is never followed.
    RushRun* run = m_run;
    EXPECT_TRUE(scheduler->isUpdateScheduled(static_cast<void*>(run)));
    EXPECT_EQ(m_audio->musicFile(), "sound/bgm/trainning_bgm.ogg");
    EXPECT_TRUE(m_audio->musicLoops());
    m_harness->step(5);
    // Leaving the run frees the scene, its loader and the mode; the frames after it are safe.
    Director::getInstance()->replaceScene(Scene::create());
    m_harness->step(3);
    EXPECT_FALSE(scheduler->isUpdateScheduled(static_cast<void*>(run)));
    // Further frames would call into the freed mode if any entry for it were left behind.
    m_harness->step(3);
}

TEST_F(RunWorld, OtherStageTagsShowOnlyTheSceneAndItsUpdateDoesNothing) {
    ZelqData* data = ZelqData::getInstance();
    for (int tag : {-1, 4}) {
        SCOPED_TRACE(tag);
        data->setCurrentStage(tag);
        Scene* scene = RushRunScene::createScene();
        auto* layer = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
        m_harness->runScene(scene);
        // A value the run did not measure, so finding it unchanged shows that nothing wrote to it.
        data->setPlayerDistance(12.0f);
        m_harness->step(4);
        // The loader exists for any of these tags; it only has no mode to offer.
        ASSERT_NE(layer->m_stageLoader, nullptr);
        EXPECT_EQ(layer->rushRun(), nullptr);
        EXPECT_FLOAT_EQ(data->getPlayerDistance(), 12.0f) << "no hero, nothing measured";

        // The same loader used without a scene: it notes the tag and builds neither a mode nor a
        // scheduler.
        GameStageLoader loader(nullptr);
        loader.loadStagebyTag(tag);
        EXPECT_EQ(loader.m_stageTag, tag);
        EXPECT_EQ(loader.m_rushRun, nullptr);
        EXPECT_EQ(loader.m_rushRunConfig, nullptr);
    }
}

// The cave and the forest build their own scheduler and mode, play their music, and keep the
// stage chosen (the run result goes up with that stage's chapter).
TEST_F(RunWorld, TheCaveAndForestTagsBuildTheirOwnStage) {
    ZelqData* data = ZelqData::getInstance();
    struct Case {
        int tag;
        const char* music;
        const char* sceneShown;
    };
    for (const Case& c : {Case{GameStageLoader::STAGE_CAVE, "sound/bgm/cave_bgm.mp3", "default"},
                          Case{GameStageLoader::STAGE_FOREST, "sound/bgm/forest_bgm.ogg", "default"}}) {
        SCOPED_TRACE(c.tag);
        data->setCurrentStage(c.tag);
        Scene* scene = RushRunScene::createScene();
        auto* layer = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
        m_harness->runScene(scene);
        GameStageLoader* loader = layer->m_stageLoader;
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->m_stageTag, c.tag);
        // Each stage keeps its scheduler in a member of its own, so the other stages' members must
        // stay null.
        EXPECT_EQ(loader->m_rushRunConfig, nullptr);
        if (c.tag == GameStageLoader::STAGE_CAVE) {
            EXPECT_NE(dynamic_cast<CaveRun*>(layer->rushRun()), nullptr);
            EXPECT_NE(loader->m_caveRunConfig, nullptr);
            EXPECT_EQ(loader->m_forestRunConfig, nullptr);
        } else {
            // Asserted before use, as the scene kind is asked of it next.
            auto* forest = dynamic_cast<ForestRun*>(layer->rushRun());
            ASSERT_NE(forest, nullptr);
            EXPECT_EQ(forest->getSceneKind(), ForestRun::SCENE_DEFAULT);
            EXPECT_NE(loader->m_forestRunConfig, nullptr);
            EXPECT_EQ(loader->m_caveRunConfig, nullptr);
        }
        ASSERT_NE(loader->m_player, nullptr);
        EXPECT_EQ(data->getCurrentStage(), c.tag) << "the stage played is the stage chosen";
        EXPECT_EQ(data->getCurrentSceneName(), c.sceneShown);
        EXPECT_EQ(m_audio->musicFile(), c.music);
        EXPECT_TRUE(m_audio->musicLoops());
        m_harness->step(30);
        // -9.5 is the distance at x 0, since 0 / 32 - 9.5 = -9.5, so anything above it puts the
        // hero at a positive x.
        EXPECT_GT(data->getPlayerDistance(), -9.5f) << "the hero runs";
    }
}

TEST_F(RunWorld, CameraEffectsZoomAndShakeTheSceneLayerAndPutItBack) {
    ZelqData::getInstance()->setCurrentStage(9);
    Scene* scene = RushRunScene::createScene();
    auto* layer = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
    m_harness->runScene(scene);
    // Changed only after the loader has read stage 9, so the effects run under stage 1 without a
    // stage having been built.
    ZelqData::getInstance()->setCurrentStage(1);
    layer->CameraZoomIn();
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.0f, 0.2f));
    // Both zooms have reached their final scale by 1.05 s, so exact values can be compared.
    m_harness->stepSeconds(1.05f);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.5f);
    layer->CameraZoomOut();
    m_harness->stepSeconds(1.05f);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
    // Zooming in moved the anchor down and to the left edge; zooming out has to restore the centre
    // as well as the scale.
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // A start away from the origin tells a shake that returns to where it began from one that ends
    // at zero.
    layer->setPosition(Vec2(5.0f, 5.0f));
    layer->shakeScreen();
    // Caught in mid-shake; 0.37 s after the start it is over and both tagged actions are gone.
    m_harness->stepSeconds(0.12f);
    EXPECT_NE(layer->getPosition(), Vec2(5.0f, 5.0f));
    m_harness->stepSeconds(0.25f);
    EXPECT_EQ(layer->getPosition(), Vec2(5.0f, 5.0f));
    EXPECT_EQ(layer->getActionByTag(RushRunScene::SHAKE_X_TAG), nullptr);
    EXPECT_EQ(layer->getActionByTag(RushRunScene::SHAKE_Y_TAG), nullptr);

    layer->setTeleportationDistance(5);
    // The distance adds up, so 5 twice reads back as 10.
    layer->setTeleportationDistance(5);
    EXPECT_FLOAT_EQ(layer->getTeleportationDistance(), 10.0f);
}

TEST_F(RunWorld, ThroughTheLoadingSceneTheRunReachesItsHero) {
    SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
    SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
    ZelqData* data = ZelqData::getInstance();
    data->setLoadingTag(1);
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
    RushRunScene* run = nullptr;
    // The loading scene preloads on a worker thread: wait in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stepping drives the loading scene, and the short sleep gives its worker thread time. The
    // loop ends with the run found or after 20 s, when the assertion below reports it.
    while (!run && std::chrono::steady_clock::now() < deadline) {
        m_harness->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (SceneManager::getInstance()->m_curTag == SceneManager::TAG_RUN) {
            Scene* current = SceneManager::getInstance()->m_curScene;
            // A missing scene or one without the run layer gives null, and the wait goes on.
            run = current ? dynamic_cast<RushRunScene*>(current->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
        }
    }
    ASSERT_NE(run, nullptr) << "the loading scene never asked for the run";
    m_harness->step(60);
    // The loading decoded what the run's first seconds show (the rest of the countdown, the first
    // barriers): no picture is read in a run frame. Counted once the loading scene's own pictures
    // are gone.
    const size_t pictures = TextureCache::getInstance()->getTextureCount();
    ASSERT_NE(run->rushRun(), nullptr);
    Player* hero = run->rushRun()->m_player;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(run->m_stageLoader->m_player, hero);
    ASSERT_NE(hero->getLayer(), nullptr) << "the hero is on the runway";
    EXPECT_TRUE(run->rushRun()->isCanGo());
    m_harness->stepSeconds(5.0f);
    // The hero is looked up again after five seconds of running, because the distance below is
    // measured from it.
    ASSERT_NE(run->rushRun()->m_player, nullptr);
    // The run measures the hero every frame (the scene before the run mode steps, so one frame's
    // advance behind) and has laid out its first segment.
    EXPECT_GT(data->getPlayerDistance(), 0.0f);
    // Half a unit is 16 px, ample for one frame's advance.
    EXPECT_NEAR(data->getPlayerDistance(), run->rushRun()->playerDistance() / 32.0f - 9.5f, 0.5f);
    EXPECT_FALSE(run->rushRun()->getElementsLayer()->elements("Coin").empty());
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), pictures);
    // Nor a segment file, nor a sound effect: the loading read the stage's segments and decoded
    // every effect played since.
    const std::string segment = std::string(RushRunConfig::FOLDER) + "elements1_1.txt";
    // The kept map files are keyed by full path, so the segment's name is resolved the same way
    // before the lookup.
    EXPECT_EQ(ElementGenerator::keptMapFiles().count(FileUtils::getInstance()->fullPathForFilename(segment)), 1u);
    // Sets, because an effect may be played many times and only its file name matters. The calls
    // recorded since the test began include those made by the loading scene.
    std::set<std::string> preloaded, played;
    for (const AudioCall& call : m_audio->calls()) {
        if (call.kind == AudioCall::Kind::PreloadEffect) preloaded.insert(call.file);
        if (call.kind == AudioCall::Kind::PlayEffect) played.insert(call.file);
    }
    // Without a single effect played, the loop below would pass without checking anything.
    EXPECT_FALSE(played.empty());
    for (const std::string& file : played) EXPECT_EQ(preloaded.count(file), 1u) << file;
    EXPECT_TRUE(Director::getInstance()->getScheduler()->isUpdateScheduled(static_cast<void*>(run->rushRun())));
}

}  // namespace
