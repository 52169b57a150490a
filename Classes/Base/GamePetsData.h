#pragma once
// Owned pets with their levels: a JSON array of {"id", "level"} kept in memory and under the
// store key "pets". Every change is first announced to the server ("1018", kind "pets") and then
// applied in memory, and the list is written back to the store at once so a restart keeps it.
// The four twin stores (props, techs, pieces, achievements) share the list rules kept here.
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

#include "engine/base/Ref.h"

class GamePetsData : public engine::Ref {
public:
    GamePetsData();
    ~GamePetsData() override;

    // The level of the first record with that id; -1 when the pet is not owned.
    int getLVById(int id);
    bool checkIdIsExit(int id);
    // Memory and store only: sets the level of the first record with the id, or appends one.
    void updateById(int id, int value);
    // Posts the "1018" of a change ("update" when the id is owned, else "insert"); the list is
    // not changed.
    void syncDataToServer(int id, int value);
    // What callers use for every change: the sync first, then the list.
    void updatePets(int id, int value);

    // Loads "pets"; an empty or unusable text gives a list holding one null element.
    void initNativeData();
    // Writes the list under "pets" and flushes.
    void saveNativeData();
    // Replaces the whole list by a login reply's array (memory only).
    void updateServerData(const std::string& text);

    // Pets 1 and 4 at level 0 for a player who does not own them.
    void initPets();
    // Group of a pet id: 1-3 give 0; 5-7 give 1; 8-10 give 2; 4 gives 3; any other -1.
    int getPetIndexById(int id);
    // Owned pets, in list order, that are rows of "pet.txt" (one entry per matching row), without
    // the pets that are never carried into a run (3, 4, 6, 7, 10). The scene is not used.
    std::vector<int> getPetsByScene(int scene);

    Json::Value m_list;
    // Kept for the older home screens; nothing reads it.
    std::map<int, int> m_petMap;

    // ---- List rules shared by the five stores ----
    // A list holding one null element: what a list reads as when nothing usable is stored.
    static Json::Value emptyList();
    // The position of the first record (a non-empty object) with that id; -1 when none.
    static int findRecord(const Json::Value& list, int id);
    // The value member of the record with that id, or `absent`.
    static int readValue(const Json::Value& list, int id, const char* member, int absent);
    // Sets the member of the record with that id, appending {"id", member} when there is none.
    static void writeValue(Json::Value& list, int id, const char* member, int value);
    // Posts "1018" with kind `kind` and [{"mark", member: value, "id"}].
    static void postSync(const char* kind, const char* mark, const char* member, int id, int value);
    // The list stored under the key; a missing text gives [null], an unreadable one is logged
    // and gives [null] too.
    static Json::Value loadList(const char* key);
    static void saveList(const char* key, const Json::Value& list);
    // A list received from the server; anything but an array gives an empty list (logged unless
    // it was simply missing).
    static Json::Value listFromText(const char* kind, const std::string& text);
};
