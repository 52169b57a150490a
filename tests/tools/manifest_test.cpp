// Reading and merging manifest files: the conflict rules and the errors a
// malformed manifest gives.

#include "content_gen/ContentError.h"
#include "content_gen/Manifest.h"

#include "ContentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using content::addManifestText;
using content::ContentError;
using content::Manifest;
using ::testing::AllOf;
using ::testing::HasSubstr;

namespace {

// Adds the texts as files "a.json", "b.json", ... and resolves; returns the
// error message, or "" when the set is fine.
std::string mergeError(const std::vector<std::string>& texts, Manifest* out = nullptr) {
    // The manifest is built locally and handed over at the end, so a caller's object is untouched
    // when the set has an error. Callers therefore check for an empty message before they read it.
    Manifest m;
    try {
        for (size_t i = 0; i < texts.size(); ++i)
            addManifestText(m, texts[i], std::string(1, char('a' + i)) + ".json");
        // Resolving comes after the last text has been added, so it sees the whole set. Errors
        // from adding and from resolving both end up in the same returned message.
        content::resolveOutputs(m);
    } catch (const ContentError& e) {
        return e.what();
    }
    if (out) *out = m;
    return "";
}

// The shared first file of the merge tests, which mergeError therefore calls a.json. Changing a
// size or colour here changes which repeats count as identical.
const char* kShellSheet = R"({"sheets":[{"name":"ui/common.plist","frames":[
    {"name":"btn_ok.png","w":120,"h":60},{"name":"close.png","w":40,"h":40,"color":[200,10,10]}]}]})";

}  // namespace

TEST(ManifestMerge, SameSheetFromTwoFilesUnitesFramesAndAcceptsIdenticalRepeats) {
    Manifest m;
    std::string err = mergeError({kShellSheet,
                                  R"({"sheets":[{"name":"ui/common.plist","frames":[
                                      {"name":"btn_ok.png","w":120,"h":60},{"name":"btn_no.png","w":120,"h":60}]}]})"},
                                 &m);
    ASSERT_EQ(err, "");
    // Two frames from each file, with btn_ok.png identical in both and so counted once, leave
    // three.
    EXPECT_EQ(m.framesOf("ui/common.plist").size(), 3u);
    // No texture is given, so the atlas takes the sheet's name with a .png ending.
    EXPECT_EQ(m.sheets.at("ui/common.plist").texture, "common.png");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(m.frames.at("close.png").color, (content::Rgb{200, 10, 10}));
    EXPECT_EQ(m.frames.at("btn_ok.png").label, "");  // no caption unless one is given
    EXPECT_EQ(m.frames.at("btn_ok.png").kind, "");   // drawn by what its name says
}

TEST(ManifestMerge, ConflictsNameBothFiles) {
    struct Case {
        const char* what;
        std::string second;
        const char* expect;
    };
    // Each second file clashes with the shell sheet in one way. The first asks for btn_ok.png at
    // width 100 instead of 120. The second repeats close.png exactly but in another sheet, which
    // still conflicts because frame names are shared across all sheets. The third renames the
    // atlas. The last two write to ui/common.png, the file that the sheet already produces.
    const Case cases[] = {
        {"frame size", R"({"sheets":[{"name":"ui/common.plist","frames":[{"name":"btn_ok.png","w":100,"h":60}]}]})",
         "frame \"btn_ok.png\""},
        {"frame in another sheet", R"({"sheets":[{"name":"ui/other.plist","frames":[{"name":"close.png","w":40,"h":40,"color":[200,10,10]}]}]})",
         "frame \"close.png\""},
        {"sheet texture", R"({"sheets":[{"name":"ui/common.plist","texture":"common.pvr.ccz"}]})",
         "sheet \"ui/common.plist\""},
        {"image over a sheet's atlas", R"({"images":[{"name":"ui/common.png","w":10,"h":10}]})",
         "the file \"ui/common.png\""},
        {"particle picture over a sheet's atlas",
         R"({"particles":[{"name":"ui/spark.plist","texture":"common.png","emitter":{"maxParticles":5}}]})",
         "the file \"ui/common.png\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both file names must appear, so that whoever reads the message knows which two files to
        // compare.
        EXPECT_THAT(mergeError({kShellSheet, c.second}), AllOf(HasSubstr(c.expect), HasSubstr("a.json"), HasSubstr("b.json")));
    }
}

TEST(ManifestMerge, ConflictInsideOneFileIsReportedToo) {
    // The same sound is given 0.2 and then 0.3 seconds. With a single file involved, the message
    // says twice instead of naming that file two times.
    EXPECT_THAT(mergeError({R"({"sounds":[{"name":"sound/50.ogg","seconds":0.2},{"name":"sound/50.ogg","seconds":0.3}]})"}),
                AllOf(HasSubstr("sound \"sound/50.ogg\""), HasSubstr("twice in a.json")));
}

TEST(ManifestMerge, ProvisionalEntriesGiveWayToFirmOnesInEitherOrder) {
    const std::string provisional =
        R"({"images":[{"name":"bg/sky.png","w":1280,"h":720,"provisional":true}],
            "armatures":[{"name":"role/boy/boy","size":[100,160],"provisional":true}],
            "sheets":[{"name":"texiao/fx.plist","provisional":true}]})";
    const std::string firm = R"({"images":[{"name":"bg/sky.png","w":2048,"h":720},{"name":"texiao/fx.png","w":64,"h":64}],
                                 "armatures":[{"name":"role/boy/boy","size":[90,150],"movements":[{"name":"run","duration":0.5,"loop":true}]}]})";
    // The outcome must not depend on which file is read first, so both orders have to give the
    // same manifest.
    for (bool provisionalFirst : {true, false}) {
        SCOPED_TRACE(provisionalFirst ? "provisional first" : "firm first");
        Manifest m;
        std::vector<std::string> files = provisionalFirst ? std::vector<std::string>{provisional, firm}
                                                          : std::vector<std::string>{firm, provisional};
        ASSERT_EQ(mergeError(files, &m), "");
        // The firm width of 2048 wins over the provisional 1280, without the difference being
        // reported as a conflict.
        EXPECT_EQ(m.images.at("bg/sky.png").w, 2048);
        // The provisional armature lists no movements, so finding one shows that the firm entry
        // was kept.
        EXPECT_EQ(m.armatures.at("role/boy/boy").movements.size(), 1u);
        // The provisional sheet would have written texiao/fx.png, which the firm image owns.
        EXPECT_EQ(m.sheets.count("texiao/fx.plist"), 0u);
        EXPECT_EQ(m.images.count("texiao/fx.png"), 1u);
    }
}

