/*
 * Breaks text into lines and draws it either as one texture made with SDL_ttf or as a quad per
 * bitmap-font glyph. Setters only mark what is stale: m_layoutDirty when lines or sizes may
 * change, m_textureDirty when only pixels do. updateLayout computes lines, size and positions and
 * also makes the texture stale; renderTexture relies on those results, so it must run second. Size
 * getters trigger the layout on demand, while pixels wait for draw or updateContent. The outline
 * counts towards the content size; the shadow lies outside it.
 */
#include "engine/nodes/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/BitmapFont.h"
#include "engine/nodes/FontRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

// ---- line breaking ----

namespace textlayout {

// A carriage return is dropped, so "\r\n" makes one line break. Afterwards '\n' is the only
// control character left, which wrap relies on.
std::u32string prepare(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : utf8::decode(text)) {
        if (c == '\n' || c == 0x2028 || c == 0x2029) out.push_back('\n');
        else if (c == '\t') out.push_back(' ');
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;  // SDL_ttf would stop at a NUL, draw boxes for the rest
        else out.push_back(c);
    }
    return out;
}

namespace {

// Spaces are held back until the next token shows whether they fall inside a line or at a break.
enum class TokenKind { Space, Breakable };

struct Token {
    TokenKind kind;
    std::u32string text;
};

// Runs of spaces, single CJK characters (or single characters of any kind when breaking
// anywhere), and words: the units a line may break between.
std::vector<Token> tokenize(const std::u32string& paragraph, bool breakAnywhere) {
    // "ab cd" gives "ab", " " and "cd"; joined together, the tokens give back the paragraph.
    std::vector<Token> tokens;
    bool inWord = false;
    for (char32_t c : paragraph) {
        if (c == ' ') {
            if (tokens.empty() || tokens.back().kind != TokenKind::Space) tokens.push_back({TokenKind::Space, {}});
            tokens.back().text.push_back(c);
            inWord = false;
        } else if (breakAnywhere || utf8::isCjk(c)) {
            tokens.push_back({TokenKind::Breakable, std::u32string(1, c)});
            inWord = false;
        } else {
            // The flag is needed because the last token may be a single CJK character, which is
            // also Breakable but must not be extended.
            if (!inWord) tokens.push_back({TokenKind::Breakable, {}});
            tokens.back().text.push_back(c);
            inWord = true;
        }
    }
    return tokens;
}

}  // namespace

// Fills each line greedily and starts a new one when the next token does not fit. firstLineUsed is
// width already taken on the first line only. With 10 units a character and a width of 50, "aaa
// bbb" gives "aaa" and "bbb", as the whole would need 70. Empty text gives one empty line, and
// "a\n" gives two lines.
std::vector<std::u32string> wrap(const std::u32string& text, const Measure& measure, float maxWidth,
                                 float firstLineUsed, bool breakAnywhere) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    bool firstParagraph = true;
    for (;;) {
        const size_t newline = text.find(U'\n', start);
        const std::u32string paragraph =
            text.substr(start, newline == std::u32string::npos ? std::u32string::npos : newline - start);
        float used = firstParagraph ? std::max(firstLineUsed, 0.0f) : 0.0f;
        firstParagraph = false;
        // Zero, negative and NaN widths mean no wrapping; only '\n' breaks lines then.
        if (!(maxWidth > 0)) {
            lines.push_back(paragraph);
        } else {
            // A hair of slack so a line measured at exactly the width is not broken by rounding.
            const auto fits = [&](const std::u32string& s) { return used + measure(s) <= maxWidth + 0.01f; };
            std::u32string line, pendingSpaces;
            for (const Token& token : tokenize(paragraph, breakAnywhere)) {
                if (token.kind == TokenKind::Space) {
                    pendingSpaces += token.text;
                    continue;
                }
                if (fits(line + pendingSpaces + token.text)) {
                    line += pendingSpaces + token.text;
                    pendingSpaces.clear();
                    continue;
                }
                // Spaces at a break belong to neither line.
                pendingSpaces.clear();
                // With width already used, an empty line is still pushed: it stands for the
                // occupied first line, and the token moves below it. Without that, an empty line
                // is not pushed, so an overlong word does not leave a blank line above itself.
                if (!line.empty() || used > 0) {
                    lines.push_back(line);
                    line.clear();
                    used = 0;
                }
                if (fits(token.text)) {
                    line = token.text;
                    continue;
                }
                // Wider than a whole line: cut by characters, at least one a line.
                for (char32_t c : token.text) {
                    // Accepting any character on an empty line guarantees progress even when one
                    // character is too wide. A word of 12 characters with room for 5 gives 5, 5
                    // and 2; the last 2 stay in `line`, so the next token can follow them.
                    std::u32string longer = line;
                    longer.push_back(c);
                    if (line.empty() || fits(longer)) {
                        line = std::move(longer);
                    } else {
                        lines.push_back(line);
                        line.assign(1, c);
                    }
                }
            }
            // Spaces at the end of a paragraph are kept if they fit, and then count in the line's
            // width; otherwise they are dropped.
            if (!pendingSpaces.empty() && fits(line + pendingSpaces)) line += pendingSpaces;
            // Also pushes an empty line, so a blank paragraph keeps its height.
            lines.push_back(line);
        }
        if (newline == std::u32string::npos) break;
        start = newline + 1;
    }
    return lines;
}

}  // namespace textlayout

