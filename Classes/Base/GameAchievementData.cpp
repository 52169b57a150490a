/*
 * Keeps the achievement records as one JSON list and leaves finding, writing, posting and storing
 * them to the shared helpers of GamePetsData, adding only its own kind, member name and defaults.
 * A local change is saved at once, while a list from the server replaces the one in memory without
 * being saved here.
 */
#include "Base/GameAchievementData.h"

#include "Base/GamePetsData.h"
#include "Base/StoreKey.h"

namespace {
const char* const kKind = "achievements";
const char* const kMember = "status";
}  // namespace

GameAchievementData::GameAchievementData() : m_list(GamePetsData::emptyList()) {}

GameAchievementData::~GameAchievementData() = default;

int GameAchievementData::getStatusById(int id) { return GamePetsData::readValue(m_list, id, kMember, -1); }

int GameAchievementData::getPrograssById(int id) { return GamePetsData::readValue(m_list, id, "progress", 0); }

int GameAchievementData::getTargetById(int id) { return GamePetsData::readValue(m_list, id, "target", -1); }

bool GameAchievementData::checkIdIsExit(int id) { return GamePetsData::findRecord(m_list, id) >= 0; }

void GameAchievementData::updateById(int id, int status) {
    GamePetsData::writeValue(m_list, id, kMember, status);
    // Kept in the store at once: a reward taken stays taken after a restart.
    saveNativeData();
}

void GameAchievementData::syncDataToServer(int id, int status) {
    // The list decides the verb: an id without a record goes out as "insert". That is why
    // updateAchieve syncs before it writes; afterwards a new id could already look like an
    // existing one.
    GamePetsData::postSync(kKind, checkIdIsExit(id) ? "update" : "insert", kMember, id, status);
}

void GameAchievementData::updateAchieve(int id, int status) {
    syncDataToServer(id, status);
    updateById(id, status);
}

void GameAchievementData::initNativeData() { m_list = GamePetsData::loadList(StoreKey::ACHIEVEMENTS); }

void GameAchievementData::saveNativeData() { GamePetsData::saveList(StoreKey::ACHIEVEMENTS, m_list); }

void GameAchievementData::updateServerData(const std::string& text) {
    m_list = GamePetsData::listFromText(kKind, text);
}
