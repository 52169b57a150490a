#include "Base/ZelqUserData.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

bool ZelqUserData::init(const std::string& path) {
    Json::Value& self = *this;
    self = Json::Value();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string text;
    if (!files->getContents(files->fullPathForFilename(path), &text) || text.empty()) {
        engine::logOnce("data-file:" + path, engine::LogLevel::Warn, "data", "data file %s missing or empty",
                        path.c_str());
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    // Readers look members up by name, which only an object answers: anything else stays null.
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors) || !parsed.isObject()) {
        engine::logOnce("data-file-bad:" + path, engine::LogLevel::Warn, "data", "data file %s is not a JSON object",
                        path.c_str());
        return false;
    }
    self = parsed;
    return true;
}
