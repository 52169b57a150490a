/*
 * Loads a directory of JSON tables into memory, checks their shape once, and answers cell lookups
 * from them afterwards. TableSet::load runs parseTable on each .txt file, then takes the version
 * from the "version" file or, without one, from a hash of the parsed tables. The lookups repeat
 * none of the checks: they rely on parseTable having thrown for rows of the wrong width, cells
 * that are not strings, and malformed or repeated row ids.
 */
#include "server/Tables.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace korvel::server {

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Nine digits is the ceiling because 999999999 still fits an int, so std::stoi on an accepted text
// cannot overflow. "0" passes; "007", "-1" and "" do not.
bool isRowId(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Throws at the first broken rule, with the file name in the message and, for row errors, the row
// number counted from 1.
Json::Value parseTable(const fs::path& path) {
    const std::string text = readFile(path);
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    Json::Value root;
    std::string errors;
    std::istringstream in(text);
    const std::string name = path.filename().string();
    builder["stackLimit"] = 64;
    bool parsed = false;
    try {
        parsed = Json::parseFromStream(builder, in, &root, &errors);
    } catch (const std::exception& e) {
        errors = e.what();  // jsoncpp throws past its nesting limit
    }
    if (!parsed) throw std::runtime_error(name + ": not JSON: " + errors);
    // isObject has to come first: jsoncpp's lookup by key is not valid on an array or a scalar.
    if (!root.isObject() || !root["columns"].isArray() || !root["data"].isArray())
        throw std::runtime_error(name + ": needs the arrays \"columns\" and \"data\"");
    const Json::Value& columns = root["columns"];
    if (columns.empty()) throw std::runtime_error(name + ": no columns");
    std::set<std::string> names;
    for (const auto& c : columns) {
        if (!c.isString() || c.asString().empty()) throw std::runtime_error(name + ": column names must be texts");
        if (!names.insert(c.asString()).second) throw std::runtime_error(name + ": column " + c.asString() + " twice");
    }
    std::set<std::string> ids;
    for (Json::ArrayIndex r = 0; r < root["data"].size(); ++r) {
        const Json::Value& row = root["data"][r];
        const std::string where = name + " row " + std::to_string(r + 1);
        // Together with the check for empty columns this guarantees that row[0] exists, and that
        // cell can use a column's index in any row.
        if (!row.isArray() || row.size() != columns.size())
            throw std::runtime_error(where + ": needs one cell per column");
        for (const auto& cellValue : row)
            if (!cellValue.isString()) throw std::runtime_error(where + ": every cell must be a JSON string");
        const std::string id = row[0].asString();
        if (!isRowId(id)) throw std::runtime_error(where + ": row id \"" + id + "\" is not a plain decimal");
        if (!ids.insert(id).second) throw std::runtime_error(where + ": row id " + id + " twice");
    }
    return root;
}

// std::map iterates in name order, so the hash does not depend on the order in which the directory
// listed the files.
int computedVersion(const std::map<std::string, Json::Value>& tables) {
    // FNV-1a over the names and compact contents: stable across runs and builds.
    uint32_t hash = 2166136261u;
    auto mix = [&hash](const std::string& s) {
        for (unsigned char c : s) {
            hash ^= c;
            hash *= 16777619u;
        }
    };
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    for (const auto& [name, table] : tables) {
        mix(name);
        mix(Json::writeString(writer, table));
    }
    // The remainder is at most INT_MAX - 2, so adding 1 gives 1 to INT_MAX - 1: a positive int
    // that is never 0.
    return static_cast<int>(hash % (static_cast<uint32_t>(INT_MAX) - 1)) + 1;
}

}  // namespace

TableSet TableSet::load(const std::string& dir) {
    TableSet set;
    std::error_code ec;
    // With the error_code overload an unreadable path counts as "not a directory" and gets the
    // message below instead of a filesystem exception.
    if (!fs::is_directory(dir, ec)) throw std::runtime_error("tables directory not found: " + dir);
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        set.m_tables[entry.path().filename().string()] = parseTable(entry.path());
    }
    if (set.m_tables.empty()) throw std::runtime_error("no tables (*.txt) in " + dir);
    const fs::path versionFile = fs::path(dir) / "version";
    if (fs::exists(versionFile)) {
        std::string text = readFile(versionFile);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        // isRowId runs before std::stoi so that the conversion cannot throw; of the texts it
        // accepts, the comparison then rejects just "0".
        if (!isRowId(text) || std::stoi(text) < 1)
            throw std::runtime_error("version: must hold one int of at least 1 (a stored 0 means no tables yet)");
        set.m_version = std::stoi(text);
    } else {
        set.m_version = computedVersion(set.m_tables);
    }
    return set;
}

// Scans linearly for the column, then the row. Ids are compared as text, which works because
// parseTable refuses leading zeros: 7 can be stored as "7" but not "07". A negative rowId matches
// nothing.
std::string TableSet::cell(const std::string& table, int rowId, const std::string& column) const {
    const auto it = m_tables.find(table);
    if (it == m_tables.end()) return {};
    const Json::Value& columns = it->second["columns"];
    Json::ArrayIndex col = 0;
    while (col < columns.size() && columns[col].asString() != column) ++col;
    if (col == columns.size()) return {};
    const std::string id = std::to_string(rowId);
    for (const auto& row : it->second["data"])
        if (row[0].asString() == id) return row[col].asString();
    return {};
}

std::vector<int> TableSet::rowIds(const std::string& table) const {
    std::vector<int> ids;
    const auto it = m_tables.find(table);
    if (it == m_tables.end()) return ids;
    for (const auto& row : it->second["data"]) ids.push_back(std::stoi(row[0].asString()));
    return ids;
}

}  // namespace korvel::server
