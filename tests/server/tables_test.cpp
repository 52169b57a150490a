// The configuration tables we serve: what the client's readers need of them, and the loader's
// refusal of tables the client would misread.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ServerFixture.h"
#include "server/Tables.h"

namespace korvel::server::testing {
namespace {

// Cells are text. An empty one is recorded as a failure and read as 0, so the test goes on to the
// next row; text that does not start with a number makes std::stoi throw and ends the test.
int intCell(const TableSet& t, const std::string& table, int id, const std::string& column) {
    const std::string text = t.cell(table, id, column);
    EXPECT_FALSE(text.empty()) << table << " row " << id << " column " << column;
    return text.empty() ? 0 : std::stoi(text);
}

// The "reward" column holds a JSON document inside a text cell, so it needs a second parse. A
// failure to parse is recorded with the table and row, and the caller still gets a value to check.
Json::Value jsonCell(const TableSet& t, const std::string& table, int id) {
    Json::Value v;
    std::istringstream in(t.cell(table, id, "reward"));
    Json::CharReaderBuilder b;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errors)) << table << " row " << id;
    return v;
}

// Loses order and repeats, which suits comparisons of coverage. Tests that depend on row order use
// rowIds directly.
std::set<int> idSet(const TableSet& t, const std::string& table) {
    const auto ids = t.rowIds(table);
    return {ids.begin(), ids.end()};
}

// Both ends are included: range(1, 3) is {1, 2, 3}. With from above to, the set is empty.
std::set<int> range(int from, int to) {
    std::set<int> out;
    for (int i = from; i <= to; ++i) out.insert(i);
    return out;
}

// Checks the tables in the default directory. They are loaded once for the whole suite and handed
// out through a const reference, so no test can alter what the next one reads.
class AuthoredTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_tables = new TableSet(TableSet::load(defaultTablesDir())); }
    static void TearDownTestSuite() { delete s_tables; }
    const TableSet& t() const { return *s_tables; }
    static TableSet* s_tables;
};
TableSet* AuthoredTables::s_tables = nullptr;

TEST_F(AuthoredTables, EveryTableTheClientReadsIsThereAndVersioned) {
    EXPECT_GE(t().version(), 1);  // a fresh client stores 0 and must see a difference
    for (const char* name : {"honourAward.txt", "achievement.txt", "chapter.txt", "clientNeedFiles.txt", "config.txt",
                             "explevel.txt", "LoginReward.txt", "petUpLevelConditions.txt", "props.txt", "pet.txt",
                             "tech.txt", "task.txt", "role.txt", "chapterRankReward.txt"})
        EXPECT_TRUE(t().tables().count(name)) << name;
}

// Checks both directions: each expected id must exist, and no other may, except 4001, which is
// accepted but not required. A new prop therefore has to be added to the ranges here too.
TEST_F(AuthoredTables, PropsHoldEveryRowTheScreensList) {
    std::set<int> expected = range(1001, 1005);
    for (const auto& more : {range(2001, 2004), range(3001, 3006), range(5001, 5010), range(6001, 6002)})
        expected.insert(more.begin(), more.end());
    const std::set<int> ids = idSet(t(), "props.txt");
    for (int id : expected) EXPECT_TRUE(ids.count(id)) << id;
    for (int id : ids) EXPECT_TRUE(expected.count(id) || id == 4001) << "unexpected prop " << id;
    // The login reward's currency is its prop's type: 1 diamonds, 2 gold.
    for (int id : range(1001, 1005)) EXPECT_EQ(intCell(t(), "props.txt", id, "type"), 1);
    for (int id : range(2001, 2004)) EXPECT_EQ(intCell(t(), "props.txt", id, "type"), 2);
    // A potion moves the age one way only.
    for (int id : range(3001, 3006)) {
        // Both cells are read because the unused direction must hold an explicit 0, not a blank.
        // The amount runs 1 to 3 within each half: 3002 gives (1 % 3) + 1 = 2 in addAge, and 3004
        // gives (3 % 3) + 1 = 1 in lifeRegen.
        const int add = intCell(t(), "props.txt", id, "addAge"), take = intCell(t(), "props.txt", id, "lifeRegen");
        EXPECT_EQ(id <= 3003 ? add : take, (id - 3001) % 3 + 1) << id;
        EXPECT_EQ(id <= 3003 ? take : add, 0) << id;
    }
    // Shop rows have a price in a currency; the unsold ones are marked 0.
    for (int id : range(5001, 5010)) {
        // Read before the skip below, so rows 5004 and 5009 still need a number here even though
        // its value is not compared.
        const int buytype = intCell(t(), "props.txt", id, "buytype");
        if (id == 5004 || id == 5009) continue;
        EXPECT_NE(buytype, 0) << id;
        EXPECT_GT(intCell(t(), "props.txt", id, "price"), 0) << id;
    }
}

