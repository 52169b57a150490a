#pragma once
// Pet fragments by pet id: a JSON array of {"id", "piece"} under the store key "piece".
// updatePiece announces the change ("1018", kind "piece") before applying it; updateById applies
// it without telling the server. Either way the list is written back to the store.
#include <string>

#include <json/json.h>

#include "engine/base/Ref.h"

class GamePieceData : public engine::Ref {
public:
    GamePieceData();
    ~GamePieceData() override;

    // The fragment count of a pet; -1 when there is no record.
    int getPieceById(int id);
    bool checkIdIsExit(int id);
    // Sets the count in memory and the store; nothing is sent.
    void updateById(int id, int count);
    void syncDataToServer(int id, int count);
    // The sync, then the list.
    void updatePiece(int id, int count);
    // Fragment records 1 to 10 at 0 when missing.
    void initPiece();

    void initNativeData();
    void saveNativeData();
    void updateServerData(const std::string& text);

    Json::Value m_list;
};
