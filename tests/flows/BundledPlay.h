#pragma once
// The bundled input script as scripts/play plays it without a display: the real korvel program
// replays it against its own fresh korvel-server on a free loopback port, with a fresh data folder
// and the desktop billing host answering success. A stall anywhere (a missing armature event, a
// dialog nobody can close) runs a wait out or ends at the frame cap, and the report says where.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "KorvelProcess.h"
#include "ServerProcess.h"
#include "ShellFlowFixture.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif
#ifndef KORVEL_FIRST_PLAY_SCRIPT
#error "the build names the bundled input script in KORVEL_FIRST_PLAY_SCRIPT"
#endif

namespace bundledplay {

constexpr int kFrameCap = 60000;  // as scripts/play; the script quits long before
// Wall time a play may take: the whole play in the sanitizer build on a loaded machine.
constexpr int kTimeLimitSeconds = 540;

inline Json::Value readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value value;
    Json::Reader().parse(text.str(), value);
    return value;
}

inline void removeDir(const std::string& dir) {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

struct Play {
    std::string dir;  // removed by the caller
    korvelprocess::Outcome outcome;
    Json::Value report;
    std::unique_ptr<ServerProcess> server;  // still running, for questions about what it kept
};

// Runs korvel with `arguments` plus the data folder, server and report of `play` (the report is
// read into it).
inline void runKorvel(Play* play, const std::vector<std::string>& arguments, const std::string& report) {
    std::vector<std::string> all{"--renderer", "null", "--frames", std::to_string(kFrameCap), "--data",
                                 play->dir + "/data", "--server", play->server->url(), "--report", report};
    all.insert(all.end(), arguments.begin(), arguments.end());
    play->outcome = korvelprocess::run(
        all, {"KORVEL_MORE_GAME=1", "KORVEL_PAY_RESULT=success", "KORVEL_RESOURCES=" + shellflow::resourcesDir()},
        kTimeLimitSeconds);
    play->report = readJson(report);
}

// The script's first part: its lines up to the line that says so, then the back key in the hub.
inline std::string firstPart(const std::string& dir) {
    std::ifstream in(KORVEL_FIRST_PLAY_SCRIPT);
    std::ofstream out(dir + "/first-part.txt");
    for (std::string line; std::getline(in, line) && line.rfind("# The first part ends here", 0) != 0;)
        out << line << "\n";
    out << "120 key back\n";
    return dir + "/first-part.txt";
}

// One play of the bundled script (or only its first part) on a fresh profile and server. `seed`
// empty: the fixed seed of scripted runs.
inline Play play(const std::string& seed, bool wholeScript) {
    Play result;
    char pattern[] = "/tmp/korvel-play-XXXXXX";
    if (!::mkdtemp(pattern)) return result;
    result.dir = pattern;
    result.server = std::make_unique<ServerProcess>(KORVEL_SERVER_EXECUTABLE, result.dir + "/server");
    if (!result.server->ready()) {
        result.server.reset();
        return result;
    }
    std::vector<std::string> arguments{"--script", wholeScript ? KORVEL_FIRST_PLAY_SCRIPT : firstPart(result.dir)};
    if (!seed.empty()) arguments.insert(arguments.end(), {"--seed", seed});
    runKorvel(&result, arguments, result.dir + "/report.json");
    return result;
}

}  // namespace bundledplay
