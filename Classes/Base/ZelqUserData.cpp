/*
 * Fills a JSON value from a data file: the text is read and parsed into a temporary value, and
 * only a parsed object is copied in.
 */
#include "Base/ZelqUserData.h"

#include <memory>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

bool ZelqUserData::init(const std::string& path) {
    Json::Value& self = *this;
    // Cleared before the file is looked at, so a failed second init() leaves null and not the data
    // read earlier.
    self = Json::Value();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string text;
    if (!files->getContents(files->fullPathForFilename(path), &text) || text.empty()) {
        engine::logOnce("data-file:" + path, engine::LogLevel::Warn, "data", "data file %s missing or empty",
                        path.c_str());
        return false;
    }
    Json::Value parsed;
    std::string errors;
    // Readers look members up by name, which only an object answers: anything else stays null.
    if (!engine::parseJson(text, &parsed, path, &errors) || !parsed.isObject()) {
        engine::logOnce("data-file-bad:" + path, engine::LogLevel::Warn, "data", "data file %s is not a JSON object (%s)",
                        path.c_str(), errors.empty() ? "another value" : errors.c_str());
        return false;
    }
    self = parsed;
    return true;
}
