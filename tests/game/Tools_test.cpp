// Tools: conversions, sound behind the switches, preload batches, head pictures, grey shading.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/Math.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/Animation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A temp Resources root, writable directory and store; caches emptied afterwards.
class ToolsFixture : public ::testing::Test {
protected:
    // File roots and the store are pointed at a fresh folder before the harness and the audio are
    // made, so no test reads or changes real player data.
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korvel-tools-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir + "/res");
        fs::create_directories(m_dir + "/data");
        FileUtils::getInstance()->setResourceRoot(m_dir + "/res");
        FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(m_dir + "/data/store.sqlite");
        m_harness = std::make_unique<engine::testing::Harness>();
        // The engine takes ownership in the next line. The raw pointer is kept only to read the
        // recorded calls and is valid until TearDown sets the backend to null.
        m_audio = new RecordingAudioBackend();
        AudioEngine::getInstance()->setBackend(std::unique_ptr<AudioBackend>(m_audio));
        // Both flags and the current music live in singletons that outlast a test, so they are set
        // to a known start each time.
        ZelqData::getInstance()->setIsneedPlayerEffects(true);
        ZelqData::getInstance()->setIsLoginbyQQ(true);
        Tools::getInstance()->m_currentMusic.clear();
    }
    // The armature, frame and texture caches go before the harness, and the store and file
    // utilities before the folder they point to is deleted. After the null backend m_audio must
    // not be used.
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        m_harness.reset();
        AudioEngine::getInstance()->setBackend(nullptr);
        KeyValueStore::destroyInstance();
        FileUtils::destroyInstance();
        fs::remove_all(m_dir);
    }

    std::string res(const std::string& name) const { return m_dir + "/res/" + name; }
    // The parent folders are made first, so callers can name nested paths freely. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void writeFile(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, path));
    }
    void writePng(const std::string& path, int w, int h) {
        fs::create_directories(fs::path(path).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // RGBA32 is laid out by byte, and this value has the same bytes in either order, so the
        // picture is opaque red on any machine.
        SDL_FillRect(s, nullptr, 0xFF0000FFu);
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // A picture with its sheet of one 8x8 frame named `frame`.
    void writeSheet(const std::string& png, const std::string& plist, const std::string& frame) {
        writePng(res(png), 16, 16);
        // The sheet names its texture without a folder, so the picture is expected to lie beside
        // the sheet.
        const std::string texture = fs::path(png).filename().string();
        writeFile(res(plist), "{\"texture\": \"" + texture + "\", \"frames\": {\"" + frame +
                                  "\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}}}");
    }
    // An armature with no bones or movements is enough, since the tests only ask whether the
    // skeleton was loaded and under which name.
    void writeSkeleton(const std::string& name, const std::string& armature) {
        writeFile(res(name), "{\"format\": \"korvel-armature\", \"version\": 1, \"name\": \"" + armature +
                                 "\", \"size\": [10, 10], \"bones\": [], \"movements\": []}");
    }
    // Steps frames until the batch reports done (or gives up after ten seconds of frames).
    void stepUntil(const bool& done) {
        // done is taken by reference, so a change made by the batch callback during step() ends
        // the loop. A copy would run all 600 frames.
        for (int i = 0; i < 600 && !done; ++i) {
            m_harness->step();
            if (!done) SDL_Delay(1);
        }
    }

    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RecordingAudioBackend* m_audio = nullptr;  // owned by the audio engine
};

using Progress = std::vector<std::pair<int, bool>>;

}  // namespace

// ---- conversions ----

TEST(ToolsText, ValueWithDot) {
    // Commas are counted from the right and the sign is not a digit: -999 gets none, while -1000
    // becomes -1,000. INT_MIN is included because its positive value does not fit in an int.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {999999, "999,999"},
        {1234567, "1,234,567"},
        {4294967295LL, "4,294,967,295"},  // the largest unsigned amount
        {-5, "-5"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234, "-1,234"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tools::getInstance()->getValueWithDot(c.first), c.second) << c.first;
    // Callers hand in unsigned amounts and signed balances alike.
    EXPECT_EQ(Tools::getInstance()->getValueWithDot(3000000000u), "3,000,000,000");
    // A negative int has to keep its sign on the way in. Read as a 32-bit unsigned amount, -1234
    // would print as 4,294,966,062.
    int gold = -1234;
    EXPECT_EQ(Tools::getInstance()->getValueWithDot(gold), "-1,234");
}

