// Frames of a run on the default, the cave and the forest stage as the game runs them: the launch
// loading's and the run loading's armatures, sheets and HUD pictures preloaded and the map files
// parsed first, the generated maps, the null renderer and the hero kept invincible so the run does
// not end. A world without elements, or a backdrop strip without pictures, fails the benchmark
// rather than measure a world the game never runs.
//
// Counters: the world step inside the frame (Box2D's own timing, contacts included), and a bare
// step of the same world without the contact listener, measured once the frames are done (the
// median of five short runs), and the frame and that step over the bare step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/LoadingScene.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Collisions.h"
#include "actors/Monster.h"
#include "actors/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Resources.h"
#include "home/MainScene.h"
#include "run/ContinuousLayer.h"
#include "run/ElementGenerator.h"
#include "run/Perspective.h"
#include "run/PerspectiveLayer.h"
#include "run/RandomLayer.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;
using engine::testing::resourcesDir;

namespace {

// A run on a stage in a temporary data directory, built after the run loading's
// preload, past its start count-down.
class RunWorld {
public:
    RunWorld(benchmark::State& state, int stage) : m_state(state) {
        char pattern[] = "/tmp/korvel-bench-run-XXXXXX";
        if (!::mkdtemp(pattern)) {
            fail("no temporary directory");
            return;
        }
        m_dir = pattern;
        FileUtils* files = FileUtils::getInstance();
        files->setResourceRoot(resourcesDir());
        files->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>(64));
        m_harness = std::make_unique<engine::testing::Harness>();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(stage);
        data->setCurrentRole(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        m_harness->runScene(Scene::create());  // the loading screen's place while the preload runs
        // The launch loading's batches first: a run draws the big coins, the pets and the props from
        // sheets the game decoded before the hub.
        if (!preload(LoadingScene::mainArmatureList(false)) || !preload(LoadingScene::mainTextureList()) ||
            !preload(MainScene::preloadPictures()) ||
            !preload(LoadingScene::runArmatureList(stage, data->getCurrentRole(), data->getCurrentPet())) ||
            !preload(LoadingScene::runTextureList(stage)) || !preload(RoomUiLayer::preloadPictures())) {
            fail("the run's preload did not finish");
            return;
        }
        ElementGenerator::keepMapFiles(ElementGenerator::parseMapFiles(LoadingScene::runMapFileList(stage)));
        srand48(1);
        Scene* scene = RushRunScene::createScene();
        auto* run = scene ? dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
        if (!run) {
            fail("the run scene was not built");
            return;
        }
        m_harness->runScene(scene);
        m_mode = run->rushRun();
        if (!m_mode || !m_mode->m_player) {
            fail("no hero on the stage");
            return;
        }
        keepAlive();
        m_harness->stepSeconds(5.0f);  // past the count-down: the frames measured are running frames
        checkWorld();
    }

    ~RunWorld() {
        m_harness.reset();
        KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        std::error_code error;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, error);
    }

    bool ok() const { return m_ok; }
    RushRun* mode() const { return m_mode; }

    // One frame; returns its wall time in seconds.
    double frame() {
        keepAlive();
        const auto start = std::chrono::steady_clock::now();
        m_harness->step();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (b2World* world = m_mode->getWorld()) m_stepSeconds += world->GetProfile().step / 1000.0;
        m_frameSeconds += seconds;
        ++m_frames;
        return seconds;
    }

    // The counters every run benchmark reports; fails when the world emptied or the hero died.
    void report() {
        checkWorld();
        if (m_mode->m_player && m_mode->m_player->getState() == Player::Dead) fail("the hero died");
        if (!m_ok || m_frames == 0) return;
        m_state.counters["heroX"] = m_mode->playerDistance();
        m_state.counters["elements"] = static_cast<double>(m_mode->getElementsLayer()->elements().size());
        const double stepUs = m_stepSeconds / static_cast<double>(m_frames) * 1e6;
        const double bareUs = bareStepSeconds() * 1e6;
        m_state.counters["stepUs"] = stepUs;
        m_state.counters["bareStepUs"] = bareUs;
        const double frameUs = m_frameSeconds / static_cast<double>(m_frames) * 1e6;
        m_state.counters["frameOverBareStep"] = bareUs > 0.0 ? frameUs / bareUs : 0.0;
        m_state.counters["stepOverBareStep"] = bareUs > 0.0 ? stepUs / bareUs : 0.0;
        m_state.SetItemsProcessed(m_frames);
    }

private:
    void fail(const char* why) {
        if (m_ok) m_state.SkipWithError(why);
        m_ok = false;
    }

    void keepAlive() {
        if (m_mode && m_mode->m_player) m_mode->m_player->m_isInvincible = true;
    }

    // Runs one preload batch as the loading screen does and waits for it, frame by frame.
    bool preload(const std::vector<std::string>& names) {
        bool done = false;
        Tools::getInstance()->addResoure(names, [&done](int, bool finished) { done = done || finished; });
        // The pictures decode on worker threads in real time, not in frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            m_harness->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Tools::getInstance()->addResoure({}, nullptr);  // nothing left pointing at `done`
        return done;
    }

