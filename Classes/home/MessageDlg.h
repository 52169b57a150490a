#pragma once
// The message centre (dialog 40006): a speech bubble listing the server's messages to the player:
// friend requests (add or ignore), notices (ignore) and rank rewards (claim). The list is asked for
// on every opening; a dismissed message leaves the list at once and is deleted on the server.
#include <string>

#include <json/json.h>

#include "Base/BaseDialog.h"

class RangeTableView;

namespace engine {
class Event;
class NineSliceSprite;
class Ref;
class Sprite;
class TableViewCell;
class Touch;
}  // namespace engine

class MessageDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40006;
    static constexpr int MAX_FRIENDS = 25;
    static constexpr int OTHER_PLACES_ROW = 999999;
    // Store key of the rank rewards claimed on this device: {"uid", "ids": [message ids]}.
    static const char* const CLAIMS_KEY;
    // Message types.
    static constexpr int FRIEND_REQUEST = 1;
    static constexpr int RANK_REWARD = 3;

    static MessageDlg* create();
    static void registerFactory();

    MessageDlg();
    ~MessageDlg() override;
    bool init() override;
    void onExit() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    // "1031": the stored list was refreshed.
    void onDataBack(engine::Ref* object);
    void tableCellAtIndexCallBack(engine::TableViewCell* cell, long* index);
    void huLue(int id);
    void addFriend(int uid, int id);
    void getReward(int id, int uid, int place);
    void close();

    // The reward row of a place: the place for 0-10, else 999999.
    static int rewardRow(int place);
    static bool isClaimed(int id);
    static void markClaimed(int id);

    engine::NineSliceSprite* m_bubble = nullptr;
    engine::Sprite* m_empty = nullptr;
    RangeTableView* m_list = nullptr;
    // The list as last parsed (an array).
    Json::Value m_messages = Json::Value(Json::arrayValue);

private:
    void buildBubble();
    void showList();
    void showSpinner();
};
