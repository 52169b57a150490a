// The desktop host: the start hook of the game. It creates the application object and runs its
// frame loop in a window (60 frames a second, Escape is the back key) or headless as fast as it
// can with a fixed 1/60 s frame time. The renderer comes from KORVEL_RENDERER.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base/AppDelegate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace {

const char* const kUsage =
    "usage: korvel [--frames N] [--help]\n"
    "  --frames N  stop after N frames (default: until the window closes; 600 without a window)\n"
    "  --help      show this text\n"
    "The renderer is chosen by KORVEL_RENDERER: window, offscreen or null.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "korvel: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A whole number of frames, 0 or more.
bool parseFrames(const std::string& text, long* frames) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    *frames = value;
    return true;
}

// Without a setting, a Resources folder where the program starts wins over the build's tree.
void chooseResources() {
#ifdef KORVEL_BUILD_RESOURCES
    const char* set = std::getenv("KORVEL_RESOURCES");
    if (set && *set) return;
    std::error_code ignored;
    if (!std::filesystem::is_directory("Resources", ignored) &&
        std::filesystem::is_directory(KORVEL_BUILD_RESOURCES, ignored))
        engine::FileUtils::getInstance()->setResourceRoot(KORVEL_BUILD_RESOURCES);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--frames" || arg.rfind("--frames=", 0) == 0) {
            std::string value;
            if (arg == "--frames") {
                if (i + 1 >= argc) return usageError("--frames needs a number of frames");
                value = argv[++i];
            } else {
                value = arg.substr(9);
            }
            if (!parseFrames(value, &frames)) return usageError("--frames needs a whole number of frames, not '" + value + "'");
            continue;
        }
        return usageError("unknown option '" + arg + "'");
    }

    chooseResources();
    ELOG_DEBUG("main", "starting the application");
    int status = 0;
    long framesRun = 0;
    {
        AppDelegate app;
        status = app.run(frames);
        framesRun = app.getFramesRun();
    }
    // Engine services the game does not tear down itself: their workers stop before exit.
    engine::TextureCache::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::Director::destroyInstance();
    std::printf("korvel: ran %ld frames\n", framesRun);
    return status;
}
