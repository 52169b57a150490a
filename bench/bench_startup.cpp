// Launch to the hub: a fresh profile starts the game headless (null renderer, silent audio), logs
// in as a guest against an in-process korvel-server on loopback and reaches the village hub. Each
// iteration forks a child that launches the game as the korvel program does and runs frames until
// the hub is entered; the wall time is from the fork to the child's word that the hub is shown.
// Headless frames do not wait out the logo's and the loading screen's fixed delays (they are frames
// of 1/60 s), so the wall time is the work alone; "frames" is the game time in frames.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base/AppDelegate.h"
#include "Base/SceneManager.h"
#include "engine/testing/Resources.h"
#include "server/LocalServer.h"
#include "server/Options.h"

namespace {

std::string makeTempDir(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    const char* dir = ::mkdtemp(pattern.data());
    return dir ? std::string(dir) : std::string();
}

// In the child: launches the game and writes the frame the hub came on (or -1) to `out`.
[[noreturn]] void launchToHub(int out, const std::string& dataDir, const std::string& server) {
    ::setenv("KORVEL_RENDERER", "null", 1);
    ::setenv("KORVEL_AUDIO", "null", 1);
    ::setenv("KORVEL_MORE_GAME", "1", 1);
    ::setenv("KORVEL_DATA", dataDir.c_str(), 1);
    ::setenv("KORVEL_SERVER", server.c_str(), 1);
    ::setenv("KORVEL_RESOURCES", engine::testing::resourcesDir().c_str(), 1);
    long hubFrame = -1;
    {
        AppDelegate app;
        app.setFrameHook([&](long frame) {
            if (SceneManager::getInstance()->m_curTag == SceneManager::TAG_MAIN) {
                hubFrame = frame;
                app.quit();
            }
        });
        // Word goes out as soon as the hub is on; tearing the game down is not launch time.
        app.run(5000);
        (void)!::write(out, &hubFrame, sizeof(hubFrame));
    }
    ::_exit(0);
}

void BM_LaunchToHub(benchmark::State& state) {
    const std::string dir = makeTempDir("korvel-bench-startup");
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    korvel::server::ServerConfig config;
    config.port = 0;
    config.service.dataDir = dir + "/server";
    config.service.tablesDir = korvel::server::defaultTablesDir();
    std::filesystem::create_directories(config.service.dataDir);
    korvel::server::LocalServer server(config);

    long frames = 0;
    int launch = 0;
    for (auto _ : state) {
        const std::string dataDir = dir + "/client-" + std::to_string(launch++);
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            launchToHub(channel[1], dataDir, server.url());
        }
        ::close(channel[1]);
        long hubFrame = -1;
        const bool told = ::read(channel[0], &hubFrame, sizeof(hubFrame)) == sizeof(hubFrame);
        const auto end = std::chrono::steady_clock::now();
        ::close(channel[0]);
        ::waitpid(child, nullptr, 0);
        if (!told || hubFrame < 0) {
            state.SkipWithError("the hub was not reached");
            break;
        }
        frames = hubFrame;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["frames"] = static_cast<double>(frames);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK(BM_LaunchToHub)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
