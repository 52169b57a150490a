// The generated files read back: sheets, armature packages, bitmap fonts,
// sounds and pictures, and how a second run treats the Resources tree.

#include "content_gen/ContentError.h"
#include "content_gen/Generator.h"
#include "content_gen/Manifest.h"

#include "ContentFixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <json/json.h>
#include <vorbis/vorbisfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace fs = std::filesystem;
using content_test::readText;
using content_test::ScratchDir;
using content_test::writeText;
using ::testing::HasSubstr;

namespace {

// Parses a whole file as JSON. readText gives an empty string for a file it cannot open, so a
// missing file shows up here as a parse failure. The failure is non-fatal and the caller carries
// on with v.
Json::Value readJson(const fs::path& p) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errs;
    std::istringstream in(readText(p));
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errs)) << p << ": " << errs;
    return v;
}

// Zero by zero stands for a picture that could not be loaded.
struct PictureSize {
    int w = 0, h = 0;
};
// Decodes the picture just to learn its size. A failed load is recorded and gives 0 by 0, so the
// caller's size checks fail as well instead of touching a null surface.
PictureSize pictureSize(const fs::path& p) {
    SDL_Surface* s = IMG_Load(p.c_str());
    if (!s) {
        ADD_FAILURE() << p << ": " << IMG_GetError();
        return {};
    }
    PictureSize out{s->w, s->h};
    SDL_FreeSurface(s);
    return out;
}

// Frames of a sheet file lie inside its atlas and do not overlap.
void expectFramesInsideAndApart(const fs::path& plist) {
    // Several tests share this helper, so the trace adds the sheet's path to each failure inside
    // it.
    SCOPED_TRACE(plist.string());
    Json::Value sheet = readJson(plist);
    // The texture member is a file name relative to the sheet's own folder, not to the Resources
    // root.
    PictureSize atlas = pictureSize(plist.parent_path() / sheet["texture"].asString());
    EXPECT_EQ(sheet["size"][0].asInt(), atlas.w);
    EXPECT_EQ(sheet["size"][1].asInt(), atlas.h);
    struct R {
        std::string name;
        int x, y, w, h;
    };
    std::vector<R> rects;
    for (const auto& name : sheet["frames"].getMemberNames()) {
        const Json::Value& f = sheet["frames"][name];
        R r{name, f["x"].asInt(), f["y"].asInt(), f["w"].asInt(), f["h"].asInt()};
        // Right and bottom edges may equal the atlas size: a frame at x 100 with width 20 fits an
        // atlas 120 wide.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= atlas.w && r.y + r.h <= atlas.h) << name << " lies outside";
        rects.push_back(r);
    }
    // Starting j after i compares each pair once and keeps a frame from being compared with
    // itself.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const R &a = rects[i], &b = rects[j];
            // Two boxes are apart when one ends before the other starts on either axis. Touching
            // counts as apart: x 0 with width 10 and x 10 pass, while x 9 would need to be
            // separated vertically.
            bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
}

// One line of a BMFont text file: its tag and key=value pairs (quotes dropped).
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
    // A missing key throws from at() and a value without a number throws from stoi, so a malformed
    // line ends the test instead of reading as 0.
    int num(const std::string& k) const { return std::stoi(values.at(k)); }
};
// Splits each line at white space: the first word is the tag and the later words are pairs. The
// line page id=0 file="han.png" gives the tag page, id as 0 and file as han.png. Lines keep their
// order, which the font test relies on for the header.
std::vector<FntLine> parseFnt(const std::string& text) {
    std::vector<FntLine> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        FntLine l;
        std::istringstream words(line);
        words >> l.tag;
        for (std::string w; words >> w;) {
            size_t eq = w.find('=');
            // Words without an equals sign carry no pair and are skipped.
            if (eq == std::string::npos) continue;
            std::string v = w.substr(eq + 1);
            // The length check keeps a lone quote from counting as both the opening and the
            // closing one.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            l.values[w.substr(0, eq)] = v;
        }
        out.push_back(l);
    }
    return out;
}