// ---- pixels ----

namespace {

// Textures larger than this are cut: no back end takes more, and it bounds the memory of
// absurd dimensions.
const int kMaxTextureSide = 8192;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// At least 1 x 1 and fully transparent; null when SDL cannot allocate it. RGBA32 means the bytes
// lie as R, G, B, A on every platform, which pixel() and the blending rely on. Clearing uses the
// pitch because rows may be padded.
SurfacePtr makeSurface(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGBA32);
    if (s) std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * s->h);
    return SurfacePtr(s);
}

// Does no bounds check, and holds only for surfaces with 4 bytes a pixel.
uint8_t* pixel(SDL_Surface* s, int x, int y) { return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4; }

// Straight-alpha "over" of src onto dst at (x, y), src alpha scaled by opacity. SDL's own blend
// would darken antialiased edges on a transparent target.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int x, int y, uint8_t opacity) {
    if (!dst || !src || opacity == 0) return;
    SurfacePtr converted;
    // SDL_ttf renders in another channel order, so its surfaces are converted before bytes are
    // read by position.
    if (src->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) return;
        src = converted.get();
    }
    // Clips to the overlap in source coordinates: with x = -3, copying starts at source column 3.
    // A source wholly outside leaves the loops empty.
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(src->w, dst->w - x), y1 = std::min(src->h, dst->h - y);
    for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
            const uint8_t* s = pixel(src, sx, sy);
            const unsigned sa = s[3] * opacity / 255u;
            if (sa == 0) continue;
            uint8_t* d = pixel(dst, sx + x, sy + y);
            const unsigned da = d[3];
            const unsigned total = sa * 255u + da * (255u - sa);  // output alpha x 255
            // Each colour is weighted by its share of the output alpha. With sa = 128 on a
            // transparent target, total is 32640 and the colour comes out exactly as the source's,
            // so edges are not mixed with black. total cannot be zero, as sa is at least 1 here.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * sa * 255u + d[c] * da * (255u - sa)) / total);
            d[3] = static_cast<uint8_t>((total + 127u) / 255u);
        }
    }
}

// One box-blur pass over the alpha channel, along x (dx = 1) or y.
void boxBlurAlpha(SDL_Surface* s, int radius, bool alongX) {
    const int length = alongX ? s->w : s->h, lanes = alongX ? s->h : s->w;
    // A copy of the lane, because the results overwrite the pixels that later sums still need.
    std::vector<unsigned> line(length);
    const unsigned window = 2u * radius + 1u;
    for (int lane = 0; lane < lanes; ++lane) {
        const auto at = [&](int i) { return alongX ? pixel(s, i, lane) : pixel(s, lane, i); };
        for (int i = 0; i < length; ++i) line[i] = at(i)[3];
        unsigned sum = 0;
        // The sum for position 0. Samples past the ends count as transparent but still count in
        // the window, so the shape fades out at the borders.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i)[3] = static_cast<uint8_t>(sum / window);
            // Slides the window by one: the oldest sample leaves and the next one enters, so the
            // cost does not grow with the radius. With radius 1 at i = 0, nothing leaves and
            // sample 2 enters.
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= line[out];
            if (in < length) sum += line[in];
        }
    }
}

