// The real korvel program in a real window (CI runs it under Xvfb) against a real korvel-server:
// the logo, the loading screen and the hub go by in 600 frames, and the screenshots show them;
// the bundled play gets into the tutorial in real time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../flows/KorvelProcess.h"
#include "../flows/ServerProcess.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif
#ifndef KORVEL_FIRST_PLAY_SCRIPT
#error "the build names the bundled input script in KORVEL_FIRST_PLAY_SCRIPT"
#endif

namespace {

// The pixels of a PNG as RGBA bytes; empty when it cannot be read.
std::vector<unsigned char> pixels(const std::string& path) {
    std::vector<unsigned char> out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)) {
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
            out.insert(out.end(), row, row + rgba->w * 4);
        }
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(loaded);
    return out;
}

// More than one colour: something was drawn.
bool drawn(const std::vector<unsigned char>& image) {
    for (size_t i = 4; i + 3 < image.size(); i += 4)
        if (image[i] != image[0] || image[i + 1] != image[1] || image[i + 2] != image[2]) return true;
    return false;
}

}  // namespace

TEST(KorvelWindow, SixHundredFramesInAWindowShowChangingScreens) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    char pattern[] = "/tmp/korvel-window-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ServerProcess server(KORVEL_SERVER_EXECUTABLE, dir + "/server");
    ASSERT_TRUE(server.ready()) << "korvel-server did not start";

    const korvelprocess::Outcome run = korvelprocess::run(
        {"--renderer", "window", "--frames", "600", "--every", "60", "--screenshots", dir + "/shots", "--data",
         dir + "/data", "--server", server.url()},
        {"KORVEL_MORE_GAME=1"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ran 600 frames"), std::string::npos) << run.output;

    std::set<std::vector<unsigned char>> distinct;
    for (int frame = 60; frame < 600; frame += 60) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", frame);
        SCOPED_TRACE(name);
        const std::vector<unsigned char> image = pixels(dir + "/shots" + name);
        ASSERT_FALSE(image.empty()) << "no screenshot";
        EXPECT_TRUE(drawn(image)) << "a blank screen";
        distinct.insert(image);
    }
    // The logo, then the loading screen (and the opening when the login is quick enough: a window
    // runs in real time, so a busy machine gets less far in 600 frames).
    EXPECT_GE(distinct.size(), 2u);

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// The bundled play in a window, as a person would watch it, in real time: the logo, the guest
// login and the opening into the tutorial and its first talk, within a frame cap (the rest of the
// play is the flow tests' business).
TEST(KorvelWindow, TheBundledPlayReachesTheTutorialInRealTime) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    char pattern[] = "/tmp/korvel-window-play-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ServerProcess server(KORVEL_SERVER_EXECUTABLE, dir + "/server");
    ASSERT_TRUE(server.ready()) << "korvel-server did not start";

    const korvelprocess::Outcome run = korvelprocess::run(
        {"--renderer", "window", "--script", KORVEL_FIRST_PLAY_SCRIPT, "--frames", "2400", "--data", dir + "/data",
         "--server", server.url(), "--report", dir + "/report.json"},
        {"KORVEL_MORE_GAME=1"}, 540);  // real time, slower still in the sanitizer build
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ran 2400 frames"), std::string::npos) << "the cap ends the play" << run.output;
    std::ifstream in(dir + "/report.json");
    Json::Value report;
    ASSERT_TRUE(Json::Reader().parse(in, report)) << run.output;
    const std::string scenes = report["scenes"].toStyledString();
    ASSERT_GE(report["scenes"].size(), 5u) << scenes;
    // The logo, the loading screen, the hub (where the opening plays), the loading screen, the run.
    const int expected[] = {0, 3, 1, 3, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(report["scenes"][i].asInt(), expected[i]) << scenes;
    ASSERT_GE(report["stages"].size(), 1u) << run.output;
    EXPECT_EQ(report["stages"][0].asInt(), 3) << "the tutorial";
    ASSERT_GE(report["dialogNames"].size(), 1u) << run.output;
    EXPECT_EQ(report["dialogNames"][0].asString(), "GuideDescDlg") << "the tutorial's first talk";

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