// A fixture manifest with one of each kind.
const char* kFixture = R"({
  "sheets": [{"name": "ui/common/common.plist", "frames": [
      {"name": "ui_gonggong_tankuang1_9s.png", "w": 120, "h": 120},
      {"name": "ui_gonggong_daanniu_lvse.png", "w": 200, "h": 72, "label": "OK"},
      {"name": "tiny.png", "w": 1, "h": 1},
      {"name": "tall.png", "w": 30, "h": 300},
      {"name": "wide.png", "w": 900, "h": 20},
      {"name": "cdok1.png", "w": 96, "h": 96}, {"name": "cdok2.png", "w": 96, "h": 96},
      {"name": "cdok3.png", "w": 96, "h": 96}, {"name": "cdok4.png", "w": 96, "h": 96}]}],
  "images": [{"name": "loading/loadingBg.png", "w": 320, "h": 180},
             {"name": "loading/loading_VS.jpg", "w": 64, "h": 48}],
  "armatures": [{"name": "armature/hero", "size": [120, 160],
      "bones": [{"name": "body", "x": 60, "y": 70, "w": 80, "h": 100},
                {"name": "head", "parent": "body", "x": 60, "y": 140, "w": 50, "h": 40, "childArmature": "face"}],
      "movements": [{"name": "run", "duration": 0.6, "loop": true,
                     "events": [{"time": 0.3, "name": "step", "bone": "body"}]},
                    {"name": "die", "duration": 1.0}]},
     {"name": "armature/face", "size": [50, 40]},
     {"name": "armature/boss_", "size": [200, 200]}],
  "fonts": [{"name": "fonts/bonenum.fnt", "size": 32, "chars": "0123456789+-x"},
            {"name": "fonts/han.fnt", "size": 24, "chars": "金币 x1"}],
  "sounds": [{"name": "sound/50.ogg", "seconds": 0.2, "hz": 660},
             {"name": "sound/51.ogg", "seconds": 0.15, "hz": 880, "toHz": 440},
             {"name": "sound/bgm/main.ogg", "seconds": 2.0, "notes": [262, 330, 392, 523]},
             {"name": "sound/bgm/hub.mp3", "seconds": 3.0, "notes": [392, 330]}],
  "particles": [{"name": "particle/coin_delete.plist", "kind": "star", "size": 24,
                 "emitter": {"maxParticles": 30, "duration": 0.2, "life": 0.5, "startColor": [1, 0.9, 0.4, 1],
                             "gravity": [0, -300], "blendAdditive": true, "comment": "a burst"}},
                {"name": "particle/touchef/touchEf.plist", "texture": "spark.png",
                 "emitter": {"maxParticles": 5}}],
  "copy": [{"from": "language/language.txt", "to": "language/language.txt"}],
  "ttf": [{"name": "fonts/blackfont.ttf"}]
})";

// Runs the generator once for the whole suite, because the tests below just read its result. A
// test that wrote into this tree would affect the others, so tests that rerun the generator build
// their own ScratchDir. The members are static because the suite-level set-up has no test object
// to work on.
class GeneratedTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir();
        // The manifest and the file named by its copy entry must both be in place before generate
        // is called. The copy entry's source path is relative to the assets folder.
        writeText(*dir_ / "assets/manifest/fixture.json", kFixture);
        writeText(*dir_ / "assets/language/language.txt", "{\"payok\": \"ok\"}\n");
        // The report is kept so that a later test can check what this first run counted.
        report_ = content::generate(*dir_ / "assets", *dir_ / "Resources");
    }
    static void TearDownTestSuite() {
        // Deleting the object also removes the folder, so paths from out() are of no use after
        // this.
        delete dir_;
        dir_ = nullptr;
    }
    // Turns a resource name as written in the manifest into its path on disk. It dereferences
    // dir_, so it works just between suite set-up and tear-down.
    static fs::path out(const std::string& rel) { return *dir_ / "Resources" / rel; }

    static ScratchDir* dir_;
    static content::GenerateReport report_;
};
ScratchDir* GeneratedTree::dir_ = nullptr;
content::GenerateReport GeneratedTree::report_;

}  // namespace

TEST_F(GeneratedTree, SheetFramesLieInsideTheAtlasAndDoNotOverlap) {
    expectFramesInsideAndApart(out("ui/common/common.plist"));
    Json::Value sheet = readJson(out("ui/common/common.plist"));
    EXPECT_EQ(sheet["texture"].asString(), "common.png");
    // Five singly named frames plus cdok1 to cdok4 make nine. Their sizes run from 1x1 to 900x20
    // and 30x300, so the packing is tried with very uneven shapes.
    EXPECT_EQ(sheet["frames"].size(), 9u);
    EXPECT_EQ(sheet["frames"]["ui_gonggong_daanniu_lvse.png"]["w"].asInt(), 200);
    EXPECT_EQ(sheet["frames"]["ui_gonggong_daanniu_lvse.png"]["h"].asInt(), 72);
}