// The shape of `layer` in one colour, with a blur margin on every side, blurred.
SurfacePtr makeShadow(SDL_Surface* layer, const Color4B& color, int blur) {
    // A 100 x 20 layer with blur 4 gives 108 x 28.
    SurfacePtr shadow = makeSurface(layer->w + 2 * blur, layer->h + 2 * blur);
    if (!shadow) return shadow;
    for (int y = 0; y < shadow->h; ++y) {
        for (int x = 0; x < shadow->w; ++x) {
            uint8_t* d = pixel(shadow.get(), x, y);
            // The colour is set on transparent pixels too. The blur changes only alpha, so a
            // margin pixel that gains alpha must already have the right colour.
            d[0] = color.r, d[1] = color.g, d[2] = color.b;
            const int lx = x - blur, ly = y - blur;
            d[3] = (lx >= 0 && ly >= 0 && lx < layer->w && ly < layer->h)
                       ? static_cast<uint8_t>(pixel(layer, lx, ly)[3] * color.a / 255u)
                       : 0;
        }
    }
    if (blur > 0) {
        // Two box passes each way come close to a gaussian.
        for (int pass = 0; pass < 2; ++pass) {
            // Two passes of half the blur each spread the shape no further than the margin from
            // blur 2 up: blur 6 runs radius 3 twice and reaches 6 pixels.
            boxBlurAlpha(shadow.get(), std::max(1, blur / 2), true);
            boxBlurAlpha(shadow.get(), std::max(1, blur / 2), false);
        }
    }
    return shadow;
}

// Zero stands for "not set" in the dimensions and the line width, so negative, infinite and NaN
// values become that.
float sanitizeLength(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// The share of the spare space that goes before the text: of 100 free pixels, 0, 50 or 100.
float alignFactor(TextHAlignment a) {
    return a == TextHAlignment::LEFT ? 0.0f : (a == TextHAlignment::CENTER ? 0.5f : 1.0f);
}
float alignFactor(TextVAlignment a) {
    return a == TextVAlignment::TOP ? 0.0f : (a == TextVAlignment::CENTER ? 0.5f : 1.0f);
}

}  // namespace

// ---- Label ----

Label::Label() { m_ownContentSize = true; }
Label::~Label() = default;

bool Label::init() {
    if (!Node::init()) return false;
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_fontName = "Arial";
    m_fontPath = FontRegistry::getInstance()->pathForSystemFont(m_fontName);
    return true;
}

Label* Label::create() { return createWithInit<Label>(); }

// For the TTF type `font` names a font file; otherwise it is a system font name. The values init()
// has set for the default font are overwritten. The font size is kept as given and clamped only
// where it is measured.
bool Label::initWithFont(Type type, const std::string& text, const std::string& font, float fontSize,
                         const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!init()) return false;
    m_type = type;
    m_text = text;
    m_fontName = font;
    m_fontSize = fontSize;
    m_fontPath = type == Type::TTF ? FontRegistry::getInstance()->pathForFontFile(font)
                                   : FontRegistry::getInstance()->pathForSystemFont(font);
    m_dimensions = Size(sanitizeLength(dimensions.width), sanitizeLength(dimensions.height));
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    return true;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new Label();
    label->initWithFont(Type::SYSTEM, text, fontName, fontSize, dimensions, hAlign, vAlign);
    return static_cast<Label*>(label->autorelease());
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new Label();
    label->initWithFont(Type::TTF, text, fontFile, fontSize, dimensions, hAlign, vAlign);
    return static_cast<Label*>(label->autorelease());
}

