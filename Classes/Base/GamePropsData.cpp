/*
 * Keeps prop counts by handing its own list, member name and kind to the static list helpers of
 * GamePetsData, which own the record and message formats. addPropById is the checked way in: it
 * works out the new total, announces it, then lets updateById add the same difference and save.
 * updateById on its own clamps rather than refuses and sends nothing.
 */
#include "Base/GamePropsData.h"

#include <climits>

#include "Base/GamePetsData.h"
#include "Base/StoreKey.h"
#include "engine/base/Clock.h"

namespace {
const char* const kKind = "prop";
const char* const kMember = "num";
}  // namespace

GamePropsData::GamePropsData() : m_list(GamePetsData::emptyList()) {}

GamePropsData::~GamePropsData() = default;

int GamePropsData::getNumById(int id) { return GamePetsData::readValue(m_list, id, kMember, 0); }

bool GamePropsData::checkIdIsExit(int id) { return GamePetsData::findRecord(m_list, id) >= 0; }

void GamePropsData::updateById(int id, int n) {
    // Summed in 64 bits because int overflow is undefined: INT_MAX plus 1 is stored as INT_MAX.
    long long total = static_cast<long long>(getNumById(id)) + n;
    if (total > INT_MAX) total = INT_MAX;
    if (total < INT_MIN) total = INT_MIN;
    GamePetsData::writeValue(m_list, id, kMember, static_cast<int>(total));
    // Kept in the store at once: props bought or used survive a restart.
    saveNativeData();
}

void GamePropsData::syncDataToServer(int id, int total) {
    GamePetsData::postSync(kKind, checkIdIsExit(id) ? "update" : "insert", kMember, id, total);
}

int GamePropsData::addPropById(int id, int n, const std::string&) {
    int count = getNumById(id);
    long long total = static_cast<long long>(count) + n;
    // Neither a negative count nor one past what an int holds is ever stored.
    if (total < 0 || total > INT_MAX) return count;
    // The sync goes first, as it chooses "insert" while the id is still absent. With 3 held and n
    // of -2 the server gets the total 1, the list the difference -2.
    syncDataToServer(id, static_cast<int>(total));
    updateById(id, n);
    return static_cast<int>(total);
}

int GamePropsData::addRandProp(int n, const std::string& reason) {
    int id = engine::Random::next() % 2 == 0 ? 5002 : 5005;
    addPropById(id, n, reason);
    return id;
}

void GamePropsData::initPropData() {}

void GamePropsData::initNativeData() { m_list = GamePetsData::loadList(StoreKey::PROP); }

void GamePropsData::saveNativeData() { GamePetsData::saveList(StoreKey::PROP, m_list); }

void GamePropsData::updateServerData(const std::string& text) { m_list = GamePetsData::listFromText(kKind, text); }