TEST_F(GeneratedTree, FrameBoxesAreOpaqueInsideAndTransparentAtRoundedCorners) {
    Json::Value f = readJson(out("ui/common/common.plist"))["frames"]["ui_gonggong_tankuang1_9s.png"];
    SDL_Surface* raw = IMG_Load(out("ui/common/common.png").c_str());
    ASSERT_NE(raw, nullptr);
    // Conversion gives four bytes per pixel whatever layout the decoder chose, which the Uint32
    // read below depends on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto alphaAt = [&](int x, int y) {
        // The pitch is in bytes, so the row offset is applied to a byte pointer first. After the
        // cast, the index x steps in whole pixels.
        Uint32 px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
        return a;
    };
    // The probes are offsets from the frame's place in the atlas, since the packer decides where
    // it goes. In the 120x120 frame, (60, 3) is the middle of the top edge and (10, 60) is halfway
    // down near the left side.
    int x = f["x"].asInt(), y = f["y"].asInt();
    EXPECT_EQ(alphaAt(x, y), 0);             // rounded corner
    EXPECT_EQ(alphaAt(x + 60, y + 3), 255);  // border
    EXPECT_EQ(alphaAt(x + 10, y + 60), 255); // fill
    SDL_FreeSurface(s);
}

TEST_F(GeneratedTree, ArmaturePackageHoldsSkeletonSheetAndPicture) {
    // The skeleton is JSON text even though its name ends in .xml.
    Json::Value skel = readJson(out("armature/hero.xml"));
    EXPECT_EQ(skel["name"].asString(), "hero");
    EXPECT_EQ(skel["size"][0].asInt(), 120);
    // The counts are asserted, not just expected, because the lines after them index into the
    // lists.
    ASSERT_EQ(skel["bones"].size(), 2u);
    EXPECT_EQ(skel["bones"][1]["parent"].asString(), "body");
    EXPECT_EQ(skel["bones"][1]["childArmature"].asString(), "face");
    ASSERT_EQ(skel["movements"].size(), 2u);
    EXPECT_EQ(skel["movements"][0]["name"].asString(), "run");
    EXPECT_TRUE(skel["movements"][0]["loop"].asBool());
    // The die movement has no loop member in the manifest, so it must not come out as looping.
    EXPECT_FALSE(skel["movements"][1]["loop"].asBool());
    EXPECT_DOUBLE_EQ(skel["movements"][0]["events"][0]["time"].asDouble(), 0.3);
    EXPECT_EQ(skel["movements"][0]["events"][0]["bone"].asString(), "body");

    // Every bone's frame is in the package's sheet, at the bone's size.
    Json::Value sheet = readJson(out("armature/hero.plist"));
    EXPECT_EQ(sheet["texture"].asString(), "hero.png");
    // A bone points at its picture by frame name, and that name is the key in the sheet's frames.
    for (const auto& bone : skel["bones"]) {
        const Json::Value& f = sheet["frames"][bone["frame"].asString()];
        // A missing key reads as a null value, which is not an object, so a bone with no frame
        // stops here with its name.
        ASSERT_TRUE(f.isObject()) << bone["frame"].asString();
        EXPECT_EQ(f["w"].asInt(), bone["w"].asInt());
        EXPECT_EQ(f["h"].asInt(), bone["h"].asInt());
    }
    expectFramesInsideAndApart(out("armature/hero.plist"));
}

// Every movement gets key poses that move its bones: the head nods through a looping pass.
TEST_F(GeneratedTree, ArmatureMovementsMoveTheirBones) {
    // The fixture lists no keys for run, so the poses checked here come from the generator.
    Json::Value run = readJson(out("armature/hero.xml"))["movements"][0];
    ASSERT_EQ(run["name"].asString(), "run");
    const Json::Value& head = run["keys"]["head"];
    // With fewer than three keys there would be no pose between the start and the end of the loop.
    ASSERT_GE(head.size(), 3u);
    EXPECT_DOUBLE_EQ(head[0]["time"].asDouble(), 0.0);
    // The last key sits exactly at the movement's duration, 0.6 here, so the keys span the whole
    // pass.
    EXPECT_DOUBLE_EQ(head[head.size() - 1]["time"].asDouble(), run["duration"].asDouble());
    double most = 0;
    // The absolute value lets a nod in either direction count, and the largest one decides.
    for (const Json::Value& key : head) most = std::max(most, std::fabs(key["rotation"].asDouble()));
    EXPECT_GE(most, 3.0) << "a nod one can see";
}