// The bitmap font may be null; the label then lays out with zero width and no glyphs. Only a line
// width limit is taken here, not fixed dimensions.
Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth) {
    auto* label = new Label();
    label->init();
    label->m_type = Type::BMFONT;
    label->m_fontName = fntFile;
    label->m_fontPath.clear();
    label->m_bitmapFont = BitmapFontCache::get(fntFile);
    label->m_text = text;
    label->m_hAlign = hAlign;
    label->m_maxLineWidth = sanitizeLength(maxLineWidth);
    return static_cast<Label*>(label->autorelease());
}

// The early return makes it cheap to set the same text every frame.
void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    markLayoutDirty();
}

// Counts the characters of the string as it was set, including line breaks and control characters
// the layout drops.
int Label::getStringLength() const { return static_cast<int>(utf8::length(m_text)); }

// The layout is a cache of the label's settings, so this const getter may bring it up to date.
int Label::getStringNumLines() const {
    const_cast<Label*>(this)->updateLayout();
    return static_cast<int>(m_lines.size());
}

// Keeps the label's type: a TTF label reads the new name as a font file. Bitmap labels ignore it.
void Label::setSystemFontName(const std::string& fontName) {
    if (m_type == Type::BMFONT || fontName == m_fontName) return;
    m_fontName = fontName;
    m_fontPath = m_type == Type::TTF ? FontRegistry::getInstance()->pathForFontFile(fontName)
                                     : FontRegistry::getInstance()->pathForSystemFont(fontName);
    markLayoutDirty();
}

void Label::setSystemFontSize(float fontSize) {
    if (m_type == Type::BMFONT || fontSize == m_fontSize) return;
    m_fontSize = fontSize;
    markLayoutDirty();
}

// Cleaned before the comparison, so -5 or NaN on a label without fixed dimensions causes no new
// layout.
void Label::setDimensions(float width, float height) {
    const Size dimensions(sanitizeLength(width), sanitizeLength(height));
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    markLayoutDirty();
}

// Has an effect only while no fixed width is set, since updateLayout prefers that one.
void Label::setMaxLineWidth(float width) {
    width = sanitizeLength(width);
    if (width == m_maxLineWidth) return;
    m_maxLineWidth = width;
    markLayoutDirty();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    setHorizontalAlignment(hAlign);
    setVerticalAlignment(vAlign);
}

void Label::setHorizontalAlignment(TextHAlignment hAlign) {
    if (hAlign == m_hAlign) return;
    m_hAlign = hAlign;
    markLayoutDirty();
}

void Label::setVerticalAlignment(TextVAlignment vAlign) {
    if (vAlign == m_vAlign) return;
    m_vAlign = vAlign;
    markLayoutDirty();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == m_breakAnywhere) return;
    m_breakAnywhere = breakWithoutSpace;
    markLayoutDirty();
}

// Lines and sizes stay valid, so only the texture is redone. Bitmap labels read the colour at draw
// time.
void Label::setTextColor(const Color4B& color) {
    if (color == m_textColor) return;
    m_textColor = color;
    m_textureDirty = true;
}

// While the outline is off and stays off, a new colour is ignored.
void Label::enableOutline(const Color4B& color, int size) {
    size = std::clamp(size, 0, 64);
    if (size == m_outlineSize && (size == 0 || color == m_outlineColor)) return;
    // The outline changes the label's size, not only its pixels.
    if (size != m_outlineSize && m_type != Type::BMFONT) m_layoutDirty = true;
    m_outlineSize = size;
    m_outlineColor = color;
    m_textureDirty = true;
}

// The limits bound how far the texture can grow past the text: at most 256 for the offset plus 64
// for the blur on a side. An unchanged call returns early and so does not redraw the text.
void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    blur = std::clamp(blur, 0, 64);
    const Size cleanOffset(std::isfinite(offset.width) ? std::clamp(offset.width, -256.0f, 256.0f) : 0.0f,
                           std::isfinite(offset.height) ? std::clamp(offset.height, -256.0f, 256.0f) : 0.0f);
    if (m_shadow && color == m_shadowColor && cleanOffset == m_shadowOffset && blur == m_shadowBlur) return;
    m_shadow = true;
    m_shadowColor = color;
    m_shadowOffset = cleanOffset;
    m_shadowBlur = blur;
    m_textureDirty = true;
}

