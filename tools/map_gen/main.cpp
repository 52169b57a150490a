// korvel-maps <Resources dir>: writes the map files of the three stages under <dir>/mapGround/.
// Files already holding the right bytes are left alone; files an earlier run wrote that are no
// longer made are removed (the list is kept in mapGround/.korvel-maps-files). Nothing else in
// the Resources tree is touched.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "MapGen.h"

namespace fs = std::filesystem;

namespace {

const char* const kRecord = "mapGround/.korvel-maps-files";

bool readFile(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Through a temporary file and a rename, so a reader never sees half a file.
bool writeFile(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out.flush()) return false;
    }
    fs::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel-maps <Resources dir>\n");
        return 2;
    }
    const fs::path root = argv[1];

    std::set<std::string> written;
    int changed = 0;
    for (const mapgen::MapFile& file : mapgen::allMaps()) {
        const std::string text = mapgen::toText(file.json);
        const fs::path path = root / file.path;
        std::string old;
        if (!readFile(path, &old) || old != text) {
            if (!writeFile(path, text)) {
                std::fprintf(stderr, "korvel-maps: error: %s: cannot write\n", path.string().c_str());
                return 1;
            }
            ++changed;
        }
        written.insert(file.path);
    }

    std::string record;
    if (readFile(root / kRecord, &record)) {
        std::istringstream lines(record);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || written.count(line) || line.find("..") != std::string::npos) continue;
            std::error_code error;
            fs::remove(root / line, error);
        }
    }
    std::string list;
    for (const std::string& name : written) list += name + "\n";
    if (!writeFile(root / kRecord, list)) {
        std::fprintf(stderr, "korvel-maps: error: %s: cannot write\n", (root / kRecord).string().c_str());
        return 1;
    }
    std::printf("korvel-maps: %zu map files (%d written) in %s\n", written.size(), changed,
                (root / "mapGround").string().c_str());
    return 0;
}