// Being provisional excuses a difference just against a firm entry. Here the widths are 10 and 20
// and neither entry outranks the other, so the clash is still an error.
TEST(ManifestMerge, TwoDifferentProvisionalEntriesStillConflict) {
    EXPECT_THAT(mergeError({R"({"images":[{"name":"x.png","w":10,"h":10,"provisional":true}]})",
                            R"({"images":[{"name":"x.png","w":20,"h":10,"provisional":true}]})"}),
                HasSubstr("image \"x.png\""));
}

TEST(ManifestMerge, ArmatureDefaultsAndStemEndingInUnderscore) {
    Manifest m;
    ASSERT_EQ(mergeError({R"({"armatures":[{"name":"armature/hero_","size":[120,160]}]})"}, &m), "");
    // The map key keeps the name as written, underscore included, while the entry's own name drops
    // both the folder and the underscore.
    const content::ArmatureEntry& a = m.armatures.at("armature/hero_");
    EXPECT_EQ(a.name, "hero");
    // An armature without bones gets one default bone, whose frame is named after the armature:
    // hero/body.png.
    ASSERT_EQ(a.bones.size(), 1u);
    EXPECT_EQ(a.bones[0].frame, "hero/body.png");
    // The order is compared too: picture, sheet, then skeleton. The trailing underscore is what
    // turns the picture's ending into .pvr.ccz.
    EXPECT_EQ(content::outputsOf(a),
              (std::vector<std::string>{"armature/hero.pvr.ccz", "armature/hero.plist", "armature/hero.xml"}));
}

