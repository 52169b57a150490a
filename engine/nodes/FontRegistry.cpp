/*
 * Resolves font names to files, opens each file once per size and outline, and measures text with
 * the results. TextMeasure collects the requested font and the fallbacks that open, then splits
 * text into runs by which font has each glyph. The registry owns the fonts and TextMeasure keeps
 * bare pointers, so no TextMeasure may be used after destroyInstance(). One mutex guards the font
 * list, the file bytes and the open fonts, because the read-ahead thread fills the same byte map
 * that getFont reads.
 */
#include "engine/nodes/FontRegistry.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <sys/stat.h>

#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/base/Utf8.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

const char* const kTag = "engine";
FontRegistry* g_instance = nullptr;

// CJK-capable fonts first: the game's text is mostly Chinese.
const char* const kSystemFontPaths[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallback.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// False for an empty path, a missing file or a directory; symbolic links are followed.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Case does not matter: "A.TTF" passes. The unsigned char parameter keeps negative char values
// away from tolower, where they are undefined.
bool hasFontExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

}  // namespace

FontRegistry* FontRegistry::getInstance() {
    if (!g_instance) g_instance = new FontRegistry();
    return g_instance;
}

void FontRegistry::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// A failure is only logged; later opens then fail and text is measured by the metric model.
FontRegistry::FontRegistry() {
    if (TTF_Init() != 0) ELOG_ERROR(kTag, "TTF_Init failed: %s", TTF_GetError());
}

// The order matters: the reader thread still writes to m_files, so it is joined first, and the
// fonts are closed while the bytes they read from still exist.
FontRegistry::~FontRegistry() {
    if (m_reader.joinable()) m_reader.join();
    for (auto& entry : m_fonts)
        if (entry.second) TTF_CloseFont(entry.second);
    // SDL_ttf counts its initialisations, so this only undoes ours.
    TTF_Quit();
}

// The search runs once, and its result stays even when it is empty. The returned reference is to
// the member itself, so a later setSystemFontPaths changes what the caller sees.
const std::vector<std::string>& FontRegistry::systemFontPaths() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_systemFontsResolved) return m_systemFonts;
    m_systemFontsResolved = true;
    const std::string configured = settings::get("KORVEL_FONT", "");
    if (isRegularFile(configured)) m_systemFonts.push_back(configured);
    else if (!configured.empty())
        logOnce("font-env:" + configured, LogLevel::Warn, kTag, "KORVEL_FONT %s is not a file", configured.c_str());
    for (const char* path : kSystemFontPaths)
        if (isRegularFile(path) && path != configured) m_systemFonts.push_back(path);
    if (m_systemFonts.empty())
        logOnce("font-none", LogLevel::Error, kTag, "no font file found (set KORVEL_FONT); text is measured, not drawn");
    return m_systemFonts;
}

std::string FontRegistry::fallbackFontPath() {
    const auto& paths = systemFontPaths();
    return paths.empty() ? std::string() : paths.front();
}

// Marking the list as resolved keeps an empty one from being filled by the search. The paths are
// not checked here; one that cannot be opened is skipped by TextMeasure.
void FontRegistry::setSystemFontPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemFontsResolved = true;
    m_systemFonts = paths;
}

// A name with a font extension whose file is missing is treated like any other unknown name.
std::string FontRegistry::pathForSystemFont(const std::string& fontName) {
    if (hasFontExtension(fontName) && FileUtils::getInstance()->isFileExist(fontName))
        return FileUtils::getInstance()->fullPathForFilename(fontName);
    if (fontName != "DroidSansFallback" && fontName != "Arial")
        logOnce("font-name:" + fontName, LogLevel::Info, kTag, "system font \"%s\" is drawn with the fallback font",
                utf8::sanitize(fontName).c_str());
    return fallbackFontPath();
}

std::string FontRegistry::pathForFontFile(const std::string& fileName) {
    FileUtils* files = FileUtils::getInstance();
    if (files->isFileExist(fileName)) return files->fullPathForFilename(fileName);
    logOnce("font-file:" + fileName, LogLevel::Warn, kTag, "font file \"%s\" not found; using the fallback font",
            utf8::sanitize(fileName).c_str());
    return fallbackFontPath();
}

void FontRegistry::readAhead(const std::vector<std::string>& paths) {
    // Assigning to a joinable std::thread would end the program, so a second call waits for the
    // earlier batch.
    if (m_reader.joinable()) m_reader.join();
    m_reader = std::thread([this, paths, job = BackgroundJob::start()]() mutable {
        for (const std::string& path : paths) {
            {
                // The lock is dropped while the file is read, so getFont is not held up by the
                // disk.
                std::lock_guard<std::mutex> lock(m_mutex);
                if (path.empty() || m_files.count(path)) continue;
            }
            std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
            if (bytes.empty()) continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            // emplace leaves an existing entry alone. That matters if getFont loaded the file in
            // the meantime, as an open font may already point into those bytes.
            m_files.emplace(path, std::move(bytes));
        }
        job.done();
    });
}

