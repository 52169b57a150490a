/*
 * Keeps technology levels by handing its list, member name and kind to the static list helpers of
 * GamePetsData. updateTech announces a level, then stores it and saves. initTech tidies a freshly
 * received list: it drops the records the "tech.txt" table names, then fills in a fixed set of
 * ids. It leaves the saving to its caller, so a login writes the list once.
 */
#include "Base/GameTechData.h"

#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"

namespace {
const char* const kKind = "techs";
const char* const kMember = "level";
}  // namespace

GameTechData::GameTechData() : m_list(GamePetsData::emptyList()) {}

GameTechData::~GameTechData() = default;

int GameTechData::getLVById(int id) { return GamePetsData::readValue(m_list, id, kMember, -1); }

bool GameTechData::checkIdIsExit(int id) { return GamePetsData::findRecord(m_list, id) >= 0; }

void GameTechData::updateById(int id, int level) {
    GamePetsData::writeValue(m_list, id, kMember, level);
    // Kept in the store at once: a technology bought survives a restart.
    saveNativeData();
}

void GameTechData::syncDataToServer(int id, int level) {
    GamePetsData::postSync(kKind, checkIdIsExit(id) ? "update" : "insert", kMember, id, level);
}

void GameTechData::updateTech(int id, int level) {
    syncDataToServer(id, level);
    updateById(id, level);
}

void GameTechData::initTech() {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    JsonReader* table = configs ? configs->m_tech : nullptr;
    // Without the table nothing is removed, but the fixed ids below are still added.
    if (table) {
        Json::Value removed(Json::arrayValue);
        std::vector<int> ids;
        for (int row : table->getAllIds()) {
            if (!checkIdIsExit(row)) continue;
            bool seen = false;
            for (int id : ids) seen = seen || id == row;
            // A row id listed twice would otherwise put two delete records into the message.
            if (seen) continue;
            ids.push_back(row);
            Json::Value record(Json::objectValue);
            record["mark"] = "delete";
            record["id"] = row;
            removed.append(record);
        }
        if (!ids.empty()) {
            EventData* data = EventData::create();
            data->m_text = kKind;
            data->m_json = Tools::getInstance()->JsonToString(removed);
            GameHttps::getInstance()->postNotification("1018", data);
            Json::Value kept(Json::arrayValue);
            // Copies what stays into a new array instead of removing while walking. Each record
            // with a removed id goes, duplicates too; elements that are not records, such as the
            // null placeholder, are kept.
            for (const Json::Value& element : m_list) {
                bool drop = false;
                if (element.isObject() && !element.empty()) {
                    int id = safeJson::memberInt(element, "id");
                    for (int removedId : ids) drop = drop || id == removedId;
                }
                if (!drop) kept.append(element);
            }
            m_list = kept;
        }
    }
    // Has to follow the removal, since the ids are looked up in the list it leaves. Each missing
    // id is announced before it is written, so that the sync still sees it as absent and sends
    // "insert".
    for (int id : {5002, 5005, 5007, 5008, 5009, 5010}) {
        if (checkIdIsExit(id)) continue;
        syncDataToServer(id, 0);
        GamePetsData::writeValue(m_list, id, kMember, 0);
    }
}

void GameTechData::initNativeData() { m_list = GamePetsData::loadList(StoreKey::TECHS); }

void GameTechData::saveNativeData() { GamePetsData::saveList(StoreKey::TECHS, m_list); }

void GameTechData::updateServerData(const std::string& text) { m_list = GamePetsData::listFromText(kKind, text); }
