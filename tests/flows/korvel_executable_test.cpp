#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "KorvelProcess.h"
#include "ShellFlowFixture.h"

namespace {

using korvelprocess::Outcome;

// Runs the program headless with the null renderer and a throw-away data folder; `arguments` are
// separated by spaces.
Outcome runKorvel(const std::string& arguments) {
    char pattern[] = "/tmp/korvel-exe-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) return {};
    std::vector<std::string> split;
    std::istringstream words(arguments);
    for (std::string word; words >> word;) split.push_back(word);
    const Outcome outcome = korvelprocess::run(
        split, {"KORVEL_RENDERER=null", "KORVEL_DATA=" + std::string(dir), "KORVEL_RESOURCES=" + shellflow::resourcesDir()});
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return outcome;
}

std::string makeTempDir() {
    char pattern[] = "/tmp/korvel-exe-out-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? dir : "";
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    return static_cast<bool>(out << text);
}

bool readText(const std::string& path, std::string* text) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

}  // namespace

TEST(KorvelExecutable, RunsHeadlessForTheFramesAskedAndExitsZero) {
    const Outcome run = runKorvel("--frames 30");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ran 30 frames"), std::string::npos) << run.output;
}

TEST(KorvelExecutable, WrongOptionsExitTwoWithAMessage) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    for (const Case& c : {Case{"--bogus", "unknown option '--bogus'"}, Case{"--frames", "--frames needs"},
                          Case{"--frames ten", "not 'ten'"}, Case{"--frames -5", "not '-5'"},
                          Case{"--frames 3x", "not '3x'"}, Case{"--renderer gl", "window, offscreen or null"},
                          Case{"--every 0", "not '0'"}, Case{"--report", "--report needs a value"},
                          Case{"--script /nonexistent/script.txt", "cannot read the script"}, Case{"extra", "unknown option 'extra'"}}) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = runKorvel(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: korvel"), std::string::npos);
    }
}

TEST(KorvelExecutable, HelpExitsZero) {
    const Outcome run = runKorvel("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--frames N"), std::string::npos);
}

TEST(KorvelExecutable, AMalformedScriptLineIsNamedAndExitsTwo) {
    const std::string dir = makeTempDir();
    ASSERT_TRUE(writeText(dir + "/s.txt", "10 tap 1 2\n# fine\n\n20 jump 3 4\n"));
    const Outcome run = runKorvel("--script " + dir + "/s.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("s.txt:4: expected"), std::string::npos) << run.output;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(KorvelExecutable, ReportAndScreenshotsAreWrittenAtTheFramesAsked) {
    const std::string dir = makeTempDir();
    const Outcome run = runKorvel("--renderer offscreen --frames 130 --every 60 --screenshots " + dir + "/shots --report " +
                                  dir + "/report.json --server http://127.0.0.1:1");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string text;
    ASSERT_TRUE(readText(dir + "/report.json", &text));
    Json::Value report;
    ASSERT_TRUE(Json::Reader().parse(text, report)) << text;
    EXPECT_EQ(report["frames"].asInt(), 130);
    EXPECT_EQ(report["scene"].asInt(), 0);  // still on the logo
    ASSERT_TRUE(report["scenes"].isArray());
    EXPECT_EQ(report["scenes"][0].asInt(), 0);
    EXPECT_TRUE(report["profile"].isObject());
    EXPECT_TRUE(report["profile"].isMember("strength"));
    EXPECT_TRUE(report["run"].isNull());
    for (const char* shot : {"/shots/frame-000060.png", "/shots/frame-000120.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + shot)) << shot;
    EXPECT_FALSE(std::filesystem::exists(dir + "/shots/frame-000000.png"));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
