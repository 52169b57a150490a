// Frame costs of the offscreen (software) renderer.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>

#include "engine/nodes/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

Texture2D* makeTexture(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 200));
    SDL_Rect inner{w / 4, h / 4, w / 2, h / 2};
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    return Texture2D::createWithSurface(s);
}

// 500 textured sprites, rotated and scaled in a spread of ways, most of them semi-transparent.
void addSprites(Scene* scene) {
    Texture2D* textures[] = {makeTexture(64, 64, 200, 60, 40), makeTexture(48, 32, 40, 160, 220),
                             makeTexture(96, 48, 90, 200, 80)};
    for (int i = 0; i < 500; ++i) {
        Sprite* sprite = Sprite::createWithTexture(textures[i % 3]);
        sprite->setPosition(static_cast<float>((i * 97) % 1280), static_cast<float>((i * 53) % 720));
        sprite->setRotation(static_cast<float>((i * 37) % 360));
        sprite->setScale(0.5f + static_cast<float>(i % 5) * 0.25f);
        sprite->setOpacity(static_cast<uint8_t>(155 + i % 100));
        scene->addChild(sprite);
    }
}

// 50 HUD-like labels over the sprites: scores, counters and Chinese captions, a few tinted.
void addLabels(Scene* scene) {
    const char* const captions[] = {"点击任务模式", "金币", "排行榜", "每日任务", "开始游戏"};
    for (int i = 0; i < 50; ++i) {
        const std::string text =
            i % 2 ? "Score " + std::to_string(1000 + i * 137) : std::string(captions[(i / 2) % 5]);
        Label* label = Label::createWithSystemFont(text, "Arial", 24);
        label->setPosition(static_cast<float>(128 + (i % 5) * 256), static_cast<float>(40 + (i / 5) * 70));
        if (i % 7 == 0) label->setColor(Color3B(255, 220, 80));
        if (i % 5 == 0) label->setOpacity(200);
        scene->addChild(label);
    }
}

// `threads` 0: the renderer's own choice (a thread a core, up to 8).
void runFrames(benchmark::State& state, bool withLabels, int threads = 0) {
    testing::Harness harness;
    auto renderer = SdlRenderer::createOffscreen();
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    renderer->setThreadCount(threads);
    Director::getInstance()->setRenderer(renderer.get());
    Scene* scene = Scene::create();
    addSprites(scene);
    if (withLabels) addLabels(scene);
    harness.runScene(scene);  // the first frame uploads the textures and renders the labels' text
    renderer->resetStats();
    for (auto _ : state) harness.step();
    state.counters["drawCalls/frame"] =
        static_cast<double>(renderer->getStats().drawCalls) / renderer->getStats().frames;
    state.counters["threads"] = renderer->getThreadCount();
    Director::getInstance()->setRenderer(nullptr);
}

}  // namespace

// One frame of 500 textured sprites.
static void BM_OffscreenFrame500Sprites(benchmark::State& state) { runFrames(state, false); }
BENCHMARK(BM_OffscreenFrame500Sprites)->Unit(benchmark::kMillisecond);

// The same frame with 50 system-font labels on top (the target's whole scene).
static void BM_OffscreenFrame500Sprites50Labels(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_OffscreenFrame500Sprites50Labels)->Unit(benchmark::kMillisecond);

// The same on the calling thread alone: the cost per core.
static void BM_OffscreenFrame500Sprites50LabelsOneThread(benchmark::State& state) { runFrames(state, true, 1); }
BENCHMARK(BM_OffscreenFrame500Sprites50LabelsOneThread)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
