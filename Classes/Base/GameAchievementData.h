#pragma once
// Achievement states by row id of "achievement.txt": a JSON array of {"id", "status"} (rows from
// the server may also carry "progress" and "target") under the store key "achievements".
// Changes go to the server first ("1018", kind "achievements"), then to memory and the store.
#include <string>

#include <json/json.h>

#include "engine/base/Ref.h"

class GameAchievementData : public engine::Ref {
public:
    GameAchievementData();
    ~GameAchievementData() override;

    // -1 when there is no record.
    int getStatusById(int id);
    // "progress" of the record; 0 when there is no record.
    int getPrograssById(int id);
    // "target" of the record; -1 when there is no record.
    int getTargetById(int id);
    bool checkIdIsExit(int id);
    // Memory and store only.
    void updateById(int id, int status);
    void syncDataToServer(int id, int status);
    // The sync, then the list.
    void updateAchieve(int id, int status);

    void initNativeData();
    void saveNativeData();
    void updateServerData(const std::string& text);

    Json::Value m_list;
};
