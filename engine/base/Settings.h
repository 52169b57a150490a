#pragma once
// Settings come from environment variables; each has a default (see the README).
#include <string>

namespace engine {
namespace settings {

// The variable's value, or the default when it is unset or empty.
std::string get(const char* name, const std::string& fallback);
int getInt(const char* name, int fallback);

}  // namespace settings
}  // namespace engine
