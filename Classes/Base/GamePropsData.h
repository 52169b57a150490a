#pragma once
// Owned props with their counts: a JSON array of {"id", "num"} under the store key "prop".
// A change is announced to the server first ("1018", kind "prop", with the new total), then the
// count is added in memory and the list written back to the store.
#include <string>

#include <json/json.h>

#include "engine/base/Ref.h"

class GamePropsData : public engine::Ref {
public:
    GamePropsData();
    ~GamePropsData() override;

    // The count of a prop; 0 when it was never owned.
    int getNumById(int id);
    bool checkIdIsExit(int id);
    // Memory and store only: adds n to the count, appending {"id", "num": n} for a new id.
    void updateById(int id, int n);
    // Posts the "1018" of a new total; the list is not changed.
    void syncDataToServer(int id, int total);
    // Adds n (may be negative). A total below 0 is refused: nothing changes, nothing is sent.
    // Answers the count afterwards. The reason is not used.
    int addPropById(int id, int n, const std::string& reason);
    // Adds n of prop 5002 (even draw) or 5005 (odd draw); answers the picked id.
    int addRandProp(int n, const std::string& reason);
    // Nothing to set up: a player starts without props.
    void initPropData();

    void initNativeData();
    void saveNativeData();
    void updateServerData(const std::string& text);

    Json::Value m_list;
};
