/*
 * Turns a string with inline colour codes into a rich text child. setString replaces the old
 * child, has analyseString cut the string and showElementRich fill the new one, then adds it to
 * the layer. m_color is shared state: init sets it, each code changes it, and the last colour
 * carries over into the next string. Set m_size and the font before setString, and call
 * setTextAnchor after it, since each new child starts at the layer's origin.
 */
#include "Base/ZelqRichText.h"

#include "engine/base/Utf8.h"
#include "engine/nodes/Director.h"

namespace {

unsigned hexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return 0;  // anything else counts as 0
}

// Bytes of the UTF-8 character a lead byte starts; 1 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // Also reached by 0xC0, 0xC1 and 0xF5 upwards, which valid UTF-8 never contains.
    return 1;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool ZelqRichText::init() {
    if (!Layer::init()) return false;
    m_size = engine::Size(1.0f, 1.0f);
    m_color = engine::Color3B(83, 56, 38);
    m_fontSize = 25.0f;
    m_fontName = "Arial";
    m_text.clear();
    m_richText = nullptr;
    setContentSize(engine::Director::getInstance()->getWinSize());
    return true;
}

void ZelqRichText::setString(const std::string& text) {
    // The same text is skipped even when m_size or the font has changed since.
    if (text.empty() || text == m_text) return;
    m_text = text;
    if (m_richText) m_richText->removeFromParent();
    m_richText = engine::RichText::create();
    if (!m_richText) return;
    // Turned off so that the size set below holds and the text wraps at m_size.
    m_richText->ignoreContentAdaptWithSize(false);
    m_richText->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_richText->setPosition(0.0f, 0.0f);
    m_richText->setContentSize(m_size);
    showElementRich(analyseString(text));
    addChild(m_richText.get());
}

void ZelqRichText::setTextAnchor(const engine::Vec2& offset) {
    if (!m_richText) return;
    const engine::Size& size = getContentSize();
    m_richText->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_richText->setPosition(size.width / 2 + offset.x, size.height / 2 + offset.y);
}

std::vector<ElementText> ZelqRichText::analyseString(const std::string& text) {
    std::vector<ElementText> elements;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '#') {
            if (i + 1 >= n) break;  // a closing "#" is dropped
            // Tested before the digits, or "##" would be read as a colour code.
            if (text[i + 1] == '#') {
                elements.push_back({"#", m_color});
                i += 2;
                continue;
            }
            // Up to six hex digits, fewer when the text ends.
            unsigned v = 0;
            size_t j = i + 1;
            // Each digit shifts the earlier ones up by four bits: "#FF8000" gives 0xFF8000, so red
            // 255, green 128, blue 0. A short "#F0" at the end of the text gives 0x0000F0, a blue
            // of 240.
            for (int k = 0; k < 6 && j < n; ++k, ++j) v = (v << 4) | hexValue(text[j]);
            m_color = engine::Color3B(static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                                      static_cast<uint8_t>(v & 0xFF));
            i = j;
            continue;
        }
        if (!isChinese(c)) {
            elements.push_back({std::string(1, static_cast<char>(c)), m_color});
            ++i;
            continue;
        }
        // A multibyte character stays whole, whatever its length.
        const size_t length = sequenceLength(c);
        // j stops at the first byte that does not belong: for E4 B8 AD it reaches i + 3; for E4
        // followed by "A" it stays at i + 1, and "A" is read next as its own character.
        size_t j = i + 1;
        while (j < n && j - i < length && isContinuation(static_cast<unsigned char>(text[j]))) ++j;
        if (j - i < length && j >= n) break;  // cut off by the end of the text: not shown
        // A broken sequence inside the text shows as one replacement character.
        elements.push_back({engine::utf8::sanitize(std::string_view(text).substr(i, j - i)), m_color});
        i = j;
    }
    return elements;
}

void ZelqRichText::showElementRich(const std::vector<ElementText>& elements) {
    if (!m_richText) return;
    for (size_t i = 0; i < elements.size(); ++i) {
        const ElementText& element = elements[i];
        m_richText->pushBackElement(engine::RichElementText::create(static_cast<int>(i) + 1, element.color, 255,
                                                                    element.text, m_fontName, m_fontSize));
    }
}