TEST(ToolsText, StringToIntReadsLikeAtoi) {
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit: "12.9" gives 12, and "0x10" gives 0 because it stops at the x. Text without
    // digits gives 0.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},   {"-17", -17},      {"+8", 8},         {"  12", 12},       {"12.9", 12},
        {"7abc", 7},  {"abc", 0},        {"", 0},           {"-", 0},           {"0x10", 0},
        {"2147483647", INT_MAX},         {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX},        {"-99999999999", INT_MIN},  // saturated, not undefined
    };
    for (const auto& c : cases) EXPECT_EQ(Tools::getInstance()->stringToInt(c.first), c.second) << c.first;
}

TEST(ToolsText, IntToString) {
    EXPECT_EQ(Tools::getInstance()->intToString(0), "0");
    EXPECT_EQ(Tools::getInstance()->intToString(-45), "-45");
    EXPECT_EQ(Tools::getInstance()->intToString(INT_MIN), "-2147483648");
}

TEST(ToolsText, MetresAndPixels) {
    Tools* tools = Tools::getInstance();
    // A metre is 32 pixels and metre 0 lies at pixel 304, so 10 metres are 304 + 320 = 624 and
    // -9.5 metres are pixel 0.
    EXPECT_FLOAT_EQ(tools->meterToPixels(0), 304.0f);
    EXPECT_FLOAT_EQ(tools->pixelsToMeter(304), 0.0f);
    EXPECT_FLOAT_EQ(tools->meterToPixels(-9.5f), 0.0f);
    EXPECT_FLOAT_EQ(tools->meterToPixels(10), 624.0f);
    // 123.25 metres become 4248 pixels, which the inverse turns back into the same value.
    EXPECT_FLOAT_EQ(tools->pixelsToMeter(tools->meterToPixels(123.25f)), 123.25f);
}

TEST(ToolsText, JsonBothWays) {
    Tools* tools = Tools::getInstance();
    Json::Value value(Json::objectValue);
    value["id"] = 3;
    value["name"] = "a b";
    value["list"].append(true);
    value["list"].append(Json::Value());
    const std::string text = tools->JsonToString(value);
    // Members come out sorted by name, not in the order they were added, there are no blanks, and
    // a newline ends the text. Code that compares or signs such strings depends on this exact
    // form.
    EXPECT_EQ(text, "{\"id\":3,\"list\":[true,null],\"name\":\"a b\"}\n");
    EXPECT_EQ(tools->stringToJson(text), value);

    // Comments are allowed.
    EXPECT_EQ(tools->stringToJson("// note\n{\"a\": 1 /* one */}")["a"].asInt(), 1);

    // Bad text never throws: the caller gets what the reader made of it and tests that.
    for (const char* bad : {"", "not json", "{\"a\":", "[1, 2", "}", "{\"a\": [1, {\"b\": }"}) {
        // The reader may leave a partial value behind, so the test rules out only an object with a
        // usable "a". The isObject check comes first because looking up a member in an array is an
        // error in JsonCpp.
        Json::Value got = tools->stringToJson(bad);
        EXPECT_FALSE(got.isObject() && got["a"].isInt()) << bad;
    }
    EXPECT_TRUE(tools->stringToJson("").isNull());
    EXPECT_TRUE(tools->stringToJson("not json").isNull());
    // Nesting past the reader's limit makes it throw; a server reply must not end the game.
    EXPECT_TRUE(tools->stringToJson(std::string(5000, '[')).isNull());
}

