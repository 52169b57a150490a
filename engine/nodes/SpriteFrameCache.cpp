#include "engine/nodes/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

const char* const kTag = "engine";
SpriteFrameCache* g_instance = nullptr;

// Just enough JSON for sheets: objects, arrays, strings, numbers, true/false/null.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json* get(const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
};

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : m_text(text) {}

    // False with a reason and the byte offset when the text is not one JSON value.
    bool parse(Json* out, std::string* error) {
        if (!value(out, 0)) {
            *error = m_error + " at byte " + std::to_string(m_pos);
            return false;
        }
        skipSpace();
        if (m_pos != m_text.size()) {
            *error = "trailing characters at byte " + std::to_string(m_pos);
            return false;
        }
        return true;
    }

private:
    static constexpr int kMaxDepth = 64;

    bool fail(const char* why) {
        m_error = why;
        return false;
    }
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                                         m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool literal(const char* word) {
        const size_t n = std::char_traits<char>::length(word);
        if (m_text.compare(m_pos, n, word) != 0) return fail("unexpected word");
        m_pos += n;
        return true;
    }
    bool value(Json* out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deeply");
        skipSpace();
        if (m_pos >= m_text.size()) return fail("unexpected end");
        const char c = m_text[m_pos];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out->type = Json::Type::String;
            return string(&out->text);
        }
        if (c == 't' || c == 'f') {
            out->type = Json::Type::Bool;
            out->boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out->type = Json::Type::Null;
            return literal("null");
        }
        return numberValue(out);
    }
    bool numberValue(Json* out) {
        const char* start = m_text.c_str() + m_pos;
        if (*start != '-' && (*start < '0' || *start > '9')) return fail("unexpected character");
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        if (end == start || !std::isfinite(v)) return fail("bad number");
        m_pos += static_cast<size_t>(end - start);
        out->type = Json::Type::Number;
        out->number = v;
        return true;
    }
    static void appendUtf8(std::string* s, unsigned long cp) {
        if (cp < 0x80) {
            s->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    bool hex4(unsigned long* out) {
        if (m_pos + 4 > m_text.size()) return fail("short \\u escape");
        unsigned long v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= static_cast<unsigned long>(h - '0');
            else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned long>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned long>(h - 'A' + 10);
            else return fail("bad \\u escape");
        }
        *out = v;
        return true;
    }
    bool string(std::string* out) {
        ++m_pos;  // the opening quote
        out->clear();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (m_pos >= m_text.size()) break;
            const char e = m_text[m_pos++];
            switch (e) {
                case '"': out->push_back('"'); break;
                case '\\': out->push_back('\\'); break;
                case '/': out->push_back('/'); break;
                case 'b': out->push_back('\b'); break;
                case 'f': out->push_back('\f'); break;
                case 'n': out->push_back('\n'); break;
                case 'r': out->push_back('\r'); break;
                case 't': out->push_back('\t'); break;
                case 'u': {
                    unsigned long cp = 0;
                    if (!hex4(&cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && m_text.compare(m_pos, 2, "\\u") == 0) {
                        m_pos += 2;
                        unsigned long low = 0;
                        if (!hex4(&low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }
    bool array(Json* out, int depth) {
        ++m_pos;
        out->type = Json::Type::Array;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            out->items.emplace_back();
            if (!value(&out->items.back(), depth + 1)) return false;
            skipSpace();
            if (m_pos >= m_text.size()) return fail("unterminated array");
            const char c = m_text[m_pos++];
            if (c == ']') return true;
            if (c != ',') return fail("expected ',' or ']'");
        }
    }
    bool object(Json* out, int depth) {
        ++m_pos;
        out->type = Json::Type::Object;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') return fail("expected a key");
            std::string key;
            if (!string(&key)) return false;
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') return fail("expected ':'");
            ++m_pos;
            out->members.emplace_back(std::move(key), Json());
            if (!value(&out->members.back().second, depth + 1)) return false;
            skipSpace();
            if (m_pos >= m_text.size()) return fail("unterminated object");
            const char c = m_text[m_pos++];
            if (c == '}') return true;
            if (c != ',') return fail("expected ',' or '}'");
        }
    }

    const std::string& m_text;
    size_t m_pos = 0;
    std::string m_error;
};

bool intField(const Json& frame, const char* key, int* out) {
    const Json* v = frame.get(key);
    if (!v || v->type != Json::Type::Number || v->number != std::floor(v->number) || std::fabs(v->number) > 1e7)
        return false;
    *out = static_cast<int>(v->number);
    return true;
}

// Why the frame cannot be used, or empty when it can.
std::string checkFrame(const Json& frame, int textureW, int textureH, Rect* rect) {
    if (frame.type != Json::Type::Object) return "not an object";
    int x, y, w, h;
    if (!intField(frame, "x", &x) || !intField(frame, "y", &y) || !intField(frame, "w", &w) ||
        !intField(frame, "h", &h))
        return "needs whole-number x, y, w and h";
    if (const Json* rotated = frame.get("rotated")) {
        if (rotated->type != Json::Type::Bool) return "\"rotated\" is not a boolean";
        if (rotated->boolean) return "rotated frames are not supported";
    }
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > textureW || y + h > textureH)
        return "rect (" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
               std::to_string(h) + ") outside the " + std::to_string(textureW) + "x" + std::to_string(textureH) +
               " texture";
    *rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    return "";
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName) { return load(sheetName, nullptr, ""); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName, Texture2D* texture) {
    if (!texture) {
        logOnce("sheet-bad:" + sheetName, LogLevel::Error, kTag, "sprite sheet '%s': no texture given; nothing added",
                sheetName.c_str());
        return false;
    }
    return load(sheetName, texture, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName, const std::string& textureFileName) {
    return load(sheetName, nullptr, textureFileName);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& sheetName) const {
    return m_sheets.count(FileUtils::getInstance()->fullPathForFilename(sheetName)) != 0;
}

bool SpriteFrameCache::load(const std::string& sheetName, Texture2D* texture, const std::string& textureFileName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(sheetName);
    if (m_sheets.count(fullPath)) return true;
    // Repeated attempts at a broken sheet (every time a screen opens) log once.
    auto reject = [&](const std::string& why) {
        logOnce("sheet-bad:" + fullPath, LogLevel::Error, kTag, "sprite sheet '%s': %s; nothing added",
                fullPath.c_str(), why.c_str());
        return false;
    };
    std::string text;
    if (!FileUtils::getInstance()->getContents(fullPath, &text)) return reject("cannot be read");
    Json root;
    std::string error;
    if (!JsonParser(text).parse(&root, &error)) return reject("bad JSON (" + error + ")");
    if (root.type != Json::Type::Object) return reject("not a JSON object");
    const Json* frames = root.get("frames");
    if (!frames || frames->type != Json::Type::Object) return reject("no \"frames\" object");
    if (!texture) {
        std::string texturePath;
        if (!textureFileName.empty()) {
            texturePath = textureFileName;
        } else {
            const Json* name = root.get("texture");
            if (!name || name->type != Json::Type::String || name->text.empty())
                return reject("no \"texture\" name");
            texturePath = name->text[0] == '/' ? name->text : folderOf(fullPath) + name->text;
        }
        // Checked here so that a missing picture is reported once, as the sheet's problem.
        if (!FileUtils::getInstance()->isFileExist(texturePath))
            return reject("its texture '" + texturePath + "' does not exist");
        texture = TextureCache::getInstance()->addImage(texturePath);
        if (!texture) return reject("its texture '" + texturePath + "' cannot be loaded");
    }
    std::vector<std::string> added;
    size_t skipped = 0;
    std::string firstProblem;
    for (const auto& member : frames->members) {
        Rect rect;
        const std::string problem =
            checkFrame(member.second, texture->getPixelsWide(), texture->getPixelsHigh(), &rect);
        if (!problem.empty()) {
            if (skipped++ == 0) firstProblem = "'" + member.first + "': " + problem;
            continue;
        }
        addSpriteFrame(SpriteFrame::createWithTexture(texture, rect), member.first);
        added.push_back(member.first);
    }
    m_sheets[fullPath] = std::move(added);
    if (skipped > 0)
        logOnce("sheet-bad:" + fullPath, LogLevel::Error, kTag,
                "sprite sheet '%s': %zu bad frame(s) skipped, %zu added (first: %s)", fullPath.c_str(), skipped,
                m_sheets[fullPath].size(), firstProblem.c_str());
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetName) {
    auto sheet = m_sheets.find(FileUtils::getInstance()->fullPathForFilename(sheetName));
    if (sheet == m_sheets.end()) return;
    for (const std::string& name : sheet->second) m_frames.erase(name);
    m_sheets.erase(sheet);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it != m_frames.end()) return it->second.get();
    logOnce("frame-missing:" + name, LogLevel::Warn, kTag, "no sprite frame named '%s'", name.c_str());
    return nullptr;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        m_frames.emplace(name, RefPtr<SpriteFrame>(frame));
        return;
    }
    forgetSheetEntry(name);
    it->second = RefPtr<SpriteFrame>(frame);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (m_frames.erase(name)) forgetSheetEntry(name);
}

void SpriteFrameCache::forgetSheetEntry(const std::string& name) {
    // The name no longer holds the sheet's frame, so removing the sheet must leave it alone.
    for (auto& sheet : m_sheets) {
        std::vector<std::string>& names = sheet.second;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                names.erase(names.begin() + static_cast<long>(i));
                break;
            }
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheets.clear();
}

}  // namespace engine
