// Engine frame costs with the null renderer.
#include <benchmark/benchmark.h>

#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

// One frame of a scene of 2,000 nodes, half of them moving with actions.
static void BM_Frame2000Nodes(benchmark::State& state) {
    engine::testing::Harness harness;
    Scene* scene = Scene::create();
    for (int i = 0; i < 2000; ++i) {
        ColorLayer* node = ColorLayer::create(Color4B(200, 100, 50, 255), 16, 16);
        // Fills a grid of 80 columns and 25 rows, 16 apart: node 81 sits at (16, 16).
        node->setPosition(static_cast<float>(i % 80) * 16, static_cast<float>(i / 80) * 16);
        if (i % 2 == 0) {
            // The two moves cancel out, so a node is back at its start every two seconds and never
            // drifts, however many frames run.
            auto* there = MoveBy::create(1.0f, Vec2(50, 0));
            auto* back = MoveBy::create(1.0f, Vec2(-50, 0));
            node->runAction(RepeatForever::create(Sequence::create(there, back, nullptr)));
        }
        scene->addChild(node, i % 7);
    }
    harness.runScene(scene);
    // The scene is built before this loop, so its setup stays out of the timing.
    for (auto _ : state) harness.step();
    // The cast keeps the average fractional instead of dividing whole numbers.
    state.counters["drawCalls/frame"] =
        static_cast<double>(harness.renderer().getStats().drawCalls) / harness.renderer().getStats().frames;
}
BENCHMARK(BM_Frame2000Nodes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
