/*
 * Builds the numbered keys and fills the store with starting records. The two writers treat
 * existing data differently: the first-launch one goes straight to the store, skips keys that are
 * present and flushes once at the end, while the new-player one reads each task and role record,
 * resets the listed members and writes it back through ZelqData. Both turn JSON into text with
 * Tools.
 */
#include "Base/StoreKey.h"

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/platform/KeyValueStore.h"

std::string StoreKey::role(int id) { return ROLE_PREFIX + std::to_string(id); }

std::string StoreKey::task(int index) { return TASK_PREFIX + std::to_string(index); }

std::string StoreKey::pet(int rowIndex) { return PET_PREFIX + std::to_string(rowIndex); }

std::string StoreKey::bigGift(int n) {
    if (n < 0 || n >= BIG_GIFT_COUNT) return "";
    return BIG_GIFT_KEY_PREFIX + std::to_string(n);
}

std::string StoreKey::avatarCache(const std::string& url) {
    std::string key;
    key.reserve(url.size());
    for (char c : url)
        if (c != '.' && c != ':' && c != '/' && c != '&') key += c;
    return key;
}

Json::Value StoreKey::defaultLockConfig() {
    Json::Value value(Json::objectValue);
    value["lock2"] = true;
    value["lock3"] = true;
    return value;
}

Json::Value StoreKey::defaultFriendJingjiTimes() {
    Json::Value value(Json::arrayValue);
    for (int i = 0; i < 3; ++i) value.append(0);
    return value;
}

Json::Value StoreKey::defaultGuideRecord() {
    Json::Value value(Json::objectValue);
    value["sky"] = 0;
    value["water"] = 0;
    value["qte"] = 0;
    value["task"] = 1;
    return value;
}

// A default-constructed Json::Value is null, not an empty array or object, so readers must accept
// null here.
Json::Value StoreKey::defaultCollects() { return Json::Value(); }

void StoreKey::writeFirstLaunchRecords() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    Tools* tools = Tools::getInstance();
    const struct {
        const char* key;
        Json::Value value;
    } records[] = {
        {LOCK_CONFIG, defaultLockConfig()},
        {FRIEND_JINGJI_TIMES, defaultFriendJingjiTimes()},
        {GUIDE_RECORD_NEW, defaultGuideRecord()},
        {COLLECTS, defaultCollects()},
    };
    bool wrote = false;
    for (const auto& record : records) {
        // The test is for presence, not content: a key that holds an empty text counts as stored
        // and is left alone.
        if (store->hasKey(record.key)) continue;
        store->setStringForKey(record.key, tools->JsonToString(record.value));
        wrote = true;
    }
    if (wrote) store->flush();
}

namespace {

// A stored record as an object to add members to; anything else starts empty.
Json::Value storedObject(const std::string& key) {
    Json::Value value = Tools::getInstance()->stringToJson(engine::KeyValueStore::getInstance()->getStringForKey(key), key);
    // JsonCpp accepts assignment to a named member only on an object or null, so an array, number
    // or text has to be replaced before the callers add members.
    if (!value.isObject()) value = Json::Value(Json::objectValue);
    return value;
}

}  // namespace

void StoreKey::writeNewPlayerRecords() {
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    for (int i = TASK_FIRST; i <= TASK_LAST; ++i) {
        Json::Value record = storedObject(task(i));
        // Record 0 starts as done (1), record 1 as open (0) and records 2 to 40 as locked (-1).
        // TaskModel::getCurrentTaskId looks for the first open record, so a new player begins at
        // task 1.
        record["state"] = i == 0 ? 1 : (i == 1 ? 0 : -1);
        record["star"] = 0;
        data->setNativeString(task(i), tools->JsonToString(record));
    }
    for (int id = ROLE_FIRST; id <= ROLE_LAST; ++id) {
        Json::Value record = storedObject(role(id));
        record["id"] = id;
        // Only role 1 is owned at the start; roles 2 to 5 are stored with false.
        record["isHave"] = id == ROLE_FIRST;
        record["lifeLvl"] = 0;
        record["skillLvl"] = 0;
        data->setNativeString(role(id), tools->JsonToString(record));
    }
    data->setNativeInteger(NEW_GIFT_KEY, 0);
    for (int n = 0; n < BIG_GIFT_COUNT; ++n) data->setNativeInteger(bigGift(n), 0);
    data->setNativeInteger(CURRENT_ROLE_ID, DEFAULT_CURRENT_ROLE_ID);
    // A new player starts with pet 1, which differs from DEFAULT_CURRENT_PET_ID (0), so this value
    // has to be written rather than left to the default.
    data->setNativeInteger(CURRENT_PET_ID, NEW_PLAYER_CURRENT_PET_ID);
}