TEST(ToolsText, HeadUrlKey) {
    // Dots, colons, slashes and ampersands are dropped and other characters stay, so "?" and "="
    // survive in the second key.
    EXPECT_EQ(Tools::getInstance()->formatHeadUrlToKey("a.b:c/d&e"), "abcde");
    EXPECT_EQ(Tools::getInstance()->formatHeadUrlToKey("http://q.qlogo.cn/g?b=qq&k=Z1"), "httpqqlogocng?b=qqk=Z1");
    EXPECT_EQ(Tools::getInstance()->formatHeadUrlToKey(""), "");
}

TEST(ToolsText, QuickSqrt) {
    // The tolerance is a share of the expected root, one part in ten thousand, so the smallest and
    // the largest inputs are held to the same precision.
    for (float x : {1e-4f, 0.25f, 1.0f, 2.0f, 3.0f, 100.0f, 12345.6f, 6.4e6f}) {
        const float want = std::sqrt(x);
        EXPECT_NEAR(Math::quickSqrt(x), want, want * 1e-4f) << x;
    }
    // Zero and negative input give exactly 0, where std::sqrt would return NaN for -4.
    EXPECT_EQ(Math::quickSqrt(0.0f), 0.0f);
    EXPECT_EQ(Math::quickSqrt(-4.0f), 0.0f);
}

// ---- sound ----

TEST_F(ToolsFixture, EffectsFollowSwitchFlagAndForce) {
    // When haveSwitch is false the key is removed from the store and effectSwitch is ignored. gain
    // counts only in cases that play.
    struct Case {
        bool haveSwitch, effectSwitch, needEffects, force;
        bool plays;
        float gain;
        bool stopsAll;
    };
    const Case cases[] = {
        {false, false, true, false, true, 0.5f, false},  // no stored switch: on
        {true, true, true, false, true, 0.5f, false},
        {true, true, false, false, false, 0, false},  // the hero silences unforced effects
        {true, true, false, true, true, 1.0f, true},
        {true, true, true, true, true, 1.0f, true},
        {true, false, true, false, false, 0, false},
        {true, false, true, true, false, 0, false},  // switch off beats force
    };
    KeyValueStore* store = KeyValueStore::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "switch " << c.haveSwitch << c.effectSwitch << " need " << c.needEffects
                                          << " force " << c.force);
        if (c.haveSwitch) {
            store->setBoolForKey("EFFECTSWITCH", c.effectSwitch);
        } else {
            // The key is deleted and not set to true, because the case is about what a profile
            // without the key does.
            store->deleteValueForKey("EFFECTSWITCH");
        }
        ZelqData::getInstance()->setIsneedPlayerEffects(c.needEffects);
        // The recorder keeps calls from earlier cases, so it is emptied before each one.
        m_audio->clearCalls();
        // The 0.8 passed here does not come back as the gain: the backend gets 0.5 for an ordinary
        // effect and 1.0 for a forced one.
        Tools::getInstance()->playEffect("sound/7.ogg", true, 0.8f, c.force);

        const auto plays = m_audio->callsOf(AudioCall::Kind::PlayEffect);
        ASSERT_EQ(plays.size(), c.plays ? 1u : 0u);
        EXPECT_EQ(m_audio->callsOf(AudioCall::Kind::StopAllEffects).size(), c.stopsAll ? 1u : 0u);
        if (c.plays) {
            EXPECT_EQ(plays[0].file, "sound/7.ogg");
            EXPECT_TRUE(plays[0].loop);
            EXPECT_FLOAT_EQ(plays[0].gain, c.gain);
            EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
            EXPECT_FLOAT_EQ(plays[0].pan, 0.0f);
        }
        if (c.stopsAll) {
            // Stopping the other effects has to come first, or it would also cut off the effect
            // just started.
            EXPECT_EQ(m_audio->calls().front().kind, AudioCall::Kind::StopAllEffects);
        }
    }
}

