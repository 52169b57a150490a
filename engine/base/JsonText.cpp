#include "engine/base/JsonText.h"

#include <json/reader.h>

#include <memory>

#include "engine/base/Log.h"

namespace engine {
namespace {

// The deepest bracket nesting outside strings, stopping early once past the limit: jsoncpp
// recurses per level and throws (or runs out of stack) far below what a file can hold.
bool nestingWithinLimit(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// jsoncpp's message ("* Line l, Column c" lines, each followed by what is wrong there) on one
// line: "Line l, Column c: what; Line ...".
std::string oneLine(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (line.compare(0, 2, "* ") == 0) {
            if (!out.empty()) out += "; ";
            out += line.substr(2);
        } else {
            out += (out.empty() ? "" : ": ") + line;
        }
    }
    return out;
}

}  // namespace

bool parseJson(const std::string& text, Json::Value* value, const std::string& what, std::string* error,
               JsonSyntax syntax) {
    *value = Json::Value();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (error) *error = "empty";
        return false;
    }
    std::string why;
    if (!nestingWithinLimit(text)) {
        why = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    } else {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["stackLimit"] = kMaxJsonDepth + 1;
        if (syntax == JsonSyntax::Strict) {
            builder["allowComments"] = false;
            builder["failIfExtra"] = true;
            builder["rejectDupKeys"] = true;
        }
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        try {
            if (reader->parse(text.data(), text.data() + text.size(), value, &why)) return true;
        } catch (const std::exception& e) {
            why = e.what();
        }
        *value = Json::Value();
        why = oneLine(why);
        if (why.empty()) why = "not valid JSON";
    }
    if (error) *error = why;
    else logOnce("json:" + what, LogLevel::Warn, "json", "%s is not readable JSON: %s", what.c_str(), why.c_str());
    return false;
}

}  // namespace engine
