#pragma once
// Sprite frames by name, usually loaded from our sprite sheets: a JSON ".plist" file
//   {"texture": "<png beside the sheet>", "frames": {"<name>": {"x":..,"y":..,"w":..,"h":..}}}
// with pixel rectangles, origin top-left in the atlas ("rotated" may be present and must be false;
// other keys are ignored). Render thread only.
//
// A sheet that cannot be used (unreadable, bad JSON, no texture or frames) adds nothing. Within a
// usable sheet, frames with missing fields or a rectangle outside the texture are skipped and the
// valid ones added. Either way one log line names the file.
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Names resolve through FileUtils; the sheet's texture is named relative to the sheet's folder.
    // Loading a sheet again does nothing. True when the sheet was read (even with skipped frames).
    bool addSpriteFramesWithFile(const std::string& sheetName);
    bool addSpriteFramesWithFile(const std::string& sheetName, Texture2D* texture);
    // The texture file is resolved as given (through FileUtils), not beside the sheet.
    bool addSpriteFramesWithFile(const std::string& sheetName, const std::string& textureFileName);
    bool isSpriteFramesWithFileLoaded(const std::string& sheetName) const;
    // Removes the frames the sheet added (names since taken by other frames stay).
    void removeSpriteFramesFromFile(const std::string& sheetName);

    // Null when absent; each missing name is logged once.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Null when absent, without a log: for pictures that are optional.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    // Replaces a frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    bool load(const std::string& sheetName, Texture2D* texture, const std::string& textureFileName);
    void forgetSheetEntry(const std::string& name);

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::vector<std::string>> m_sheets;  // full sheet path -> names still its own
};

}  // namespace engine
