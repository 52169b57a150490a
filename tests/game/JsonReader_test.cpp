// JsonReader: parsing a configuration table text and answering cells by row id and column.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Base/JsonReader.h"

namespace {

// Holds a reader past the frame's pool, as GameConfigs does.
engine::RefPtr<JsonReader> parse(const std::string& text) { return engine::RefPtr<JsonReader>(JsonReader::createWithString(text)); }

// An empty column name and a row with an empty id both sit before cells that must stay
// reachable: a bound on the names and rows kept would cut the last of each off.
const char* const kTable = R"({
  // a comment is allowed
  "columns": ["id", "name", "", "value"],
  "data": [
    ["1", "first", "x", "12abc"],
    ["", "skipped", "x", "5"],
    ["007", "padded", "x", "7"],
    ["3", 12, "x", 12],
    ["4", "short"],
    "not a row",
    ["9", "last", "x", "0.25"]
  ]
})";

}  // namespace

// A text that does not parse, or has no columns, gives a null reader rather than an empty one, so
// callers have to check. A columns entry of the wrong type is milder: the reader exists but has no
// rows.
TEST(JsonReader, UnusableTextsGiveNoTable) {
    for (const char* text : {"", "{}", "[]", "null", "not json", "{\"columns\": [\"id\"], \"data\": [[\"1\"]",
                             "[[\"1\"]]", "\"text\"", "12"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(text));
    }
    engine::RefPtr<JsonReader> empty = parse(R"({"columns": "none"})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getRowCount(), 0);
    EXPECT_EQ(empty->getStringByIDAndKey(1, "id"), "");
    EXPECT_TRUE(JsonReader::create()->getAllIds().empty());
}

TEST(JsonReader, SkippedRowsAndColumnsKeepTheirPlacesAndTheLastStaysReachable) {
    engine::RefPtr<JsonReader> table = parse(kTable);
    ASSERT_TRUE(table);
    // Five of the seven entries count: the row with the empty id and the plain string are dropped.
    // The unnamed column is left out in the same way, which gives 3. The ids keep the order of the
    // text, unsorted, and "007" is listed as 7.
    EXPECT_EQ(table->getRowCount(), 5);
    EXPECT_EQ(table->getColumnCount(), 3);
    EXPECT_EQ(table->getAllIds(), (std::vector<int>{1, 7, 3, 4, 9}));

    EXPECT_EQ(table->getStringByIDAndKey(9, "name"), "last");
    // "value" is the third name kept but the fourth cell of a row. Names must remember their
    // original position; closing the gap would read the "x" instead.
    EXPECT_EQ(table->getStringByIDAndKey(9, "value"), "0.25");
    EXPECT_FLOAT_EQ(table->getFloatByIDAndKey(9, "value"), 0.25f);
    EXPECT_STREQ(table->getCStringByIDAndKey(1, "value"), "12abc");

    struct Miss {
        int id;
        const char* column;
    };
    for (const Miss& m : std::vector<Miss>{{7, "name"},   // stored as "007": only the text 7 is looked up
                                           {0, "name"},   // the skipped row
                                           {3, "name"},   // a JSON number is no text
                                           {3, "value"},
                                           {4, "value"},  // past the end of a short row
                                           {2, "name"},   // no such row
                                           {1, "nope"},   // no such column
                                           {1, ""}}) {
        SCOPED_TRACE(std::to_string(m.id) + " " + m.column);
        EXPECT_EQ(table->getStringByIDAndKey(m.id, m.column), "");
        EXPECT_STREQ(table->getCStringByIDAndKey(m.id, m.column), "");
        // The numeric readers miss wherever the text reader does. Even the cell holding the JSON
        // number 12 reads as 0, because only text cells are read.
        EXPECT_EQ(table->getIntByIDAndKey(m.id, m.column), 0);
        EXPECT_EQ(table->getFloatByIDAndKey(m.id, m.column), 0.0f);
        EXPECT_EQ(table->getUintByIDAndKey(m.id, m.column), 0u);
    }
}

// The number at the start of a text is used and the rest ignored. The int reader stops at the
// first character that is no digit, so "1e3" is 1, while the float reader takes the exponent and
// gives 1000. An int out of range is held at the nearest limit, but a float too large, such as
// "1e999", gives 0.
TEST(JsonReader, CellsReadTheirLeadingNumber) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    const std::vector<Case> cases = {
        {"12abc", 12, 12.0f}, {"3.5", 3, 3.5f},     {"abc", 0, 0.0f},      {"", 0, 0.0f},
        {"-7", -7, -7.0f},    {" 42", 42, 42.0f},   {"0.25", 0, 0.25f},    {".5", 0, 0.5f},
        {"1e3", 1, 1000.0f},  {"2.", 2, 2.0f},      {"+8x", 8, 8.0f},      {"-", 0, 0.0f},
        {"99999999999", INT_MAX, 99999999999.0f},   {"-99999999999", INT_MIN, -99999999999.0f},
        {"1e999", 1, 0.0f},   {"0x1A", 0, 0.0f},    {"nan", 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonReader::leadingInt(c.text), c.asInt);
        EXPECT_FLOAT_EQ(JsonReader::leadingFloat(c.text), c.asFloat);
    }
    // 4000000000 is above INT_MAX, so reading it through the int version would cut it to
    // 2147483647.
    EXPECT_EQ(JsonReader::leadingUint("4000000000"), 4000000000u);
    EXPECT_EQ(JsonReader::leadingUint("7.9"), 7u);

    engine::RefPtr<JsonReader> table = parse(kTable);
    EXPECT_EQ(table->getIntByIDAndKey(1, "value"), 12);
    EXPECT_EQ(table->getUintByIDAndKey(1, "value"), 12u);
}

// A row fetched once can be read by column name through the same table, which knows the positions.
// A missing row is a null value, and reading from it gives the same empty text and 0 as a missing
// cell.
TEST(JsonReader, ARowReadsLikeItsCells) {
    engine::RefPtr<JsonReader> table = parse(kTable);
    const Json::Value row = table->getRowJson(1);
    ASSERT_TRUE(row.isArray());
    EXPECT_EQ(table->getString(row, "name"), "first");
    EXPECT_STREQ(table->getCString(row, "name"), "first");
    EXPECT_EQ(table->getInt(row, "value"), 12);
    EXPECT_EQ(table->getUint(row, "value"), 12u);
    EXPECT_FLOAT_EQ(table->getFloat(row, "value"), 12.0f);

    const Json::Value missing = table->getRowJson(2);
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(table->getString(missing, "name"), "");
    EXPECT_EQ(table->getInt(missing, "value"), 0);
    // Row 4 has two cells, so the position of "value" lies past its end and reads as empty.
    EXPECT_EQ(table->getString(table->getRowJson(4), "value"), "");
}

// Two columns share the name "v"; the later position replaces the earlier, so the cell at index 2
// is read and "a" cannot be reached by name.
TEST(JsonReader, ARepeatedColumnNameKeepsItsLastPlace) {
    engine::RefPtr<JsonReader> table = parse(R"({"columns": ["id", "v", "v"], "data": [["1", "a", "b"]]})");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->getStringByIDAndKey(1, "v"), "b");
}
