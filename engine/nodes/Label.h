#pragma once
// Text nodes. System-font and TTF labels render their whole text with SDL_ttf into one texture,
// rebuilt only when the text, font or look changes; bitmap-font labels draw one quad per glyph
// from the font's page image. Measuring needs no renderer and no video subsystem.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

namespace engine {

class BitmapFont;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

namespace textlayout {

// The code points to lay out: invalid UTF-8 replaced by U+FFFD, tabs as spaces, '\n' (and the
// Unicode line separators, as '\n') kept, every other control character dropped.
std::u32string prepare(const std::string& text);

using Measure = std::function<float(const std::u32string&)>;

// Breaks text into lines: always at '\n'; with maxWidth > 0 also where a line would grow wider
// than maxWidth: at spaces (the spaces at the break are dropped), between CJK characters, or
// between any characters when breakAnywhere. A word wider than a whole line is cut by characters,
// and every line takes at least one character, however narrow the width.
// `firstLineUsed` is how much of the first line something else already takes (rich text carries
// on a line); when nothing fits beside it, the first line comes back empty.
std::vector<std::u32string> wrap(const std::u32string& text, const Measure& measure, float maxWidth,
                                 float firstLineUsed = 0, bool breakAnywhere = false);

}  // namespace textlayout

class Label : public Node {
public:
    enum class Type { SYSTEM, TTF, BMFONT };

    // An empty system-font label (12 px).
    static Label* create();
    // "DroidSansFallback" and "Arial" (and unknown names, logged once) use the fallback CJK font.
    // A zero dimension follows the text; a width wraps it.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    // A ".ttf" resource; a missing one logs once and uses the fallback font.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    // A missing or unreadable .fnt logs once and gives an empty label of zero size. Glyphs the font
    // lacks are skipped. maxLineWidth > 0 wraps the text; the width still follows the text.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::LEFT, float maxLineWidth = 0);

    bool init() override;

    Type getLabelType() const { return m_type; }
    // UTF-8; broken sequences are shown as U+FFFD. getString gives back what was set.
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Characters in the string.
    int getStringLength() const;
    int getStringNumLines() const;

    // System and TTF labels; ignored by bitmap-font ones.
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return m_fontName; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return m_fontSize; }
    // The font file in use; empty under the metric model (no font file anywhere).
    const std::string& getFontPath() const { return m_fontPath; }

    void setDimensions(float width, float height);
    void setDimensions(const Size& dimensions) { setDimensions(dimensions.width, dimensions.height); }
    const Size& getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHeight(float height) { setDimensions(m_dimensions.width, height); }
    // Wraps without fixing the width (bitmap-font labels mostly); a width dimension wins over it.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_maxLineWidth; }

    void setAlignment(TextHAlignment hAlign) { setHorizontalAlignment(hAlign); }
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setHorizontalAlignment(TextHAlignment hAlign);
    void setVerticalAlignment(TextVAlignment vAlign);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    // Breaks lines between any two characters, not only at spaces and CJK characters.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);

    // The text's own colour; the node colour (setColor) and opacity tint it on top.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_textColor; }
    // System and TTF labels: a `size`-pixel outline drawn under the text (it widens the label by
    // 2 x size each way); size <= 0 removes it.
    void enableOutline(const Color4B& color, int size = 1);
    // An offset copy under the text (offset x right, y up), blurred by `blur` pixels.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2), int blur = 0);
    void disableEffect();

    // Height of one line of the current font.
    float getLineHeight() const;
    // The text's size (widest line, lines x line height), or the dimensions where they are non-zero.
    const Size& getContentSize() const override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    // Lays out and renders now what is out of date (draw does it by itself).
    void updateContent();
    // The rendered text of a system or TTF label; null before the first draw, for empty text or
    // without a font file.
    Texture2D* getTexture() const { return m_texture.get(); }
    // How many times the texture was rebuilt.
    unsigned int getRenderCount() const { return m_renderCount; }

    Label();
    ~Label() override;

private:
    struct GlyphQuad {
        Rect textureRect;
        Rect rect;
        int page;
    };

    bool initWithFont(Type type, const std::string& text, const std::string& font, float fontSize,
                      const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);
    void markLayoutDirty() { m_layoutDirty = m_textureDirty = true; }
    void updateLayout();
    void renderTexture();
    void drawBitmapGlyphs(Renderer* renderer, const AffineTransform& transform);
    int outlinePadding() const { return m_type == Type::BMFONT ? 0 : m_outlineSize; }

    Type m_type = Type::SYSTEM;
    std::string m_text;
    std::string m_fontName;  // system font name or font file resource
    std::string m_fontPath;  // the font file it resolved to
    float m_fontSize = 12;
    RefPtr<BitmapFont> m_bitmapFont;
    Size m_dimensions;
    float m_maxLineWidth = 0;
    TextHAlignment m_hAlign = TextHAlignment::LEFT;
    TextVAlignment m_vAlign = TextVAlignment::TOP;
    bool m_breakAnywhere = false;
    Color4B m_textColor = Color4B::WHITE;
    int m_outlineSize = 0;
    Color4B m_outlineColor = Color4B::BLACK;
    bool m_shadow = false;
    Color4B m_shadowColor = Color4B::BLACK;
    Size m_shadowOffset;
    int m_shadowBlur = 0;

    // Layout.
    bool m_layoutDirty = true;
    std::vector<std::u32string> m_lines;
    std::vector<float> m_lineX;  // left edge of each line box, alignment applied
    float m_lineHeight = 0;
    float m_textTop = 0;         // distance from the content's top to the first line
    std::vector<GlyphQuad> m_glyphs;

    // Rendered texture.
    bool m_textureDirty = true;
    RefPtr<Texture2D> m_texture;
    Rect m_textureQuadRect;
    unsigned int m_renderCount = 0;
};

}  // namespace engine
