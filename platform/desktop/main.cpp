// The desktop host: the start hook of the game. It creates the application object and runs its
// frame loop in a window (60 frames a second, Escape is the back key) or headless as fast as it
// can with a fixed 1/60 s frame time. Options replay input, save screenshots and write a report.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base/AppDelegate.h"
#include "Base/PayItem.h"
#include "InputScript.h"
#include "RunReport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/nodes/Director.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace {

// Goes to stdout for --help and to stderr after a usage error. An option added to the parsing in
// main needs its line here too.
const char* const kUsage =
    "usage: korvel [options]\n"
    "  --renderer R      window, offscreen or null (default: window with a display, else offscreen)\n"
    "  --frames N        stop after N frames (default: until the window closes; 600 without a window)\n"
    "  --script FILE     replay input: one event a line, \"FRAME tap|press|move|release X Y\"\n"
    "                    in design coordinates, or \"FRAME key back\"; \"wait scene N\",\n"
    "                    \"wait dialog N\" and \"wait run-end\" (each with an optional limit in\n"
    "                    frames) hold the lines after them until the game gets there\n"
    "  --seed N          seed of the game's random draws (default: fixed with --script, else the clock)\n"
    "  --screenshots DIR save an offscreen PNG every --every frames into DIR\n"
    "  --every N         frames between screenshots (default 60)\n"
    "  --report FILE     write a JSON report at exit (scenes, dialogs, frames, frame times, profile, run)\n"
    "  --data DIR        writable directory (the profile store, the avatar cache)\n"
    "  --server URL      base address of the game server\n"
    "  --help            show this text\n"
    "Options set the settings of the same meaning (KORVEL_RENDERER, KORVEL_DATA, KORVEL_SERVER,\n"
    "KORVEL_SEED).\n";

