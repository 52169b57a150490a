/*
 * Ties each table name to the member that holds its reader, so loading, lookup and release share
 * one mapping. The object owns one reference for each field that is not null and gives them back
 * in its destructor.
 */
#include "Base/GameConfigs.h"

#include "Base/ConfigTableName.h"
#include "Base/JsonReader.h"
#include "engine/platform/KeyValueStore.h"

GameConfigs::GameConfigs() = default;

GameConfigs::~GameConfigs() { releaseAll(); }

// Returns the address of the field, not the reader, so callers can replace or clear it. initConfig
// and releaseAll use the result without a null test, so each name in configNames() needs its line
// here.
JsonReader** GameConfigs::fieldFor(const std::string& name) {
    if (name == ConfigTableName::HONOUR_AWARD) return &m_honourAward;
    if (name == ConfigTableName::ACHIEVEMENT) return &m_achievement;
    if (name == ConfigTableName::CHAPTER) return &m_chapter;
    if (name == ConfigTableName::CLIENT_NEED_FILES) return &m_clientNeedFiles;
    if (name == ConfigTableName::CONFIG) return &m_config;
    if (name == ConfigTableName::EXPLEVEL) return &m_explevel;
    if (name == ConfigTableName::LOGIN_REWARD) return &m_loginReward;
    if (name == ConfigTableName::PET_UP_LEVEL_CONDITIONS) return &m_petUpLevelConditions;
    if (name == ConfigTableName::PROPS) return &m_props;
    if (name == ConfigTableName::PET) return &m_pet;
    if (name == ConfigTableName::TECH) return &m_tech;
    if (name == ConfigTableName::TASK) return &m_task;
    if (name == ConfigTableName::ROLE) return &m_role;
    return nullptr;
}

JsonReader* GameConfigs::getTable(const std::string& name) const {
    JsonReader** field = const_cast<GameConfigs*>(this)->fieldFor(name);
    return field ? *field : nullptr;
}

void GameConfigs::initConfig() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    for (const std::string& name : ConfigTableName::configNames()) {
        JsonReader** field = fieldFor(name);
        JsonReader* reader = JsonReader::createWithString(store->getStringForKey(name), name);
        // The field's own reference, taken before the old reader is released. A null reader is
        // stored too, so a table that has become unusable does not live on from an earlier load.
        if (reader) reader->retain();
        if (*field) (*field)->release();
        *field = reader;
    }
}

void GameConfigs::updateConfigs(const std::string& text) {}

void GameConfigs::releaseAll() {
    for (const std::string& name : ConfigTableName::configNames()) {
        JsonReader** field = fieldFor(name);
        if (*field) (*field)->release();
        *field = nullptr;
    }
}
