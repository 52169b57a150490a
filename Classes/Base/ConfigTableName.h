#pragma once
// Names of the configuration tables, which are also their store keys. The server names the
// tables of an update; only names listed here are ever written to the store, so a reply can
// never overwrite the profile, the selections or any other key.
#include <string>
#include <vector>

class ConfigTableName {
public:
    static constexpr const char* HONOUR_AWARD = "honourAward.txt";
    static constexpr const char* ACHIEVEMENT = "achievement.txt";
    static constexpr const char* CHAPTER = "chapter.txt";
    static constexpr const char* CLIENT_NEED_FILES = "clientNeedFiles.txt";
    static constexpr const char* CONFIG = "config.txt";
    static constexpr const char* EXPLEVEL = "explevel.txt";
    static constexpr const char* LOGIN_REWARD = "LoginReward.txt";
    static constexpr const char* PET_UP_LEVEL_CONDITIONS = "petUpLevelConditions.txt";
    static constexpr const char* PROPS = "props.txt";
    static constexpr const char* PET = "pet.txt";
    static constexpr const char* TECH = "tech.txt";
    static constexpr const char* TASK = "task.txt";
    static constexpr const char* ROLE = "role.txt";
    // Read straight from the store by the message centre, not held by GameConfigs.
    static constexpr const char* CHAPTER_RANK_REWARD = "chapterRankReward.txt";

    // What the game reads of one table: the columns and the row ids it looks up.
    struct Table {
        std::string name;
        std::vector<std::string> columns;
        std::vector<int> rowIds;
    };

    // The thirteen tables GameConfigs holds, in the order it reads them.
    static const std::vector<std::string>& configNames();
    // Every known table name: the thirteen plus the ones read outside GameConfigs.
    static const std::vector<std::string>& all();
    // Every known table with the columns and row ids the game's code reads from it.
    static const std::vector<Table>& tables();
    // True only for a known table name (exact, case-sensitive match).
    static bool isKnown(const std::string& name);
};