TTF_Font* FontRegistry::getFont(const std::string& path, int pixelSize, int outline) {
    if (path.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    outline = std::max(outline, 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Built from the clamped values, so sizes 1000 and 5000 share one font. The outline is part of
    // the key because it is a setting of the font object.
    const auto key = std::make_tuple(path, pixelSize, outline);
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) return found->second;
    auto file = m_files.find(path);
    // An unreadable file is stored as empty bytes, so it is not read again for another size.
    if (file == m_files.end()) file = m_files.emplace(path, FileUtils::getInstance()->getDataFromFile(path)).first;
    const std::vector<unsigned char>& bytes = file->second;
    TTF_Font* font = nullptr;
    if (!bytes.empty() && bytes.size() <= static_cast<size_t>(INT_MAX)) {
        // SDL wraps the bytes without copying them, and a map entry never moves, so the font can
        // go on reading from m_files. The argument 1 makes SDL_ttf close the source, but not the
        // bytes.
        if (SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())))
            font = TTF_OpenFontRW(source, 1, pixelSize);
    }
    if (font) {
        if (outline > 0) TTF_SetFontOutline(font, outline);
    } else {
        logOnce("font-open:" + path, LogLevel::Error, kTag, "cannot open font %s: %s", path.c_str(),
                bytes.empty() ? "the file cannot be read" : TTF_GetError());
    }
    // A failed open is remembered too, so a broken file is not reopened every frame.
    m_fonts.emplace(key, font);
    return font;
}

// Failed opens are kept as null entries and are left out.
size_t FontRegistry::openFontCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const auto& entry : m_fonts) count += entry.second != nullptr;
    return count;
}

// 0.4 gives 1, 23.5 gives 24 and 5000 gives 1000.
int TextMeasure::pixelSizeFor(float fontSize) {
    if (!(fontSize >= 1)) return 1;  // NaN too
    if (fontSize > FontRegistry::kMaxPixelSize) return FontRegistry::kMaxPixelSize;
    return static_cast<int>(std::lround(fontSize));
}

TextMeasure::TextMeasure(const std::string& fontPath, float fontSize) {
    m_pixelSize = pixelSizeFor(fontSize);
    m_fontSize = std::isfinite(fontSize) ? std::clamp(fontSize, 0.0f, static_cast<float>(FontRegistry::kMaxPixelSize)) : 0;
    FontRegistry* registry = FontRegistry::getInstance();
    // Fonts and paths are added together, so one index serves both. Duplicates and files that do
    // not open are skipped.
    const auto add = [&](const std::string& path) {
        if (std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end()) return;
        if (TTF_Font* font = registry->getFont(path, m_pixelSize)) {
            m_fonts.push_back(font);
            m_paths.push_back(path);
        }
    };
    add(fontPath);
    for (const std::string& path : registry->systemFontPaths()) add(path);
    // Without a font, size 20 gives a line height of 24.
    m_lineHeight = m_fonts.empty() ? m_fontSize * 1.2f : static_cast<float>(TTF_FontLineSkip(m_fonts[0]));
}

int TextMeasure::ascent() const { return m_fonts.empty() ? 0 : TTF_FontAscent(m_fonts[0]); }

// Needs at least one open font, which width and renderTexture check first. If font 0 has CJK and
// the space but no Latin letters and font 1 has them, two CJK characters, a space and "OK" give
// two runs: the characters with the space in font 0, then "OK" in font 1.
std::vector<TextMeasure::Run> TextMeasure::runs(const std::u32string& text) const {
    std::vector<Run> out;
    for (char32_t c : text) {
        size_t index = 0;
        // Spaces stay in the run they are in rather than switching fonts back and forth.
        const bool keep = c == ' ' && !out.empty() && TTF_GlyphIsProvided32(m_fonts[out.back().font], c);
        if (keep) {
            index = out.back().font;
        } else {
            for (size_t i = 0; i < m_fonts.size(); ++i) {
                if (TTF_GlyphIsProvided32(m_fonts[i], c)) {
                    index = i;
                    break;
                }
            }
        }
        // A glyph no font has is drawn by the first font (its "missing" box).
        if (out.empty() || out.back().font != index) out.push_back({index, {}});
        out.back().text.push_back(c);
    }
    return out;
}

// Without a font, 10 characters at size 20 measure 120. A run SDL_ttf cannot measure adds nothing.
float TextMeasure::width(const std::u32string& text) const {
    if (text.empty()) return 0;
    if (m_fonts.empty()) return static_cast<float>(text.size()) * m_fontSize * 0.6f;
    float total = 0;
    for (const Run& run : runs(text)) {
        int w = 0, h = 0;
        // encode() only ever writes valid UTF-8, as SDL_ttf needs.
        if (TTF_SizeUTF8(m_fonts[run.font], utf8::encode(run.text).c_str(), &w, &h) == 0) total += static_cast<float>(w);
    }
    return total;
}

}  // namespace engine
