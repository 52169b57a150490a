#pragma once
// Text with inline colour codes: "#" and six hex digits (RRGGBB) switch the colour, "##" is a
// literal "#". Each character becomes one element of the engine's rich text, which wraps them
// at m_size.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/RichText.h"

// One character of an analysed text and the colour in force there.
struct ElementText {
    std::string text;
    engine::Color3B color;
};

class ZelqRichText : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(ZelqRichText)

    bool init() override;

    // Shows `text`; the same text again, or an empty one, changes nothing.
    void setString(const std::string& text);
    // Centres the text on the layer, moved by `offset`.
    void setTextAnchor(const engine::Vec2& offset);

    // Cuts the text into coloured characters; colour codes update m_color as they are read.
    std::vector<ElementText> analyseString(const std::string& text);
    void showElementRich(const std::vector<ElementText>& elements);
    // A byte of a multibyte character.
    static bool isChinese(unsigned char c) { return c >= 128; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return false; }

    engine::Size m_size;
    engine::Color3B m_color;
    float m_fontSize = 25.0f;
    std::string m_fontName;
    std::string m_text;
    engine::RefPtr<engine::RichText> m_richText;  // the child now shown, or none

    ZelqRichText() = default;
};
