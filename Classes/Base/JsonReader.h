#pragma once
// One configuration table, parsed once from its JSON text {"columns": [...], "data": [[...]]}
// (every cell a JSON string, the first cell of a row its id) and never changed afterwards.
// Cells are looked up by row id and column name; a missing row, column or non-text cell reads
// as the empty text, and as 0 through the number getters.
#include <string>
#include <vector>

#include <json/json.h>

#include "Base/JsonData.h"
#include "engine/base/Ref.h"

class JsonReader : public engine::Ref {
public:
    // An empty table.
    static JsonReader* create();
    // A table parsed from the text (autoreleased), or null when the text is empty, is not JSON,
    // or parses to null or an empty object or array; `name` (the table) names it in the log.
    static JsonReader* createWithString(const std::string& text, const std::string& name = "table");

    ~JsonReader() override;

    bool init();
    bool initWithString(const std::string& text, const std::string& name = "table");

    // The cell as text; the empty text when there is none.
    std::string getStringByIDAndKey(int id, const std::string& column);
    // The same; the pointer stays valid while the reader lives.
    const char* getCStringByIDAndKey(int id, const std::string& column);
    // The leading number of the cell's text ("12abc" gives 12, "3.5" gives 3); 0 without one.
    int getIntByIDAndKey(int id, const std::string& column);
    unsigned getUintByIDAndKey(int id, const std::string& column);
    float getFloatByIDAndKey(int id, const std::string& column);
    // The row ids as ints, in table order (rows with an empty first cell are not listed).
    std::vector<int> getAllIds();
    // Rows with a non-empty first cell.
    int getRowCount() const { return m_data.m_rowCount; }
    int getColumnCount() const { return m_data.m_columnCount; }

    // One row (the array of its cells), null when the id is not in the table; read its cells
    // with the getters below.
    Json::Value getRowJson(int id);
    int getInt(const Json::Value& row, const std::string& column);
    unsigned getUint(const Json::Value& row, const std::string& column);
    float getFloat(const Json::Value& row, const std::string& column);
    std::string getString(const Json::Value& row, const std::string& column);
    const char* getCString(const Json::Value& row, const std::string& column);

    // The cell of (row id, column) as text: behind every getter.
    std::string getCommonData(int id, const std::string& column);

    // Leading-number readers used for every cell.
    static int leadingInt(const std::string& text);
    static unsigned leadingUint(const std::string& text);
    static float leadingFloat(const std::string& text);

    JsonData m_data;

    JsonReader() = default;

private:
    // The cell of a row array at a column name: null when either is missing.
    const Json::Value* cellOf(const Json::Value& row, const std::string& column) const;
    const Json::Value* cellById(int id, const std::string& column) const;
};