// Every malformed manifest must give a ContentError that names the file and
// says what is wrong, never a crash or a silent success.
TEST(ManifestErrors, MalformedManifestsAreRejectedWithFileAndReason) {
    struct Case {
        std::string text;
        const char* expect;
    };
    // Some cases rest on their numbers. The box [30,0,20,10] ends at x 50 in a picture 40 wide. An
    // event at time 2 lies past a movement of duration 1. In the font case, the byte c3 announces
    // a two-byte UTF-8 character, but the bracket after it cannot continue one. Bones p and q name
    // each other as parent, which makes a loop. A repeated w is refused as invalid JSON, so
    // neither value silently wins.
    const Case cases[] = {
        {"{\"sheets\": [", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {"{\"sheets\": {}}", "\"sheets\" must be a list"},
        {"{\"sheetz\": []}", "unknown member \"sheetz\""},
        {"{\"sheets\": [{\"name\":\"a.plist\",\"frames\":[{\"name\":\"f.png\",\"h\":3}]}]}", "missing \"w\""},
        {"{\"sheets\": [{\"name\":\"a.plist\",\"frames\":[{\"name\":\"f.png\",\"w\":-4,\"h\":3}]}]}", "\"w\" must be a whole number"},
        {"{\"sheets\": [{\"name\":\"a.plist\",\"frames\":[{\"name\":\"f.png\",\"w\":\"4\",\"h\":3}]}]}", "\"w\" must be a whole number"},
        {"{\"sheets\": [{\"name\":\"a.plist\",\"frames\":[{\"name\":\"f.png\",\"w\":4,\"h\":3,\"color\":[1,2]}]}]}", "[r, g, b]"},
        {"{\"sheets\": [{\"name\":\"a.plist\",\"frames\":[{\"name\":\"f.png\",\"w\":4,\"h\":3,\"kind\":\"rock\"}]}]}", "\"kind\" must be one of"},
        {R"({"sheets": [{"name":"a.plist","frames":[{"name":"f.png","w":40,"h":30,"words":[{"text":"Life","box":[30,0,20,10]}]}]}]})", "inside the 40x30 picture"},
        {R"({"sheets": [{"name":"a.plist","frames":[{"name":"f.png","w":40,"h":30,"words":[{"text":"Life","box":[0,0,20]}]}]}]})", "[x, y, w, h]"},
        {R"({"sheets": [{"name":"a.plist","frames":[{"name":"f.png","w":40,"h":30,"words":[{"text":"","box":[0,0,20,10]}]}]}]})", "\"text\" must not be empty"},
        {R"({"images": [{"name":"a.png","w":40,"h":30,"hollow":[0,0,0]}]})", "radius above 0"},
        {R"({"images": [{"name":"a.png","w":40,"h":30,"hollow":[0,"0",5]}]})", "[x, y, r]"},
        {"{\"sheets\": [{\"name\":\"a.json\"}]}", "must end in \".plist\""},
        {"{\"sheets\": [{\"name\":\"a.plist\",\"texture\":\"../b.png\"}]}", "sheet's own folder"},
        {"{\"images\": [{\"name\":\"../out.png\",\"w\":4,\"h\":4}]}", "stay inside"},
        {"{\"images\": [{\"name\":\"/etc/out.png\",\"w\":4,\"h\":4}]}", "relative"},
        {"{\"images\": [{\"name\":\"a.bmp\",\"w\":4,\"h\":4}]}", "\".png\" or \".jpg\""},
        {"{\"images\": [{\"name\":\"a.png\",\"w\":4,\"h\":4,\"w\":5}]}", "not valid JSON"},
        {"{\"armatures\": [{\"name\":\"a/b\"}]}", "missing \"size\""},
        {"{\"armatures\": [{\"name\":\"a/b\",\"size\":[10,10],\"bones\":[{\"name\":\"arm\",\"parent\":\"torso\"}]}]}", "unknown parent"},
        {R"({"armatures": [{"name":"a/b","size":[10,10],"bones":[{"name":"rider","kind":"rock"}]}]})", "\"kind\" must be one of"},
        {"{\"armatures\": [{\"name\":\"a/b\",\"size\":[10,10],\"bones\":[{\"name\":\"p\",\"parent\":\"q\"},{\"name\":\"q\",\"parent\":\"p\"}]}]}", "its own ancestor"},
        {"{\"armatures\": [{\"name\":\"a/b\",\"size\":[10,10],\"movements\":[{\"name\":\"run\",\"duration\":0}]}]}", "\"duration\""},
        {"{\"armatures\": [{\"name\":\"a/b\",\"size\":[10,10],\"movements\":[{\"name\":\"run\",\"duration\":1,\"events\":[{\"time\":2,\"name\":\"step\"}]}]}]}", "\"time\""},
        {"{\"armatures\": [{\"name\":\"a/b\",\"size\":[10,10],\"movements\":[{\"name\":\"run\",\"duration\":1,\"events\":[{\"time\":0.5,\"name\":\"step\",\"bone\":\"foot\"}]}]}]}", "\"foot\" is not a bone"},
        {"{\"armatures\": [{\"name\":\"a/b\",\"size\":[10,10],\"movements\":[{\"name\":\"run\",\"duration\":1},{\"name\":\"run\",\"duration\":2}]}]}", "listed twice"},
        {"{\"fonts\": [{\"name\":\"f.fnt\",\"size\":32,\"chars\":\"\"}]}", "\"chars\" must not be empty"},
        {"{\"fonts\": [{\"name\":\"f.fnt\",\"size\":32,\"chars\":\"1\xc3(\"}]}", "UTF-8"},
        {"{\"sounds\": [{\"name\":\"s.ogg\",\"seconds\":-1}]}", "\"seconds\""},
        {"{\"sounds\": [{\"name\":\"s.ogg\",\"seconds\":1,\"notes\":[]}]}", "\"notes\""},
        {"{\"copy\": [{\"from\":\"../secret\",\"to\":\"x.txt\"}]}", "stay inside"},
        {R"({"particles": [{"name":"particle/a.json","emitter":{"maxParticles":5}}]})", "must end in \".plist\""},
        {R"({"particles": [{"name":"particle/a.plist"}]})", "missing \"emitter\""},
        {R"({"particles": [{"name":"particle/a.plist","texture":"../a.png","emitter":{"maxParticles":5}}]})", "own folder"},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"life":1}}]})", "missing \"maxParticles\""},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":2.5}}]})", "\"maxParticles\" must be a whole"},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":5,"lifes":1}}]})", "unknown member \"lifes\""},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":5,"life":0}}]})", "\"life\" must be above 0"},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":5,"speed":"fast"}}]})", "\"speed\" must be a number"},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":5,"startColor":[255,0,0,1]}}]})", "from 0 to 1"},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":5,"gravity":[0]}}]})", "\"gravity\" must be [x, y]"},
        {R"({"particles": [{"name":"particle/a.plist","emitter":{"maxParticles":5,"positionType":"world"}}]})", "\"positionType\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new manifest for each case keeps entries left by a rejected text from causing a
        // conflict in the next.
        Manifest m;
        try {
            // These faults must be found while one text is being added, before resolveOutputs is
            // called. The name broken.json is a label for messages, and no such file exists on
            // disk.
            addManifestText(m, c.text, "broken.json");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            // The file name and the reason are checked together, since either one alone would
            // leave the reader searching.
            EXPECT_THAT(std::string(e.what()), AllOf(HasSubstr("broken.json"), HasSubstr(c.expect)));
        }
    }
}