TEST_F(AuthoredTables, LevelTableStartsAtZeroAndRises) {
    const auto ids = t().rowIds("explevel.txt");
    // Fatal, since the loop indexes ids up to 60.
    ASSERT_EQ(ids.size(), 61u);
    // Starting below zero lets row 0 hold 0 and still pass the strict comparison; two equal
    // neighbours fail.
    int previous = -1;
    for (int age = 0; age <= 60; ++age) {
        EXPECT_EQ(ids[age], age);
        const int exp = intCell(t(), "explevel.txt", age, "exp");
        EXPECT_GT(exp, previous) << age;
        previous = exp;
    }
    EXPECT_EQ(intCell(t(), "explevel.txt", 0, "exp"), 0);
}

TEST_F(AuthoredTables, TechnologyRowsNeverShareAnIdWithATechnology) {
    const std::set<int> techIds = {5001, 5002, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 6001, 6002};
    std::map<int, std::set<int>> levels;
    for (int row : t().rowIds("tech.txt")) {
        // Otherwise the client deletes that stored technology at every login.
        EXPECT_FALSE(techIds.count(row)) << row;
        EXPECT_FALSE(idSet(t(), "props.txt").count(row)) << row;
        // Groups the rows by the technology they belong to, for the check of complete levels
        // below.
        levels[intCell(t(), "tech.txt", row, "propId")].insert(intCell(t(), "tech.txt", row, "initLevel"));
    }
    for (int id : techIds) {
        ASSERT_TRUE(levels.count(id)) << id;
        // The maximum is read from the row numbered id * 10 + 1, for example 50011 for technology
        // 5001. If it says 3, the rows of that technology must cover exactly levels 1, 2 and 3; a
        // gap or a surplus level fails.
        const int maxLevel = std::stoi(t().cell("tech.txt", id * 10 + 1, "maxLevel"));
        EXPECT_EQ(levels[id], range(1, maxLevel)) << id;  // the secret room prices level L + 1
    }
}

TEST_F(AuthoredTables, RewardTablesCoverEveryPlace) {
    // The sets are compared whole, so a missing place and an extra one both fail. Row 999 is
    // required next to places 1 to 10.
    std::set<int> honour = range(1, 10);
    honour.insert(999);
    EXPECT_EQ(idSet(t(), "honourAward.txt"), honour);
    for (int place : honour) {
        const Json::Value r = jsonCell(t(), "honourAward.txt", place);
        // An absent member reads as null, which is not an int, so this also demands that both are
        // present.
        EXPECT_TRUE(r["gold"].isInt() && r["diamond"].isInt()) << place;
        // Places 1-3 show "prop1", places 1-2 also "prop2" and "prop3"; note "nums".
        EXPECT_EQ(r.isMember("prop1"), place <= 3) << place;
        // Comparing with the condition tests both ways: the member must be there for the top
        // places and must be absent for the others.
        EXPECT_EQ(r.isMember("prop3"), place <= 2) << place;
        if (place <= 3) {
            EXPECT_TRUE(idSet(t(), "props.txt").count(r["prop1"]["id"].asInt()));
            EXPECT_GT(r["prop1"]["nums"].asInt(), 0);
        }
    }
    // Unlike the honour table, this one has a row 0, and its extra row is 999999.
    std::set<int> chapter = range(0, 10);
    chapter.insert(999999);
    EXPECT_EQ(idSet(t(), "chapterRankReward.txt"), chapter);
    for (int place : chapter) EXPECT_TRUE(jsonCell(t(), "chapterRankReward.txt", place)["gold"].isInt()) << place;

    EXPECT_EQ(idSet(t(), "LoginReward.txt"), range(1, 7));
    for (int day = 1; day <= 7; ++day) {
        // Follows the reward to its prop and that prop's type. A day granting prop 2003 reaches
        // type 2 and passes; a prop of another type fails.
        const int prop = intCell(t(), "LoginReward.txt", day, "propId");
        const int type = intCell(t(), "props.txt", prop, "type");
        EXPECT_TRUE(type == 1 || type == 2) << "day " << day << " grants nothing";
        EXPECT_GT(intCell(t(), "LoginReward.txt", day, "num"), 0);
    }
}

