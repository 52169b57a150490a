// The first play as scripts/play runs it without a display: the real korvel program replays the
// bundled input script against a real korvel-server on a free loopback port, with a fresh data
// folder, and its report must show each step of the way. A stall anywhere (a missing armature
// event, a dialog nobody can close) ends at the frame cap and fails here, naming where it stopped.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include <memory>

#include "KorvelProcess.h"
#include "ServerProcess.h"
#include "ServerQueries.h"
#include "ShellFlowFixture.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif
#ifndef KORVEL_FIRST_PLAY_SCRIPT
#error "the build names the bundled input script in KORVEL_FIRST_PLAY_SCRIPT"
#endif

namespace {

constexpr int kFrameCap = 20000;  // as scripts/play; the script quits long before
constexpr int kLogo = 0, kHub = 1, kRun = 2, kLoading = 3;

Json::Value readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value value;
    Json::Reader().parse(text.str(), value);
    return value;
}

// One play of the bundled script on a fresh profile against its own fresh korvel-server, in a
// folder of its own (removed by the caller). `seed` empty: the script's fixed seed.
struct Play {
    std::string dir;
    korvelprocess::Outcome outcome;
    Json::Value report;
    std::string serverUrl;
};

Play play(const std::string& seed, bool keepServer, std::unique_ptr<ServerProcess>* server) {
    Play result;
    char pattern[] = "/tmp/korvel-first-play-XXXXXX";
    if (!::mkdtemp(pattern)) return result;
    result.dir = pattern;
    auto own = std::make_unique<ServerProcess>(KORVEL_SERVER_EXECUTABLE, result.dir + "/server");
    if (!own->ready()) return result;
    result.serverUrl = own->url();
    std::vector<std::string> arguments{"--renderer", "null", "--script", KORVEL_FIRST_PLAY_SCRIPT, "--frames",
                                       std::to_string(kFrameCap), "--data", result.dir + "/data", "--server",
                                       own->url(), "--report", result.dir + "/report.json"};
    if (!seed.empty()) arguments.insert(arguments.end(), {"--seed", seed});
    result.outcome = korvelprocess::run(arguments, {"KORVEL_MORE_GAME=1", "KORVEL_RESOURCES=" + shellflow::resourcesDir()});
    result.report = readJson(result.dir + "/report.json");
    if (keepServer) *server = std::move(own);
    return result;
}

