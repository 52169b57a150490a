/*
 * Starts the korvel program as a separate process and judges it by its exit status, its output and
 * the files it leaves. The tests go through runKorvel, which gives each run a fresh data folder
 * and deletes it once the run is over, so no saved state passes from one run to the next. Tests
 * that need files of their own, such as scripts, a report or screenshots, make a second folder
 * with makeTempDir and remove it at the end. Expected messages are matched as substrings, so the
 * wording around them is free to change.
 */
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
// `settings` (NAME=VALUE) come after the defaults and win over them.
Outcome runKorvel(const std::string& arguments, const std::vector<std::string>& settings = {}) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal. The returned pointer points into this array.
    char pattern[] = "/tmp/korvel-exe-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    // Without a folder nothing is started, and the caller gets a value-initialised Outcome.
    if (!dir) return {};
    std::vector<std::string> split;
    std::istringstream words(arguments);
    // Splitting is on whitespace with no quoting: "--frames 30" becomes two arguments, and a path
    // with a space in it would be torn apart.
    for (std::string word; words >> word;) split.push_back(word);
    std::vector<std::string> environment{"KORVEL_RENDERER=null", "KORVEL_DATA=" + std::string(dir),
                                         "KORVEL_RESOURCES=" + shellflow::resourcesDir()};
    environment.insert(environment.end(), settings.begin(), settings.end());
    const Outcome outcome = korvelprocess::run(split, environment);
    // With an error_code, remove_all reports a failed clean-up through it instead of throwing, so
    // leftovers in /tmp do not fail a test. The outcome has already been taken, but the data
    // folder itself cannot be inspected by the caller.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return outcome;
}

// The caller owns the folder and removes it. The name is returned as a string because the array it
// was built in ends with this function; a failed mkdtemp gives an empty string.
std::string makeTempDir() {
    char pattern[] = "/tmp/korvel-exe-out-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? dir : "";
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    // A file that could not be opened leaves the stream failed, so this one test covers both
    // opening and inserting. The stream closes on return, before the caller starts the program
    // that reads the file.
    return static_cast<bool>(out << text);
}

bool readText(const std::string& path, std::string* text) {
    std::ifstream in(path);
    // On failure the caller's string keeps its old content.
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    // An empty file also counts as read and yields an empty string.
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
    // The cases cover a missing value, a value of the wrong kind, one out of range, an unusable
    // script path and a stray word. "3x" must be refused whole and not read as 3.
    for (const Case& c : {Case{"--bogus", "unknown option '--bogus'"}, Case{"--frames", "--frames needs"},
                          Case{"--frames ten", "not 'ten'"}, Case{"--frames -5", "not '-5'"},
                          Case{"--frames 3x", "not '3x'"}, Case{"--renderer gl", "window, offscreen or null"},
                          Case{"--every 0", "not '0'"}, Case{"--report", "--report needs a value"},
                          Case{"--script /nonexistent/script.txt", "cannot read the script"},
                          Case{"--script /tmp", "is a folder"}, Case{"--seed", "--seed needs"},
                          Case{"--seed 1.5", "is a whole number, not '1.5'"},
                          Case{"extra", "unknown option 'extra'"}}) {
        // The same checks run for every case, so the trace tells which arguments a failure belongs
        // to.
        SCOPED_TRACE(c.arguments);
        const Outcome run = runKorvel(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: korvel"), std::string::npos);
    }
}

TEST(KorvelExecutable, AWrongSettingStopsTheProgramWithExitTwo) {
    struct Case {
        const char* setting;
        const char* message;
    };
    // Each setting is appended after runKorvel's defaults, so KORVEL_RENDERER=bogus takes the
    // place of the null renderer for that run. The other cases keep the default renderer.
    for (const Case& c : {Case{"KORVEL_RENDERER=bogus", "KORVEL_RENDERER is one of window, offscreen, null, not 'bogus'"},
                          Case{"KORVEL_AUDIO=alsa", "KORVEL_AUDIO is one of sdl, null, not 'alsa'"},
                          Case{"KORVEL_RESOURCES=/nonexistent/Resources", "KORVEL_RESOURCES '/nonexistent/Resources' is not a folder"},
                          Case{"KORVEL_DATA=/etc/passwd", "KORVEL_DATA '/etc/passwd' is not a folder"},
                          Case{"KORVEL_FONT=/nonexistent.ttf", "KORVEL_FONT '/nonexistent.ttf' is not a file"},
                          Case{"KORVEL_SERVER=127.0.0.1:8081", "KORVEL_SERVER is an http:// or https:// address"},
                          Case{"KORVEL_SEED=abc", "is a whole number, not 'abc'"},
                          Case{"KORVEL_MORE_GAME=yes", "KORVEL_MORE_GAME is a whole number"},
                          Case{"KORVEL_PAY_RESULT=ok", "KORVEL_PAY_RESULT is one of success, cancel, error"},
                          Case{"KORVEL_BILLING_CODE_3=123", "KORVEL_BILLING_CODE_3 is twelve digits, not '123'"}}) {
        SCOPED_TRACE(c.setting);
        const Outcome run = runKorvel("--frames 5", {c.setting});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The frame count here must match the --frames 5 above, or this check could no longer
        // notice a program that complained and then played anyway.
        EXPECT_EQ(run.output.find("ran 5 frames"), std::string::npos) << "it did not play";
    }
}

// Asking for help is a success, unlike the wrong options above, which also print the usage but
// exit with 2.
TEST(KorvelExecutable, HelpExitsZero) {
    const Outcome run = runKorvel("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--frames N"), std::string::npos);
}

