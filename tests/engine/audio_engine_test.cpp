/*
 * Tests the AudioEngine singleton twice: over a back end that merely records calls, where exact
 * arguments and states can be compared, and over the SDL_mixer back end with SDL's dummy driver
 * and tones generated on the spot. Each fixture moves a back end into the engine, keeps a raw
 * pointer to inspect it, drives it through the engine's own calls and destroys the engine
 * afterwards, so the next test builds a new one. Helpers supply a temporary directory, restore
 * environment variables and capture log lines. Where no OGG encoder or dummy driver is available,
 * the cases that need it are skipped instead of failing.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <ftw.h>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

using engine::AudioCall;
using engine::AudioEngine;
using engine::PlaybackState;
using engine::RecordingAudioBackend;
using engine::SdlAudioBackend;
using Kind = AudioCall::Kind;

namespace {

// Callback for nftw. remove() handles both files and empty directories, and a nonzero result ends
// the walk early.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Owns a fresh directory for one test and deletes it, with whatever the test wrote there, on
// destruction.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korvel-audio-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // After a failed mkdtemp the path stays empty, which tells the destructor that there is
        // nothing to delete.
        if (made) m_path = made;
    }
    ~TempDir() {
        // FTW_DEPTH visits the contents before their directory, as remove() fails on a directory
        // that is not empty. FTW_PHYS does not follow symbolic links, so the walk cannot leave the
        // tree. 16 caps the directories held open at once.
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    // Builds the path and creates nothing.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Changes environment variables and puts back the values they had before, including "not set at
// all", when it goes out of scope.
class ScopedEnv {
public:
    void set(const char* name, const std::optional<std::string>& value) {
        // Saves on the first change of a name only. SdlAudioTest sets SDL_AUDIODRIVER to "dummy"
        // and one test then sets it again; saving both times would restore "dummy" instead of the
        // original.
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            // Copied at once, because the pointer from getenv may go stale with the setenv below.
            // nullopt stands for an unset variable, which differs from one set to an empty string.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        for (const auto& entry : m_saved) {
            if (entry.second) ::setenv(entry.first.c_str(), entry.second->c_str(), 1);
            else ::unsetenv(entry.first.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Collects the audio log lines while it lives.
class AudioLog {
public:
    // The sink captures this, so the object must stay where it is until the destructor replaces
    // the sink.
    AudioLog() {
        engine::setLogSink([this](engine::LogLevel, const std::string& tag, const std::string& message) {
            // Other tags are dropped, so that lines().size() can be compared with an exact number
            // of audio messages.
            if (tag == "audio") m_lines.push_back(message);
        });
    }
    ~AudioLog() { engine::setLogSink({}); }
    int countMentioning(const std::string& text) const {
        int n = 0;
        // Adds 0 or 1 for each line, so a line that holds the text twice still counts once.
        for (const std::string& line : m_lines) n += line.find(text) != std::string::npos;
        return n;
    }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// Names that no earlier test in this process can have logged already.
std::string uniqueName(const std::string& stem) {
    // Lives as long as the process, so repeated runs under --gtest_repeat get new names too:
    // "bogus" in process 4242 could give bogus-4242-1 and later bogus-4242-5.
    static int counter = 0;
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

bool writeFile(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result matters as well, since buffered data may fail to reach the disk only at this
    // point.
    return std::fclose(f) == 0 && ok;
}

constexpr int kRate = 22050;
// A quarter of a second: 22050 / 4 gives 5512 in integer division.
constexpr int kSamples = kRate / 4;

// Sample i of a 440 Hz sine, about 50 samples to a cycle. The 0.3 amplitude peaks near 9830 once
// scaled by 32767, well inside 16 bits. Both file writers use it, so the WAV and OGG fixtures
// carry the same sound.
float tone(int i) { return 0.3f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / kRate); }

// 16-bit mono PCM.
bool writeWav(const std::string& path) {
    std::string data;
    // Appends the low bytes of value, least significant first, as RIFF requires. put(22050, 4)
    // writes 22 56 00 00 in hex.
    auto put = [&data](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    // Two bytes for each mono sample: 5512 * 2 = 11024.
    const uint32_t bytes = kSamples * 2;
    data += "RIFF";
    // The RIFF size counts what follows this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the
    // data chunk's header, then the samples. Here that is 36 + 11024 = 11060.
    put(36 + bytes, 4);
    data += "WAVEfmt ";
    // Length of the fmt fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    // Bytes per second, then bytes per frame and bits per sample. The three must agree with each
    // other: 22050 frames of 2 bytes make 44100.
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    data += "data";
    put(bytes, 4);
    // Goes through int16_t to keep the sign and then uint16_t to get its bit pattern: -1 becomes
    // 0xffff and is written as ff ff.
    for (int i = 0; i < kSamples; ++i) put(static_cast<uint16_t>(static_cast<int16_t>(tone(i) * 32767.0f)), 2);
    return writeFile(path, data);
}

// libvorbisenc is installed with SDL_mixer's own dependencies, but the tests do not link it, so it
// is looked up at run time; without it the OGG case is skipped.
#define KORVEL_VORBIS_FUNCTIONS(X)                                                                              \
    X(vorbis_info_init) X(vorbis_encode_init_vbr) X(vorbis_comment_init) X(vorbis_analysis_init)                 \
    X(vorbis_block_init) X(vorbis_analysis_headerout) X(vorbis_analysis_buffer) X(vorbis_analysis_wrote)         \
    X(vorbis_analysis_blockout) X(vorbis_analysis) X(vorbis_bitrate_addblock) X(vorbis_bitrate_flushpacket)      \
    X(vorbis_block_clear) X(vorbis_dsp_clear) X(vorbis_comment_clear) X(vorbis_info_clear) X(ogg_stream_init)    \
    X(ogg_stream_packetin) X(ogg_stream_pageout) X(ogg_stream_flush) X(ogg_stream_clear)

// Holds one pointer for each function in the list above, under the function's own name. The list
// is expanded twice, to declare the pointers and to look them up, so a new function needs adding
// in that one place. ok is true only if the library and all the symbols were found; check it
// before using a pointer.
struct Vorbis {
// decltype takes the signature from the header without using the function itself, so nothing has
// to be linked. The :: is needed because the member has the same name.
#define KORVEL_DECLARE(name) decltype(&::name) name = nullptr;
    KORVEL_VORBIS_FUNCTIONS(KORVEL_DECLARE)
#undef KORVEL_DECLARE
    bool ok = false;

    Vorbis() {
        // dlsym on this handle also searches the library's dependencies, which is how the plain
        // vorbis_ and ogg_ functions are found. The handle stays open, since the pointers are
        // valid only while the library is loaded.
        void* lib = ::dlopen("libvorbisenc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        ok = true;
// Once one lookup fails, && skips the rest: ok stays false and the later pointers stay null.
#define KORVEL_LOOKUP(name) ok = ok && (name = reinterpret_cast<decltype(name)>(::dlsym(lib, #name))) != nullptr;
        KORVEL_VORBIS_FUNCTIONS(KORVEL_LOOKUP)
#undef KORVEL_LOOKUP
    }
};

// Encodes the test tone as a mono OGG file. Returns false if the library is absent, the encoder
// rejects the settings or the file cannot be written; fixture() turns that into an empty path and
// the test is skipped.
bool writeOgg(const std::string& path) {
    // Static, so the library is looked up once for the whole process.
    static const Vorbis v;
    if (!v.ok) return false;
    vorbis_info info;
    v.vorbis_info_init(&info);
    // One channel, variable bit rate at a low quality of 0.1, which is enough for a tone that is
    // never listened to.
    if (v.vorbis_encode_init_vbr(&info, 1, kRate, 0.1f) != 0) {
        v.vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    v.vorbis_comment_init(&comment);
    // Each step builds on the one before: the analysis state refers to info and the block refers
    // to the analysis state, so info must outlive both.
    v.vorbis_analysis_init(&dsp, &info);
    v.vorbis_block_init(&dsp, &block);
    // The 1 is the stream's serial number. It has to tell apart streams within one file, and this
    // file has just one.
    v.ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    // Moves finished pages from the stream into out. pageout gives a page only when enough data
    // has gathered, while flush also forces out a part-filled one. The page points into memory
    // owned by the stream, so it is copied before the next call.
    auto drain = [&](bool flush) {
        while (flush ? v.ogg_stream_flush(&stream, &page) : v.ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    ogg_packet header, commentHeader, codeHeader;
    // Makes the three header packets. A decoder expects them first and in this order:
    // identification, comment, codebooks.
    v.vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    v.ogg_stream_packetin(&stream, &header);
    v.ogg_stream_packetin(&stream, &commentHeader);
    v.ogg_stream_packetin(&stream, &codeHeader);
    drain(true);  // the headers must stand on pages of their own

    // The encoder lends this buffer, one array per channel; wrote() then tells it how many samples
    // were filled in.
    float** buffer = v.vorbis_analysis_buffer(&dsp, kSamples);
    for (int i = 0; i < kSamples; ++i) buffer[0][i] = tone(i);
    v.vorbis_analysis_wrote(&dsp, kSamples);
    // A count of zero marks the end of the input. Without it the encoder would go on waiting for
    // more samples and hold back the last blocks.
    v.vorbis_analysis_wrote(&dsp, 0);
    // Each block is analysed, handed to the bit rate stage and collected from there as packets.
    // That is why vorbis_analysis gets no packet of its own to fill.
    while (v.vorbis_analysis_blockout(&dsp, &block) == 1) {
        v.vorbis_analysis(&block, nullptr);
        v.vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (v.vorbis_bitrate_flushpacket(&dsp, &packet)) {
            v.ogg_stream_packetin(&stream, &packet);
            drain(false);
        }
    }
    // Forces out what pageout may still be holding, so the file does not lose its tail.
    drain(true);

    // Torn down in the reverse of the order of setup, with info last because the analysis state
    // refers to it.
    v.ogg_stream_clear(&stream);
    v.vorbis_block_clear(&block);
    v.vorbis_dsp_clear(&dsp);
    v.vorbis_comment_clear(&comment);
    v.vorbis_info_clear(&info);
    return writeFile(path, out);
}

// ---- The engine over the recording back end ----

class RecordingAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, as the engine owns the back end from then on. rec is good only
        // while the engine keeps this back end, so a test that installs another needs its own
        // pointer.
        rec = backend.get();
        audio()->setBackend(std::move(backend));
    }
    // The engine is a singleton, so without this its volumes and running effects would reach the
    // next test. VolumesCarryOverToANewBackend, for one, expects an untouched effects volume of 1.
    void TearDown() override { AudioEngine::destroyInstance(); }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }

    RecordingAudioBackend* rec = nullptr;
};

TEST_F(RecordingAudioTest, PlayRecordsTheCallWithTheResolvedPath) {
    // None of these arguments equals its default, and pitch, pan and gain all differ, so a swapped
    // or dropped argument shows up below.
    const unsigned int loop = audio()->playEffect("sound/3.ogg", true, 1.5f, -0.5f, 0.25f);
    const unsigned int once = audio()->playEffect("sound/4.ogg");
    EXPECT_NE(loop, 0u);
    EXPECT_NE(once, 0u);
    EXPECT_NE(loop, once);

    const std::vector<AudioCall> plays = rec->callsOf(Kind::PlayEffect);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].file, "sound/3.ogg");
    // Asks FileUtils for the expected path, so the check does not depend on where the search paths
    // point.
    EXPECT_EQ(plays[0].path, engine::FileUtils::getInstance()->fullPathForFilename("sound/3.ogg"));
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.5f);
    EXPECT_FLOAT_EQ(plays[0].pan, -0.5f);
    EXPECT_FLOAT_EQ(plays[0].gain, 0.25f);
    EXPECT_EQ(plays[0].id, loop);
    // The defaults the game relies on when it names only the file.
    EXPECT_FALSE(plays[1].loop);
    EXPECT_FLOAT_EQ(plays[1].pitch, 1.0f);
    EXPECT_FLOAT_EQ(plays[1].pan, 0.0f);
    EXPECT_FLOAT_EQ(plays[1].gain, 1.0f);

    // A loop keeps playing; a one-shot is over at once here.
    EXPECT_EQ(audio()->getEffectState(loop), PlaybackState::Playing);
    EXPECT_EQ(audio()->getEffectState(once), PlaybackState::Stopped);

    // An empty name yields id 0 and never reaches the recorder, whose count stays at 2.
    EXPECT_EQ(audio()->playEffect(""), 0u);
    EXPECT_EQ(rec->callsOf(Kind::PlayEffect).size(), 2u);
}

TEST_F(RecordingAudioTest, UnloadStopsEveryInstanceOfThatFileOnly) {
    const unsigned int run1 = audio()->playEffect("sound/1.ogg", true);
    const unsigned int run2 = audio()->playEffect("sound/1.ogg", true);
    const unsigned int wind = audio()->playEffect("sound/2.ogg", true);
    // One of the two instances is paused, to show that unloading ends paused ones as well as
    // playing ones.
    audio()->pauseEffect(run2);

    audio()->unloadEffect("sound/1.ogg");
    EXPECT_EQ(audio()->getEffectState(run1), PlaybackState::Stopped);
    EXPECT_EQ(audio()->getEffectState(run2), PlaybackState::Stopped);
    EXPECT_EQ(audio()->getEffectState(wind), PlaybackState::Playing);
    ASSERT_EQ(rec->activeEffects().size(), 1u);
    EXPECT_EQ(rec->activeEffects()[0].file, "sound/2.ogg");

    // Unloading is not a ban: the next play starts a fresh instance.
    const unsigned int again = audio()->playEffect("sound/1.ogg", true);
    EXPECT_EQ(audio()->getEffectState(again), PlaybackState::Playing);
    EXPECT_NE(again, run1);
    EXPECT_NE(again, run2);
}

TEST_F(RecordingAudioTest, PauseResumeAndStopAll) {
    const unsigned int a = audio()->playEffect("sound/1.ogg", true);
    const unsigned int b = audio()->playEffect("sound/2.ogg", true);
    // Asks the engine again at each call, so every comparison sees the states of that moment.
    auto states = [&] { return std::make_pair(audio()->getEffectState(a), audio()->getEffectState(b)); };
    using P = std::pair<PlaybackState, PlaybackState>;

    audio()->pauseEffect(a);
    EXPECT_EQ(states(), P(PlaybackState::Paused, PlaybackState::Playing));
    audio()->pauseAllEffects();
    EXPECT_EQ(states(), P(PlaybackState::Paused, PlaybackState::Paused));
    audio()->resumeEffect(b);
    EXPECT_EQ(states(), P(PlaybackState::Paused, PlaybackState::Playing));
    // resumeAll also wakes the one paused on its own before.
    audio()->resumeAllEffects();
    EXPECT_EQ(states(), P(PlaybackState::Playing, PlaybackState::Playing));

    audio()->stopEffect(a);
    EXPECT_EQ(states(), P(PlaybackState::Stopped, PlaybackState::Playing));
    // Ended and never-issued ids are harmless.
    audio()->stopEffect(a);
    // 0 is what a failed play returns, so a caller may pass its result on here without checking
    // it.
    audio()->stopEffect(0);
    audio()->resumeEffect(a);
    EXPECT_EQ(states(), P(PlaybackState::Stopped, PlaybackState::Playing));

    audio()->stopAllEffects();
    EXPECT_EQ(states(), P(PlaybackState::Stopped, PlaybackState::Stopped));
    EXPECT_TRUE(rec->activeEffects().empty());
}

TEST_F(RecordingAudioTest, MusicStateThroughPlayPauseResumeStopRewind) {
    // One row of the music script. The steps run in order on the same engine, each starting from
    // the state the last one left, so moving or inserting a row changes what the later ones must
    // expect.
    struct Step {
        const char* what;
        std::function<void()> act;
        PlaybackState state;
        std::string file;
    };
    // After a plain stop the file name is kept, and that lets a rewind start the track again. A
    // stop with release clears the name, and a rewind then does nothing. audio() is static, so the
    // lambdas capture nothing.
    const std::vector<Step> steps = {
        {"nothing yet", [] {}, PlaybackState::Stopped, ""},
        {"resume with nothing paused", [] { audio()->resumeBackgroundMusic(); }, PlaybackState::Stopped, ""},
        {"play", [] { audio()->playBackgroundMusic("sound/bgm/home.ogg"); }, PlaybackState::Playing,
         "sound/bgm/home.ogg"},
        {"pause", [] { audio()->pauseBackgroundMusic(); }, PlaybackState::Paused, "sound/bgm/home.ogg"},
        {"pause twice", [] { audio()->pauseBackgroundMusic(); }, PlaybackState::Paused, "sound/bgm/home.ogg"},
        {"rewind while paused", [] { audio()->rewindBackgroundMusic(); }, PlaybackState::Paused,
         "sound/bgm/home.ogg"},
        {"resume", [] { audio()->resumeBackgroundMusic(); }, PlaybackState::Playing, "sound/bgm/home.ogg"},
        {"stop", [] { audio()->stopBackgroundMusic(); }, PlaybackState::Stopped, "sound/bgm/home.ogg"},
        {"resume after stop", [] { audio()->resumeBackgroundMusic(); }, PlaybackState::Stopped,
         "sound/bgm/home.ogg"},
        {"pause after stop", [] { audio()->pauseBackgroundMusic(); }, PlaybackState::Stopped,
         "sound/bgm/home.ogg"},
        {"rewind a kept track", [] { audio()->rewindBackgroundMusic(); }, PlaybackState::Playing,
         "sound/bgm/home.ogg"},
        {"stop and release", [] { audio()->stopBackgroundMusic(true); }, PlaybackState::Stopped, ""},
        {"rewind a released track", [] { audio()->rewindBackgroundMusic(); }, PlaybackState::Stopped, ""},
        {"play another, paused first",
         [] {
             audio()->playBackgroundMusic("sound/bgm/run.ogg");
             audio()->pauseBackgroundMusic();
             audio()->playBackgroundMusic("sound/bgm/boss.ogg", false);
         },
         PlaybackState::Playing, "sound/bgm/boss.ogg"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(rec->musicState(), step.state);
        EXPECT_EQ(rec->musicFile(), step.file);
        // The engine's answer is checked against the recorder's state; paused counts as not
        // playing.
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), step.state == PlaybackState::Playing);
    }
    const std::vector<AudioCall> plays = rec->callsOf(Kind::PlayMusic);
    // The plays are home, run and boss. The rewind that restarted home is not recorded as a play,
    // so index 2 is boss, the one started with loop off.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_TRUE(plays[0].loop);  // music loops unless told otherwise
    EXPECT_FALSE(plays[2].loop);
}

TEST_F(RecordingAudioTest, VolumesAreClampedAndNanKeepsTheOldValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows depend on their order. NaN must leave the 0.25 set just before it, a value that
    // clamping to either end could not produce.
    const struct {
        float in;
        float expected;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {0.25f, 0.25f}, {nan, 0.25f}, {-0.2f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        audio()->setEffectsVolume(c.in);
        audio()->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.expected);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.expected);
        // The clamped value must reach the back end too, not just the engine's own getters.
        EXPECT_FLOAT_EQ(rec->effectsVolume(), c.expected);
        EXPECT_FLOAT_EQ(rec->musicVolume(), c.expected);
    }
}

TEST_F(RecordingAudioTest, VolumesCarryOverToANewBackend) {
    audio()->setBackgroundMusicVolume(0.3f);
    // From the setBackend call below, rec belongs to the replaced back end; only fresh is used
    // after it.
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* fresh = next.get();
    audio()->setBackend(std::move(next));
    EXPECT_FLOAT_EQ(fresh->musicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(fresh->effectsVolume(), 1.0f);
    // Only the volume that differs from a new back end's full volume is sent.
    ASSERT_EQ(fresh->calls().size(), 1u);
    EXPECT_EQ(fresh->calls()[0].kind, Kind::SetMusicVolume);
}

TEST(RecordingAudioBackendTest, KeepsOnlyTheNewestCallsPastItsLimit) {
    RecordingAudioBackend rec(3);
    // Calls the back end directly, with no engine in between. With a limit of 3, plays 0 to 4
    // leave 2, 3 and 4 and count the first two as dropped.
    for (int i = 0; i < 5; ++i) rec.playEffect("sound/" + std::to_string(i) + ".ogg", "", false, 1, 0, 1);
    ASSERT_EQ(rec.calls().size(), 3u);
    EXPECT_EQ(rec.calls().front().file, "sound/2.ogg");
    EXPECT_EQ(rec.calls().back().file, "sound/4.ogg");
    EXPECT_EQ(rec.droppedCalls(), 2u);
}

TEST(AudioBackendSettingTest, KorvelAudioPicksTheBackend) {
    AudioLog log;
    // Unique because the log line for an unknown value is expected exactly once. Such a value
    // falls back to the SDL back end, as an unset variable does.
    const std::string bogus = uniqueName("bogus");
    const struct {
        std::optional<std::string> value;
        bool recording;
    } cases[] = {{std::nullopt, false}, {"sdl", false}, {"null", true}, {bogus, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        ScopedEnv env;
        env.set("KORVEL_AUDIO", c.value);
        // The variable takes effect when the engine is created, so any existing instance has to go
        // before getInstance can choose anew.
        AudioEngine::destroyInstance();
        engine::AudioBackend* backend = AudioEngine::getInstance()->getBackend();
        EXPECT_EQ(dynamic_cast<RecordingAudioBackend*>(backend) != nullptr, c.recording);
        EXPECT_EQ(dynamic_cast<SdlAudioBackend*>(backend) != nullptr, !c.recording);
        // Destroyed before env restores the variable, so no engine chosen under this row's value
        // is left behind.
        AudioEngine::destroyInstance();
    }
    EXPECT_EQ(log.countMentioning(bogus), 1);
}

// ---- The SDL_mixer back end ----

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { useDriver("dummy"); }
    // Runs before the members below are destroyed, so the engine goes before the temporary files
    // are deleted and the driver variable is restored.
    void TearDown() override { AudioEngine::destroyInstance(); }

    // SDL reads the driver when the device opens, which is on first play.
    void useDriver(const char* driver) {
        // Set before the back end is made and through env, so it is undone after the test. Calling
        // useDriver again replaces the back end, which is how a test leaves the dummy driver SetUp
        // chose.
        env.set("SDL_AUDIODRIVER", std::string(driver));
        auto backend = std::make_unique<SdlAudioBackend>();
        sdl = backend.get();
        audio()->setBackend(std::move(backend));
    }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // Opens the device on a real file; false when even the dummy driver is not there.
    bool openWith(const std::string& file) {
        // Preloading is enough to open the device and starts no sound, so the test begins with its
        // channels free.
        audio()->preloadEffect(file);
        return sdl->isOpen();
    }

    ScopedEnv env;
    TempDir dir;
    SdlAudioBackend* sdl = nullptr;
};

TEST_F(SdlAudioTest, WithoutADeviceEveryCallIsAHarmlessNoOp) {
    // A line logged once per process shows only on the first run (--gtest_repeat runs it again).
    static int runs = 0;
    const int once = ++runs == 1 ? 1 : 0;
    // Must exist before the first play, because that is when opening the device fails and the line
    // is logged.
    AudioLog log;
    useDriver("no-such-driver");
    const std::string wav = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(wav));

    EXPECT_EQ(audio()->playEffect(wav, true), 0u);
    EXPECT_TRUE(sdl->isSilent());
    EXPECT_EQ(audio()->playEffect(wav), 0u);
    audio()->preloadEffect(wav);
    audio()->pauseAllEffects();
    audio()->resumeAllEffects();
    audio()->stopEffect(1);
    audio()->unloadEffect(wav);
    audio()->stopAllEffects();
    audio()->playBackgroundMusic(wav);
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->rewindBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getEffectState(1), PlaybackState::Stopped);
    // The engine keeps the volume even with no device to apply it to.
    audio()->setEffectsVolume(0.4f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.4f);
    audio()->stopBackgroundMusic(true);

    EXPECT_EQ(log.countMentioning("no audio"), once);
    // The total equals the count above, so none of the calls logged anything else under the audio
    // tag.
    EXPECT_EQ(log.lines().size(), static_cast<size_t>(once));
}

TEST_F(SdlAudioTest, MissingOrUndecodableFileReturnsZeroAndLogsOncePerName) {
    const std::string wav = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(wav));
    if (!openWith(wav)) GTEST_SKIP() << "no dummy audio driver";
    // Created after the device is open, so that only lines about the two bad files are counted.
    AudioLog log;
    // Each name is logged once per process, so a fixed name would fail on a repeated run.
    const std::string missing = dir.file(uniqueName("missing") + ".ogg");
    const std::string garbage = dir.file(uniqueName("garbage") + ".ogg");
    ASSERT_TRUE(writeFile(garbage, "this is not an ogg file at all"));
    for (const std::string& file : {missing, garbage}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(audio()->playEffect(file), 0u);
        EXPECT_EQ(audio()->playEffect(file, true), 0u);
        audio()->preloadEffect(file);
        audio()->playBackgroundMusic(file);
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
        // Two plays, a preload and a music request for the same file share a single log line.
        EXPECT_EQ(log.countMentioning(file), 1);
    }
    EXPECT_EQ(log.lines().size(), 2u);
    // A file that arrives later (a download) plays: the miss was not remembered.
    ASSERT_TRUE(writeWav(missing));
    // The file now holds WAV data under an .ogg name, so this also relies on the loader going by
    // content and not by extension.
    EXPECT_NE(audio()->playEffect(missing), 0u);
}

TEST_F(SdlAudioTest, ChannelsGrowWhenAllAreBusyUpToTheLimit) {
    // A line logged once per process shows only on the first run (--gtest_repeat runs it again).
    static int runs = 0;
    const int once = ++runs == 1 ? 1 : 0;
    AudioLog log;
    const std::string wav = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(wav));
    if (!openWith(wav)) GTEST_SKIP() << "no dummy audio driver";

    std::vector<unsigned int> ids;
    // Looped, so that no quarter-second tone ends and frees its channel while the others are still
    // being started.
    for (int i = 0; i < SdlAudioBackend::kMaxChannels; ++i) ids.push_back(audio()->playEffect(wav, true));
    EXPECT_EQ(sdl->getChannelCount(), SdlAudioBackend::kMaxChannels);
    for (unsigned int id : ids) {
        ASSERT_NE(id, 0u);
        EXPECT_EQ(audio()->getEffectState(id), PlaybackState::Playing);
    }
    EXPECT_EQ(audio()->playEffect(wav, true), 0u);
    EXPECT_EQ(audio()->playEffect(wav, true), 0u);
    EXPECT_EQ(log.countMentioning("busy"), once);

    // A freed channel takes the next play, and the stale id on it stops nothing.
    audio()->stopEffect(ids[7]);
    const unsigned int next = audio()->playEffect(wav, true);
    ASSERT_NE(next, 0u);
    audio()->stopEffect(ids[7]);
    EXPECT_EQ(audio()->getEffectState(next), PlaybackState::Playing);
}

// Whether this process holds the file open.
bool isOpenHere(const std::string& path) {
    std::error_code error;
    // Every entry here is a link to an open file. The path must be absolute and free of links, as
    // the kernel reports it, to match. With the error_code overload an unreadable directory gives
    // an empty loop instead of an exception.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        // A descriptor may be closed between the listing and this read; the result is then an
        // empty path, which matches nothing.
        if (std::filesystem::read_symlink(fd.path(), unreadable) == path) return true;
    }
    return false;
}

// Runs each test once per format. The parameter serves both as the file extension and as the
// choice of writer.
class SdlAudioFormatTest : public SdlAudioTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A generated quarter-second tone in the format under test.
    std::string fixture(const std::string& name) {
        const std::string path = dir.file(name + "." + GetParam());
        // Anything other than "ogg" is written as WAV, so a new format needs a branch here as well
        // as an entry in the list at the end.
        const bool ok = std::string(GetParam()) == "ogg" ? writeOgg(path) : writeWav(path);
        // An empty string means the file could not be made; the tests check for it and skip.
        return ok ? path : std::string();
    }
};

TEST_P(SdlAudioFormatTest, EffectsPlayPauseAndStopByFile) {
    const std::string run = fixture("run");
    const std::string wind = fixture("wind");
    if (run.empty() || wind.empty()) GTEST_SKIP() << "cannot make a " << GetParam() << " file here";
    if (!openWith(run)) GTEST_SKIP() << "no dummy audio driver";
    EXPECT_TRUE(sdl->isEffectCached(run));

    // Looped so the short tone cannot run out between the checks. Pitch, pan and gain are passed
    // to show that the back end accepts them; their effect on the sound is not measured.
    const unsigned int a = audio()->playEffect(run, true, 2.0f, -1.0f, 0.5f);
    const unsigned int b = audio()->playEffect(run, true, 1.0f, 0.7f);
    const unsigned int c = audio()->playEffect(wind, true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(audio()->getEffectState(a), PlaybackState::Playing);

    audio()->pauseEffect(a);
    EXPECT_EQ(audio()->getEffectState(a), PlaybackState::Paused);
    EXPECT_EQ(audio()->getEffectState(b), PlaybackState::Playing);
    audio()->pauseAllEffects();
    EXPECT_EQ(audio()->getEffectState(c), PlaybackState::Paused);
    audio()->resumeAllEffects();
    EXPECT_EQ(audio()->getEffectState(a), PlaybackState::Playing);
    audio()->setEffectsVolume(0.5f);  // reaches the playing channels

    // Must end both instances of run, drop its cached data and leave wind playing.
    audio()->unloadEffect(run);
    EXPECT_EQ(audio()->getEffectState(a), PlaybackState::Stopped);
    EXPECT_EQ(audio()->getEffectState(b), PlaybackState::Stopped);
    EXPECT_EQ(audio()->getEffectState(c), PlaybackState::Playing);
    EXPECT_FALSE(sdl->isEffectCached(run));

    // The cache entry is gone, so this play has to load the file again, and the check below sees
    // it cached once more.
    const unsigned int again = audio()->playEffect(run, true);
    EXPECT_EQ(audio()->getEffectState(again), PlaybackState::Playing);
    EXPECT_TRUE(sdl->isEffectCached(run));
    audio()->stopAllEffects();
    EXPECT_EQ(audio()->getEffectState(again), PlaybackState::Stopped);
    EXPECT_EQ(audio()->getEffectState(c), PlaybackState::Stopped);
}

TEST_P(SdlAudioFormatTest, MusicPlayPauseResumeStopRewind) {
    const std::string track = fixture("track");
    if (track.empty()) GTEST_SKIP() << "cannot make a " << GetParam() << " file here";
    if (!openWith(track)) GTEST_SKIP() << "no dummy audio driver";

    audio()->playBackgroundMusic(track);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    // Read whole as it starts: the mixer's thread never waits on the disk for the next part.
    EXPECT_FALSE(isOpenHere(track));
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Rewinding a paused track moves its position without waking it; the resume below does that.
    audio()->rewindBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // A plain stop keeps the track, so a rewind starts it again, unlike the resume just above.
    audio()->rewindBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // A pause left from the last track does not hold the next one.
    audio()->pauseBackgroundMusic();
    audio()->playBackgroundMusic(track);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    audio()->stopBackgroundMusic(true);
    audio()->rewindBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    // Asking for an unplayable track still ends the old one, for good.
    audio()->playBackgroundMusic(track);
    audio()->playBackgroundMusic(dir.file("absent.ogg"));
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Tells a track that is merely stopped from one that is gone: had the old one been kept, this
    // rewind would start it.
    audio()->rewindBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

// The lambda puts the format into the test name, which then ends in /wav or /ogg in place of an
// index.
INSTANTIATE_TEST_SUITE_P(Formats, SdlAudioFormatTest, ::testing::Values("wav", "ogg"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
