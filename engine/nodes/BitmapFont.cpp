/*
 * Turns .fnt text into glyph, kerning and page tables and answers lookups and width measurements
 * from them. BitmapFontCache::get reads the file and passes its text and directory to
 * createWithContents, which goes line by line and splits the lines it knows into key=value pairs.
 * Parsing loads no image: getPageTexture asks the texture cache for a page when it is first
 * wanted. The tables stay as parsed afterwards; only the texture slots change.
 */
#include "engine/nodes/BitmapFont.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

const char* const kTag = "engine";

// Page ids are small in practice; a corrupt file must not make us allocate millions of slots.
const int kMaxPages = 64;

// The key=value pairs of one line; values may be quoted (file names with spaces).
std::map<std::string, std::string> parseAttributes(const std::string& line, size_t pos) {
    // The text `id=65 file="a b.png"` gives id -> 65 and file -> a b.png. A key given twice keeps
    // its last value.
    std::map<std::string, std::string> out;
    const size_t n = line.size();
    while (pos < n) {
        while (pos < n && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const size_t keyStart = pos;
        while (pos < n && line[pos] != '=' && line[pos] != ' ' && line[pos] != '\t') ++pos;
        std::string key = line.substr(keyStart, pos - keyStart);
        if (pos >= n || line[pos] != '=') continue;  // a bare word: nothing to keep
        ++pos;
        std::string value;
        if (pos < n && line[pos] == '"') {
            const size_t close = line.find('"', pos + 1);
            // An unclosed quote takes the rest of the line as its value, and pos then becomes n,
            // which ends the loop.
            const size_t end = close == std::string::npos ? n : close;
            value = line.substr(pos + 1, end - pos - 1);
            pos = end == n ? n : end + 1;
        } else {
            const size_t valueStart = pos;
            while (pos < n && line[pos] != ' ' && line[pos] != '\t') ++pos;
            value = line.substr(valueStart, pos - valueStart);
        }
        if (!key.empty()) out[key] = value;
    }
    return out;
}

// A missing key and a value that is not a number both read as 0. Where absence must differ from 0,
// as for a char id, the caller looks the key up itself.
long number(const std::map<std::string, std::string>& attrs, const char* key) {
    auto found = attrs.find(key);
    if (found == attrs.end()) return 0;
    const long value = std::strtol(found->second.c_str(), nullptr, 10);
    // Clamped so that sums of a few of them cannot overflow an int.
    return std::clamp(value, -1000000L, 1000000L);
}

// The first character fills the high 32 bits and the second the low ones, so order counts: (65,
// 86) and (86, 65) are different keys.
uint64_t kerningKey(char32_t first, char32_t second) { return (static_cast<uint64_t>(first) << 32) | second; }

std::map<std::string, RefPtr<BitmapFont>>& cache() {
    static std::map<std::string, RefPtr<BitmapFont>> fonts;
    return fonts;
}

}  // namespace

BitmapFont::BitmapFont() = default;

BitmapFont::~BitmapFont() {
    // Balances the retain in getPageTexture; pages never asked for, or that failed to load, are
    // null here.
    for (Texture2D* texture : m_textures)
        if (texture) texture->release();
}

BitmapFont* BitmapFont::createWithContents(const std::string& contents, const std::string& directory) {
    auto* font = new BitmapFont();
    bool sawCommon = false;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        // The last line may have no newline. Its end is then the end of the text, and start moves
        // past that, which stops the loop.
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        // With CRLF line ends the \r would otherwise stay on the line's last value, or on the tag
        // itself.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tagEnd = line.find_first_of(" \t");
        const std::string tag = line.substr(0, tagEnd);
        const size_t attrStart = tagEnd == std::string::npos ? line.size() : tagEnd;
        if (tag == "common") {
            const auto a = parseAttributes(line, attrStart);
            font->m_lineHeight = static_cast<int>(number(a, "lineHeight"));
            font->m_base = static_cast<int>(number(a, "base"));
            font->m_scaleW = static_cast<int>(number(a, "scaleW"));
            font->m_scaleH = static_cast<int>(number(a, "scaleH"));
            sawCommon = true;
        } else if (tag == "page") {
            const auto a = parseAttributes(line, attrStart);
            const long id = number(a, "id");
            auto file = a.find("file");
            if (id < 0 || id >= kMaxPages || file == a.end()) continue;
            // Pages may come in any order: if id 2 comes first, three slots are made, and 0 and 1
            // stay empty names until their own lines arrive. getPageTexture returns null for an
            // empty name.
            if (font->m_pages.size() <= static_cast<size_t>(id)) font->m_pages.resize(id + 1);
            font->m_pages[id] = directory + file->second;
        } else if (tag == "char") {
            const auto a = parseAttributes(line, attrStart);
            const long id = number(a, "id");
            // Some exporters write id=-1 for a "missing glyph" entry; it names no character.
            if (id < 0 || a.find("id") == a.end()) continue;
            BitmapGlyph g;
            g.x = static_cast<int>(number(a, "x"));
            g.y = static_cast<int>(number(a, "y"));
            g.width = std::max(0, static_cast<int>(number(a, "width")));
            g.height = std::max(0, static_cast<int>(number(a, "height")));
            g.xoffset = static_cast<int>(number(a, "xoffset"));
            g.yoffset = static_cast<int>(number(a, "yoffset"));
            g.xadvance = static_cast<int>(number(a, "xadvance"));
            // Not checked against the page lines, which may still follow; getPageTexture checks
            // the range when the page is used.
            g.page = static_cast<int>(number(a, "page"));
            font->m_glyphs[static_cast<char32_t>(id)] = g;
        } else if (tag == "kerning") {
            const auto a = parseAttributes(line, attrStart);
            const long first = number(a, "first"), second = number(a, "second");
            if (first < 0 || second < 0) continue;
            font->m_kerning[kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
                static_cast<int>(number(a, "amount"));
        }
    }
    if (!sawCommon) {
        // Not autoreleased yet, so no pool holds the font and it can be deleted directly.
        delete font;
        return nullptr;
    }
    // Sized only after the last line, when the page count is final. The three vectors then have
    // equal length, so getPageTexture needs one range check for all of them.
    font->m_textures.assign(font->m_pages.size(), nullptr);
    font->m_textureTried.assign(font->m_pages.size(), false);
    font->autorelease();
    return font;
}

