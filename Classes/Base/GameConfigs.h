#pragma once
// The thirteen configuration tables the game reads, built from their stored texts once the
// start-up's configuration check has ended. A table whose text is missing or unusable has no
// reader (null).
#include <string>

#include "engine/base/Ref.h"

class JsonReader;

class GameConfigs : public engine::Ref {
public:
    GameConfigs();
    ~GameConfigs() override;

    // Reads the stored tables (ConfigTableName::configNames(), in that order) and builds a reader
    // for each, replacing the readers held before.
    void initConfig();
    // Kept for the table download, which calls it after storing the tables: the readers change
    // only through initConfig.
    void updateConfigs(const std::string& text);

    // The reader held for a table name, null when the name is unknown or the table missing.
    JsonReader* getTable(const std::string& name) const;

    // Each retained while held.
    JsonReader* m_honourAward = nullptr;
    JsonReader* m_achievement = nullptr;
    JsonReader* m_chapter = nullptr;
    JsonReader* m_clientNeedFiles = nullptr;
    JsonReader* m_config = nullptr;
    JsonReader* m_explevel = nullptr;
    JsonReader* m_loginReward = nullptr;
    JsonReader* m_petUpLevelConditions = nullptr;
    JsonReader* m_props = nullptr;
    JsonReader* m_pet = nullptr;
    JsonReader* m_tech = nullptr;
    JsonReader* m_task = nullptr;
    JsonReader* m_role = nullptr;

private:
    // The field of a table name; null for an unknown name.
    JsonReader** fieldFor(const std::string& name);
    void releaseAll();
};
