#pragma once
// Technology levels by prop id: a JSON array of {"id", "level"} under the store key "techs".
// Changes go to the server first ("1018", kind "techs"), then to memory and the store.
#include <string>

#include <json/json.h>

#include "engine/base/Ref.h"

class GameTechData : public engine::Ref {
public:
    GameTechData();
    ~GameTechData() override;

    // The level of a technology; -1 when there is no record.
    int getLVById(int id);
    bool checkIdIsExit(int id);
    // Memory and store only.
    void updateById(int id, int level);
    void syncDataToServer(int id, int level);
    // The sync, then the list.
    void updateTech(int id, int level);
    // After a login reply: records whose id is a row id of "tech.txt" are deleted (one "1018"),
    // then 5002, 5005, 5007, 5008, 5009 and 5010 are added at level 0 when missing.
    void initTech();

    void initNativeData();
    void saveNativeData();
    void updateServerData(const std::string& text);

    Json::Value m_list;
};
