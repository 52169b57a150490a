// GameConfigs and ConfigTableName: the tables built from the store, the known table names, and
// the authored tables (the ones the local server serves) against what the game reads of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Base/ConfigTableName.h"
#include "Base/GameConfigs.h"
#include "Base/JsonReader.h"
#include "engine/platform/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The authored tables, beside this source file in the repository.
std::string tablesDir() { return fs::path(KORVEL_SOURCE_DIR) / "assets" / "tables"; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-configs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
    }
    void TearDown() override {
        KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        fs::remove_all(m_dir);
    }
    std::string m_dir;
};

using GameConfigsTest = StoreFixture;

}  // namespace

TEST(ConfigTableName, OnlyKnownTableNamesAreAccepted) {
    for (const std::string& name : ConfigTableName::all()) EXPECT_TRUE(ConfigTableName::isKnown(name)) << name;
    EXPECT_EQ(ConfigTableName::configNames().size(), 13u);
    EXPECT_TRUE(ConfigTableName::isKnown("chapterRankReward.txt"));
    // Store keys the game owns, near misses and path tricks a reply could name.
    for (const char* name : {"user", "version", "CURRENT_ROLE_ID", "MUSICSWITCH", "role1", "", "role.txt ",
                             " role.txt", "ROLE.TXT", "role", "../role.txt", "tables/role.txt", "role.txt/",
                             "other.txt"})
        EXPECT_FALSE(ConfigTableName::isKnown(name)) << '"' << name << '"';
    EXPECT_FALSE(ConfigTableName::isKnown(std::string("role.txt\0x", 10)));
}

TEST_F(GameConfigsTest, EachStoredTableGetsAReaderAndAnUnusableOneNone) {
    KeyValueStore* store = KeyValueStore::getInstance();
    store->setStringForKey("role.txt", R"({"columns": ["id", "maxLvl"], "data": [["1", "5"]]})");
    store->setStringForKey("pet.txt", "{ broken");
    store->setStringForKey("props.txt", "{}");

    RefPtr<GameConfigs> configs(new GameConfigs());
    configs->release();
    EXPECT_EQ(configs->m_role, nullptr);  // nothing is read before initConfig
    configs->initConfig();
    ASSERT_NE(configs->m_role, nullptr);
    EXPECT_EQ(configs->m_role->getIntByIDAndKey(1, "maxLvl"), 5);
    EXPECT_EQ(configs->getTable("role.txt"), configs->m_role);
    for (JsonReader* none : {configs->m_pet, configs->m_props, configs->m_explevel, configs->m_task})
        EXPECT_EQ(none, nullptr);
    EXPECT_EQ(configs->getTable("chapterRankReward.txt"), nullptr);
    EXPECT_EQ(configs->getTable("user"), nullptr);

    // New texts change nothing until the next initConfig, which replaces every reader.
    store->setStringForKey("role.txt", R"({"columns": ["id", "maxLvl"], "data": [["1", "7"]]})");
    configs->updateConfigs("{}");
    EXPECT_EQ(configs->m_role->getIntByIDAndKey(1, "maxLvl"), 5);
    configs->initConfig();
    EXPECT_EQ(configs->m_role->getIntByIDAndKey(1, "maxLvl"), 7);
    store->setStringForKey("role.txt", "");
    configs->initConfig();
    EXPECT_EQ(configs->m_role, nullptr);
}

// Every table the game knows is authored with every column and row id the game reads, every
// cell a JSON string, and every row as long as its columns.
TEST_F(GameConfigsTest, TheAuthoredTablesHoldEverythingTheGameReads) {
    for (const ConfigTableName::Table& table : ConfigTableName::tables()) {
        SCOPED_TRACE(table.name);
        const std::string text = readFile(tablesDir() + "/" + table.name);
        ASSERT_FALSE(text.empty()) << "missing in " << tablesDir();

        Json::Value root;
        std::istringstream in(text);
        Json::CharReaderBuilder builder;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
        const Json::Value& columns = root["columns"];
        for (const Json::Value& row : root["data"]) {
            ASSERT_TRUE(row.isArray());
            EXPECT_EQ(row.size(), columns.size()) << row[0].asString();
            for (const Json::Value& cell : row) EXPECT_TRUE(cell.isString()) << row[0].asString();
            EXPECT_FALSE(row[0].asString().empty());
        }

        RefPtr<JsonReader> reader(JsonReader::createWithString(text));
        ASSERT_TRUE(reader);
        for (const std::string& column : table.columns)
            EXPECT_TRUE(reader->m_data.m_columnIndex.count(column)) << "column " << column;
        for (int id : table.rowIds)
            EXPECT_TRUE(reader->m_data.m_rowIndex.count(std::to_string(id))) << "row " << id;
        KeyValueStore::getInstance()->setStringForKey(table.name, text);
    }

    RefPtr<GameConfigs> configs(new GameConfigs());
    configs->release();
    configs->initConfig();
    for (const std::string& name : ConfigTableName::configNames()) EXPECT_NE(configs->getTable(name), nullptr) << name;
}
