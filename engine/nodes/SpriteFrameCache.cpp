/*
 * Loads JSON sprite sheets into a map of frames by name and remembers for each sheet which names
 * are still its own. The loading overloads lead to load(), which settles path, text, JSON and
 * texture before it touches either map, so a rejected sheet leaves both as they were. Replacing a
 * frame or removing it by name also strikes the name from the sheets' lists, which is what lets a
 * sheet be removed without taking frames that others have put in since.
 */
#include "engine/nodes/SpriteFrameCache.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

const char* const kTag = "engine";
SpriteFrameCache* g_instance = nullptr;

// Accepts 12 and 12.0 but not 12.5, text or a boolean. A missing key reads as JSON null through
// the const reference and is refused too; *out is then left untouched.
bool intField(const Json::Value& frame, const char* key, int* out) {
    const Json::Value& v = frame[key];
    if (!v.isNumeric() || v.isBool()) return false;
    const double number = v.asDouble();
    // The bound keeps the cast in range, and also sums such as x + w: at most 20,000,000, well
    // within int.
    if (number != std::floor(number) || std::fabs(number) > 1e7) return false;
    *out = static_cast<int>(number);
    return true;
}

// Why the frame cannot be used, or empty when it can.
std::string checkFrame(const Json::Value& frame, int textureW, int textureH, Rect* rect) {
    if (!frame.isObject()) return "not an object";
    int x, y, w, h;
    if (!intField(frame, "x", &x) || !intField(frame, "y", &y) || !intField(frame, "w", &w) ||
        !intField(frame, "h", &h))
        return "needs whole-number x, y, w and h";
    if (frame.isMember("rotated")) {
        const Json::Value& rotated = frame["rotated"];
        if (!rotated.isBool()) return "\"rotated\" is not a boolean";
        if (rotated.asBool()) return "rotated frames are not supported";
    }
    // A rectangle may touch the border: in a texture 256 pixels wide, x 192 with w 64 passes and x
    // 193 fails.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > textureW || y + h > textureH)
        return "rect (" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
               std::to_string(h) + ") outside the " + std::to_string(textureW) + "x" + std::to_string(textureH) +
               " texture";
    *rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    return "";
}

// The frames' names in the order the file gives them (jsoncpp keeps members sorted by name), so
// that "the first bad frame" is the first one in the file.
std::vector<std::string> namesInFileOrder(const Json::Value& frames) {
    std::vector<std::string> names = frames.getMemberNames();
    // Sorts by where each value starts in the parsed text: a file listing "b" before "a" comes
    // back from jsoncpp as a, b and leaves here as b, a.
    std::stable_sort(names.begin(), names.end(), [&frames](const std::string& a, const std::string& b) {
        return frames[a].getOffsetStart() < frames[b].getOffsetStart();
    });
    return names;
}

// Keeps the slash so that a file name can be appended: "ui/menu.plist" gives "ui/", and a path
// without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

// Drops the cache's references to its frames. A later getInstance() starts with an empty cache, so
// pointers to the old one must not be kept.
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
    // Sheets are keyed by resolved path, so a relative name and the absolute path it resolves to
    // count as one sheet.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(sheetName);
    // The first load wins: a different texture passed with a sheet that is already loaded is
    // ignored until the sheet is removed.
    if (m_sheets.count(fullPath)) return true;
    // Repeated attempts at a broken sheet (every time a screen opens) log once.
    auto reject = [&](const std::string& why) {
        logOnce("sheet-bad:" + fullPath, LogLevel::Error, kTag, "sprite sheet '%s': %s; nothing added",
                fullPath.c_str(), why.c_str());
        return false;
    };
    std::string text;
    if (!FileUtils::getInstance()->getContents(fullPath, &text)) return reject("cannot be read");
    Json::Value parsed;
    std::string error;
    if (!parseJson(text, &parsed, fullPath, &error, JsonSyntax::Strict)) return reject("bad JSON (" + error + ")");
    const Json::Value& root = parsed;  // const: looking a member up must not add it
    if (!root.isObject()) return reject("not a JSON object");
    const Json::Value& frames = root["frames"];
    if (!frames.isObject()) return reject("no \"frames\" object");
    // A texture from the caller takes precedence, and the sheet's own "texture" entry is then not
    // even read.
    if (!texture) {
        std::string texturePath;
        if (!textureFileName.empty()) {
            texturePath = textureFileName;
        } else {
            const Json::Value& name = root["texture"];
            if (!name.isString() || name.asString().empty()) return reject("no \"texture\" name");
            const std::string file = name.asString();
            // For a sheet at /res/ui/menu.plist, "a.png" becomes /res/ui/a.png, while a name
            // starting with a slash is used unchanged.
            texturePath = file[0] == '/' ? file : folderOf(fullPath) + file;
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
    for (const std::string& name : namesInFileOrder(frames)) {
        Rect rect;
        const std::string problem = checkFrame(frames[name], texture->getPixelsWide(), texture->getPixelsHigh(), &rect);
        if (!problem.empty()) {
            if (skipped++ == 0) firstProblem = "'" + name + "': " + problem;
            continue;
        }
        // If another sheet owns this name, its frame is replaced and the name leaves that sheet's
        // list.
        addSpriteFrame(SpriteFrame::createWithTexture(texture, rect), name);
        added.push_back(name);
    }
    // Stored even when every frame was skipped, so the sheet counts as loaded and is not parsed
    // again on the next request.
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
    // Erases from the map directly: removeSpriteFrameByName() would also edit the list this loop
    // is walking.
    for (const std::string& name : sheet->second) m_frames.erase(name);
    m_sheets.erase(sheet);
}

// The returned pointer is borrowed from the map's RefPtr; a caller that keeps it past the frame's
// removal or replacement must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it != m_frames.end()) return it->second.get();
    logOnce("frame-missing:" + name, LogLevel::Warn, kTag, "no sprite frame named '%s'", name.c_str());
    return nullptr;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        m_frames.emplace(name, RefPtr<SpriteFrame>(frame));
        return;
    }
    // If sheets A and B both define "coin" and B loads last, A loses the name here. Removing A
    // then leaves B's coin in place, and removing B does not bring A's back.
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
                // Erasing shifts the later elements, but the loop ends at once: a list holds a
                // name at most once, since the names come from the members of one JSON object. The
                // remaining sheets are still searched.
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