const BitmapGlyph* BitmapFont::getGlyph(char32_t codepoint) const {
    auto found = m_glyphs.find(codepoint);
    // Points into the font's own map, so it is valid only as long as the font lives.
    return found == m_glyphs.end() ? nullptr : &found->second;
}

int BitmapFont::getKerning(char32_t first, char32_t second) const {
    if (m_kerning.empty()) return 0;
    auto found = m_kerning.find(kerningKey(first, second));
    return found == m_kerning.end() ? 0 : found->second;
}

Texture2D* BitmapFont::getPageTexture(int page) {
    if (page < 0 || static_cast<size_t>(page) >= m_pages.size() || m_pages[page].empty()) return nullptr;
    if (!m_textureTried[page]) {
        // Set before loading, so an image that failed stays null and is not requested again on
        // each call.
        m_textureTried[page] = true;
        // The cache logs a missing image itself.
        Texture2D* texture = TextureCache::getInstance()->addImage(m_pages[page]);
        if (texture) texture->retain();
        m_textures[page] = texture;
    }
    return m_textures[page];
}

float BitmapFont::measure(const std::u32string& text) const {
    // pen sums the advances and right tracks the furthest pixel edge. Take two glyphs of advance
    // 10, kerning -1, the second with xoffset 2 and width 12: it starts at pen 9, right becomes 9
    // + 14 = 23, pen ends at 19, and the result is 23.
    float pen = 0, right = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        const BitmapGlyph* g = getGlyph(c);
        // previous is left alone too, so the glyphs on either side of a missing one are kerned as
        // neighbours.
        if (!g) continue;  // missing glyphs take no room
        if (previous) pen += static_cast<float>(getKerning(previous, c));
        if (g->width > 0) right = std::max(right, pen + static_cast<float>(g->xoffset + g->width));
        pen += static_cast<float>(g->xadvance);
        previous = c;
    }
    return std::max(pen, right);
}

BitmapFont* BitmapFontCache::get(const std::string& fntFile) {
    auto found = cache().find(fntFile);
    if (found != cache().end()) return found->second.get();
    std::string contents;
    if (fntFile.empty() || !FileUtils::getInstance()->getContents(fntFile, &contents)) {
        // The failure itself is not cached: a later call tries the file again, and only the
        // message is limited to once.
        logOnce("bmfont-missing:" + fntFile, LogLevel::Error, kTag, "bitmap font %s not found",
                utf8::sanitize(fntFile).c_str());
        return nullptr;
    }
    // "fonts/a.fnt" gives "fonts/". The slash is kept because createWithContents simply joins the
    // directory and the page file name.
    const size_t slash = fntFile.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : fntFile.substr(0, slash + 1);
    BitmapFont* font = BitmapFont::createWithContents(contents, directory);
    if (!font) {
        logOnce("bmfont-bad:" + fntFile, LogLevel::Error, kTag, "%s is not a BMFont text file",
                utf8::sanitize(fntFile).c_str());
        return nullptr;
    }
    // The map's own reference keeps the font alive after the autorelease one is gone.
    cache()[fntFile] = font;
    return font;
}

void BitmapFontCache::clear() { cache().clear(); }

}  // namespace engine