TEST(ManifestErrors, ErrorsSayWhereInTheFile) {
    Manifest m;
    try {
        // The first frame is valid at 1x1 and the second has width 0, so the smallest accepted
        // size is covered as well. Positions count from 0, which makes the second frame frames[1].
        addManifestText(m, R"({"sheets":[{"name":"ui/a.plist","frames":[{"name":"ok.png","w":1,"h":1},{"name":"bad.png","w":0,"h":1}]}]})",
                        "manifest/shell.json");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_THAT(std::string(e.what()), AllOf(HasSubstr("manifest/shell.json"), HasSubstr("frames[1] \"bad.png\"")));
    }
}

TEST(ManifestLoad, ReadsEveryJsonFileOfTheFolderAndIgnoresOthers) {
    content_test::ScratchDir dir;
    // The files are written in the order b, a, so creation order differs from name order. The two
    // widths, 10 and 12, clash on purpose: the resulting message proves that both files were read
    // and shows in which order.
    content_test::writeText(dir / "manifest/b.json", R"({"images":[{"name":"x.png","w":10,"h":10}]})");
    content_test::writeText(dir / "manifest/a.json", R"({"images":[{"name":"x.png","w":12,"h":10}]})");
    // This text is not JSON, so reading it as a manifest would give a different error from the one
    // expected.
    content_test::writeText(dir / "manifest/notes.txt", "not a manifest");
    try {
        content::loadManifestDir(dir / "manifest");
        FAIL() << "conflict accepted";
    } catch (const ContentError& e) {
        // File-name order: a.json is read first and named first.
        EXPECT_THAT(std::string(e.what()), HasSubstr("differently in manifest/a.json and manifest/b.json"));
    }
    // A folder that does not exist is an error, not an empty manifest.
    EXPECT_THROW(content::loadManifestDir(dir / "missing"), ContentError);
}

TEST(ResourceNames, OnlyPlainRelativeNamesPass) {
    // checkRelativeName returns an empty string for a good name and a description of the problem
    // for a bad one.
    for (const char* good : {"a.png", "ui/common/a.png", "ui_x-1.png"}) EXPECT_EQ(content::checkRelativeName(good), "") << good;
    // The refused forms are an empty name, a leading or trailing slash, an empty part between
    // slashes, the parts . and .., and a backslash.
    for (const char* bad : {"", "/a.png", "a//b.png", "a/../b.png", "./a.png", "a\\b.png", "a/"})
        EXPECT_NE(content::checkRelativeName(bad), "") << bad;
}

TEST(PlaceholderColors, StablePerNameAndDifferentForNeighbours) {
    // The colour must depend on the name alone, as a colour that varied between calls would make a
    // rerun rewrite unchanged pictures.
    EXPECT_EQ(content::colorForName("cdok1.png"), content::colorForName("cdok1.png"));
    // The names differ in a single digit, so this asks that neighbouring frames can be told apart.
    // It checks one pair and does not promise a distinct colour for every name.
    EXPECT_NE(content::colorForName("cdok1.png"), content::colorForName("cdok2.png"));
}
