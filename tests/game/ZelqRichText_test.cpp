// ZelqRichText: colour codes, characters and the rich-text widget it builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/ZelqRichText.h"
#include "engine/nodes/RichText.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Has to match the colour a new ZelqRichText starts with, which the Defaults test checks. The
// cases below use it for characters that precede any colour code.
const Color3B kDefault(83, 56, 38);

bool sameColor(const Color3B& a, const Color3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

struct Expected {
    std::string text;
    Color3B color;
};

class ZelqRichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<engine::testing::Harness>();
        m_text = ZelqRichText::create();
        ASSERT_NE(m_text, nullptr);
        // The text is not added to a scene, so this reference keeps it alive across frames.
        // TearDown gives it back before the harness goes.
        m_text->retain();
    }
    void TearDown() override {
        m_text->release();
        m_harness.reset();
    }

    // The elements of the widget now shown, as (text, colour).
    std::vector<Expected> shown() const {
        std::vector<Expected> out;
        // Before the first setString there is no widget, which reads as an empty list.
        if (!m_text->m_richText) return out;
        for (size_t i = 0; i < m_text->m_richText->getElementCount(); ++i) {
            // The cast is unchecked and relies on the widget being built from text elements alone.
            auto* element = static_cast<RichElementText*>(m_text->m_richText->getElement(i));
            out.push_back({element->getText(), element->getColor()});
        }
        return out;
    }

    std::unique_ptr<engine::testing::Harness> m_harness;
    ZelqRichText* m_text = nullptr;
};

void expectElements(const std::vector<ElementText>& got, const std::vector<Expected>& want, const std::string& input) {
    // A fatal check returns from this function, so the loop never indexes past the end of a
    // shorter result.
    ASSERT_EQ(got.size(), want.size()) << input;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << input << " #" << i;
        EXPECT_TRUE(sameColor(got[i].color, want[i].color)) << input << " #" << i;
    }
}

}  // namespace

TEST_F(ZelqRichTextTest, Defaults) {
    EXPECT_EQ(m_text->m_size.width, 1.0f);
    EXPECT_EQ(m_text->m_size.height, 1.0f);
    EXPECT_TRUE(sameColor(m_text->m_color, kDefault));
    EXPECT_EQ(m_text->m_fontSize, 25.0f);
    EXPECT_EQ(m_text->m_fontName, "Arial");
    EXPECT_EQ(m_text->getContentSize().width, 1280.0f);
    EXPECT_EQ(m_text->getContentSize().height, 720.0f);
    EXPECT_FALSE(m_text->m_richText);
    // The text claims no touch, and it decides so without looking at the touch or the event, which
    // are null here.
    EXPECT_FALSE(m_text->onTouchBegan(nullptr, nullptr));
}

TEST_F(ZelqRichTextTest, ColourCodesAndCharacters) {
    const Color3B red(255, 0, 0), green(0, 255, 0);
    struct Case {
        std::string input;
        std::vector<Expected> want;
        // The colour the text is left with after the input. A code stays in force beyond its
        // string, even when no character follows it.
        Color3B colourAfter;
    };
    const std::string han = "\xE4\xB8\xAD", wen = "\xE6\x96\x87";   // three-byte characters
    const std::string eAcute = "\xC3\xA9", grin = "\xF0\x9F\x98\x80";  // two and four bytes
    // A code takes up to six hex digits and reads them as one number. The five digits ffAA0 give
    // 0x0FFAA0, hence the bytes 0F, FA and A0. A doubled "#" stands for the character itself, and
    // a damaged UTF-8 sequence inside the string becomes the replacement character EF BF BD.
    const Case cases[] = {
        {"#FF0000A#00FF00B", {{"A", red}, {"B", green}}, green},
        {"100##", {{"1", kDefault}, {"0", kDefault}, {"0", kDefault}, {"#", kDefault}}, kDefault},
        {"#ffAA0", {}, Color3B(0x0F, 0xFA, 0xA0)},  // five digits, then the end
        {"ab#", {{"a", kDefault}, {"b", kDefault}}, kDefault},  // a closing "#" is dropped
        {"#", {}, kDefault},
        {"#zz00ffQ", {{"Q", Color3B(0, 0, 255)}}, Color3B(0, 0, 255)},  // non-hex digits count as 0
        {"#00000", {}, Color3B(0, 0, 0)},
        {"#0000FF##x", {{"#", Color3B(0, 0, 255)}, {"x", Color3B(0, 0, 255)}}, Color3B(0, 0, 255)},
        {han + wen, {{han, kDefault}, {wen, kDefault}}, kDefault},
        {"#FF0000" + han + "!", {{han, red}, {"!", red}}, red},
        {eAcute + "A", {{eAcute, kDefault}, {"A", kDefault}}, kDefault},  // stays whole
        {grin + "x", {{grin, kDefault}, {"x", kDefault}}, kDefault},
        {"a" + han.substr(0, 2), {{"a", kDefault}}, kDefault},  // cut short at the end: not shown
        {han.substr(0, 2) + "A", {{"\xEF\xBF\xBD", kDefault}, {"A", kDefault}}, kDefault},  // broken inside
        {"\x80z", {{"\xEF\xBF\xBD", kDefault}, {"z", kDefault}}, kDefault},  // stray continuation byte
        {"", {}, kDefault},
    };
    for (const Case& c : cases) {
        // analyseString starts from the current colour and leaves the last one behind, so without
        // this reset each case would inherit the colour of the one before.
        m_text->m_color = kDefault;
        expectElements(m_text->analyseString(c.input), c.want, c.input);
        EXPECT_TRUE(sameColor(m_text->m_color, c.colourAfter)) << c.input;
    }
}