TEST_F(ToolsFixture, CutsceneVoiceAndStoppingAnEffect) {
    Tools* tools = Tools::getInstance();
    ZelqData::getInstance()->setIsneedPlayerEffects(false);  // not consulted for the voices
    tools->playEffectforNew("sound/guide1.ogg");
    // Exactly two calls are made, the stop before the play, so two voices do not overlap.
    ASSERT_EQ(m_audio->calls().size(), 2u);
    EXPECT_EQ(m_audio->calls()[0].kind, AudioCall::Kind::StopAllEffects);
    EXPECT_EQ(m_audio->calls()[1].kind, AudioCall::Kind::PlayEffect);
    EXPECT_FALSE(m_audio->calls()[1].loop);
    EXPECT_FLOAT_EQ(m_audio->calls()[1].gain, 1.0f);

    KeyValueStore::getInstance()->setBoolForKey("EFFECTSWITCH", false);
    // With the switch off the voice call does nothing at all: it does not even stop the effects
    // that are playing.
    m_audio->clearCalls();
    tools->playEffectforNew("sound/guide1.ogg");
    EXPECT_TRUE(m_audio->calls().empty());

    // Stopping an effect goes by its file name and unloads it. The switch is still off here and
    // does not hold this back.
    tools->stopEffect("sound/9.ogg");
    const auto unloads = m_audio->callsOf(AudioCall::Kind::UnloadEffect);
    ASSERT_EQ(unloads.size(), 1u);
    EXPECT_EQ(unloads[0].file, "sound/9.ogg");
}

TEST_F(ToolsFixture, MusicBehindItsSwitch) {
    Tools* tools = Tools::getInstance();
    tools->playBackgroundMusic("sound/bgm/home.ogg", true);
    EXPECT_EQ(tools->m_currentMusic, "sound/bgm/home.ogg");
    const auto& calls = m_audio->calls();
    // The order counts: the old track is stopped and its data released, then the volume is set to
    // 0.4, and only then does the new track begin, already at that volume.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, AudioCall::Kind::StopMusic);
    EXPECT_TRUE(calls[0].releaseData);
    EXPECT_EQ(calls[1].kind, AudioCall::Kind::SetMusicVolume);
    EXPECT_FLOAT_EQ(calls[1].volume, 0.4f);
    EXPECT_EQ(calls[2].kind, AudioCall::Kind::PlayMusic);
    EXPECT_EQ(calls[2].file, "sound/bgm/home.ogg");
    EXPECT_TRUE(calls[2].loop);

    KeyValueStore::getInstance()->setBoolForKey("MUSICSWITCH", false);
    m_audio->clearCalls();
    // With the music switch off the request is dropped whole. The track that is playing goes on,
    // and m_currentMusic keeps its name and not the refused one.
    tools->playBackgroundMusic("sound/bgm/water.ogg", false);
    EXPECT_TRUE(m_audio->calls().empty());
    EXPECT_EQ(tools->m_currentMusic, "sound/bgm/home.ogg");
    EXPECT_EQ(m_audio->musicFile(), "sound/bgm/home.ogg");
}

// ---- preload batches ----

TEST_F(ToolsFixture, TextureBatchCountsAndRegistersSheetsBeforeTheLastCall) {
    const char* names[] = {"pre/a.png", "pre/b.png", "pre/c.png", "pre/d.png"};
    for (const char* name : names) {
        // Cutting the last three letters leaves the dot, so "pre/a.png" gives "pre/a." and then
        // "pre/a.plist". The character at position 4 is the letter used in the frame name.
        const std::string stem = std::string(name).substr(0, std::string(name).size() - 3);
        writeSheet(name, stem + "plist", stem.substr(4, 1) + "_frame.png");
    }
    Progress progress;
    bool done = false, sheetsAtDone = false;
    // Each of the four pictures adds a quarter, so the calls read 25, 50, 75 and 100, and only the
    // last carries the finished flag.
    Tools::getInstance()->addResoure({names[0], names[1], names[2], names[3]}, [&](int percent, bool finished) {
        progress.emplace_back(percent, finished);
        if (finished) {
            done = true;
            SpriteFrameCache* frames = SpriteFrameCache::getInstance();
            // The frames are looked up inside the last callback, because that is where a caller
            // starts to build its scene. Looking after stepUntil would miss a sheet registered too
            // late.
            sheetsAtDone = frames->getSpriteFrameByName("a_frame.png") && frames->getSpriteFrameByName("b_frame.png") &&
                           frames->getSpriteFrameByName("c_frame.png") && frames->getSpriteFrameByName("d_frame.png");
        }
    });
    EXPECT_TRUE(progress.empty());  // completions come on later frames
    stepUntil(done);
    EXPECT_EQ(progress, (Progress{{25, false}, {50, false}, {75, false}, {100, true}}));
    EXPECT_TRUE(sheetsAtDone);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("pre/a.plist"));
}