// Goes through enableOutline, so that removing an outline also shrinks the label.
void Label::disableEffect() {
    enableOutline(m_outlineColor, 0);
    if (m_shadow) {
        m_shadow = false;
        m_textureDirty = true;
    }
}

float Label::getLineHeight() const {
    const_cast<Label*>(this)->updateLayout();
    return m_lineHeight;
}

// Reading the size right after setString gives the new text's size; no frame has to pass first.
const Size& Label::getContentSize() const {
    const_cast<Label*>(this)->updateLayout();
    return m_contentSize;
}

void Label::updateLayout() {
    if (!m_layoutDirty) return;
    m_layoutDirty = false;
    m_textureDirty = true;

    textlayout::Measure measure;
    // Declared out here because `measure` holds a bare pointer to it and is used until the line
    // widths are done.
    std::unique_ptr<TextMeasure> ttf;
    if (m_type == Type::BMFONT) {
        BitmapFont* font = m_bitmapFont.get();
        measure = [font](const std::u32string& s) { return font ? font->measure(s) : 0.0f; };
        m_lineHeight = font ? static_cast<float>(std::max(font->getLineHeight(), 0)) : 0.0f;
    } else {
        ttf = std::make_unique<TextMeasure>(m_fontPath, m_fontSize);
        TextMeasure* m = ttf.get();
        measure = [m](const std::u32string& s) { return m->width(s); };
        m_lineHeight = m->lineHeight();
    }

    // Room for the outline on each side of the text. It is taken off the wrapping width and added
    // back to every measured line: a width of 200 with a padding of 3 leaves 194 for the
    // characters.
    const float pad = static_cast<float>(outlinePadding());
    const std::u32string text = textlayout::prepare(m_text);
    const float wrapWidth = m_dimensions.width > 0 ? m_dimensions.width : m_maxLineWidth;
    m_lines.clear();
    // An empty string has no lines at all, so an empty label measures zero.
    if (!text.empty()) {
        // The lower limit of 0.01 keeps a width smaller than the padding positive, since 0 would
        // switch wrapping off instead of giving one character a line.
        m_lines = textlayout::wrap(text, measure, wrapWidth > 0 ? std::max(wrapWidth - 2 * pad, 0.01f) : 0.0f, 0,
                                   m_breakAnywhere);
    }

    std::vector<float> widths;
    float textWidth = 0;
    for (const auto& line : m_lines) {
        widths.push_back(measure(line) + 2 * pad);
        textWidth = std::max(textWidth, widths.back());
    }
    // The padding is added once for the whole block, not for each line: 3 lines of 24 with a
    // padding of 2 make 76.
    const float textHeight = m_lines.empty() ? 0.0f : static_cast<float>(m_lines.size()) * m_lineHeight + 2 * pad;
    if (m_type == Type::BMFONT && !m_bitmapFont) textWidth = 0;
    // Fixed dimensions win over the measured size on each axis separately, so text may be larger
    // than the box.
    m_contentSize = Size(m_dimensions.width > 0 ? m_dimensions.width : textWidth,
                         m_dimensions.height > 0 ? m_dimensions.height : textHeight);

    m_lineX.clear();
    // A line of 80 centred in 200 starts at 60. The value is negative when the line is wider than
    // the box. Rounding keeps the text on whole pixels.
    for (float w : widths) m_lineX.push_back(std::round((m_contentSize.width - w) * alignFactor(m_hAlign)));
    // Measured downwards from the top edge, unlike the node's own coordinates, which run upwards.
    m_textTop = std::round((m_contentSize.height - textHeight) * alignFactor(m_vAlign));

    m_glyphs.clear();
    if (m_type == Type::BMFONT && m_bitmapFont) {
        const BitmapFont* font = m_bitmapFont.get();
        for (size_t i = 0; i < m_lines.size(); ++i) {
            float pen = m_lineX[i];
            const float top = m_contentSize.height - m_textTop - static_cast<float>(i) * m_lineHeight;
            char32_t previous = 0;
            for (char32_t c : m_lines[i]) {
                const BitmapGlyph* g = font->getGlyph(c);
                // A character the font lacks takes no space, and the characters on either side of
                // it are kerned as neighbours.
                if (!g) continue;
                if (previous) pen += static_cast<float>(font->getKerning(previous, c));
                previous = c;
                // A glyph without pixels, such as a space, gets no quad but still moves the pen.
                if (g->width > 0 && g->height > 0) {
                    const float w = static_cast<float>(g->width), h = static_cast<float>(g->height);
                    m_glyphs.push_back({Rect(static_cast<float>(g->x), static_cast<float>(g->y), w, h),
                                        Rect(pen + static_cast<float>(g->xoffset), top - static_cast<float>(g->yoffset) - h, w, h),
                                        g->page});
                }
                pen += static_cast<float>(g->xadvance);
            }
        }
    }
}

