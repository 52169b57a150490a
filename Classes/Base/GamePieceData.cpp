#include "Base/GamePieceData.h"

#include "Base/GamePetsData.h"
#include "Base/StoreKey.h"

namespace {
const char* const kKind = "piece";
const char* const kMember = "piece";
}  // namespace

GamePieceData::GamePieceData() : m_list(GamePetsData::emptyList()) {}

GamePieceData::~GamePieceData() = default;

int GamePieceData::getPieceById(int id) { return GamePetsData::readValue(m_list, id, kMember, -1); }

bool GamePieceData::checkIdIsExit(int id) { return GamePetsData::findRecord(m_list, id) >= 0; }

void GamePieceData::updateById(int id, int count) {
    GamePetsData::writeValue(m_list, id, kMember, count);
    // Fragments earned in a run or spent on a level reach the store at once, so a restart
    // before the next login loses none of them.
    saveNativeData();
}

void GamePieceData::syncDataToServer(int id, int count) {
    GamePetsData::postSync(kKind, checkIdIsExit(id) ? "update" : "insert", kMember, id, count);
}

void GamePieceData::updatePiece(int id, int count) {
    syncDataToServer(id, count);
    updateById(id, count);
}

// The login reply saves every list once after this.
void GamePieceData::initPiece() {
    for (int id = 1; id <= 10; ++id) {
        if (checkIdIsExit(id)) continue;
        syncDataToServer(id, 0);
        GamePetsData::writeValue(m_list, id, kMember, 0);
    }
}

void GamePieceData::initNativeData() { m_list = GamePetsData::loadList(StoreKey::PIECE); }

void GamePieceData::saveNativeData() { GamePetsData::saveList(StoreKey::PIECE, m_list); }

void GamePieceData::updateServerData(const std::string& text) { m_list = GamePetsData::listFromText(kKind, text); }