TEST_F(ToolsFixture, PvrSheetNameDropsTheWholeSuffix) {
    // Our .pvr.ccz pictures hold PNG bytes.
    writePng(res("pre/big.pvr.ccz"), 16, 16);
    writeFile(res("pre/big.plist"),
              "{\"texture\": \"big.pvr.ccz\", \"frames\": {\"big_frame.png\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}}}");
    Progress progress;
    bool done = false;
    // The sheet name is found by dropping all of ".pvr.ccz". Cutting only the last suffix would
    // look for "big.pvr.plist", which does not exist.
    Tools::getInstance()->addResoure({"pre/big.pvr.ccz"}, [&](int percent, bool finished) {
        progress.emplace_back(percent, finished);
        done = finished;
    });
    stepUntil(done);
    EXPECT_EQ(progress, (Progress{{100, true}}));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("big_frame.png"), nullptr);
}

TEST_F(ToolsFixture, AnimationBatchSkipsEmptyNamesAndMapsStems) {
    writeSkeleton("anim/hero.xml", "hero");
    writeSkeleton("anim/boss.xml", "boss");
    Progress progress;
    bool done = false;
    // The empty name counts as completed in the total of three but makes no call of its own: the
    // first load brings the count to 2 of 3, which is 66 percent, and the second to 100.
    Tools::getInstance()->addResoure({"anim/hero", "", "anim/boss_"}, [&](int percent, bool finished) {
        progress.emplace_back(percent, finished);
        done = finished;
    });
    // The flag is set as soon as the batch is started, before any completion arrives.
    EXPECT_TRUE(Tools::getInstance()->m_isArmature);
    stepUntil(done);
    EXPECT_EQ(progress, (Progress{{66, false}, {100, true}}));
    ArmatureDataManager* armatures = ArmatureDataManager::getInstance();
    EXPECT_TRUE(armatures->isSkeletonLoaded("anim/hero.xml"));
    EXPECT_TRUE(armatures->isSkeletonLoaded("anim/boss.xml"));  // "_" dropped
    EXPECT_NE(armatures->getArmatureData("boss"), nullptr);
}

TEST_F(ToolsFixture, MissingFilesStillCompleteTheBatch) {
    Progress progress;
    bool done = false;
    // One picture and one animation are missing, so both kinds of loading must count a failure as
    // a completion. Otherwise a loading screen would wait forever.
    Tools::getInstance()->addResoure({"pre/none.png", "anim/none"}, [&](int percent, bool finished) {
        progress.emplace_back(percent, finished);
        done = finished;
    });
    stepUntil(done);
    EXPECT_EQ(progress, (Progress{{50, false}, {100, true}}));
}

TEST_F(ToolsFixture, ReplacedBatchIgnoresTheOldBatchsCompletions) {
    for (const char* n : {"a", "b", "c", "d"}) {
        writeSheet(std::string("pre/") + n + ".png", std::string("pre/") + n + ".plist", std::string(n) + "_frame.png");
    }
    Progress first, second;
    bool done = false, ownLoadedAtDone = false;
    Tools* tools = Tools::getInstance();
    // No frame is stepped between the two calls, so the first batch is replaced before any of its
    // pictures can complete.
    tools->addResoure({"pre/a.png", "pre/b.png"}, [&](int p, bool f) { first.emplace_back(p, f); });
    tools->addResoure({"pre/c.png", "pre/d.png"}, [&](int p, bool f) {
        second.emplace_back(p, f);
        if (f) {
            done = true;
            TextureCache* textures = TextureCache::getInstance();
            // If the old batch's completions were counted for the new one, it would report done
            // before its own pictures were in the cache.
            ownLoadedAtDone = textures->getTextureForKey("pre/c.png") && textures->getTextureForKey("pre/d.png") &&
                              SpriteFrameCache::getInstance()->getSpriteFrameByName("d_frame.png");
        }
    });
    stepUntil(done);
    // Ten more frames give late completions of the first batch a chance to show up before the
    // counts are checked.
    m_harness->step(10);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (Progress{{50, false}, {100, true}}));
    EXPECT_TRUE(ownLoadedAtDone);
    // A late completion that was still subtracted would leave the counter below 0.
    EXPECT_EQ(tools->m_remaining, 0);
}

