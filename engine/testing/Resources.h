#pragma once
// Where tests and benchmarks find the generated content.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine::testing {

// The Resources tree the build generates beside the test and benchmark programs (their folder's
// parent), or KORVEL_RESOURCES when set.
inline std::string resourcesDir() {
    if (const char* set = std::getenv("KORVEL_RESOURCES"); set && *set) return set;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return "Resources/";
    std::string path(exe, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));  // .../tests or .../bench
    return path.substr(0, path.rfind('/')) + "/Resources/";
}

}  // namespace engine::testing