// The entry armature/boss_ loses its trailing underscore in the output names, and its picture
// takes the .pvr.ccz ending in place of .png. The sheet must name that same file or its atlas
// could not be found.
TEST_F(GeneratedTree, StemEndingInUnderscoreGetsPngBytesUnderPvrCczName) {
    EXPECT_TRUE(fs::exists(out("armature/boss.pvr.ccz")));
    EXPECT_FALSE(fs::exists(out("armature/boss.png")));
    EXPECT_EQ(readJson(out("armature/boss.plist"))["texture"].asString(), "boss.pvr.ccz");
    // These eight bytes are the PNG signature.
    EXPECT_EQ(readText(out("armature/boss.pvr.ccz")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The image loader recognises PNG by its content, so the unusual ending does not stop it. The
    // width of 200 matches the size the manifest gives this armature.
    EXPECT_EQ(pictureSize(out("armature/boss.pvr.ccz")).w, 200);
}

TEST_F(GeneratedTree, BitmapFontListsEveryRequestedCharInsideItsPage) {
    struct Case {
        const char* fnt;
        std::vector<unsigned long> ids;
    };
    // The ids are Unicode code points. In the second font, 0x91d1 and 0x5e01 are the two Chinese
    // characters of its chars string, followed by the space, x and 1.
    const Case cases[] = {
        {"fonts/bonenum.fnt", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '-', 'x'}},
        {"fonts/han.fnt", {0x91d1, 0x5e01, ' ', 'x', '1'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fnt);
        std::vector<FntLine> lines = parseFnt(readText(out(c.fnt)));
        // The header must be info, common, page and chars in that order. The assertions guard the
        // fixed indexes used below.
        ASSERT_GE(lines.size(), 4u);
        ASSERT_EQ(lines[0].tag, "info");
        ASSERT_EQ(lines[1].tag, "common");
        ASSERT_EQ(lines[2].tag, "page");
        ASSERT_EQ(lines[3].tag, "chars");
        int scaleW = lines[1].num("scaleW"), scaleH = lines[1].num("scaleH");
        EXPECT_EQ(lines[1].num("pages"), 1);
        // The page picture is named relative to the font file's folder, and its real size must
        // match the scale values in the common line.
        PictureSize page = pictureSize(out(c.fnt).parent_path() / lines[2].values.at("file"));
        EXPECT_EQ(page.w, scaleW);
        EXPECT_EQ(page.h, scaleH);

        std::map<unsigned long, std::array<int, 5>> chars;  // id -> x, y, width, height, xadvance
        for (const FntLine& l : lines)
            if (l.tag == "char")
                chars[std::stoul(l.values.at("id"))] = {l.num("x"), l.num("y"), l.num("width"), l.num("height"),
                                                        l.num("xadvance")};
        // The declared count, the number of distinct ids and the presence of each requested id are
        // checked together. Equal sizes plus every id found means that no extra character was
        // listed.
        EXPECT_EQ(lines[3].num("count"), static_cast<int>(c.ids.size()));
        EXPECT_EQ(chars.size(), c.ids.size());
        for (unsigned long id : c.ids) {
            SCOPED_TRACE(id);
            ASSERT_EQ(chars.count(id), 1u);
            const auto& g = chars[id];
            EXPECT_LE(g[0] + g[2], scaleW);
            EXPECT_LE(g[1] + g[3], scaleH);
            EXPECT_GT(g[4], 0);  // every char moves the pen, the space included
            // A space may have an empty box, but any other character needs a drawn area.
            if (id != ' ') {
                EXPECT_GT(g[2] * g[3], 0);
            }
        }
    }
}

// Checks the files' raw markers first, then opens them with vorbisfile for the format and length.
// The .mp3 entry is left to the SDL_mixer test, as it is not Vorbis.
TEST_F(GeneratedTree, SoundsAreOggVorbisOfTheRequestedLength) {
    struct Case {
        const char* name;
        double seconds;
    };
    for (const Case& c : {Case{"sound/50.ogg", 0.2}, Case{"sound/51.ogg", 0.15}, Case{"sound/bgm/main.ogg", 2.0}}) {
        SCOPED_TRACE(c.name);
        std::string bytes = readText(out(c.name));
        // The size check also makes sure that the four-byte prefix below exists.
        ASSERT_GT(bytes.size(), 64u);
        EXPECT_EQ(bytes.substr(0, 4), "OggS");
        // A Vorbis identification header starts with the byte 1 followed by the word vorbis.
        EXPECT_NE(bytes.find("\x01vorbis"), std::string::npos);

        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(out(c.name).c_str(), &vf), 0);
        vorbis_info* info = ov_info(&vf, -1);
        EXPECT_EQ(info->channels, 1);
        EXPECT_EQ(info->rate, 22050);
        // The link number -1 asks for the length of the whole file, in seconds.
        EXPECT_NEAR(ov_time_total(&vf, -1), c.seconds, 0.01);
        ov_clear(&vf);
    }
}

TEST_F(GeneratedTree, SdlMixerLoadsTheSounds) {
    // The dummy driver lets audio open on a machine without a sound device. It has to be set
    // before the audio subsystem starts, which is when the driver is chosen.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Opening at 22050 Hz, mono, 16 bits matches the generated files and fixes the byte arithmetic
    // used for the effect below.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    Mix_Chunk* effect = Mix_LoadWAV(out("sound/50.ogg").c_str());
    EXPECT_NE(effect, nullptr) << Mix_GetError();
    if (effect) {
        // Each mono sample takes two bytes, so 0.2 seconds at 22050 Hz is 4410 samples, or about
        // 8820 bytes.
        EXPECT_NEAR(effect->alen / 2.0 / 22050.0, 0.2, 0.02);
    }
    Mix_FreeChunk(effect);
    struct Case {
        const char* name;
        Mix_MusicType type;
    };
    for (const Case& c : {Case{"sound/bgm/main.ogg", MUS_OGG}, Case{"sound/bgm/hub.mp3", MUS_MP3}}) {
        SCOPED_TRACE(c.name);
        Mix_Music* music = Mix_LoadMUS(out(c.name).c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        if (music) {
            EXPECT_EQ(Mix_GetMusicType(music), c.type);
            // Each music type occurs once in the list, so the type is enough to pick the length: 2
            // seconds for main.ogg and 3 for hub.mp3, as in the manifest.
            EXPECT_NEAR(Mix_MusicDuration(music), c.type == MUS_OGG ? 2.0 : 3.0, 0.1);
        }
        Mix_FreeMusic(music);
    }
    // The chunk and the music have been freed by now. They must go before the mixer closes, and
    // the mixer before the subsystem it runs on.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(GeneratedTree, ImagesHaveTheirSizeAndJpgNamesHoldJpeg) {
    EXPECT_EQ(pictureSize(out("loading/loadingBg.png")).w, 320);
    EXPECT_EQ(pictureSize(out("loading/loadingBg.png")).h, 180);
    std::string jpg = readText(out("loading/loading_VS.jpg"));
    // JPEG data starts with these three bytes, so PNG data under a .jpg name would fail here.
    EXPECT_EQ(jpg.substr(0, 3), "\xff\xd8\xff");
    EXPECT_EQ(pictureSize(out("loading/loading_VS.jpg")).w, 64);
}

TEST_F(GeneratedTree, ParticleFilesHoldTheEmitterAndNameTheirPictureBesideThem) {
    Json::Value burst = readJson(out("particle/coin_delete.plist"));
    EXPECT_EQ(burst["format"].asString(), "korvel-particle");
    EXPECT_EQ(burst["maxParticles"].asInt(), 30);
    EXPECT_DOUBLE_EQ(burst["gravity"][1].asDouble(), -300);
    EXPECT_TRUE(burst["blendAdditive"].asBool());
    // A comment in the manifest's emitter is for its readers and is not carried into the output.
    EXPECT_FALSE(burst.isMember("comment"));
    // This entry names no texture, so the picture takes the particle file's own name with a .png
    // ending.
    EXPECT_EQ(burst["texture"].asString(), "coin_delete.png");
    PictureSize star = pictureSize(out("particle/coin_delete.png"));
    EXPECT_EQ(star.w, 24);
    EXPECT_EQ(star.h, 24);

    Json::Value touch = readJson(out("particle/touchef/touchEf.plist"));
    EXPECT_EQ(touch["texture"].asString(), "spark.png");
    // The touch entry gives a texture name but no size, so its picture gets the default of 32.
    EXPECT_EQ(pictureSize(out("particle/touchef/spark.png")).w, 32) << "the default side";
}

TEST_F(GeneratedTree, CopiesAndTrueTypeFontsArrive) {
    EXPECT_EQ(readText(out("language/language.txt")), "{\"payok\": \"ok\"}\n");
    // The expected size comes from the font file that the generator itself would pick on this
    // machine, so no fixed number is needed. Sizes are compared, not contents.
    EXPECT_EQ(fs::file_size(out("fonts/blackfont.ttf")), fs::file_size(content::copiedFontPath(content::defaultFontPaths())));
}

TEST_F(GeneratedTree, FirstRunWroteEverythingWithoutWarnings) {
    EXPECT_EQ(report_.unchanged, 0u);
    EXPECT_EQ(report_.removed, 0u);
    // The fixture has 16 entries, yet more than 20 files are expected, because a sheet, armature,
    // font or particle entry produces a picture as well as its description.
    EXPECT_GT(report_.written, 20u);
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(report_.warnings.empty()) << report_.warnings.front();
}

// Runs on its own tree: a second run changes nothing, and a dropped entry's
// files go while files the generator never wrote stay.
TEST(GeneratorRerun, SecondRunIsByteIdenticalAndRemovesOnlyItsOwnStaleFiles) {
    ScratchDir dir;
    const fs::path assets = dir / "assets", res = dir / "Resources";
    writeText(assets / "manifest/a.json", R"({"images":[{"name":"a/one.png","w":40,"h":30},{"name":"a/two.png","w":20,"h":20}],
        "sounds":[{"name":"sound/50.ogg","seconds":0.1}], "fonts":[{"name":"fonts/n.fnt","size":20,"chars":"0123"}]})");
    // This file is in place before the first run so that it has to survive all three.
    writeText(res / "maps/level1.json", "written by another tool");

    content::GenerateReport first = content::generate(assets, res);
    // Two images, one sound, and the font's .fnt file with its page picture make five.
    EXPECT_EQ(first.written, 5u);
    // The bytes are saved so that the second run is judged by the files themselves as well as by
    // its report.
    std::map<std::string, std::string> before;
    for (const char* p : {"a/one.png", "a/two.png", "sound/50.ogg", "fonts/n.fnt", "fonts/n.png"})
        before[p] = readText(res / p);

    content::GenerateReport second = content::generate(assets, res);
    EXPECT_EQ(second.written, 0u);
    EXPECT_EQ(second.unchanged, 5u);
    for (const auto& kv : before) EXPECT_EQ(readText(res / kv.first), kv.second) << kv.first;

    // Overwriting the manifest leaves one image, so four of the five earlier files become stale.
    writeText(assets / "manifest/a.json", R"({"images":[{"name":"a/one.png","w":40,"h":30}]})");
    content::GenerateReport third = content::generate(assets, res);
    EXPECT_EQ(third.removed, 4u);
    EXPECT_TRUE(fs::exists(res / "a/one.png"));
    EXPECT_FALSE(fs::exists(res / "a/two.png"));
    EXPECT_FALSE(fs::exists(res / "fonts"));  // emptied folders go too
    EXPECT_EQ(readText(res / "maps/level1.json"), "written by another tool");
}

TEST(GeneratorErrors, ProblemsFoundWhileGeneratingNameTheManifestFile) {
    struct Case {
        const char* manifest;
        const char* expect;
    };
    const Case cases[] = {
        {R"({"copy":[{"from":"language/missing.txt","to":"language/language.txt"}]})", "assets/language/missing.txt does not exist"},
        {R"({"fonts":[{"name":"fonts/odd.fnt","size":20,"chars":"\ue000"}]})", "U+E000 is not in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        // A fresh folder per case keeps one case's files out of the next.
        ScratchDir dir;
        writeText(dir / "assets/manifest/area.json", c.manifest);
        try {
            content::generate(dir / "assets", dir / "Resources");
            // Reached just when generate returns normally. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const content::ContentError& e) {
            EXPECT_THAT(std::string(e.what()), HasSubstr("manifest/area.json"));
            EXPECT_THAT(std::string(e.what()), HasSubstr(c.expect));
        }
    }
}

// The repository's own manifest files merge and build cleanly: an edit to one
// area's file that clashes with another's shows up here as well as in the build.
TEST(RepositoryManifest, MergesAndBuildsWithoutErrorsOrWarnings) {
    // A clash between files throws a ContentError, which nothing here catches, so the test fails
    // with its message.
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    std::vector<std::string> warnings;
    std::vector<content::OutputFile> files = content::buildOutputs(m, content_test::repoAssets(), {}, &warnings);
    EXPECT_FALSE(files.empty());
    // Each warning becomes its own failure, so one run lists them all.
    for (const auto& w : warnings) ADD_FAILURE() << w;
}