void Label::renderTexture() {
    // The flag is cleared and the old texture dropped first, so each early return below leaves the
    // label drawing nothing until something changes, rather than trying again every frame.
    m_textureDirty = false;
    m_texture = nullptr;
    if (m_type == Type::BMFONT) return;
    ++m_renderCount;
    const Size& size = m_contentSize;
    if (m_lines.empty() || size.width <= 0 || size.height <= 0) return;
    // Cheap to build again, as the fonts come open from the registry. It has to use the same path
    // and size as updateLayout, or the lines would not fit the positions worked out there.
    const TextMeasure measure(m_fontPath, m_fontSize);
    if (!measure.hasFont()) return;  // the metric model measures but draws nothing
    FontRegistry* registry = FontRegistry::getInstance();
    const int pad = outlinePadding();

    // Rounded up, so a fractional size such as 100.2 does not lose its last column.
    const int width = std::min(static_cast<int>(std::ceil(size.width)), kMaxTextureSide);
    const int height = std::min(static_cast<int>(std::ceil(size.height)), kMaxTextureSide);
    SurfacePtr layer = makeSurface(width, height);
    if (!layer) return;
    // Rendered at full alpha; the colours' own alpha is applied once, as the opacity given to
    // blendOver.
    const SDL_Color outlineColor{m_outlineColor.r, m_outlineColor.g, m_outlineColor.b, 255};
    const SDL_Color textColor{m_textColor.r, m_textColor.g, m_textColor.b, 255};
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int y = static_cast<int>(m_textTop + static_cast<float>(i) * m_lineHeight);
        // Lines below the texture's edge are not rendered at all.
        if (y >= height) break;
        int x = static_cast<int>(m_lineX[i]);
        for (const TextMeasure::Run& run : measure.runs(m_lines[i])) {
            TTF_Font* font = measure.font(run.font);
            const std::string text = utf8::encode(run.text);
            // Fallback fonts share the first font's baseline.
            const int runY = y + measure.ascent() - TTF_FontAscent(font);
            if (pad > 0) {
                // The outlined glyphs are larger by the padding on every side, so they go at (x,
                // runY) and the plain ones at an offset of the padding in both directions, which
                // centres them. The outline is drawn first, so the text lies on top.
                if (TTF_Font* outlineFont = registry->getFont(measure.fontPath(run.font), measure.pixelSize(), pad)) {
                    SurfacePtr outline(TTF_RenderUTF8_Blended(outlineFont, text.c_str(), outlineColor));
                    blendOver(layer.get(), outline.get(), x, runY, m_outlineColor.a);
                }
            }
            SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, text.c_str(), textColor));
            blendOver(layer.get(), glyphs.get(), x + pad, runY + pad, m_textColor.a);
            int w = 0, h = 0;
            // Advances by the same measure TextMeasure::width adds up, so the runs fill exactly
            // the width used for alignment.
            if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0) x += w;
        }
    }

    // The texture may reach past the content for the shadow; the margins say how far.
    int left = 0, right = 0, top = 0, bottom = 0;
    SurfacePtr result = std::move(layer);
    if (m_shadow) {
        const int dx = static_cast<int>(std::lround(m_shadowOffset.width));
        const int dy = static_cast<int>(std::lround(m_shadowOffset.height));
        const int blur = m_shadowBlur;
        // A positive dy moves the shadow up, so it widens the top margin. For dx = 2, dy = -2 and
        // blur 3, left and top are 3, right and bottom 5, and a 100 x 30 layer needs 108 x 38.
        left = std::max(0, -dx) + blur, right = std::max(0, dx) + blur;
        top = std::max(0, dy) + blur, bottom = std::max(0, -dy) + blur;
        SurfacePtr shadow = makeShadow(result.get(), m_shadowColor, blur);
        SurfacePtr combined = makeSurface(width + left + right, height + top + bottom);
        if (!shadow || !combined) return;
        // The blur is subtracted because the shadow surface has its own margin. In that example it
        // lands at (2, 2) and, being 106 x 36, ends exactly at the edges.
        blendOver(combined.get(), shadow.get(), left + dx - blur, top - dy - blur, 255);
        blendOver(combined.get(), result.get(), left, top, 255);
        result = std::move(combined);
    }
    const float texWidth = static_cast<float>(result->w), texHeight = static_cast<float>(result->h);
    // Places the texture so that the text stays on the content area. With a height of 30, a top
    // margin of 3 and a texture 38 high, its bottom is at -5, which is the bottom margin below the
    // node.
    m_textureQuadRect = Rect(static_cast<float>(-left), size.height + static_cast<float>(top) - texHeight, texWidth, texHeight);
    // release() gives up the surface, which from here on belongs to the texture.
    m_texture = Texture2D::createWithSurface(result.release());
}