TEST_F(AuthoredTables, PetsRolesTasksAndAchievementsMatchTheCatalogues) {
    EXPECT_EQ(idSet(t(), "pet.txt"), range(1, 10));
    EXPECT_EQ(idSet(t(), "role.txt"), range(1, 5));
    for (int role = 1; role <= 5; ++role) EXPECT_EQ(intCell(t(), "role.txt", role, "maxLvl"), 5);

    std::set<std::pair<int, int>> conditions;
    for (int row : t().rowIds("petUpLevelConditions.txt")) {
        const int pet = intCell(t(), "petUpLevelConditions.txt", row, "petId");
        const int level = intCell(t(), "petUpLevelConditions.txt", row, "level");
        // insert reports false for a pair already in the set, which exposes two rows for the same
        // pet and level.
        EXPECT_TRUE(conditions.insert({pet, level}).second) << "pet " << pet << " level " << level << " twice";
        // Diamonds are charged exactly where the level-up price type says so.
        const bool diamonds = (pet == 2 || pet == 5 || pet == 8 || pet == 9) && level >= 3;
        EXPECT_EQ(intCell(t(), "petUpLevelConditions.txt", row, "needMoneyType"), diamonds ? 1 : 0);
    }
    // Counts distinct pairs, so a repeated row cannot stand in for a missing one.
    EXPECT_EQ(conditions.size(), 50u);

    // The task prizes, as the task map pays them.
    const int prizes[40] = {500, 500, 500, 500, 500, 1000, 1000, 1000, 1000, 1000, 5, 1500, 1500, 5,
                            5, 2000, 2000, 2000, 2000, 2000, 2000, 7, 7, 2000, 2000, 2000, 0, 8,
                            8, 3000, 10, 10, 3000, 3000, 10, 3000, 3000, 10, 3000, 10};
    EXPECT_EQ(idSet(t(), "task.txt"), range(1, 40));
    // Task ids start at 1 and the array at 0: task 11 is compared with prizes[10], which is 5, and
    // task 27 with prizes[26], which is 0.
    for (int id = 1; id <= 40; ++id) EXPECT_EQ(intCell(t(), "task.txt", id, "prize"), prizes[id - 1]) << id;

    const auto achievements = t().rowIds("achievement.txt");
    for (size_t i = 0; i < achievements.size(); ++i) {
        const int id = achievements[i];
        EXPECT_EQ(id, static_cast<int>(i) + 1);  // the dialog walks ids 1 to the row count
        // The search alone would also accept "bc" or an empty cell, so the next line requires a
        // single character.
        EXPECT_NE(std::string("abcd").find(t().cell("achievement.txt", id, "awardType")), std::string::npos) << id;
        EXPECT_EQ(t().cell("achievement.txt", id, "awardType").size(), 1u) << id;
        EXPECT_GT(intCell(t(), "achievement.txt", id, "target"), 0) << id;
        const std::set<std::string> kinds = {"runs", "distance", "score", "gold", "boss", "arenaWins", "friendWins"};
        EXPECT_TRUE(kinds.count(t().cell("achievement.txt", id, "kind"))) << id;
    }
}

// Each test gets its own directory, removed afterwards, so the loader sees just the files that
// test wrote.
class TableLoader : public ::testing::Test {
protected:
    void SetUp() override { m_dir = makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    void write(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a load follows. Writing a name again replaces the file.
        std::ofstream(m_dir + "/" + name) << content;
    }
    std::string m_dir;
};

// Each case overwrites the same file with one defect. The loader must throw a std::runtime_error
// whose message names the file and contains the case's fragment, so a refusal for a different
// reason does not pass.
TEST_F(TableLoader, RefusesTablesTheClientWouldMisread) {
    const struct {
        const char* why;
        const char* table;
        const char* message;
    } cases[] = {
        {"a number cell reads as empty", R"({"columns":["id","n"],"data":[["1",2]]})", "JSON string"},
        {"an id with a leading zero is never found", R"({"columns":["id"],"data":[["07"]]})", "plain decimal"},
        {"a repeated id hides a row", R"({"columns":["id"],"data":[["1"],["1"]]})", "twice"},
        {"a short row", R"({"columns":["id","n"],"data":[["1"]]})", "one cell per column"},
        {"no data", R"({"columns":["id"]})", "\"data\""},
        {"not JSON", R"({"columns":["id"],)", "not JSON"},
        {"a repeated column", R"({"columns":["id","id"],"data":[]})", "twice"},
        {"nesting past the reader's limit", nullptr, "not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A null table stands for 100000 opening brackets, built here instead of written out in
        // the list.
        write("bad.txt", c.table ? std::string(c.table) : std::string(100000, '['));
        try {
            TableSet::load(m_dir);
            // Reached only when load returned normally.
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.txt"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The order matters: the computed version is examined first, because the version file written
// later takes precedence over it.
TEST_F(TableLoader, VersionComesFromItsFileOrFromTheTables) {
    write("a.txt", R"({"columns":["id","v"],"data":[["1","x"]]})");
    const int computed = TableSet::load(m_dir).version();
    EXPECT_GE(computed, 1);
    EXPECT_EQ(TableSet::load(m_dir).version(), computed);  // stable between starts
    // Same columns and id with one cell changed, so the difference must come from the content.
    write("a.txt", R"({"columns":["id","v"],"data":[["1","y"]]})");
    EXPECT_NE(TableSet::load(m_dir).version(), computed);  // clients download a changed table

    // The trailing newline must not disturb the number.
    write("version", "7\n");
    EXPECT_EQ(TableSet::load(m_dir).version(), 7);
    write("version", "0\n");  // a fresh client stores 0 and would never download
    EXPECT_THROW(TableSet::load(m_dir), std::runtime_error);
}

}  // namespace
}  // namespace korvel::server::testing
