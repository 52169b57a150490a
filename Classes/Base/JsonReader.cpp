/*
 * Parses a table's JSON text once into m_data and answers cell lookups from it. initWithString
 * records where each named column and each row id sits, and cellById and cellOf turn an id and a
 * column name into a pointer to the cell, or null. The getters build on these two: text is
 * returned as it is, numbers go through the leading-number readers, which clamp to the range of
 * their type. A row fetched with getRowJson can be read cell by cell without looking up its id
 * again.
 */
#include "Base/JsonReader.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "engine/base/JsonText.h"

namespace {

// A cell as text: only JSON strings count; numbers, arrays and objects read as the empty text.
std::string cellText(const Json::Value* cell) { return cell && cell->isString() ? cell->asString() : std::string(); }

// The leading decimal number of a text (after blanks): sign, digits, fraction and exponent.
// Empty when the text does not start with one.
std::string leadingNumber(const std::string& text, bool allowFraction) {
    // Walks the text once and cuts out the part that forms a number. "-12.5e3x" gives "-12.5e3"
    // with allowFraction and "-12" without it.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    bool digits = i > digitsStart;
    if (allowFraction) {
        if (i < text.size() && text[i] == '.') {
            size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // A point counts only with a digit on at least one side: "3." and ".5" are numbers,
            // "." alone is not.
            if (digits || j > i + 1) {
                digits = digits || j > i + 1;
                i = j;
            }
        }
        if (digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            const size_t expStart = j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // The exponent is taken only if digits follow it, so "2e" and "2e+" both give "2".
            if (j > expStart) i = j;
        }
    }
    // A sign without digits, such as "-", is no number.
    if (!digits) return std::string();
    return text.substr(start, i - start);
}

long long leadingLong(const std::string& text) {
    const std::string number = leadingNumber(text, false);
    if (number.empty()) return 0;
    // strtoll saturates at the range of long long instead of overflowing.
    return std::strtoll(number.c_str(), nullptr, 10);
}

}  // namespace

JsonReader* JsonReader::create() { return engine::createWithInit<JsonReader>(); }

JsonReader* JsonReader::createWithString(const std::string& text, const std::string& name) {
    // The new object holds one reference: a failed parse gives it up at once, a good one leaves it
    // to the autorelease pool, so a caller who keeps the reader must retain it.
    JsonReader* reader = new JsonReader();
    if (!reader->initWithString(text, name)) {
        reader->release();
        return nullptr;
    }
    reader->autorelease();
    return reader;
}

JsonReader::~JsonReader() = default;

bool JsonReader::init() {
    m_data.clear();
    m_data.m_rows = Json::Value(Json::arrayValue);
    return true;
}

bool JsonReader::initWithString(const std::string& text, const std::string& name) {
    // Cleared before the checks, so a failed parse leaves an empty table and no remains of an
    // earlier one.
    m_data.clear();
    if (text.empty()) return false;

    Json::Value root;
    // A text that does not parse is unusable as a whole: a half-read table would answer wrong cells.
    if (!engine::parseJson(text, &root, name)) return false;
    // Only an object can hold "columns" and "data".
    if (!root.isObject() || root.empty()) return false;

    // A missing or non-array "columns" or "data" does not fail the parse; the table then has no
    // columns or no rows.
    const Json::Value& columns = root["columns"];
    if (columns.isArray()) {
        for (Json::ArrayIndex i = 0; i < columns.size(); ++i) {
            const std::string name = cellText(&columns[i]);
            if (name.empty()) continue;
            // The raw position is stored: ["id", "", "hp"] puts "hp" at 2 although only two names
            // are counted. A repeated name keeps its last position.
            m_data.m_columnIndex[name] = static_cast<int>(i);
            ++m_data.m_columnCount;
        }
    }

    const Json::Value& rows = root["data"];
    m_data.m_rows = rows.isArray() ? rows : Json::Value(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < m_data.m_rows.size(); ++i) {
        const Json::Value& row = m_data.m_rows[i];
        if (!row.isArray() || row.empty()) continue;
        const std::string id = cellText(&row[0]);
        if (id.empty()) continue;
        // For a repeated id the last row answers lookups, while m_ids lists the id once for each
        // row.
        m_data.m_rowIndex[id] = static_cast<int>(i);
        m_data.m_ids.push_back(leadingInt(id));
        ++m_data.m_rowCount;
    }
    return true;
}

