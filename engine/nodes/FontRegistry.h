#pragma once
// Font files behind font names, and the open TTF fonts every label shares, keyed by
// (file, pixel size, outline). Needs SDL_ttf only: no video subsystem, no renderer.
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontRegistry {
public:
    static FontRegistry* getInstance();
    // Closes every font; handles given out before are dangling afterwards.
    static void destroyInstance();

    // "DroidSansFallback", "Arial" and any unknown name (logged once) give the fallback font; a name
    // that is a font file resource (".ttf", ".otf", ".ttc") gives that file.
    std::string pathForSystemFont(const std::string& fontName);
    // A font file resource resolved through FileUtils; a missing one logs once and gives the fallback.
    std::string pathForFontFile(const std::string& fileName);
    // The installed fonts text falls back on, best first: KORVEL_FONT when that file exists, then
    // a few known system fonts (CJK ones first, then a Latin one, as the CJK fonts lack Latin
    // letters). Empty when there is none: text is then measured by the metric model.
    const std::vector<std::string>& systemFontPaths();
    // The first of them, or empty.
    std::string fallbackFontPath();
    // Replaces the list (empty means no font at all); the next destroyInstance() forgets it.
    void setSystemFontPaths(const std::vector<std::string>& paths);

    // Reads the files' bytes on a worker thread, so that no frame reads them at a font's first
    // open. Files read before are skipped; one that cannot be read is left to getFont.
    void readAhead(const std::vector<std::string>& paths);
    // Null (logged once) when the file cannot be read or opened. Sizes are clamped to 1..kMaxPixelSize.
    TTF_Font* getFont(const std::string& path, int pixelSize, int outline = 0);
    size_t openFontCount() const;

    static constexpr int kMaxPixelSize = 1000;

private:
    FontRegistry();
    ~FontRegistry();

    mutable std::mutex m_mutex;
    std::thread m_reader;
    bool m_systemFontsResolved = false;
    std::vector<std::string> m_systemFonts;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> m_fonts;
    // Each font file's bytes, read at its first open and kept: the fonts read their glyphs from
    // here, never from the disk in a frame. Outlive the fonts (closed first).
    std::map<std::string, std::vector<unsigned char>> m_files;
};

// Measures text in one font at one size. Characters the font lacks are taken from the first
// system font that has them, so Latin text in a CJK-only font still shows. Without any font (no
// file, or none can be opened) it uses the metric model: width = characters x size x 0.6, line
// height = size x 1.2.
class TextMeasure {
public:
    TextMeasure(const std::string& fontPath, float fontSize);
    float width(const std::u32string& text) const;
    // Of the first font; lines are spaced and baselines placed by it.
    float lineHeight() const { return m_lineHeight; }
    int ascent() const;
    bool hasFont() const { return !m_fonts.empty(); }
    int pixelSize() const { return m_pixelSize; }

    // Stretches of text drawn with one font each, in order.
    struct Run {
        size_t font;
        std::u32string text;
    };
    std::vector<Run> runs(const std::u32string& text) const;
    TTF_Font* font(size_t index) const { return m_fonts[index]; }
    const std::string& fontPath(size_t index) const { return m_paths[index]; }

    static int pixelSizeFor(float fontSize);

private:
    std::vector<TTF_Font*> m_fonts;  // the requested font first, then the fallbacks that opened
    std::vector<std::string> m_paths;
    float m_fontSize = 0;
    int m_pixelSize = 1;
    float m_lineHeight = 0;
};

}  // namespace engine
