// The configuration tables the client downloads ("updateData"), one JSON file per table key,
// and the configuration version it compares ("checkDataVersion").
#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace korvel::server {

class TableSet {
public:
    // Loads every "*.txt" file of the directory as a table named by its file name, and the
    // version from the file "version" (an int >= 1). Without that file the version is computed
    // from the tables, so it changes whenever a table does. Throws std::runtime_error, naming
    // the file, for anything the client could not read: the client takes every cell as text
    // and looks rows up by their id text, so a number cell, an id with leading zeros or a
    // repeated id would silently read as empty.
    static TableSet load(const std::string& dir);

    int version() const { return m_version; }
    const std::map<std::string, Json::Value>& tables() const { return m_tables; }

    // The cell of (row id, column) of a table, "" when any of them is missing.
    std::string cell(const std::string& table, int rowId, const std::string& column) const;
    // Row ids of a table in table order; empty for a missing table.
    std::vector<int> rowIds(const std::string& table) const;

private:
    int m_version = 1;
    std::map<std::string, Json::Value> m_tables;
};

}  // namespace korvel::server