void removeDir(const std::string& dir) {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

TEST(FirstPlay, TheBundledScriptPlaysTheTutorialAndAnHonourRunAndQuitsInTheHub) {
    std::unique_ptr<ServerProcess> server;
    const Play first = play("", true, &server);
    const std::string& dir = first.dir;
    ASSERT_TRUE(server) << "korvel-server did not start";
    const korvelprocess::Outcome& run = first.outcome;
    ASSERT_FALSE(run.timedOut) << "korvel did not finish:\n" << run.output;
    ASSERT_EQ(run.status, 0) << run.output;

    const Json::Value& report = first.report;
    ASSERT_TRUE(report.isObject()) << "no report; output:\n" << run.output;
    const std::string where = "stopped in scene " + report["scene"].toStyledString() + "after scenes " +
                              report["scenes"].toStyledString() + "run " + report["run"].toStyledString();
    ASSERT_LT(report["frames"].asInt(), kFrameCap) << "the game stalled: it never quit from the hub; " << where;
    EXPECT_EQ(report["scene"].asInt(), kHub) << where;

    // Logo, guest login, the opening and the tutorial, the hub, the board's honour run, the hub.
    Json::Value expected(Json::arrayValue);
    for (int tag : {kLogo, kLoading, kHub, kLoading, kRun, kHub, kLoading, kRun, kHub}) expected.append(tag);
    EXPECT_EQ(report["scenes"], expected) << where;
    ASSERT_EQ(report["stages"].size(), 2u) << where;
    EXPECT_EQ(report["stages"][0].asInt(), 3) << "the first run is the tutorial";
    const int stage = report["stages"][1].asInt();
    EXPECT_TRUE(stage >= 0 && stage <= 2) << "the honour run plays the stage the training ground drew";
    // The tutorial's nine talks, its reward and result; the hub's arrival (the notice with the pet
    // gift, then the login reward and its display); the board; the revive offer and the result;
    // back in the hub after that first failed run, one gift pack is offered.
    Json::Value dialogs(Json::arrayValue);
    for (int i = 0; i < 9; ++i) dialogs.append(30011);
    for (int id : {30010, 20002, 30008, 40013, 30007, 30010, 20003, 20001, 20002, 40012}) dialogs.append(id);
    EXPECT_EQ(report["dialogs"], dialogs) << where;

    // The honour run ended (the revive declined), was paid and reached the server.
    ASSERT_EQ(report["runs"].size(), 1u) << "one finished run reported to the server; " << where;
    const Json::Value& honour = report["runs"][0];
    EXPECT_EQ(honour["type"].asInt(), 0);
    EXPECT_GT(honour["distance"].asDouble(), 0.0);
    EXPECT_GT(honour["score"].asInt(), 0);
    EXPECT_GE(honour["goldBefore"].asInt(), 1000) << "the tutorial's reward came first";
    const Json::Value& profile = report["profile"];
    EXPECT_EQ(profile["gold"].asInt(), honour["goldBefore"].asInt() + honour["gold"].asInt());
    EXPECT_EQ(profile["strength"].asInt(), 4) << "a new player's 5 stamina points, one spent on the honour run";
    EXPECT_EQ(serverBestScore(server->url(), profile["uid"].asString(), stage + 1), honour["score"].asInt())
        << "the server keeps the run as the player's best on the chapter of the stage played";

    // Frame times in milliseconds, in order (their size is the machine's business, not the test's).
    const Json::Value& times = report["frameTimes"];
    ASSERT_TRUE(times.isObject()) << report.toStyledString();
    for (const char* key : {"p50", "p99", "max"}) EXPECT_TRUE(times[key].isNumeric()) << key;
    EXPECT_GT(times["p50"].asDouble(), 0.0);
    EXPECT_LE(times["p50"].asDouble(), times["p99"].asDouble());
    EXPECT_LE(times["p99"].asDouble(), times["max"].asDouble());

    // The summary a person reads.
    EXPECT_NE(run.output.find("scenes: logo loading hub loading run hub loading run hub"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("slowest frame: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("gold: 0 at the start, " + std::to_string(profile["gold"].asInt()) + " at the end"),
              std::string::npos)
        << run.output;
    removeDir(dir);
}

// The same script and seed on fresh profiles and fresh servers play the same game, frame for
// frame; another seed plays another run.
TEST(FirstPlay, OneSeedReplaysTheSameGameAndAnotherSeedAnotherRun) {
    auto playSeed = [](const std::string& seed) { return play(seed, false, nullptr); };
    auto a = std::async(std::launch::async, playSeed, std::string("5"));
    auto b = std::async(std::launch::async, playSeed, std::string("5"));
    auto c = std::async(std::launch::async, playSeed, std::string("6"));
    const Play first = a.get(), second = b.get(), other = c.get();
    for (const Play* p : {&first, &second, &other}) {
        ASSERT_EQ(p->outcome.status, 0) << p->outcome.output;
        ASSERT_EQ(p->report["runs"].size(), 1u) << p->outcome.output;
    }
    // Everything but the wall time the frames took, down to the frame of the scripted quit.
    Json::Value one = first.report, two = second.report;
    for (Json::Value* report : {&one, &two}) report->removeMember("frameTimes");
    EXPECT_EQ(one, two) << one.toStyledString() << two.toStyledString();
    EXPECT_NE(first.report["runs"][0], other.report["runs"][0]) << first.report["runs"][0].toStyledString();
    for (const Play* p : {&first, &second, &other}) removeDir(p->dir);
}
