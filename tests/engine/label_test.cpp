/*
 * Checks the text stack from the bottom up: UTF-8 decoding first, then line breaking with a
 * made-up measure, then labels on system fonts, bitmap fonts and rich text. Layout is judged by
 * the sizes and positions the nodes report, and drawing by the quads a recording renderer keeps or
 * by reading the pixels of a label's surface. The font registry, the log sink, the resource root
 * and the bitmap font cache belong to the whole process, so a test or fixture that changes one
 * resets it before the next test runs. Nodes are created autoreleased and stay alive until the
 * fixture's TearDown drains the pool.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cmath>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/BitmapFont.h"
#include "engine/nodes/FontRegistry.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/RichText.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace {

// The three UTF-8 bytes of U+FFFD, the character that stands for undecodable input.
const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

// Keeps a copy of each quad in drawing order, so a test can check geometry, colour and texture
// without a window.
class RecordingRenderer : public NullRenderer {
public:
    void drawTexture(const TextureQuad& quad) override {
        NullRenderer::drawTexture(quad);
        quads.push_back(quad);
    }
    std::vector<TextureQuad> quads;
};

// Starts the visit from the identity transform, so a node left at its default position yields
// quads in its own coordinates. The renderer is new for each call, so quads from an earlier draw
// are not mixed in.
std::vector<TextureQuad> drawOnce(Node* node) {
    RecordingRenderer renderer;
    node->visit(&renderer, AffineTransform::IDENTITY);
    return renderer.quads;
}

// Collects every log line for the test's duration.
class LogCapture {
public:
    LogCapture() {
        // The sink holds a bare pointer to this object, so the capture must stay where it was
        // built; a copy would not receive any lines.
        setLogSink([this](LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    }
    // Unhooks the sink before the members are destroyed; otherwise a later log call would write
    // into a dead vector.
    ~LogCapture() { setLogSink({}); }
    int count(const std::string& needle) const {
        int n = 0;
        // Adds the comparison as 0 or 1, so this counts lines and not occurrences: a line holding
        // the needle twice still counts once.
        for (const auto& line : lines) n += line.find(needle) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// One-time logs are remembered for the whole process: each run of a test needs names never seen.
std::string unseenName(const std::string& stem) {
    // One counter serves all stems and lives as long as the process, so a test repeated in the
    // same run gets fresh names too, such as "NoSuchFace-1" and later "NoSuchFace-3".
    static int counter = 0;
    return stem + "-" + std::to_string(++counter);
}

// Callback for nftw. remove() deletes files as well as empty directories, and a non-zero result
// ends the walk early.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// A directory that lives as long as the object. The path is empty when it could not be created,
// which users must check before building file names on it.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/korvel-label-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) m_path = made;
    }
    ~TempDir() {
        // FTW_DEPTH hands over the contents before their directory, which remove() needs since it
        // refuses a directory that is not empty. FTW_PHYS keeps the walk from following symbolic
        // links out of the tree. 16 caps the directories held open at once.
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Labels are autoreleased; the pool is drained after each test so leaks show under ASan.
class LabelBase : public ::testing::Test {
protected:
    // GoogleTest calls this even when the body stopped at a failed ASSERT or SetUp skipped the
    // test, so nodes do not pile up into the next one.
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }
};

// Tests that need the real fallback font (fonts-droid-fallback).
class LabelTest : public LabelBase {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running at all.
        if (FontRegistry::getInstance()->fallbackFontPath().empty()) GTEST_SKIP() << "no font file installed";
    }
    // Zero dimensions leave the label free to take the size of its text. The result belongs to the
    // autorelease pool, so callers do not delete it.
    static Label* make(const std::string& text, float size = 24, const Size& dims = Size::ZERO) {
        return Label::createWithSystemFont(text, "DroidSansFallback", size, dims);
    }
    struct Columns {
        int first = -1, last = -1;
    };
    // Columns of the label's texture holding any visible pixel (-1 for none).
    static Columns inkColumns(Label* label) {
        // Brings the texture up to date with the latest setters; without it the scan could read an
        // older picture or find none.
        label->updateContent();
        SDL_Surface* s = label->getTexture() ? label->getTexture()->getSurface() : nullptr;
        Columns ink;
        if (!s) return ink;
        // Goes column by column and leaves a column at its first visible pixel, so ink.last ends
        // at the rightmost one. Pixels are four bytes with alpha in the fourth, and rows are
        // stepped by pitch because a surface may pad them.
        for (int x = 0; x < s->w; ++x)
            for (int y = 0; y < s->h; ++y)
                if (static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] > 0) {
                    if (ink.first < 0) ink.first = x;
                    ink.last = x;
                    break;
                }
        return ink;
    }
};

// ---- UTF-8 ----

TEST(Utf8Test, DecodeReplacesEachIllFormedSequence) {
    const char32_t R = utf8::kReplacement;
    // The expected counts follow one rule: bytes that form a proper start of a character share one
    // replacement, other bad bytes get one each. F0 9F 98 is a good start, so it gives one. In E0
    // 80 AF the 80 may not follow E0, so the three bytes give three.
    struct Case {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {kReplacementUtf8, {R}},                      // a real U+FFFD is valid text
        {"\xC3", {R}},                                // 2-byte character cut in half
        {"\xE7\x82x", {R, 'x'}},                      // 3-byte cut: the next byte starts afresh
        {"\xF0\x9F\x98", {R}},                        // 4-byte cut
        {"\x80\xBF", {R, R}},                         // lone continuation bytes
        {"\xC0\xAF", {R, R}},                         // overlong '/'
        {"\xE0\x80\xAF", {R, R, R}},                  // overlong, 3 bytes
        {"\xED\xA0\x80", {R, R, R}},                  // UTF-16 surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},           // past U+10FFFF
        {"\xFF\xFEz", {R, R, 'z'}},
        {"\xE7\x82\xB9\xE5\x87", {U'\u70B9', R}},     // "点" then a cut character
        {std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the raw bytes, which keeps the failure message itself readable.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(utf8::decode(c.bytes), c.expected);
        // Replacements count as characters: E7 82 followed by 'x' has length 2.
        EXPECT_EQ(utf8::length(c.bytes), c.expected.size());
        // Cleaning must not change the meaning: the result is valid and decodes to the same
        // characters as the broken input.
        const std::string clean = utf8::sanitize(c.bytes);
        EXPECT_TRUE(utf8::isValid(clean));
        EXPECT_EQ(utf8::decode(clean), c.expected);
        // A replacement in the expected text marks the input as broken, except where the input
        // itself spells U+FFFD.
        const bool valid = std::find(c.expected.begin(), c.expected.end(), R) == c.expected.end() ||
                           c.bytes == kReplacementUtf8;
        EXPECT_EQ(utf8::isValid(c.bytes), valid);
        // Valid input has to come through sanitize byte for byte.
        if (valid) {
            EXPECT_EQ(clean, c.bytes);
        }
    }
}

TEST(Utf8Test, EncodeRoundTripsBoundariesAndReplacesNonCharacters) {
    // These sit on both sides of the points where the encoding grows by a byte (0x7F and 0x80,
    // 0x7FF and 0x800, 0xFFFF and 0x10000), around the surrogate gap, and at the two ends of the
    // range.
    for (char32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        const std::string bytes = utf8::encode(cp);
        EXPECT_TRUE(utf8::isValid(bytes)) << std::hex << cp;
        EXPECT_EQ(utf8::decode(bytes), std::u32string(1, cp)) << std::hex << cp;
    }
    // Surrogates and values past U+10FFFF have no UTF-8 form, so encode gives the replacement and
    // its output stays valid.
    for (char32_t cp : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) EXPECT_EQ(utf8::encode(cp), kReplacementUtf8);
}

TEST(Utf8Test, SplitAndSubstringWorkInCharacters) {
    // The cut byte at the end becomes a piece of its own, so the pieces joined together equal the
    // sanitized text, not the raw one.
    EXPECT_EQ(utf8::split("点击a\xC3"), (std::vector<std::string>{"点", "击", "a", kReplacementUtf8}));
    EXPECT_TRUE(utf8::split("").empty());
    // Start and count are in characters: 2, 2 here covers bytes 6 to 11, as these characters take
    // three bytes each.
    EXPECT_EQ(utf8::substring("点击任务模式", 2, 2), "任务");
    // Without a count the rest of the text is returned.
    EXPECT_EQ(utf8::substring("点击任务模式", 4), "模式");
    // A start past the end gives an empty string and is not an error.
    EXPECT_EQ(utf8::substring("点击", 5, 1), "");
    // Cutting never yields a broken character, even from broken input.
    EXPECT_EQ(utf8::substring("a\xE7\x82", 0, 5), "a" + kReplacementUtf8);
}

TEST(Utf8Test, IsCjk) {
    // More than ideographs: the wide space, full stop and exclamation mark count too, as do kana,
    // Hangul and a character beyond 16 bits.
    for (char32_t c : {U'点', U'\u3000', U'。', U'ひ', U'カ', U'한', U'！', U'\U00020000'}) EXPECT_TRUE(utf8::isCjk(c)) << std::hex << c;
    // Being outside ASCII is not enough: accented Latin, the no-break space, Cyrillic and emoji
    // are refused.
    for (char32_t c : {U'a', U' ', U'é', U'\u00A0', U'Я', U'\U0001F600'}) EXPECT_FALSE(utf8::isCjk(c)) << std::hex << c;
}

// ---- line breaking, with a fixed 10 px a character ----

TEST(LabelWrapTest, BreaksAtSpacesBetweenCjkAndInsideLongWords) {
    // With ten pixels a character, a limit can be read as a character count: 40 holds four. It
    // also makes the test independent of installed fonts.
    const textlayout::Measure tenEach = [](const std::u32string& s) { return 10.0f * s.size(); };
    struct Case {
        std::u32string text;
        float width;
        std::vector<std::u32string> lines;
        // When set, a line may break after any character and spaces get no special care, so "hello
        // world" at 40 splits as "hell", "o wo", "rld".
        bool anywhere = false;
        // Pixels already taken on the first line only. "world" needs 50, but 60 - 30 leaves 30, so
        // the first line comes back empty and the word goes whole to the next. A word that would
        // fit on a fresh line is moved, not split.
        float used = 0;
    } cases[] = {
        {U"hello world", 0, {U"hello world"}},                     // no width: no wrapping
        {U"hello world", 110, {U"hello world"}},                   // exactly fits
        {U"hello world", 60, {U"hello", U"world"}},                // the space at the break is dropped
        {U"a b c d", 30, {U"a b", U"c d"}},
        {U"ab   cd", 40, {U"ab", U"cd"}},
        {U"  ab", 100, {U"  ab"}},                                 // indentation kept
        {U"点击任务模式", 40, {U"点击任务", U"模式"}},             // no spaces in Chinese
        {U"abc点击", 40, {U"abc点", U"击"}},                       // a word may end before a CJK char
        {U"go 点击任务", 50, {U"go 点击", U"任务"}},
        {U"abcdefghij", 40, {U"abcd", U"efgh", U"ij"}},            // one word longer than the width
        {U"hi abcdefghij", 40, {U"hi", U"abcd", U"efgh", U"ij"}},
        {U"abc", 5, {U"a", U"b", U"c"}},                           // narrower than one character
        {U"点击", 5, {U"点", U"击"}},
        {U"a\nb", 0, {U"a", U"b"}},
        {U"a\n\nb", 100, {U"a", U"", U"b"}},
        {U"a\n", 100, {U"a", U""}},
        {U"", 100, {U""}},
        {U"hello world", 40, {U"hell", U"o wo", U"rld"}, true},     // breaking without spaces
        {U"world", 60, {U"", U"world"}, false, 30},                // nothing fits beside what is there
        {U"ab cd", 60, {U"ab", U"cd"}, false, 30},
        {U"\u70B9abc", 60, {U"\u70B9abc"}, false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8::encode(c.text) + " @" + std::to_string(c.width));
        // wrap takes used before anywhere, the reverse of the struct's order.
        EXPECT_EQ(textlayout::wrap(c.text, tenEach, c.width, c.used, c.anywhere), c.lines);
    }
}

TEST(LabelWrapTest, PrepareDropsControlsAndReplacesBrokenBytes) {
    // The length is given because the text holds a NUL, and 10 also takes in the literal's closing
    // NUL. NUL, CR and DEL vanish, a tab turns into a space, and the newline stays because it
    // breaks the line.
    EXPECT_EQ(textlayout::prepare(std::string("a\0b\tc\r\nd\x7F", 10)), U"ab c\nd");
    EXPECT_EQ(textlayout::prepare("x\xC3"), U"x\uFFFD");
}

// ---- system and TTF labels ----

TEST_F(LabelTest, MeasuresFromTheText) {
    Label* short_ = make("Play");
    Label* long_ = make("Play the endless run");
    Label* twoLines = make("Play\nthe run");
    Label* cjk = make("点击任务模式");
    Label* empty = make("");

    EXPECT_EQ(short_->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_GT(short_->getContentSize().width, 0);
    EXPECT_GT(long_->getContentSize().width, short_->getContentSize().width);
    // A single line is exactly one line height tall, so two lines come to exactly double, with no
    // extra gap between them.
    EXPECT_EQ(short_->getContentSize().height, short_->getLineHeight());
    EXPECT_EQ(twoLines->getStringNumLines(), 2);
    EXPECT_EQ(twoLines->getContentSize().height, 2 * short_->getContentSize().height);
    EXPECT_GT(cjk->getContentSize().width, 6 * 12);  // six full-width characters at 24 px
    EXPECT_GT(cjk->getContentSize().height, 0);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    // An empty label reports no lines, whereas textlayout::wrap returns one empty line for empty
    // text.
    EXPECT_EQ(empty->getStringNumLines(), 0);

    Label* bigger = make("Play", 48);
    // Glyph advances are hinted and rounded at each size, so twice the font size need not give
    // exactly twice the width; hence the looser factor.
    EXPECT_GT(bigger->getContentSize().width, 1.5f * short_->getContentSize().width);
    // Resizing an existing label must end at the same size as creating one at 48.
    short_->setSystemFontSize(48);
    EXPECT_EQ(short_->getContentSize(), bigger->getContentSize());

    // Scale is the node's business: the content stays, the bounding box grows.
    const Size before = long_->getContentSize();
    long_->setScale(2);
    EXPECT_EQ(long_->getContentSize(), before);
    EXPECT_FLOAT_EQ(long_->getBoundingBox().size.width, 2 * before.width);
}

TEST_F(LabelTest, DimensionsFixTheSizeAndWrap) {
    // The height of one unwrapped line, used below as the unit for counting wrapped ones.
    const float oneLine = make("x")->getLineHeight();
    Label* label = make("Run as far as you can and collect every coin", 24, Size(150, 0));
    EXPECT_EQ(label->getContentSize().width, 150);
    EXPECT_GT(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize().height, label->getStringNumLines() * oneLine);  // zero height follows the text

    // A height above zero is kept as given, even where the wrapped lines need more room.
    label->setDimensions(150, 40);
    EXPECT_EQ(label->getContentSize(), Size(150, 40));
    // Zero width switches wrapping off again, so the sentence returns to one line.
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getStringNumLines(), 1);

    // Chinese wraps between characters; every line stays inside the width.
    Label* cjk = make("点击任务模式点击任务模式", 24, Size(80, 0));
    // At about 24 px a character, 80 px holds three, so twelve characters need at least four
    // lines.
    EXPECT_GE(cjk->getStringNumLines(), 4);
    cjk->setWidth(1000);
    EXPECT_EQ(cjk->getStringNumLines(), 1);

    // A width below one character still lays out, one character a line.
    Label* narrow = make("abc", 24, Size(3, 0));
    EXPECT_EQ(narrow->getStringNumLines(), 3);

    // Without spaces a Latin word only breaks when asked to.
    Label* word = make("Supercalifragilistic", 24, Size(1000, 0));
    const float wordWidth = make("Supercalifragilistic")->getContentSize().width;
    // Half of its own width cannot hold the word whole, so it has to be split inside.
    word->setWidth(wordWidth / 2);
    EXPECT_GE(word->getStringNumLines(), 2);
}

TEST_F(LabelTest, AlignmentPlacesTheInk) {
    // The texture spans the full 300 px whatever the text's width, so the column where ink appears
    // shows the alignment.
    Label* label = make("Go", 24, Size(300, 0));
    const auto left = inkColumns(label);
    ASSERT_GE(left.first, 0);
    EXPECT_LT(left.first, 10);
    label->setHorizontalAlignment(TextHAlignment::RIGHT);
    const auto right = inkColumns(label);
    EXPECT_GT(right.last, 290);
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    const auto centre = inkColumns(label);
    // Compares the middle of the ink with the middle of the box. The tolerance covers the blank
    // margins glyphs carry on either side.
    EXPECT_NEAR((centre.first + centre.last) / 2.0, 150, 6);
}

TEST_F(LabelTest, TextureIsRenderedOnlyWhenSomethingChanges) {
    Label* label = make("Score 100");
    auto quads = drawOnce(label);
    ASSERT_EQ(quads.size(), 1u);
    Texture2D* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getRenderCount(), 1u);
    const Size size = label->getContentSize();
    EXPECT_EQ(quads[0].rect, Rect(0, 0, size.width, size.height));
    EXPECT_EQ(quads[0].texture, first);

    // Node state tints the quad; no new texture.
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    label->setPosition(50, 50);
    // Setting the same text again counts as no change and must not cause a render.
    label->setString("Score 100");
    quads = drawOnce(label);
    drawOnce(label);
    EXPECT_EQ(label->getRenderCount(), 1u);
    EXPECT_EQ(label->getTexture(), first);
    // The quad carries the node's colour with its opacity as alpha, and the texture is multiplied
    // by it when drawn. The text colour is different: it is part of the picture, so changing it
    // below costs a render.
    EXPECT_EQ(quads[0].color, Color4B(255, 0, 0, 128));

    // The changes pile up on one label in this order, so each has to differ from the state left by
    // those before it. "effects off" comes last because it needs the outline and shadow to be on.
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"string", [&] { label->setString("Score 200"); }},
        {"text colour", [&] { label->setTextColor(Color4B(0, 255, 0, 255)); }},
        {"font size", [&] { label->setSystemFontSize(30); }},
        {"dimensions", [&] { label->setDimensions(400, 0); }},
        {"alignment", [&] { label->setHorizontalAlignment(TextHAlignment::CENTER); }},
        {"outline", [&] { label->enableOutline(Color4B::BLACK, 2); }},
        {"shadow", [&] { label->enableShadow(Color4B::BLACK, Size(3, -3), 1); }},
        {"effects off", [&] { label->disableEffect(); }},
    };
    unsigned expected = 1;
    for (const auto& change : changes) {
        change.apply();
        drawOnce(label);
        // One change costs exactly one render, and the second draw below must reuse its texture.
        EXPECT_EQ(label->getRenderCount(), ++expected) << change.what;
        drawOnce(label);
        EXPECT_EQ(label->getRenderCount(), expected) << change.what << " (twice)";
    }
}

TEST_F(LabelTest, EffectsRenderTheirPixels) {
    Label* plain = make("Go");
    Label* outlined = make("Go");
    outlined->enableOutline(Color4B(0, 0, 255, 255), 3);
    // The outline widens the label by its size on each side.
    EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 6);
    // Three pixels above and three below, as for the width.
    EXPECT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 6);

    outlined->setTextColor(Color4B(255, 0, 0, 255));
    outlined->updateContent();
    SDL_Surface* s = outlined->getTexture()->getSurface();
    int red = 0, blue = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // Requiring full alpha leaves out the blended edge pixels, and the colour limits keep
            // text and outline apart. Byte 0 is red and byte 2 is blue.
            if (p[3] == 255 && p[0] > 200 && p[2] < 50) ++red;
            if (p[3] == 255 && p[2] > 200 && p[0] < 50) ++blue;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);

    // A shadow reaches past the content; the quad still covers all of it.
    Label* shadowed = make("Go");
    // The y axis points up, so an offset of (4, -4) throws the shadow to the right and down.
    shadowed->enableShadow(Color4B::BLACK, Size(4, -4), 2);
    const auto quads = drawOnce(shadowed);
    ASSERT_EQ(quads.size(), 1u);
    const Rect r = quads[0].rect;
    const Size size = shadowed->getContentSize();
    // A shadow does not count towards the content size, unlike an outline, so adding one does not
    // shift a layout.
    EXPECT_EQ(size, plain->getContentSize());
    EXPECT_LE(r.getMinX(), 0);
    // The quad has to start at least 4 px below the content to hold the shadow.
    EXPECT_LE(r.getMinY(), -4);
    EXPECT_GE(r.getMaxX(), size.width + 4);
    EXPECT_GE(r.getMaxY(), size.height);
    // Quad and texture have the same size, so the picture is drawn unscaled.
    EXPECT_EQ(r.size, shadowed->getTexture()->getContentSize());
}

TEST_F(LabelTest, UnknownFontsFallBackWithOneLog) {
    // Has to exist before the first label, as the message may come as soon as the face is looked
    // up.
    LogCapture log;
    const std::string fallback = FontRegistry::getInstance()->fallbackFontPath();
    const std::string face = unseenName("NoSuchFace");
    Label* a = Label::createWithSystemFont("hi", face, 20);
    Label* b = Label::createWithSystemFont("hi", face, 20);
    EXPECT_EQ(a->getFontPath(), fallback);
    EXPECT_EQ(b->getContentSize(), Label::createWithSystemFont("hi", "Arial", 20)->getContentSize());
    // The quotes in the needle make it match the full name; without them "NoSuchFace-1" would also
    // be found in "NoSuchFace-12".
    EXPECT_EQ(log.count("\"" + face + "\""), 1);

    const std::string file = unseenName("fonts/missing") + ".ttf";
    Label* ttf = Label::createWithTTF("hi", file, 20);
    // The result is not needed: the second creation is there to show that a repeat adds no log
    // line.
    Label::createWithTTF("hi", file, 20);
    EXPECT_EQ(ttf->getFontPath(), fallback);
    EXPECT_EQ(ttf->getContentSize(), b->getContentSize());
    EXPECT_EQ(log.count(file + "\""), 1);

    // A font file found through FileUtils is used as it is.
    EXPECT_EQ(Label::createWithTTF("hi", fallback, 20)->getFontPath(), fallback);
    // A font file that was found leaves no message about its path.
    EXPECT_EQ(log.count(fallback + "\""), 0);
}

TEST_F(LabelTest, AFontFileIsReadOnceAndItsFontsNeedItNoMore) {
    // Two copies of the fallback font: one opened at first use, one read ahead.
    TempDir dir;
    const std::vector<unsigned char> bytes =
        FileUtils::getInstance()->getDataFromFile(FontRegistry::getInstance()->fallbackFontPath());
    ASSERT_FALSE(bytes.empty());
    const std::string opened = dir.path() + "/opened.ttf", ahead = dir.path() + "/ahead.ttf";
    for (const std::string& path : {opened, ahead})
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(std::string(bytes.begin(), bytes.end()), path));
    FontRegistry* registry = FontRegistry::getInstance();
    // The first use reads the file, and its bytes must then serve later sizes.
    ASSERT_NE(registry->getFont(opened, 20), nullptr);
    // The missing path is listed on purpose: it must not stop the other file from being read.
    registry->readAhead({ahead, dir.path() + "/missing.ttf"});
    // The files may only be deleted once the background job is done, or it could find nothing to
    // read.
    ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(10)));
    // With both files gone, an open that succeeds below must come from memory.
    ASSERT_EQ(::unlink(opened.c_str()), 0);
    ASSERT_EQ(::unlink(ahead.c_str()), 0);

    // New sizes open from the kept bytes, and draw the glyphs no open has read yet.
    for (const std::string& path : {opened, ahead}) {
        // For the file opened above, 20 is the size already in use and 33 a new one. For the one
        // read ahead, both are new.
        for (int size : {20, 33}) {
            TTF_Font* font = registry->getFont(path, size);
            ASSERT_NE(font, nullptr) << path << " " << size;
            int width = 0, height = 0;
            // Measuring makes the font load these glyphs now, which fails if its bytes are no
            // longer there.
            EXPECT_EQ(TTF_SizeUTF8(font, "任务模式", &width, &height), 0);
            EXPECT_GT(width, size);
        }
    }
    // Starts only here, so the count covers the use of the missing file and not the read-ahead.
    LogCapture log;
    // The registry itself answers with null; falling back to another font is left to the label.
    EXPECT_EQ(registry->getFont(dir.path() + "/missing.ttf", 20), nullptr);
    EXPECT_EQ(log.count("missing.ttf"), 1) << "a file that could not be read ahead is reported at its use";
}

TEST_F(LabelTest, CharactersTheFontLacksComeFromAnotherSystemFont) {
    // The CJK fallback font has no Latin letters, the Latin one no CJK: mixed text needs both.
    if (FontRegistry::getInstance()->systemFontPaths().size() < 2) GTEST_SKIP() << "one system font only";
    const TextMeasure measure(FontRegistry::getInstance()->fallbackFontPath(), 24);
    const std::u32string text = U"点击 Go! 任务\uFFFD";
    std::u32string joined;
    std::vector<size_t> fonts;
    // runs() cuts the text where the font has to change, and run.font is the index that font()
    // takes.
    for (const auto& run : measure.runs(text)) {
        joined += run.text;
        fonts.push_back(run.font);
        // A run is right only if its font has each of its characters, U+FFFD included.
        for (char32_t c : run.text) EXPECT_TRUE(TTF_GlyphIsProvided32(measure.font(run.font), c)) << std::hex << c;
    }
    // Joined in order, the runs give the text back, so none of it was dropped or moved.
    EXPECT_EQ(joined, text);
    // Stops here on too few runs, since the next line reads the first two.
    ASSERT_GE(fonts.size(), 3u);
    // Chinese and Latin sit side by side, so the two runs must use different fonts; a single one
    // would mean boxes for half the text.
    EXPECT_NE(fonts[0], fonts[1]);

    // Runs are drawn one after another: the ink reaches across the whole measured width.
    Label* mixed = make("点击Go任务OK");
    const auto ink = inkColumns(mixed);
    EXPECT_LT(ink.first, 4);
    // If the runs were drawn on top of each other, the ink would end well before the measured
    // width.
    EXPECT_GT(ink.last, mixed->getContentSize().width - 6);
}

// Uses LabelBase because LabelTest would skip the test where no font is installed, and this test
// does not need one.
TEST_F(LabelBase, WithoutAnyFontFileTheMetricModelMeasuresAndNothingIsDrawn) {
    FontRegistry::getInstance()->setSystemFontPaths({});
    Label* label = Label::createWithSystemFont("abcd", "Arial", 20);
    // With no font, a character counts as 0.6 of the font size wide and a line as 1.2 high: "abcd"
    // at 20 is 48 by 24.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 4 * 20 * 0.6f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 20 * 1.2f);
    Label* cjk = Label::createWithSystemFont("点击\n任务模式", "Arial", 10);
    // The widest line decides: four characters at size 10 give 24, and the two-character line
    // plays no part.
    EXPECT_FLOAT_EQ(cjk->getContentSize().width, 4 * 10 * 0.6f);
    EXPECT_FLOAT_EQ(cjk->getContentSize().height, 2 * 10 * 1.2f);
    EXPECT_TRUE(drawOnce(label).empty());
    EXPECT_EQ(label->getTexture(), nullptr);
    FontRegistry::destroyInstance();  // the next user finds the real font again
}

// ---- broken UTF-8 ----

const std::vector<std::string>& brokenTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t = {
            "\xC3",                     // half of "é"
            "Score \xE7\x82",           // "点" cut after two bytes
            "\xF0\x9F\x98",             // an emoji cut
            "\x80\x80\x80",             // continuation bytes alone
            "\xC0\xAF\xE0\x80\xAF",     // overlong forms
            "\xED\xA0\x80\xED\xB0\x80", // a surrogate pair, UTF-8-encoded
            "\xF4\x90\x80\x80\xFF",
            std::string("a\0b\0", 4),
            "\xE7\x82\xB9\xE5\x87\xBB\xE4\xBB",  // "点击" then half of "任"
        };
        // Deterministic noise.
        std::string noise;
        // A fixed seed gives the same 600 bytes on each run, so a failure can be repeated. The
        // multiplication is meant to wrap, which is well defined for unsigned.
        unsigned x = 12345;
        for (int i = 0; i < 600; ++i) {
            x = x * 1103515245u + 12345u;
            // Takes the bits from 16 up, because the low bits of such a generator repeat after
            // very few steps.
            noise.push_back(static_cast<char>(x >> 16));
        }
        t.push_back(noise);
        return t;
    }();
    return texts;
}

TEST_F(LabelTest, BrokenUtf8NeverCrashesAndShowsReplacements) {
    for (const std::string& text : brokenTexts()) {
        // Sixteen bytes are enough to recognise the text and keep the long noise out of the
        // message.
        SCOPED_TRACE(::testing::PrintToString(text.substr(0, 16)));
        // Each text is tried both free and wrapped, since breaking lines goes through different
        // steps than plain measuring.
        for (const Size dims : {Size::ZERO, Size(120, 0)}) {
            Label* label = make(text, 24, dims);
            const Size size = label->getContentSize();
            EXPECT_TRUE(std::isfinite(size.width) && std::isfinite(size.height));
            EXPECT_GT(size.height, 0);
            if (dims.width > 0) {
                EXPECT_EQ(size.width, 120);
            }
            EXPECT_EQ(drawOnce(label).size(), 1u);
            // The label returns the bytes it was given; replacements are made for layout and
            // drawing only.
            EXPECT_EQ(label->getString(), text);
        }
    }
    // Replaced, not skipped: a cut character measures as U+FFFD.
    EXPECT_EQ(make("a\xC3")->getContentSize(), make("a" + kReplacementUtf8)->getContentSize());
}

TEST_F(LabelTest, RichTextAcceptsBrokenUtf8) {
    for (const std::string& text : brokenTexts()) {
        SCOPED_TRACE(::testing::PrintToString(text.substr(0, 16)));
        RichText* rich = RichText::create();
        rich->pushBackElement(RichElementText::create(1, Color3B::WHITE, 255, text, "Arial", 20));
        // The "ok" in front puts the broken bytes in the middle of an element as well as at its
        // start.
        rich->pushBackElement(RichElementText::create(2, Color3B::RED, 255, "ok" + text, "DroidSansFallback", 16));
        const Size free = rich->getContentSize();
        EXPECT_GT(free.width, 0);
        EXPECT_GT(free.height, 0);
        // Turning adaptation off makes the width of 90 count as the wrapping limit; while it is
        // on, the size follows the text.
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(90, 0));
        rich->formatText();
        for (Label* run : rich->getRunLabels()) {
            // Unlike a label's own string, the text handed to a run label is already cleaned.
            EXPECT_TRUE(utf8::isValid(run->getString()));
            EXPECT_LE(run->getPositionX() + run->getContentSize().width, 90.5f);
        }
        // The quads are ignored: drawing only has to get through.
        drawOnce(rich);
    }
}

// ---- bitmap fonts ----

class BMFontTest : public LabelBase {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without its files.
        ASSERT_FALSE(m_dir.path().empty());
        m_oldRoot = FileUtils::getInstance()->getResourceRoot();
        ASSERT_EQ(::mkdir((m_dir.path() + "/fonts").c_str(), 0755), 0);
        // One opaque white page is enough, since the tests compare rectangles and colours, not
        // glyph shapes.
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 255, 255, 255, 255));
        ASSERT_EQ(IMG_SavePNG(page, (m_dir.path() + "/fonts/digits.png").c_str()), 0);
        SDL_FreeSurface(page);
        // Glyphs '1' (49), '2' (50) and space (32) plus an id of -1, which the parser has to leave
        // out. The one kerning pair pulls '2' two pixels towards a preceding '1'. Lines end in CR
        // LF, so the parser has to cope with the CR.
        write("fonts/digits.fnt",
              "info face=\"Digits\" size=20 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\r\n"
              "common lineHeight=22 base=18 scaleW=64 scaleH=32 pages=1 packed=0\r\n"
              "page id=0 file=\"digits.png\"\r\n"
              "chars count=4\r\n"
              "char id=49   x=0  y=0  width=8  height=16 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\r\n"
              "char id=50   x=10 y=0  width=9  height=16 xoffset=0 yoffset=3 xadvance=11 page=0 chnl=15\r\n"
              "char id=32   x=0  y=0  width=0  height=0  xoffset=0 yoffset=0 xadvance=6  page=0 chnl=15\r\n"
              "char id=-1   x=30 y=0  width=5  height=5  xoffset=0 yoffset=0 xadvance=5  page=0 chnl=15\r\n"
              "kernings count=1\r\n"
              "kerning first=49 second=50 amount=-2\r\n");
        // From here on "fonts/digits.fnt" is looked up inside the temporary directory.
        FileUtils::getInstance()->setResourceRoot(m_dir.path());
    }
    void TearDown() override {
        FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        // The next test uses the same font name in another directory, so fonts and textures cached
        // under it must not survive.
        BitmapFontCache::clear();
        TextureCache::destroyInstance();
        LabelBase::TearDown();
    }
    void write(const std::string& name, const std::string& contents) {
        FILE* f = std::fopen((m_dir.path() + "/" + name).c_str(), "wb");
        // A failed ASSERT returns from this helper only. SetUp goes on, but GoogleTest then skips
        // the body because the failure is fatal.
        ASSERT_NE(f, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }

    // Made before SetUp and removed after TearDown, so the files outlast the caches that were
    // filled from them.
    TempDir m_dir;
    std::string m_oldRoot;
};

TEST_F(BMFontTest, ParsesTheFntFile) {
    BitmapFont* font = BitmapFontCache::get("fonts/digits.fnt");
    ASSERT_NE(font, nullptr);
    // A second request returns the same object, so labels can share one font.
    EXPECT_EQ(font, BitmapFontCache::get("fonts/digits.fnt"));
    EXPECT_EQ(font->getLineHeight(), 22);
    EXPECT_EQ(font->getBase(), 18);
    EXPECT_EQ(font->getScaleW(), 64);
    EXPECT_EQ(font->getScaleH(), 32);
    EXPECT_EQ(font->getGlyphCount(), 3u);  // id=-1 names no character
    const BitmapGlyph* two = font->getGlyph('2');
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->x, 10);
    EXPECT_EQ(two->width, 9);
    EXPECT_EQ(two->yoffset, 3);
    EXPECT_EQ(two->xadvance, 11);
    EXPECT_EQ(font->getGlyph('3'), nullptr);
    EXPECT_EQ(font->getKerning('1', '2'), -2);
    // Kerning depends on the order of the pair, and a pair not listed counts as zero.
    EXPECT_EQ(font->getKerning('2', '1'), 0);
    // Page names in the file are relative to it, so the font's directory is put in front.
    ASSERT_EQ(font->getPageFiles(), std::vector<std::string>{"fonts/digits.png"});
    ASSERT_NE(font->getPageTexture(0), nullptr);
    EXPECT_EQ(font->getPageTexture(0)->getPixelsWide(), 64);
    // A page number outside the list gives null.
    EXPECT_EQ(font->getPageTexture(1), nullptr);
}

TEST_F(BMFontTest, ParserSurvivesOddInput) {
    EXPECT_EQ(BitmapFont::createWithContents("", ""), nullptr);
    // A char line alone does not make a font: with no common line the result is null.
    EXPECT_EQ(BitmapFont::createWithContents("char id=65 x=0\nnot a font at all", ""), nullptr);
    // Each line breaks one thing. Text where a number belongs and a negative width read as 0, the
    // huge page id is dropped, a quote left open runs to the end of its line, and a char without
    // an id adds no glyph. The last line has no fields and no newline.
    RefPtr<BitmapFont> font = BitmapFont::createWithContents(
        "common lineHeight=10\n"
        "page id=0 file=\"my page.png\"\n"
        "page id=99999999 file=\"huge.png\"\n"
        "page id=1 file=\"unterminated\n"
        "char id=65 x=abc width=-4 xadvance=99999999999\n"
        "char x=1\n"
        "kerning first=65\n"
        "char",
        "dir/");
    ASSERT_TRUE(font);
    // The space inside the quotes survives, and the huge page id does not stretch the list.
    EXPECT_EQ(font->getPageFiles(), (std::vector<std::string>{"dir/my page.png", "dir/unterminated"}));
    ASSERT_NE(font->getGlyph('A'), nullptr);
    EXPECT_EQ(font->getGlyph('A')->x, 0);
    EXPECT_EQ(font->getGlyph('A')->width, 0);
    EXPECT_EQ(font->getGlyphCount(), 1u);
    EXPECT_EQ(font->getKerning('A', 0), 0);
}

TEST_F(BMFontTest, LabelDrawsOneQuadPerGlyphAndSkipsMissingOnes) {
    Label* label = Label::createWithBMFont("fonts/digits.fnt", "12");
    EXPECT_EQ(label->getLabelType(), Label::Type::BMFONT);
    // 10 for '1', -2 kerning, 11 for '2'.
    EXPECT_EQ(label->getContentSize(), Size(19, 22));
    label->setColor(Color3B(0, 0, 255));
    label->setTextColor(Color4B(255, 255, 255, 128));
    const auto quads = drawOnce(label);
    ASSERT_EQ(quads.size(), 2u);
    // Source rectangles are in page pixels, taken straight from x, y, width and height in the
    // file.
    EXPECT_EQ(quads[0].textureRect, Rect(0, 0, 8, 16));
    EXPECT_EQ(quads[1].textureRect, Rect(10, 0, 9, 16));
    // Glyph top = line top - yoffset; the pen moved by advance and kerning.
    EXPECT_EQ(quads[0].rect, Rect(1, 22 - 2 - 16, 8, 16));
    // Pen 10 - 2 plus xoffset 0 gives x = 8, and 22 - 3 - 16 gives y = 3, counted from the bottom
    // of the line.
    EXPECT_EQ(quads[1].rect, Rect(8, 22 - 3 - 16, 9, 16));
    // There is no picture of its own to hold the text colour, so both colours meet in the quad:
    // white times blue stays blue, and alpha 255 times 128 gives 128.
    EXPECT_EQ(quads[0].color, Color4B(0, 0, 255, 128));
    EXPECT_NE(quads[0].texture, nullptr);

    // Characters the font lacks (broken bytes included) take no room and draw nothing.
    Label* gaps = Label::createWithBMFont("fonts/digits.fnt", "1?\xC3" "点2");
    // Equal sizes also show that missing characters do not break the pair: '1' and '2' are still
    // kerned by -2 across them.
    EXPECT_EQ(gaps->getContentSize(), label->getContentSize());
    EXPECT_EQ(drawOnce(gaps).size(), 2u);

    // A space advances without a quad; a maximum width wraps while the width follows the text.
    Label* wrapped = Label::createWithBMFont("fonts/digits.fnt", "12 12 12", TextHAlignment::CENTER, 30);
    EXPECT_EQ(wrapped->getStringNumLines(), 3);
    // "12 12" would need 19 + 6 + 19 = 44, more than 30, so each "12" gets a line: 3 * 22 = 66.
    // The width is that of the text, 19, and not the limit.
    EXPECT_EQ(wrapped->getContentSize(), Size(19, 66));
    EXPECT_EQ(drawOnce(wrapped).size(), 6u);
}

TEST_F(BMFontTest, MissingFileGivesAnEmptyLabelLoggedOnce) {
    LogCapture log;
    const std::string file = unseenName("fonts/absent") + ".fnt";
    Label* a = Label::createWithBMFont(file, "12");
    Label* b = Label::createWithBMFont(file, "12", TextHAlignment::LEFT, 100);
    // A missing font still yields a label, so callers can go on using it without a null check.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getContentSize(), Size::ZERO);
    EXPECT_EQ(b->getContentSize(), Size::ZERO);
    // New text must not bring the label back to a size, as there are still no glyphs to measure.
    a->setString("1212");
    EXPECT_EQ(a->getContentSize(), Size::ZERO);
    EXPECT_TRUE(drawOnce(a).empty());
    // Two labels and a new string lead to one message. The space after the name keeps a longer
    // name from matching.
    EXPECT_EQ(log.count(file + " "), 1);
}

// ---- rich text ----

class RichTextTest : public LabelTest {
protected:
    // The opacity of 200 is unusual on purpose of the check: a run label that shows it must have
    // got it from its element.
    static RichElementText* text(const std::string& s, float size = 20, const Color3B& color = Color3B::WHITE) {
        return RichElementText::create(0, color, 200, s, "DroidSansFallback", size);
    }
    // The width of the same text as a lone label, which serves as the expected value for a run.
    static float width(const std::string& s, float size = 20) {
        return Label::createWithSystemFont(s, "DroidSansFallback", size)->getContentSize().width;
    }
};

TEST_F(RichTextTest, ContentFollowsTheTextWhenAdapting) {
    RichText* rich = RichText::create();
    EXPECT_EQ(rich->getContentSize(), Size::ZERO);
    rich->pushBackElement(text("Coins ", 20, Color3B::YELLOW));
    rich->pushBackElement(text("x100", 40));
    EXPECT_TRUE(rich->isIgnoreContentAdaptWithSize());
    const Size size = rich->getContentSize();
    EXPECT_EQ(rich->getLineCount(), 1u);
    EXPECT_NEAR(size.width, width("Coins ") + width("x100", 40), 0.5f);
    // The tallest run sets the line's height; runs sit on the line's bottom.
    const float tall = Label::createWithSystemFont("x", "DroidSansFallback", 40)->getLineHeight();
    EXPECT_EQ(size.height, tall);
    const auto runs = rich->getRunLabels();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->getPosition(), Vec2(0, 0));
    // The second run starts exactly where the first ends, with the trailing space of "Coins "
    // still counted.
    EXPECT_EQ(runs[1]->getPositionX(), runs[0]->getContentSize().width);
    EXPECT_EQ(runs[0]->getColor(), Color3B::YELLOW);
    EXPECT_EQ(runs[0]->getOpacity(), 200);
    EXPECT_EQ(drawOnce(rich).size(), 2u);

    // A fixed size is kept whatever the text.
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(Size(500, 300));
    EXPECT_EQ(rich->getContentSize(), Size(500, 300));
    // Lines stack from the top of that size.
    EXPECT_EQ(rich->getRunLabels()[0]->getPositionY(), 300 - tall);
    // Switching back drops the fixed size and returns to the one measured from the text.
    rich->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(rich->getContentSize(), size);
}

TEST_F(RichTextTest, WrapsElementsInsideTheWidth) {
    RichText* rich = RichText::create();
    rich->pushBackElement(text("Run far and "));
    rich->pushBackElement(text("collect every coin", 20, Color3B::YELLOW));
    rich->pushBackElement(text("点击任务模式点击任务模式"));
    rich->ignoreContentAdaptWithSize(false);
    // After "Run far and " there is room for "co" only, so "collect" has to move to the next line
    // although it opens a new element.
    const float maxWidth = width("Run far and co");
    rich->setContentSize(Size(maxWidth, 0));
    rich->formatText();
    EXPECT_GE(rich->getLineCount(), 3u);
    // Starts above any real position. The y axis points up, so going down the lines y may only
    // fall or, within a line, stay equal.
    float lastY = 1e9f;
    for (Label* run : rich->getRunLabels()) {
        EXPECT_LE(run->getPositionX() + run->getContentSize().width, maxWidth + 0.5f) << run->getString();
        EXPECT_LE(run->getPositionY(), lastY);
        lastY = run->getPositionY();
    }
    // The height of zero is kept as given, whereas a label with zero height takes on the height of
    // its lines.
    EXPECT_EQ(rich->getContentSize(), Size(maxWidth, 0));

    // Vertical space goes between lines.
    rich->ignoreContentAdaptWithSize(true);
    // While adapting there is no wrapping limit, so only this newline breaks the text, and it
    // works at the start of an element too.
    rich->pushBackElement(text("\nsecond line"));
    const float plain = rich->getContentSize().height;
    EXPECT_EQ(rich->getLineCount(), 2u);
    rich->setVerticalSpace(7);
    // Two lines have one gap between them, so the height grows by 7 once, not per line.
    EXPECT_EQ(rich->getContentSize().height, plain + 7);
}

// No glyph is laid out past the width a label or a rich text is given: labels by dimensions and
// by a maximum line width (their ink too), rich texts of whole runs and of one element a
// character (as the colour-coded texts build them), for Chinese, Latin and mixed texts.
TEST_F(RichTextTest, NothingIsLaidOutBeyondTheGivenWidth) {
    const char* texts[] = {
        "欢迎来到村子！主角会自己向前奔跑，我们先收集金币吧。",
        "Run as far as you can, jump twice over the fences and collect every coin",
        "点击屏幕跳跃，在空中再次点击可以二段跳；Tap twice to double-jump over 3 fences!",
        "Supercalifragilisticexpialidocious",
        "客服邮箱：service@korvel.example",
        "网络连接超时，请检查网络后重试。",
    };
    for (const char* t : texts) {
        // 60 px is too narrow for the long Latin words, so they must be split; 333 leaves several
        // words to a line.
        for (float w : {60.0f, 150.0f, 333.0f}) {
            SCOPED_TRACE(std::string(t) + " in " + std::to_string(w));
            Label* fixed = Label::createWithSystemFont(t, "DroidSansFallback", 26, Size(w, 0));
            const Columns ink = inkColumns(fixed);
            // Columns count from zero, so at a width of 60 the last one allowed is 59.
            EXPECT_LT(ink.last, static_cast<int>(std::ceil(w)));
            EXPECT_GE(ink.first, 0);
            Label* outlined = Label::createWithSystemFont(t, "DroidSansFallback", 26, Size(w, 0));
            // The outline adds two pixels on each side, and these have to fit in the width as
            // well.
            outlined->enableOutline(Color4B::BLACK, 2);
            EXPECT_LT(inkColumns(outlined).last, static_cast<int>(std::ceil(w)));
            Label* floating = Label::createWithSystemFont(t, "DroidSansFallback", 26);
            // Limits the lines only: the label's own width still follows the text and may come out
            // smaller.
            floating->setMaxLineWidth(w);
            EXPECT_LE(floating->getContentSize().width, w + 0.01f);

            // One element a character means that each piece starts beside what earlier ones used,
            // so the limit must hold across element borders.
            for (bool perCharacter : {false, true}) {
                RichText* rich = RichText::create();
                if (perCharacter) {
                    for (const std::string& c : utf8::split(t)) rich->pushBackElement(text(c, 26));
                } else {
                    rich->pushBackElement(text(t, 26));
                }
                rich->ignoreContentAdaptWithSize(false);
                rich->setContentSize(Size(w, 100));
                // No formatText call is needed first: asking for the run labels brings the layout
                // up to date.
                for (Label* run : rich->getRunLabels())
                    EXPECT_LE(run->getPositionX() + run->getContentSize().width, w + 0.01f) << run->getString();
            }
        }
    }
}

TEST_F(RichTextTest, EditingElementsRelaysOut) {
    RichText* rich = RichText::create();
    RichElementText* b = text("B");
    rich->pushBackElement(b);
    rich->insertElement(text("A"), 0);
    // An index past the end appends.
    rich->insertElement(text("C"), 99);
    // Null is ignored, so the count below stays at three.
    rich->pushBackElement(nullptr);
    ASSERT_EQ(rich->getElementCount(), 3u);
    // Reads the text back from the run labels, so it shows what was laid out and not just the
    // element list.
    auto strings = [&] {
        std::string s;
        for (Label* run : rich->getRunLabels()) s += run->getString();
        return s;
    };
    EXPECT_EQ(strings(), "ABC");
    rich->removeElement(b);
    // Indexes outside the list, 5 and -1, leave it unchanged.
    rich->removeElement(5);
    rich->removeElement(-1);
    EXPECT_EQ(strings(), "AC");
    rich->removeElement(0);
    EXPECT_EQ(strings(), "C");
    EXPECT_EQ(rich->getChildrenCount(), 1u);  // old run labels are gone

    // Someone else clearing our children does not leave the layout dangling.
    rich->removeAllChildren();
    // Clearing the children took away the run labels but not the elements, so "C" is laid out
    // again together with the new "D".
    rich->pushBackElement(text("D"));
    EXPECT_EQ(strings(), "CD");
}

}  // namespace
