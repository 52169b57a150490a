/*
 * Holds fixed lists of configuration table names, with the columns and row ids looked up in them.
 * Each list is a function-local static, built on first use and then shared by reference for the
 * rest of the run. isKnown searches all(), which is configNames() plus one more name, while
 * tables() is written out separately. A new table therefore has to be entered both in a name list
 * and in tables().
 */
#include "Base/ConfigTableName.h"

#include <algorithm>

namespace {

// Both ends are included, so (1, 10) gives ten ids; a start above the end gives an empty list.
std::vector<int> idRange(int from, int to) {
    std::vector<int> ids;
    for (int i = from; i <= to; ++i) ids.push_back(i);
    return ids;
}

// Keeps the order of the parts and does not remove duplicates, so the ranges passed in should not
// overlap.
std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> ids;
    for (const auto& part : parts) ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

}  // namespace

// An empty column or id list means that nothing is named for that table here, not that the table
// has no content.
const std::vector<ConfigTableName::Table>& ConfigTableName::tables() {
    static const std::vector<Table> list = {
        {HONOUR_AWARD, {"reward"}, joined({idRange(1, 10), {999}})},
        // Read by id from 1 to the row count.
        {ACHIEVEMENT, {"name", "award", "awardType"}, {}},
        {CHAPTER, {}, {}},
        {CLIENT_NEED_FILES, {}, {}},
        {CONFIG, {}, {}},
        // Row id = age; the age medicines clamp a target age to 0-60.
        {EXPLEVEL, {"exp", "moneyPlusPer", "scorePlusPer"}, idRange(0, 60)},
        // One row per login day.
        {LOGIN_REWARD, {"id", "num", "propId"}, idRange(1, 7)},
        {PET_UP_LEVEL_CONDITIONS, {"petId", "level", "needDiamond", "needFragment", "needBone", "needMoneyType"}, {}},
        {PROPS,
         {"id", "type", "price", "buytype", "unlocklevel", "nextBuyAddDiamond", "minBuycount", "giftcount",
          "dayUseLimit", "addAge", "lifeRegen", "speedDistance", "relive", "name", "memo"},
         joined({idRange(1001, 1005), idRange(2001, 2004), idRange(3001, 3006), idRange(5001, 5010),
                 idRange(6001, 6002)})},
        {PET,
         {"id", "name", "chapter", "maxLevel", "conditionId", "moneyPlusPer", "moneyPlusAddLevelUp", "scorePlusPer",
          "scorePlusAddLevelUp", "distance", "addDistanceLevelUp", "cdtime", "reduceCdtimeLevelUp", "desc",
          "spellDesc", "spell", "needFragment"},
         idRange(1, 10)},
        // Rows are found by ("propId", "initLevel"), not by id.
        {TECH, {"id", "propId", "initLevel", "gold", "tech", "cup", "maxLevel", "name", "propDesc", "gradeDesc"}, {}},
        {TASK, {}, {}},
        {ROLE, {"maxLvl", "lvlCoinPlus", "baseCoinPlus"}, idRange(1, 5)},
        // The place 0-10, 999999 for every other place.
        {CHAPTER_RANK_REWARD, {"reward"}, joined({idRange(0, 10), {999999}})},
    };
    return list;
}

// The order matters to readers that go through the tables in turn, so it should be kept when a
// name is added.
const std::vector<std::string>& ConfigTableName::configNames() {
    static const std::vector<std::string> names = {HONOUR_AWARD, ACHIEVEMENT, CHAPTER, CLIENT_NEED_FILES, CONFIG,
                                                   EXPLEVEL, LOGIN_REWARD, PET_UP_LEVEL_CONDITIONS, PROPS, PET,
                                                   TECH, TASK, ROLE};
    return names;
}

const std::vector<std::string>& ConfigTableName::all() {
    static const std::vector<std::string> names = [] {
        // Works on a copy, so the extra name does not leak into configNames().
        std::vector<std::string> list = configNames();
        list.push_back(CHAPTER_RANK_REWARD);
        return list;
    }();
    return names;
}

bool ConfigTableName::isKnown(const std::string& name) {
    const std::vector<std::string>& names = all();
    // Compares whole strings: "pet.txt" is found, "Pet.txt" and "pet" are not.
    return std::find(names.begin(), names.end(), name) != names.end();
}