TEST_F(ToolsFixture, BatchWithNothingToLoadIsDoneAtOnce) {
    for (const std::vector<std::string>& names : {std::vector<std::string>{"", ""}, std::vector<std::string>{}}) {
        Progress progress;
        // With no file to wait for, the callback runs inside addResoure, before it returns.
        // Callers must have what their callback uses ready by then.
        Tools::getInstance()->addResoure(names, [&](int p, bool f) { progress.emplace_back(p, f); });
        EXPECT_EQ(progress, (Progress{{100, true}})) << names.size();
        // The extra frames show that the finished call is not repeated later.
        m_harness->step(3);
        EXPECT_EQ(progress.size(), 1u);
    }
}

TEST_F(ToolsFixture, DoneCallbackMayStartTheNextBatch) {
    writeSkeleton("anim/hero.xml", "hero");
    Progress second;
    bool done = false;
    Tools* tools = Tools::getInstance();
    tools->addResoure({"anim/hero"}, [&](int, bool finished) {
        if (finished) {
            // The next batch replaces the batch state while the finished call of the first is
            // still running, so nothing of the first may be written afterwards. "anim/other" has
            // no file and still counts as the second half.
            tools->addResoure({"anim/hero", "anim/other"}, [&](int p, bool f) {
                second.emplace_back(p, f);
                done = f;
            });
        }
    });
    stepUntil(done);
    EXPECT_EQ(second, (Progress{{50, false}, {100, true}}));
}

// ---- pictures ----

TEST_F(ToolsFixture, HeadPictures) {
    // The sheet holds only head 1. Head 3 is added by hand on the same texture with a smaller
    // rectangle, so the two frames can be told apart.
    writeSheet("ui/heads.png", "ui/heads.plist", "ui_gonggong_touxiang_1.png");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/heads.plist"));
    SpriteFrame* head1 = frames->getSpriteFrameByName("ui_gonggong_touxiang_1.png");
    frames->addSpriteFrame(SpriteFrame::createWithTexture(head1->getTexture(), Rect(0, 0, 4, 4)),
                           "ui_gonggong_touxiang_3.png");
    Tools* tools = Tools::getInstance();
    const std::string headDir = FileUtils::getInstance()->getWritablePath() + "head/";

    // Another player's head: the cached file, else the default frame.
    Sprite* other = tools->getHeadSpriteForUid(42);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isFrameDisplayed(head1));
    EXPECT_FLOAT_EQ(other->getScale(), 1.0f);
    // The cached file is named after the player id and has no extension, though it holds PNG data.
    writePng(headDir + "ZelqGame_42", 20, 20);
    other = tools->getHeadSpriteForUid(42);
    // A head from a file is scaled by 1.6, while one from a frame keeps scale 1. The content size
    // stays that of the picture.
    EXPECT_FLOAT_EQ(other->getScale(), 1.6f);
    EXPECT_EQ(other->getContentSize().width, 20.0f);

    // Own head as a guest: the current role's frame.
    ZelqData::getInstance()->setIsLoginbyQQ(false);
    // Role ids start at 0 and head frames at 1, so role 2 shows head 3.
    KeyValueStore::getInstance()->setIntegerForKey("CURRENT_ROLE_ID", 2);
    Sprite* own = tools->getCurrentHeadSprite();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isFrameDisplayed(frames->getSpriteFrameByName("ui_gonggong_touxiang_3.png")));

    // After a QQ login whose avatar never arrived: the role's frame, not a null sprite.
    ZelqData::getInstance()->setIsLoginbyQQ(true);
    own = tools->getCurrentHeadSprite();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isFrameDisplayed(frames->getSpriteFrameByName("ui_gonggong_touxiang_3.png")));

    // Once the player's own avatar file is there, the same call under the same login prefers it to
    // the role's frame.
    writePng(headDir + "SELF_HEAD_NAME", 30, 30);
    own = tools->getCurrentHeadSprite();
    EXPECT_FLOAT_EQ(own->getScale(), 1.6f);
    EXPECT_EQ(own->getContentSize().width, 30.0f);

    // No frames at all: still a sprite callers can add.
    frames->removeSpriteFrames();
    // As a guest the avatar file saved above is not used, so with the frames gone nothing is left
    // to show. Player 7 has no cached file either.
    ZelqData::getInstance()->setIsLoginbyQQ(false);
    EXPECT_NE(tools->getCurrentHeadSprite(), nullptr);
    EXPECT_NE(tools->getHeadSpriteForUid(7), nullptr);
}

