// One frame of a run on the default, the cave and the forest stage: the generated maps, the null
// renderer and the hero running (kept invincible so the run does not end). Reports the median of
// the repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Resources.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;
using engine::testing::resourcesDir;

static void runStageFrames(benchmark::State& state, int stage) {
    char pattern[] = "/tmp/korvel-bench-run-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string dir = pattern;
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(resourcesDir());
    files->setWritablePath(dir + "/data");
    KeyValueStore::getInstance()->openAt(dir + "/store.sqlite");
    AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>(64));
    {
        engine::testing::Harness harness;
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(stage);
        data->setCurrentRole(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        srand48(1);
        Scene* scene = RushRunScene::createScene();
        auto* run = scene ? dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
        if (!run) {
            state.SkipWithError("the run scene was not built");
            return;
        }
        harness.runScene(scene);
        RushRun* mode = run->rushRun();
        Player* hero = mode ? mode->m_player : nullptr;
        if (!hero) {
            state.SkipWithError("no hero on the stage");
            return;
        }
        // Past the start count-down, so the frames measured are running frames.
        harness.stepSeconds(5.0f);
        long frames = 0;
        for (auto _ : state) {
            if (Player* h = mode->m_player) h->m_isInvincible = true;
            harness.step();
            ++frames;
        }
        state.counters["heroX"] = mode->playerDistance();
        state.counters["elements"] =
            mode->getElementsLayer() ? static_cast<double>(mode->getElementsLayer()->elements().size()) : 0.0;
        state.SetItemsProcessed(frames);
    }
    KeyValueStore::getInstance()->openAt(dir + "/closed.sqlite");
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}
static void BM_RunFrameDefaultStage(benchmark::State& state) { runStageFrames(state, 0); }
static void BM_RunFrameCave(benchmark::State& state) { runStageFrames(state, 1); }
static void BM_RunFrameForest(benchmark::State& state) { runStageFrames(state, 2); }
BENCHMARK(BM_RunFrameDefaultStage)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RunFrameCave)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunFrameForest)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
