#pragma once
// The parsed form of one configuration table: where each column and row id sits, the row ids in
// table order and the rows themselves.
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

class JsonData {
public:
    // Column name to its position in "columns"; empty names are left out.
    std::map<std::string, int> m_columnIndex;
    // Row-id text to the row's position in "data"; rows with an empty first cell are left out.
    std::map<std::string, int> m_rowIndex;
    // The row ids as ints (their leading number), in table order.
    std::vector<int> m_ids;
    // The "data" array as parsed.
    Json::Value m_rows;
    // Rows with a non-empty first cell.
    int m_rowCount = 0;
    // Non-empty column names.
    int m_columnCount = 0;

    void clear();
};