// Returns the exit status, so main can end with "return usageError(...)". Status 2 means the
// program was started wrongly; a failed script or report gives 1.
int usageError(const std::string& message) {
    std::fprintf(stderr, "korvel: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A whole number, signed.
bool parseWhole(const std::string& text, long* value) {
    // strtol would read an empty text as 0 and stop right at its end, which would pass the test
    // below.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol reports a number out of range through errno and does not reset it on success, so an
    // old value would look like a failure.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The end must be the end of the text: "12x" stops at the x and is refused, and "abc" stops at
    // its start. A sign and leading spaces are accepted, and *value is left alone on failure.
    if (errno != 0 || !end || *end != '\0') return false;
    *value = parsed;
    return true;
}

// The first setting with a wrong value, as a message; empty when all are right. The game would
// otherwise replace it silently (a null renderer, an empty Resources tree).
std::string wrongSetting() {
    auto value = [](const char* name) { return engine::settings::get(name, ""); };
    // An unset setting passes, since the default applies then. The names gathered on the way are
    // used in the message only when none of them matched.
    auto oneOf = [&](const char* name, std::initializer_list<const char*> allowed) -> std::string {
        const std::string set = value(name);
        if (set.empty()) return "";
        std::string names;
        for (const char* each : allowed) {
            if (set == each) return "";
            names += names.empty() ? each : std::string(", ") + each;
        }
        return std::string(name) + " is one of " + names + ", not '" + set + "'";
    };
    // With an error code the filesystem calls below do not throw; a path that cannot be looked up
    // simply counts as not being there.
    std::error_code ignored;
    for (const std::string& wrong : {oneOf("KORVEL_RENDERER", {"window", "offscreen", "null"}),
                                     oneOf("KORVEL_AUDIO", {"sdl", "null"}),
                                     oneOf("KORVEL_PAY_RESULT", {"success", "cancel", "error"})})
        if (!wrong.empty()) return wrong;
    const std::string resources = value("KORVEL_RESOURCES");
    if (!resources.empty() && !std::filesystem::is_directory(resources, ignored))
        return "KORVEL_RESOURCES '" + resources + "' is not a folder";
    const std::string data = value("KORVEL_DATA");
    // A data folder that does not exist yet is accepted; only a path taken by something else is
    // wrong.
    if (!data.empty() && std::filesystem::exists(data, ignored) && !std::filesystem::is_directory(data, ignored))
        return "KORVEL_DATA '" + data + "' is not a folder";
    const std::string font = value("KORVEL_FONT");
    if (!font.empty() && !std::filesystem::is_regular_file(font, ignored))
        return "KORVEL_FONT '" + font + "' is not a file";
    const std::string server = value("KORVEL_SERVER");
    // rfind from position 0 can match at the start only, so this is a prefix test. The rest of the
    // address is not looked at.
    if (!server.empty() && server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
        return "KORVEL_SERVER is an http:// or https:// address, not '" + server + "'";
    // Only whether the text parses matters here; the number itself is dropped.
    long number = 0;
    const std::string moreGame = value("KORVEL_MORE_GAME");
    if (!moreGame.empty() && !parseWhole(moreGame, &number))
        return "KORVEL_MORE_GAME is a whole number, not '" + moreGame + "'";
    // The names count from 0, as in KORVEL_BILLING_CODE_0, with one for each pay item.
    for (int i = 0; i < PayItem::COUNT; ++i) {
        const std::string name = "KORVEL_BILLING_CODE_" + std::to_string(i);
        const std::string code = value(name.c_str());
        if (!code.empty() && !PayItem::isBillingCode(code)) return name + " is twelve digits, not '" + code + "'";
    }
    return "";
}

// A scripted run without a seed of its own draws from this one, so it repeats.
const long kScriptSeed = 1;

// frames stays -1 when no limit was given and goes to the application like that. every must not
// become 0, because the frame hook divides by it.
struct Options {
    long frames = -1;
    long every = 60;
    std::string script, screenshots, report;
};

// Without a setting, a Resources folder where the program starts wins over the build's tree.
void chooseResources() {
#ifdef KORVEL_BUILD_RESOURCES
    // Read straight from the environment; a variable set to an empty text counts as unset.
    const char* set = std::getenv("KORVEL_RESOURCES");
    if (set && *set) return;
    std::error_code ignored;
    if (!std::filesystem::is_directory("Resources", ignored) &&
        std::filesystem::is_directory(KORVEL_BUILD_RESOURCES, ignored))
        engine::FileUtils::getInstance()->setResourceRoot(KORVEL_BUILD_RESOURCES);
#endif
}

}  // namespace

// Everything that can be checked beforehand (options, settings, seed, script, folders) is checked
// before the application object exists, so a mistake ends the program without starting the game.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string value;
        const size_t equals = arg.find('=');
        // Both "--frames=10" and "--frames 10" work. The split is at the first equals sign, so
        // "--data=a=b" gives the value "a=b".
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        } else if (i + 1 < argc && arg.rfind("--", 0) == 0) {
            // The next argument is taken whatever it looks like, even if it starts with dashes. An
            // unknown option takes one as well and is refused at the end of the chain.
            value = argv[++i];
        } else if (arg == "--frames" || arg == "--every" || arg == "--renderer" || arg == "--script" ||
                   arg == "--screenshots" || arg == "--report" || arg == "--data" || arg == "--server" ||
                   arg == "--seed") {
            return usageError(arg + " needs a value");
        } else {
            return usageError("unknown option '" + arg + "'");
        }
        if (arg == "--frames" || arg == "--every") {
            long* target = arg == "--frames" ? &options.frames : &options.every;
            // A frame limit of 0 is valid, but a screenshot interval of 0 is not, as it is used as
            // a divisor.
            if (!InputScript::readCount(value, target) || (arg == "--every" && *target == 0))
                return usageError(arg + " needs a whole number of frames, not '" + value + "'");
        } else if (arg == "--renderer") {
            // The value then overwrites the environment variable, so the option wins over an
            // inherited one.
            if (value != "window" && value != "offscreen" && value != "null")
                return usageError("--renderer is window, offscreen or null, not '" + value + "'");
            ::setenv("KORVEL_RENDERER", value.c_str(), 1);
        } else if (arg == "--data" || arg == "--server" || arg == "--seed") {
            if (value.empty()) return usageError(arg + " needs a value");
            ::setenv(arg == "--data" ? "KORVEL_DATA" : arg == "--server" ? "KORVEL_SERVER" : "KORVEL_SEED",
                     value.c_str(), 1);
        } else if (arg == "--script" || arg == "--screenshots" || arg == "--report") {
            // "--report=" gets here with an empty value. An empty path stands for "not asked for"
            // in the options, so it would be ignored without a word.
            if (value.empty()) return usageError(arg + " needs a value");
            (arg == "--script" ? options.script : arg == "--report" ? options.report : options.screenshots) = value;
        } else {
            return usageError("unknown option '" + arg + "'");
        }
    }

    // Has to come after the loop: the options have put their values into the settings by then, so
    // both sources go through the same checks.
    const std::string wrong = wrongSetting();
    if (!wrong.empty()) {
        std::fprintf(stderr, "korvel: %s\n", wrong.c_str());
        return 2;
    }
    const std::string seedText = engine::settings::get("KORVEL_SEED", "");
    // "--seed 7" draws from 7, a script without a seed from kScriptSeed, and with neither the
    // clock decides. An explicit seed counts without a script too.
    long seed = kScriptSeed;
    if (!seedText.empty() && !parseWhole(seedText, &seed))
        return usageError("the seed (--seed, KORVEL_SEED) is a whole number, not '" + seedText + "'");
    if (!seedText.empty() || !options.script.empty()) {
        engine::Random::setReplaySeed(seed);
        engine::Random::seed(seed);
    } else {
        engine::Random::seedFromClock();
    }

    // Without --script this keeps its initial state, a single segment with no events and no wait,
    // so the frame hook can call apply either way.
    InputScript script;
    if (!options.script.empty()) {
        std::string error;
        if (!script.load(options.script, &error)) return usageError(error);
    }
    if (!options.screenshots.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(options.screenshots, failed);
        // The error code is tested and not the return value, which is also false when the folder
        // already exists.
        if (failed) return usageError("cannot make the screenshot folder '" + options.screenshots + "'");
    }

    chooseResources();
    std::error_code ignored;
    // Read after chooseResources, which may have just changed it.
    const std::string root = engine::FileUtils::getInstance()->getResourceRoot();
    if (!std::filesystem::is_directory(root, ignored)) {
        std::fprintf(stderr, "korvel: no Resources folder at '%s' (set KORVEL_RESOURCES)\n", root.c_str());
        return 2;
    }
    ELOG_DEBUG("main", "starting the application");
    int status = 0;
    long framesRun = 0;
    // Declared outside the block so that it outlives the application; it is written and printed
    // after the teardown.
    RunReport report;
    {
        AppDelegate app;
        report.watchRuns();
        bool scriptFailed = false;
        app.setFrameHook([&](long frame) {
            // Sampled first, because apply compares the waits with this progress. The clock starts
            // last, so neither the sampling nor the input counts as frame time.
            report.sample(frame);
            std::string error;
            // After a failure the script is not applied again, so the message appears once even if
            // more frames run before the application stops.
            if (!scriptFailed && !script.apply(frame, report.progress(), &error)) {
                std::fprintf(stderr, "korvel: %s\n", error.c_str());
                scriptFailed = true;
                app.quit();
            }
            report.frameStarts();
        });
        app.setFrameDoneHook([&](long framesRun, bool last) {
            // This count includes the frame just done, so it is 1 after frame 0; the report
            // numbers frames from 0.
            report.frameEnds(framesRun - 1);
            // With an interval of 60 the pictures come after 60, 120 and so on, and the last frame
            // is saved even when the run stops at 150.
            if (options.screenshots.empty() || (framesRun % options.every != 0 && !last)) return;
            char name[32];
            // Padded to six digits so that the files sort by frame, as in "/frame-000060.png". The
            // leading slash joins it to the folder.
            std::snprintf(name, sizeof(name), "/frame-%06ld.png", framesRun);
            if (!engine::Director::getInstance()->saveScreenshot(options.screenshots + name))
                engine::logOnce("korvel-screenshot", engine::LogLevel::Warn, "main",
                                "screenshots need the offscreen or window renderer");
        });
        // Runs the whole game; what follows in this block happens after the loop has ended.
        status = app.run(options.frames);
        // A status the application set itself is kept; a failed script only turns success into
        // failure.
        if (scriptFailed && status == 0) status = 1;
        const std::string waiting = script.waiting();
        // Just a note: a run that stops at its frame limit during a wait keeps its status. When
        // the script failed, its own message has been printed already.
        if (!scriptFailed && !waiting.empty())
            std::fprintf(stderr, "korvel: stopped while the script waited for %s\n", waiting.c_str());
        // Copied out because the application object is gone at the end of the block.
        framesRun = app.getFramesRun();  // the scenes are gone now: the report keeps the last sample
    }
    // Engine services the game does not tear down itself: their workers stop before exit.
    engine::TextureCache::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::Director::destroyInstance();
    // Closed last: the close checkpoints, so UserDefault.sqlite alone holds every value.
    engine::KeyValueStore::destroyInstance();
    // A failed report changes a status of 0 only, and the summary below is printed all the same.
    if (!options.report.empty() && !report.write(options.report, framesRun)) {
        std::fprintf(stderr, "korvel: cannot write the report '%s'\n", options.report.c_str());
        if (status == 0) status = 1;
    }
    std::printf("korvel: ran %ld frames\n%s", framesRun, report.summary().c_str());
    return status;
}