TEST_F(ZelqRichTextTest, SetStringBuildsTheWidget) {
    // Size, font name and font size are set before setString, because the widget takes them over
    // when it is built.
    m_text->m_size = Size(300, 80);
    m_text->m_fontName = "DroidSansFallback";
    m_text->m_fontSize = 30;
    m_text->setString("#00FF00go");
    RichText* widget = m_text->m_richText.get();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getParent(), m_text);
    // The widget keeps the given 300 x 80 as its area instead of shrinking to fit its contents.
    EXPECT_FALSE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(widget->getContentSize().width, 300.0f);
    EXPECT_EQ(widget->getContentSize().height, 80.0f);
    EXPECT_EQ(widget->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(widget->getPosition().x, 0.0f);
    // One element per character, "g" and "o". The colour code itself produces none.
    ASSERT_EQ(widget->getElementCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* element = static_cast<RichElementText*>(widget->getElement(i));
        // Tags count from 1 while element indices count from 0.
        EXPECT_EQ(element->getTag(), static_cast<int>(i) + 1);
        EXPECT_EQ(element->getOpacity(), 255);
        EXPECT_EQ(element->getFontName(), "DroidSansFallback");
        EXPECT_EQ(element->getFontSize(), 30.0f);
    }

    // The same text again, or an empty one, keeps the widget.
    m_text->setString("#00FF00go");
    EXPECT_EQ(m_text->m_richText.get(), widget);
    m_text->setString("");
    EXPECT_EQ(m_text->m_richText.get(), widget);
    EXPECT_EQ(m_text->m_text, "#00FF00go");

    // A new text replaces it, and the colour carries over. The old widget is held, so the new
    // one cannot be built where it was.
    const engine::RefPtr<RichText> old(widget);
    m_text->setString("#0000FFx");
    // "y" has no code of its own, so it takes the blue that the text before it left in m_color.
    m_text->setString("y");
    // The replaced widget has been removed from the children, so texts do not pile up on each
    // other.
    EXPECT_EQ(m_text->getChildrenCount(), 1u);
    EXPECT_NE(m_text->m_richText.get(), widget);
    const auto now = shown();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].text, "y");
    EXPECT_TRUE(sameColor(now[0].color, Color3B(0, 0, 255)));
}

TEST_F(ZelqRichTextTest, TextAnchorCentresWithOffset) {
    m_text->setTextAnchor(Vec2(5, 5));  // no widget yet: nothing to move
    m_text->setString("ok");
    m_text->setTextAnchor(Vec2(-20, 15));
    // The widget's centre goes to the middle of the 1280 x 720 content area plus the offset: 640 -
    // 20 = 620 across and 360 + 15 = 375 up.
    EXPECT_EQ(m_text->m_richText->getPosition().x, 620.0f);
    EXPECT_EQ(m_text->m_richText->getPosition().y, 375.0f);
    EXPECT_EQ(m_text->m_richText->getAnchorPoint().y, 0.5f);
}
