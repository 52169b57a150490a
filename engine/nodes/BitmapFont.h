#pragma once
// Bitmap fonts in the plain-text AngelCode BMFont format (.fnt plus page images), parsed once and
// shared through the cache.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

struct BitmapGlyph {
    // Rectangle on the page, in pixels from its top-left corner.
    int x = 0, y = 0, width = 0, height = 0;
    // Offset of the rectangle from the pen position and the line top, and the pen advance.
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

class BitmapFont : public Ref {
public:
    // Parses .fnt text; page file names are taken relative to `directory` ("" or ending in '/').
    // Null when the text has no "common" line.
    static BitmapFont* createWithContents(const std::string& contents, const std::string& directory);

    int getLineHeight() const { return m_lineHeight; }
    int getBase() const { return m_base; }
    int getScaleW() const { return m_scaleW; }
    int getScaleH() const { return m_scaleH; }
    // Null when the font has no glyph for the character.
    const BitmapGlyph* getGlyph(char32_t codepoint) const;
    size_t getGlyphCount() const { return m_glyphs.size(); }
    int getKerning(char32_t first, char32_t second) const;
    // Resource names of the page images, by page id.
    const std::vector<std::string>& getPageFiles() const { return m_pages; }
    // Loaded on first use; null (logged once) when the image cannot be read.
    Texture2D* getPageTexture(int page);

    // Pen advance over the text, kerning included; wide enough for the last glyph's pixels.
    float measure(const std::u32string& text) const;

    BitmapFont();
    ~BitmapFont() override;

private:
    int m_lineHeight = 0;
    int m_base = 0;
    int m_scaleW = 0;
    int m_scaleH = 0;
    std::unordered_map<char32_t, BitmapGlyph> m_glyphs;
    std::unordered_map<uint64_t, int> m_kerning;
    std::vector<std::string> m_pages;
    std::vector<Texture2D*> m_textures;  // retained, by page
    std::vector<bool> m_textureTried;
};

// Parsed fonts by .fnt resource name, kept until clear().
class BitmapFontCache {
public:
    // Null (logged once per name) when the file is missing or not a BMFont text file.
    static BitmapFont* get(const std::string& fntFile);
    static void clear();
};

}  // namespace engine
