/*
 * Reads settings from the environment. getInt goes through get, so unset and empty both give the
 * fallback, as does text with something after the number, such as "12px".
 */
#include "engine/base/Settings.h"

#include <cstdlib>

namespace engine {
namespace settings {

std::string get(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : fallback;
}

int getInt(const char* name, int fallback) {
    const std::string text = get(name, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return (end && *end == '\0') ? static_cast<int>(value) : fallback;
}

}  // namespace settings
}  // namespace engine