TEST_F(ToolsFixture, AddChildHelpersSurviveMissingPicturesAndNullNodes) {
    Tools* tools = Tools::getInstance();
    Node* parent = Node::create();
    // A missing picture still gives an empty sprite that is attached to the parent, so callers can
    // position it without a null check.
    Sprite* fromFrame = tools->addChildWithFileFrameName(parent, "no_such_frame.png");
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFrame->getParent(), parent);
    Sprite* fromFile = tools->addChildWithFile(parent, "no/such.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getParent(), parent);

    writePng(res("pics/p.png"), 6, 4);
    Sprite* real = tools->addChildWithFile(parent, "pics/p.png");
    EXPECT_EQ(real->getContentSize().width, 6.0f);
    // The two empty sprites count as children beside the real one.
    EXPECT_EQ(parent->getChildrenCount(), 3u);

    // With no parent the sprite is made and returned all the same, only unattached.
    EXPECT_NE(tools->addChildWithFile(nullptr, "pics/p.png"), nullptr);
    EXPECT_NE(tools->addChildWithFileFrameName(nullptr, "no_such_frame.png"), nullptr);
}

TEST_F(ToolsFixture, FramePicturesFallBackToEmptyOnes) {
    writeSheet("ui/pics.png", "ui/pics.plist", "pic.png");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/pics.plist"));
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("pic.png");

    Sprite* sprite = Tools::spriteOfFrame("pic.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    NineSliceSprite* slices = Tools::nineSliceOfFrame("pic.png");
    ASSERT_NE(slices, nullptr);
    EXPECT_EQ(slices->getSpriteFrame(), frame);
    // The width is the frame's 8, not the 16 of the whole sheet picture.
    EXPECT_EQ(slices->getContentSize().width, 8.0f);

    // An unknown name and an empty one behave alike: both helpers return a usable object with no
    // picture in it.
    for (const char* missing : {"no_such_frame.png", ""}) {
        SCOPED_TRACE(missing);
        Sprite* empty = Tools::spriteOfFrame(missing);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getTexture(), nullptr);
        NineSliceSprite* emptySlices = Tools::nineSliceOfFrame(missing);
        ASSERT_NE(emptySlices, nullptr);
        EXPECT_EQ(emptySlices->getSpriteFrame(), nullptr);
    }
}

