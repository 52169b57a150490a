// Frame costs of the offscreen (software) renderer.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "engine/nodes/Director.h"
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

}  // namespace

// One frame of 500 textured sprites, rotated and scaled in a spread of ways.
static void BM_OffscreenFrame500Sprites(benchmark::State& state) {
    testing::Harness harness;
    auto renderer = SdlRenderer::createOffscreen();
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    Director::getInstance()->setRenderer(renderer.get());
    Texture2D* textures[] = {makeTexture(64, 64, 200, 60, 40), makeTexture(48, 32, 40, 160, 220),
                             makeTexture(96, 48, 90, 200, 80)};
    Scene* scene = Scene::create();
    for (int i = 0; i < 500; ++i) {
        Sprite* sprite = Sprite::createWithTexture(textures[i % 3]);
        sprite->setPosition(static_cast<float>((i * 97) % 1280), static_cast<float>((i * 53) % 720));
        sprite->setRotation(static_cast<float>((i * 37) % 360));
        sprite->setScale(0.5f + static_cast<float>(i % 5) * 0.25f);
        sprite->setOpacity(static_cast<uint8_t>(155 + i % 100));
        scene->addChild(sprite);
    }
    harness.runScene(scene);
    for (auto _ : state) harness.step();
    state.counters["drawCalls/frame"] =
        static_cast<double>(renderer->getStats().drawCalls) / renderer->getStats().frames;
    Director::getInstance()->setRenderer(nullptr);
}
BENCHMARK(BM_OffscreenFrame500Sprites)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
