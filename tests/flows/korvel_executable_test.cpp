#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ShellFlowFixture.h"

#ifndef KORVEL_EXECUTABLE
#error "the build names the korvel program in KORVEL_EXECUTABLE"
#endif

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the program headless with the null renderer, silent audio and a throw-away data folder.
Outcome runKorvel(const std::string& arguments) {
    char pattern[] = "/tmp/korvel-exe-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) return {};
    const std::string command = "env KORVEL_RENDERER=null KORVEL_AUDIO=null KORVEL_DATA='" + std::string(dir) +
                                "' KORVEL_RESOURCES='" + shellflow::resourcesDir() + "' '" + KORVEL_EXECUTABLE +
                                "' " + arguments + " 2>&1";
    Outcome outcome;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) outcome.output += buffer;
        const int raw = ::pclose(pipe);
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return outcome;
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
                          Case{"--frames 3x", "not '3x'"}}) {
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
