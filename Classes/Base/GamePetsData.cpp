/*
 * Keeps the player's pets as a JSON array of {"id", "level"} records, held in memory and mirrored
 * as text in the local key-value store. The list comes either from that store or from server text,
 * and lookups and writes go through the shared list helpers, which work by id. A change is also
 * posted as a "1018" notification marked "insert" or "update". That mark depends on whether the id
 * is already listed, so the post has to come before the list is written.
 */
#include "Base/GamePetsData.h"

#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"

namespace {

const char* const kKind = "pets";
const char* const kMember = "level";

// Filters out the null placeholder that emptyList() puts in a list, as well as empty objects.
bool isRecord(const Json::Value& element) { return element.isObject() && !element.empty(); }

}  // namespace

// ---- List rules shared by the five stores ----

Json::Value GamePetsData::emptyList() {
    // The fresh list is [null], so its size is 1 although it holds no record.
    Json::Value list(Json::arrayValue);
    list.append(Json::Value());
    return list;
}

// Gives the position of the first record with this id, or -1 when there is none or the value is
// not an array. Later duplicates are never reached.
int GamePetsData::findRecord(const Json::Value& list, int id) {
    if (!list.isArray()) return -1;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& element = list[i];
        if (isRecord(element) && safeJson::memberInt(element, "id") == id) return static_cast<int>(i);
    }
    return -1;
}

// The fallback covers only a missing record. Pets pass -1, which keeps "not owned" apart from an
// owned pet at level 0.
int GamePetsData::readValue(const Json::Value& list, int id, const char* member, int absent) {
    int index = findRecord(list, id);
    if (index < 0) return absent;
    return safeJson::memberInt(list[static_cast<Json::ArrayIndex>(index)], member);
}

// Updates one member in place and leaves the record's others alone, or appends a new record.
// Writing level 2 for id 5 into [null] gives [null, {"id":5,"level":2}].
void GamePetsData::writeValue(Json::Value& list, int id, const char* member, int value) {
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    int index = findRecord(list, id);
    if (index >= 0) {
        list[static_cast<Json::ArrayIndex>(index)][member] = value;
        return;
    }
    Json::Value record(Json::objectValue);
    record["id"] = id;
    record[member] = value;
    list.append(record);
}

void GamePetsData::postSync(const char* kind, const char* mark, const char* member, int id, int value) {
    Json::Value record(Json::objectValue);
    record["mark"] = mark;
    record[member] = value;
    record["id"] = id;
    // The record travels inside a one-element array, with the list's kind beside it in m_text.
    Json::Value payload(Json::arrayValue);
    payload.append(record);
    EventData* data = EventData::create();
    data->m_text = kind;
    data->m_json = Tools::getInstance()->JsonToString(payload);
    GameHttps::getInstance()->postNotification("1018", data);
}

Json::Value GamePetsData::loadList(const char* key) {
    std::string text = engine::KeyValueStore::getInstance()->getStringForKey(key);
    if (text.empty()) return emptyList();
    Json::Value list;
    safeJson::parse(text, list, key);
    // Text that cannot be parsed as a list ends up here too.
    if (!list.isArray()) {
        // A damaged record must not take the game down: start the list afresh and say so.
        ELOG_WARN("store", "\"%s\" does not hold a list; starting with an empty one", key);
        return emptyList();
    }
    return list;
}

void GamePetsData::saveList(const char* key, const Json::Value& list) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey(key, Tools::getInstance()->JsonToString(list));
    store->flush();
}

// Unlike loadList(), the fallback here is an array with no placeholder. A result that is still
// null is replaced without a warning.
Json::Value GamePetsData::listFromText(const char* kind, const std::string& text) {
    Json::Value list;
    safeJson::parse(text, list, std::string("the server's ") + kind);
    if (list.isArray()) return list;
    if (!list.isNull()) ELOG_WARN("store", "the server's \"%s\" is not a list; starting with an empty one", kind);
    return Json::Value(Json::arrayValue);
}

// ---- Pets ----

GamePetsData::GamePetsData() : m_list(emptyList()) {}

GamePetsData::~GamePetsData() = default;

int GamePetsData::getLVById(int id) { return readValue(m_list, id, kMember, -1); }

bool GamePetsData::checkIdIsExit(int id) { return findRecord(m_list, id) >= 0; }

void GamePetsData::updateById(int id, int value) {
    writeValue(m_list, id, kMember, value);
    // Kept in the store at once: a pet bought or levelled survives a restart.
    saveNativeData();
}

void GamePetsData::syncDataToServer(int id, int value) {
    postSync(kKind, checkIdIsExit(id) ? "update" : "insert", kMember, id, value);
}

void GamePetsData::updatePets(int id, int value) {
    // Must precede updateById(): once the id is listed, a new pet would be marked "update".
    syncDataToServer(id, value);
    updateById(id, value);
}

void GamePetsData::initNativeData() { m_list = loadList(StoreKey::PETS); }

void GamePetsData::saveNativeData() { saveList(StoreKey::PETS, m_list); }

// Replaces the whole list in memory, dropping pets the server did not send; nothing is saved here.
void GamePetsData::updateServerData(const std::string& text) { m_list = listFromText(kKind, text); }

// The login reply saves every list once after this.
void GamePetsData::initPets() {
    // Pets 1 and 4 are granted at level 0 if missing; an existing level is kept.
    for (int id : {1, 4}) {
        if (checkIdIsExit(id)) continue;
        syncDataToServer(id, 0);
        writeValue(m_list, id, kMember, 0);
    }
}

// Maps a pet to its group: 6 gives 1, 4 gives 3. Unknown ids give -1, so check before indexing
// with it.
int GamePetsData::getPetIndexById(int id) {
    switch (id) {
        case 1: case 2: case 3: return 0;
        case 5: case 6: case 7: return 1;
        case 8: case 9: case 10: return 2;
        case 4: return 3;
        default: return -1;
    }
}

// Lists owned pets that have a row in the pet table, in list order, whatever the argument. Without
// a table the result is empty.
std::vector<int> GamePetsData::getPetsByScene(int) {
    std::vector<int> pets;
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    JsonReader* table = configs ? configs->m_pet : nullptr;
    if (!table || !m_list.isArray()) return pets;
    const std::vector<int> rows = table->getAllIds();
    for (const Json::Value& element : m_list) {
        if (!isRecord(element)) continue;
        int id = safeJson::memberInt(element, "id");
        // These ids are left out even when owned: owning 1, 4 and 5 yields 1 and 5, given table
        // rows for them.
        if (id == 3 || id == 4 || id == 6 || id == 7 || id == 10) continue;
        for (int row : rows) {
            if (row == id) pets.push_back(id);
        }
    }
    return pets;
}
