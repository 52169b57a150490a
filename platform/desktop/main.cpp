// The desktop host. For now it runs the engine demo headless for a number of frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "platform/desktop/DemoScene.h"

namespace {

int usage(const char* message) {
    if (message) std::fprintf(stderr, "korvel: %s\n", message);
    std::fprintf(stderr, "usage: korvel [--frames N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(nullptr);
            return 0;
        }
        if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end || frames < 0) return usage("--frames needs a whole number of frames");
            continue;
        }
        return usage(("unknown option " + arg).c_str());
    }

    engine::NullRenderer renderer;
    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(&renderer);
    director->runWithScene(korvel::createDemoScene());
    const float dt = static_cast<float>(director->getAnimationInterval());
    for (long i = 0; i < frames; ++i) director->mainLoop(dt);

    const engine::Scene* scene = director->getRunningScene();
    std::printf("ran %lu frames (%.2f s of game time) with the null renderer\n", director->getTotalFrames(),
                frames * dt);
    for (const engine::Node* node : scene->getChildren()) {
        if (node->getTag() > 0)
            std::printf("box %d at (%.1f, %.1f)\n", node->getTag(), node->getPositionX(), node->getPositionY());
    }
    std::printf("draw calls: %u in %u frames\n", renderer.getStats().drawCalls, renderer.getStats().frames);
    engine::Director::destroyInstance();
    return 0;
}