TEST(KorvelExecutable, AMalformedScriptLineIsNamedAndExitsTwo) {
    const std::string dir = makeTempDir();
    for (const char* bad : {"20 jump 3 4", "wait", "wait scene", "wait scene hub", "wait dialog -3", "wait forever",
                            "wait run-end 0", "wait run-end 10 20", "wait scene 1 ten", "-5 tap 1 2"}) {
        SCOPED_TRACE(bad);
        // The bad line is always the fifth: a tap, a comment, a valid wait and a blank line come
        // before it. The expected "s.txt:5:" therefore also proves that comments and blank lines
        // are counted.
        ASSERT_TRUE(writeText(dir + "/s.txt", std::string("10 tap 1 2\n# fine\nwait scene 1 600\n\n") + bad + "\n"));
        const Outcome run = runKorvel("--script " + dir + "/s.txt");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("s.txt:5: expected"), std::string::npos) << run.output;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Without a server the logo hands over to the loading screen at frame 301 and no dialog opens.
TEST(KorvelExecutable, AScriptWaitIsMetOrFailsNamingWhatItWaitedFor) {
    const std::string dir = makeTempDir();
    struct Case {
        const char* script;
        // 0 when the waits are met and also when the frames run out during a wait; 1 when a wait
        // reaches its own limit.
        int status;
        const char* message;  // null: none of the three
    };
    // The loading screen, scene 3, comes at frame 301, inside the limit of 400. The dialog wait
    // then gives up about 50 frames later, near 351, still within the 450 frames of the run. The
    // last wait has no limit, so the run ends first.
    for (const Case& c : {Case{"wait scene 3 400\n0 key back\n", 0, nullptr},
                          Case{"wait scene 3 400\nwait dialog 20002 50\n", 1,
                               "korvel: waited 50 frames for dialog 20002 (GameResultDialog), "},
                          Case{"wait run-end\n", 0, "korvel: stopped while the script waited for the end of a run, "}}) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(writeText(dir + "/s.txt", c.script));
        const Outcome run = runKorvel("--frames 450 --server http://127.0.0.1:1 --script " + dir + "/s.txt");
        EXPECT_EQ(run.status, c.status) << run.output;
        if (c.message) {
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        } else {
            // Both messages above contain "waited", so its absence rules out either of them.
            EXPECT_EQ(run.output.find("waited"), std::string::npos) << run.output;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(KorvelExecutable, ReportAndScreenshotsAreWrittenAtTheFramesAsked) {
    const std::string dir = makeTempDir();
    // 130 is not a multiple of 60, so the last frame's picture is told apart from the regular ones
    // at 60 and 120. It is also well before frame 301, which keeps the run on the logo.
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
    // JsonCpp gives null for a missing member too, so this holds whether the report writes a null
    // or leaves the member out.
    EXPECT_TRUE(report["run"].isNull());
    // Every 60 frames and the last one.
    for (const char* shot : {"/shots/frame-000060.png", "/shots/frame-000120.png", "/shots/frame-000130.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + shot)) << shot;
    // Frame 0 divides by 60 as well, yet no picture is expected for it.
    EXPECT_FALSE(std::filesystem::exists(dir + "/shots/frame-000000.png"));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
