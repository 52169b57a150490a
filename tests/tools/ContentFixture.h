/*
 * Gives a test a private folder that lasts as long as its ScratchDir object, which cannot be
 * copied, so one object owns the removal. Names joined to it with / go to writeText and readText,
 * which work in binary mode so that what is read back equals the bytes on disk.
 */
#pragma once

// Helpers shared by the content generator's tests: a scratch folder that is
// removed afterwards, and small file utilities.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace content_test {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "korvel-content-XXXXXX").string();
        // mkdtemp fills in the trailing X characters in place, so it needs the string's own
        // writable buffer.
        char* made = mkdtemp(pattern.data());
        if (!made) throw std::runtime_error("mkdtemp failed");
        path_ = made;
    }
    ~ScratchDir() {
        // Removal errors land in ec instead of leaving the destructor as an exception.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    fs::path path_;
};

inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The repository's assets folder.
inline fs::path repoAssets() { return KORVEL_SOURCE_ASSETS; }

}  // namespace content_test