TEST_F(ToolsFixture, AnimationOfNumberedFramesSkipsOrStopsAtAGap) {
    writeSheet("ui/run.png", "ui/run.plist", "run1.png");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/run.plist"));
    // The added frames share one texture and rectangle, so the comparison below goes by frame
    // object and not by what is drawn.
    Texture2D* texture = frames->getSpriteFrameByName("run1.png")->getTexture();
    for (const char* name : {"run2.png", "run3.png", "run5.png"})  // run4 is the gap
        frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4)), name);

    // With step 2 from 1 the gap at 4 is never visited, so stop has no effect, but from 2 it is
    // the second number tried and ends the animation. A range with no frames, or one that runs
    // backwards, gives an empty animation and not null.
    const struct {
        int from, to;
        bool stop;
        int step;
        std::vector<std::string> shown;
    } cases[] = {
        {1, 5, false, 1, {"run1.png", "run2.png", "run3.png", "run5.png"}},
        {1, 5, true, 1, {"run1.png", "run2.png", "run3.png"}},
        {1, 5, true, 2, {"run1.png", "run3.png", "run5.png"}},
        {2, 6, true, 2, {"run2.png"}},
        {4, 4, false, 1, {}},
        {3, 1, false, 1, {}},
        {1, 3, false, 0, {"run1.png", "run2.png", "run3.png"}},  // no step still moves on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to << " stop " << c.stop << " step " << c.step);
        Animation* animation = Tools::animationOfFrames("run%d.png", c.from, c.to, 0.25f, c.stop, c.step);
        ASSERT_NE(animation, nullptr);
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.25f);
        // The count is asserted before the loop, since a shorter list would be indexed past its
        // end.
        ASSERT_EQ(animation->getFrameCount(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(animation->getFrames()[i].get(), frames->getSpriteFrameByName(c.shown[i])) << i;
    }
}

TEST_F(ToolsFixture, GrayReachesTheNodeAndItsDirectChildrenOnly) {
    Tools* tools = Tools::getInstance();
    Sprite* node = Sprite::create();
    Sprite* child = Sprite::create();
    Sprite* grandchild = Sprite::create();
    Node* plainChild = Node::create();
    node->addChild(child);
    node->addChild(plainChild);
    child->addChild(grandchild);

    // Shading goes one level down: the node and its child turn grey, and the grandchild keeps its
    // state. Deeper trees need a call for each level.
    tools->grayAdd(node);
    EXPECT_EQ(node->getRenderState(), RenderState::Gray);
    EXPECT_EQ(child->getRenderState(), RenderState::Gray);
    EXPECT_EQ(grandchild->getRenderState(), RenderState::Normal);

    tools->grayRemove(node);
    EXPECT_EQ(node->getRenderState(), RenderState::Normal);
    EXPECT_EQ(child->getRenderState(), RenderState::Normal);

    // A plain node's sprite children turn grey too.
    Node* holder = Node::create();
    Sprite* inside = Sprite::create();
    holder->addChild(inside);
    // The holder draws nothing itself, but its sprite children are still visited, so a whole group
    // can be greyed through a plain parent.
    tools->grayAdd(holder);
    EXPECT_EQ(inside->getRenderState(), RenderState::Gray);

    // A null node is accepted by both calls and nothing happens.
    tools->grayAdd(nullptr);
    tools->grayRemove(nullptr);
}

TEST_F(ToolsFixture, ButtonCaptionKeepsItsDesignSize) {
    Node* button = Node::create();
    Node* caption = Node::create();
    button->setScale(0.8f, 0.5f);
    // The caption gets the inverse of the button's scale on each axis, 1 / 0.8 = 1.25 and 1 / 0.5
    // = 2, so the two cancel out on screen.
    Tools::getInstance()->autoScaleButtonText(button, caption);
    EXPECT_FLOAT_EQ(caption->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(caption->getScaleY(), 2.0f);

    // The scale is put back to 1 so that a change made by the calls with a null argument would
    // show.
    caption->setScale(1.0f);
    Tools::getInstance()->autoScaleButtonText(nullptr, caption);
    Tools::getInstance()->autoScaleButtonText(button, nullptr);
    EXPECT_FLOAT_EQ(caption->getScaleX(), 1.0f);
}

// ---- quitting ----

namespace {
// A bare application that only supplies the callbacks. Constructing it is enough to make it the
// one that exitGame reaches.
class QuitProbeApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
}  // namespace

TEST(ToolsQuit, ExitGameEndsTheFrameLoop) {
    // This call has to come before app exists, since it covers the case without an application.
    // The request made here must not carry over, which the first check on app confirms.
    Tools::getInstance()->exitGame();  // no application: only logged
    QuitProbeApp app;
    EXPECT_FALSE(app.isQuitRequested());
    Tools::getInstance()->exitGame();
    EXPECT_TRUE(app.isQuitRequested());
}