// Does the work of the next draw ahead of time, so that the draw itself only has to submit the
// quad.
void Label::updateContent() {
    updateLayout();
    if (m_textureDirty) renderTexture();
}

void Label::drawBitmapGlyphs(Renderer* renderer, const AffineTransform& transform) {
    if (m_glyphs.empty()) return;
    const Color3B node = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    // Multiplies the node's colour by the text's: an opacity of 128 with an alpha of 128 gives 64.
    const auto tint = [&](const Color4B& c) {
        return Color4B(static_cast<uint8_t>(node.r * c.r / 255), static_cast<uint8_t>(node.g * c.g / 255),
                       static_cast<uint8_t>(node.b * c.b / 255), static_cast<uint8_t>(opacity * c.a / 255));
    };
    // Draws every glyph once in one colour. A page without a texture is skipped, and the glyphs on
    // other pages still appear.
    const auto pass = [&](const Color4B& color, const Vec2& offset) {
        for (const GlyphQuad& g : m_glyphs) {
            Texture2D* page = m_bitmapFont->getPageTexture(g.page);
            if (!page) continue;
            TextureQuad quad;
            quad.texture = page;
            quad.textureRect = g.textureRect;
            quad.rect = Rect(g.rect.origin.x + offset.x, g.rect.origin.y + offset.y, g.rect.size.width, g.rect.size.height);
            quad.transform = transform;
            quad.color = color;
            renderer->drawTexture(quad);
        }
    };
    // Drawn first, so it lies below the text. For a bitmap label the shadow is a sharp, shifted
    // copy: neither the blur nor the outline is used here.
    if (m_shadow) pass(tint(m_shadowColor), Vec2(m_shadowOffset.width, m_shadowOffset.height));
    pass(tint(m_textColor), Vec2::ZERO);
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
    // Must come before the check of m_textureDirty, since a new layout sets that flag.
    updateLayout();
    if (m_type == Type::BMFONT) {
        drawBitmapGlyphs(renderer, transform);
        return;
    }
    if (m_textureDirty) renderTexture();
    if (!m_texture) return;
    TextureQuad quad;
    quad.texture = m_texture.get();
    quad.textureRect = Rect(0, 0, static_cast<float>(m_texture->getPixelsWide()), static_cast<float>(m_texture->getPixelsHigh()));
    quad.rect = m_textureQuadRect;
    quad.transform = transform;
    // The text colour is already in the pixels, so only the node's colour and opacity are applied.
    // Fading or tinting the node therefore needs no new texture.
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    renderer->drawTexture(quad);
}

}  // namespace engine