    // Something besides the hero and his companion on the runway, and every shown strip filled.
    void checkWorld() {
        if (!m_ok) return;
        RunwayElementsLayer* layer = m_mode->getElementsLayer();
        size_t others = 0;
        if (layer) {
            for (RunwayElementsLayer::Element* e : layer->elements())
                if (e->className() != "Player" && e->className() != "FollowPet") ++others;
        }
        if (others == 0) {
            fail("the run's world is empty (are the generated Resources there?)");
            return;
        }
        Perspective* strips = m_mode->getPerspective();
        if (!strips) {
            fail("the run has no backdrop");
            return;
        }
        for (const auto& strip : strips->layers()) {
            // The picture strips; the ground, the element layer and the tile layers show no sprites of their own.
            const bool pictures = dynamic_cast<ContinuousLayer*>(strip.get()) || dynamic_cast<RandomLayer*>(strip.get());
            if (pictures && strip->isVisable() && strip->sprites().empty()) {
                fail("a shown backdrop strip has no pictures (its sheet is not loaded)");
                return;
            }
        }
    }

    // The same world stepped with no contact listener: what Box2D alone costs a frame. Fewer
    // steps than it takes a body to fall asleep (half a second), so the bodies awake in the
    // frames are awake here too; timed in five runs of five steps, the median run counting, so
    // one run held up by the machine does not move the figure.
    double bareStepSeconds() {
        b2World* world = m_mode->getWorld();
        if (!world) return 0.0;
        b2ContactListener* listener = m_mode->getCollisions();
        world->SetContactListener(nullptr);
        constexpr int kRuns = 5, kSteps = 5;
        std::vector<double> runs;
        for (int r = 0; r < kRuns; ++r) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kSteps; ++i) world->Step(1.0f / 60.0f, 8, 3);
            runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        world->SetContactListener(listener);
        std::nth_element(runs.begin(), runs.begin() + kRuns / 2, runs.end());
        return runs[kRuns / 2] / kSteps;
    }

    benchmark::State& m_state;
    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RushRun* m_mode = nullptr;
    bool m_ok = true;
    long m_frames = 0;
    double m_stepSeconds = 0.0;
    double m_frameSeconds = 0.0;
};

}  // namespace

// One running frame of a stage, 3,000 of them per repetition.
static void runStageFrames(benchmark::State& state, int stage) {
    RunWorld world(state, stage);
    if (!world.ok()) return;
    for (auto _ : state) state.SetIterationTime(world.frame());
    world.report();
}
static void BM_RunFrameDefaultStage(benchmark::State& state) { runStageFrames(state, 0); }
static void BM_RunFrameCave(benchmark::State& state) { runStageFrames(state, 1); }
static void BM_RunFrameForest(benchmark::State& state) { runStageFrames(state, 2); }
BENCHMARK(BM_RunFrameDefaultStage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RunFrameCave)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RunFrameForest)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The default stage with its events: a village chief grabbed as soon as he is sent, the carry up,
// the sky fight with its monsters and arrows, a thunder strike on a monster every 20 frames, the
// win and the drop back, and a new chief once the hero runs again.
static void BM_RunFrameWithChiefAndBossFight(benchmark::State& state) {
    ZelqData::getInstance()->setWinBossTimes(0);
    RunWorld world(state, 0);
    if (!world.ok()) return;
    RushRun* mode = world.mode();
    int tick = 0;
    for (auto _ : state) {
        Player* hero = mode->m_player;
        if (hero && hero->getState() == Player::Run && !mode->m_villageHead && !hero->m_isHoldVHead) {
            mode->placeVHead(hero->position().x + 20.0f, 0);
            if (mode->m_villageHead) hero->onCollideWith(mode->m_villageHead);
        }
        if (++tick % 20 == 0 && !mode->m_monsters.empty()) {
            Monster* monster = mode->m_monsters.front();
            const Vec2 at = monster->getArmature()->convertToWorldSpace(Vec2());
            mode->checkThunderHit(Vec2(at.x, at.y + 0.3f * monster->getContactSize().height + 10.0f));
        }
        state.SetIterationTime(world.frame());
    }
    world.report();
    state.counters["bossWins"] = ZelqData::getInstance()->getWinBossTimes();
}
BENCHMARK(BM_RunFrameWithChiefAndBossFight)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Ten minutes of a run (36,000 frames) with the hero kept alive: the median and the 99th
// percentile of the frame times, in milliseconds. A run that slows down as it goes shows here.
static void BM_LongRunDefaultStage(benchmark::State& state) {
    constexpr int kFrames = 36000;
    RunWorld world(state, 0);
    if (!world.ok()) return;
    std::vector<double> times;
    times.reserve(kFrames);
    for (auto _ : state) {
        times.clear();
        double total = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            times.push_back(world.frame());
            total += times.back();
        }
        state.SetIterationTime(total);
    }
    world.report();
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["medianMs"] = times[times.size() / 2] * 1e3;
    state.counters["p99Ms"] = times[times.size() * 99 / 100] * 1e3;
    state.counters["maxMs"] = times.back() * 1e3;
}
BENCHMARK(BM_LongRunDefaultStage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