// The positions are those of this table's columns, so the row must come from the same table.
const Json::Value* JsonReader::cellOf(const Json::Value& row, const std::string& column) const {
    if (column.empty() || !row.isArray()) return nullptr;
    auto found = m_data.m_columnIndex.find(column);
    if (found == m_data.m_columnIndex.end()) return nullptr;
    // Bounded by the row itself: skipped empty column names keep their positions, so the count
    // of names kept is no bound on where a cell sits.
    const Json::ArrayIndex at = static_cast<Json::ArrayIndex>(found->second);
    if (at >= row.size()) return nullptr;
    return &row[at];
}

const Json::Value* JsonReader::cellById(int id, const std::string& column) const {
    if (column.empty()) return nullptr;
    // Ids are matched as text in plain decimal form: id 7 finds a first cell "7", not "07".
    auto found = m_data.m_rowIndex.find(std::to_string(id));
    if (found == m_data.m_rowIndex.end()) return nullptr;
    // Bounded by the rows parsed, not the rows kept: skipped rows keep their positions.
    const Json::ArrayIndex at = static_cast<Json::ArrayIndex>(found->second);
    if (!m_data.m_rows.isArray() || at >= m_data.m_rows.size()) return nullptr;
    return cellOf(m_data.m_rows[at], column);
}

std::string JsonReader::getCommonData(int id, const std::string& column) { return cellText(cellById(id, column)); }

std::string JsonReader::getStringByIDAndKey(int id, const std::string& column) { return getCommonData(id, column); }

const char* JsonReader::getCStringByIDAndKey(int id, const std::string& column) {
    const Json::Value* cell = cellById(id, column);
    return cell && cell->isString() ? cell->asCString() : "";
}

int JsonReader::getIntByIDAndKey(int id, const std::string& column) { return leadingInt(getCommonData(id, column)); }

unsigned JsonReader::getUintByIDAndKey(int id, const std::string& column) {
    return leadingUint(getCommonData(id, column));
}

float JsonReader::getFloatByIDAndKey(int id, const std::string& column) {
    return leadingFloat(getCommonData(id, column));
}

std::vector<int> JsonReader::getAllIds() { return m_data.m_ids; }

// Returns a copy of the row, so reading several cells costs one id lookup and changes to the copy
// do not reach the table.
Json::Value JsonReader::getRowJson(int id) {
    auto found = m_data.m_rowIndex.find(std::to_string(id));
    if (found == m_data.m_rowIndex.end()) return Json::Value();
    const Json::ArrayIndex at = static_cast<Json::ArrayIndex>(found->second);
    if (!m_data.m_rows.isArray() || at >= m_data.m_rows.size()) return Json::Value();
    return m_data.m_rows[at];
}

int JsonReader::getInt(const Json::Value& row, const std::string& column) {
    return leadingInt(cellText(cellOf(row, column)));
}

unsigned JsonReader::getUint(const Json::Value& row, const std::string& column) {
    return leadingUint(cellText(cellOf(row, column)));
}

float JsonReader::getFloat(const Json::Value& row, const std::string& column) {
    return leadingFloat(cellText(cellOf(row, column)));
}

std::string JsonReader::getString(const Json::Value& row, const std::string& column) {
    return cellText(cellOf(row, column));
}

const char* JsonReader::getCString(const Json::Value& row, const std::string& column) {
    const Json::Value* cell = cellOf(row, column);
    // The pointer leads into the caller's row, not into the table: it must not be used after that
    // row is destroyed or changed.
    return cell && cell->isString() ? cell->asCString() : "";
}

int JsonReader::leadingInt(const std::string& text) {
    const long long n = leadingLong(text);
    // Clamped, not cut to the low bits: "99999999999" gives INT_MAX.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

unsigned JsonReader::leadingUint(const std::string& text) {
    const long long n = leadingLong(text);
    // Large values stop at UINT_MAX. Below zero, "-1" gives 4294967295, and "-3000000000" is first
    // clamped to INT_MIN and gives 2147483648.
    if (n > static_cast<long long>(UINT_MAX)) return UINT_MAX;
    // A negative number wraps as an unsigned conversion of the int would.
    if (n < 0) return static_cast<unsigned>(static_cast<int>(n < INT_MIN ? INT_MIN : n));
    return static_cast<unsigned>(n);
}

float JsonReader::leadingFloat(const std::string& text) {
    const std::string number = leadingNumber(text, true);
    if (number.empty()) return 0.0f;
    std::istringstream in(number);
    // The classic locale fixes the decimal sign as a point; with another global locale "3.5" could
    // read as 3.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail()) return 0.0f;
    // Parsed as double first so that a value too large for float can be clamped: "1e60" gives
    // FLT_MAX.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}
