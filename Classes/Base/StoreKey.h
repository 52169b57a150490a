#pragma once
// Every key the game keeps in the key-value store, with what an absent key means, in one place.
// Structured values are compact JSON texts; a key never written reads as the empty text (JSON
// null) or as the default of an int or bool read. Nothing is ever deleted from the store.
#include <string>

#include <json/json.h>

class StoreKey {
public:
    // Profile and list stores (JSON texts).
    static constexpr const char* USER = "user";
    // A "user" record whose credentials could not be read, kept for inspection.
    static constexpr const char* USER_UNREADABLE = "user_unreadable";
    static constexpr const char* PROP = "prop";
    static constexpr const char* PETS = "pets";
    static constexpr const char* PIECE = "piece";
    static constexpr const char* TECHS = "techs";
    static constexpr const char* ACHIEVEMENTS = "achievements";

    // Small records of the profile, written with their defaults when the profile is first made.
    static constexpr const char* LOCK_CONFIG = "lockConfig";
    static constexpr const char* FRIEND_JINGJI_TIMES = "FRIEND_JINGJI_TIMES";
    static constexpr const char* GUIDE_RECORD_NEW = "GUIDE_RECORD_NEW";
    static constexpr const char* COLLECTS = "COLLECTS";
    static constexpr const char* CUR_PET = "cur_pet";

    // Per-item records: prefix + decimal number without leading zeros.
    static constexpr const char* ROLE_PREFIX = "role";  // role id 1-5
    static constexpr const char* TASK_PREFIX = "task";  // task index 0-40
    static constexpr const char* PET_PREFIX = "pet";    // row index of "pet.txt"
    static constexpr int ROLE_FIRST = 1;
    static constexpr int ROLE_LAST = 5;
    static constexpr int TASK_FIRST = 0;
    static constexpr int TASK_LAST = 40;

    // Selections.
    static constexpr const char* CURRENT_ROLE_ID = "CURRENT_ROLE_ID";
    static constexpr const char* CURRENT_PET_ID = "CURRENT_PET_ID";
    static constexpr int DEFAULT_CURRENT_ROLE_ID = 0;
    static constexpr int DEFAULT_CURRENT_PET_ID = 0;
    static constexpr int NEW_PLAYER_CURRENT_PET_ID = 1;

    // Configuration tables: "version" plus one key per table name (see ConfigTableName).
    static constexpr const char* VERSION = "version";
    static constexpr int DEFAULT_VERSION = 0;

    // QQ identity (texts, written without a flush).
    static constexpr const char* USER_QQ_NAME = "user_qq_name";
    static constexpr const char* USER_QQ_OPENID = "user_qq_openid";
    static constexpr const char* USER_QQ_URL = "user_qq_url";
    static constexpr const char* LOGIN_TYPE = "LoginType";
    static constexpr int LOGIN_TYPE_QQ = 2;

    // Counters and flags.
    static constexpr const char* LOGIN_TIME_TODAY = "loginTimeToday";
    static constexpr int DEFAULT_LOGIN_TIME_TODAY = 0;
    static constexpr const char* COUNTTIME = "COUNTTIME";
    static constexpr int DEFAULT_COUNTTIME = 300;  // also the most a stored value counts for
    static constexpr const char* NEW_GIFT_KEY = "NEW_GIFT_KEY";
    static constexpr int DEFAULT_NEW_GIFT_KEY = 0;
    static constexpr const char* BIG_GIFT_KEY_PREFIX = "BIG_GIFT_KEY";
    static constexpr const char* BIG_GIFT_KEY0 = "BIG_GIFT_KEY0";
    static constexpr const char* BIG_GIFT_KEY1 = "BIG_GIFT_KEY1";
    static constexpr const char* BIG_GIFT_KEY2 = "BIG_GIFT_KEY2";
    static constexpr int BIG_GIFT_COUNT = 3;
    static constexpr int DEFAULT_BIG_GIFT_KEY = 0;
    static constexpr const char* IS_NEW = "____IsNew";
    static constexpr int IS_NEW_NOT_PLAYED = -1;  // the default: the opening has not played yet
    static constexpr int IS_NEW_PLAYED = 10086;
    static constexpr const char* PET_GIFT = "PetGift";
    static constexpr const char* SECOND_DAY_FIRST_GET = "SecondDayFirstGet";
    static constexpr const char* FIRST_FAILED_BIGGIFT = "FIRST_FAILED_BIGGIFT";
    static constexpr const char* NEW_RECORD_SCORE = "NewRecordScore";
    static constexpr const char* REVIVE_COUNT = "revive_count";
    static constexpr const char* HP_VALUE = "hp_value";
    static constexpr int RUN_START_HP_VALUE = 2;
    static constexpr const char* USE_MED_COUNT = "USE_MED_COUNT";
    static constexpr int DEFAULT_USE_MED_COUNT = 0;

    // Sound switches (bools, never flushed).
    static constexpr const char* MUSICSWITCH = "MUSICSWITCH";
    static constexpr const char* EFFECTSWITCH = "EFFECTSWITCH";
    static constexpr bool DEFAULT_SOUND_SWITCH = true;

    // Never written; read as an empty list.
    static constexpr const char* ZELQDATA_PETCONFIG_KEY = "ZELQDATA_PETCONFIG_KEY";

    // Avatar cache index: an int per cleaned avatar URL, -1 when not cached.
    static constexpr int AVATAR_NOT_CACHED = -1;

    // Keys made of a prefix and a number.
    static std::string role(int id);
    static std::string task(int index);
    static std::string pet(int rowIndex);
    // n 0-2; any other n gives the empty text.
    static std::string bigGift(int n);
    // The avatar URL with every '.', ':', '/' and '&' removed.
    static std::string avatarCache(const std::string& url);

    // Defaults of the small records.
    static Json::Value defaultLockConfig();         // {"lock2": true, "lock3": true}
    static Json::Value defaultFriendJingjiTimes();  // [0, 0, 0]
    static Json::Value defaultGuideRecord();        // {"sky": 0, "water": 0, "qte": 0, "task": 1}
    static Json::Value defaultCollects();           // null

    // First launch: writes each small record that is not stored yet with its default (a stored
    // record, even one that no longer parses, is left for its owner) and flushes.
    static void writeFirstLaunchRecords();
    // A new player: the 41 task records, the 5 role records, the gift keys and the current role
    // and pet, each through the flushing accessors. Members of a stored record that are not
    // written here survive.
    static void writeNewPlayerRecords();
};
