#pragma once
// The game-server client. Server work is asked for by posting a request notification ("1001" to
// "1034") with an EventData; the client observes the request names it serves and answers with
// result notifications. A request name nobody observes yet is simply not sent.
//
// Every command is one JSON POST to the base address + "/parkour/controller", body
// {"<command>": {...}} as one compact line; the reply's "<command>Response" member is read on the
// render thread, in the order the requests were sent (the engine's client has one worker). A
// failed transfer opens the network-delay box, a refused answer the data-failure box.
#include <string>
#include <vector>

#include <json/json.h>

#include "engine/base/Ref.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

// The chapter slot (0-2) of the last match-list request sent; its reply, whichever request it
// answers, lands in that slot once the cache is full.
extern int m_matchId;

class GameHttps : public engine::Ref {
public:
    // The base address when the setting KORVEL_SERVER is not given.
    static constexpr const char* DEFAULT_BASE_URL = "http://127.0.0.1:8081";
    static constexpr const char* CONTROLLER_PATH = "/parkour/controller";
    // Tags of the network-delay box: after "1001" its button restarts the configuration check.
    static constexpr const char* TAG_CONFIG = "1001";
    static constexpr const char* TAG_OTHER = "0000";
    // The player's own head picture under the writable directory.
    static constexpr const char* SELF_HEAD_FILE = "head/SELF_HEAD_NAME";
    // Tag of the error text label on the data-failure box.
    static constexpr int FAIL_ERROR_TAG = 3001;
    // Entries of each list cache filled in arrival order; after that friend-rank replies stop
    // being stored and match-list replies replace one slot.
    static constexpr size_t CACHE_SLOTS = 3;
    // The text of a "REFRESH_CHALLENGE_LIST" that answers a paid refresh ("1019"), so the board
    // that paid can tell it from a plain reload.
    static constexpr const char* REFRESHED_LIST = "1019";

    // Creates the client (and its observers) on first use. The observers belong to the
    // notification centre of the time: when that centre has been replaced, they are registered
    // on the new one.
    static GameHttps* getInstance();
    bool init();
    void addHttpObservers();

    // Posts the name with the object (may be null) on the engine's notification centre; the
    // observers run at once, inside this call.
    void postNotification(const std::string& name, engine::Ref* object);

    // The header lines of a request, rebuilt from the device identity for every request.
    std::vector<std::string>& getHeader();
    // The reply body parsed as JSON; an empty or broken body gives null or what was read of it.
    Json::Value dataDeal(engine::HttpResponse* response);
    // Network-delay box ("delay_msg"). With the tag "1001" its button posts "1040". The text is
    // not shown.
    void showNetDelayDlg(const std::string& tag, const std::string& text);
    // Data-failure box ("update_data_fail") with the error text under it.
    void showDataFailDlg(const std::string& error);
    // Posts "1040": the loading scene runs the configuration check again.
    void reStartGame();

    // Request handlers, one per request notification; each takes the posted record.
    void sendCheckVersion(engine::Ref* object);
    void sendGetConigData(engine::Ref* object);
    void sendLoginAndRegister(engine::Ref* object);
    void sendUpdateName(engine::Ref* object);
    void sendRunResult(engine::Ref* object);
    void sendRoomDialog(engine::Ref* object);
    void sendFriendRank(engine::Ref* object);
    void sendHonorReward(engine::Ref* object);
    void sendMatchUserList(engine::Ref* object);
    void sendReqRefreshList(engine::Ref* object);
    void sendSync(engine::Ref* object);
    void sendFeedBack(engine::Ref* object);
    void sendUpdateAchievement(engine::Ref* object);
    void getQQHeadPic(engine::Ref* object);
    void sendFriendRecommend(engine::Ref* object);
    void sendGetGameNotice(engine::Ref* object);
    void sendMessageCenter(engine::Ref* object);
    void sendDelMessage(engine::Ref* object);
    void sendAddFriend(engine::Ref* object);
    // Called directly, not through a notification.
    void sendChargeSubmit(engine::Ref* object);
    void sendGetActivitys(engine::Ref* object);
    void sendUpdateActivitys(engine::Ref* object);

    // Reply handlers, called back by the HTTP client on the render thread.
    void onCheckVersion(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendGetConigData(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendLoginAndRegister(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendUpdateName(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendRunResult(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendRoomDialog(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendFriendRank(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendHonorReward(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendMatchUserList(engine::HttpClient* client, engine::HttpResponse* response);
    void onSyncBack(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendReqRefreshList(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendFeedBack(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendUpdateAchievement(engine::HttpClient* client, engine::HttpResponse* response);
    void onGetQQheadHandle(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendFriendRecommend(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendGetGameNotice(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendMessageCenter(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendDelMessage(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendAddFriend(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendGetAcvitys(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendUpdateAcvitys(engine::HttpClient* client, engine::HttpResponse* response);
    void onSendChargeSubmit(engine::HttpClient* client, engine::HttpResponse* response);

    // Without a trailing '/'.
    std::string m_baseUrl;
    std::vector<std::string> m_headers;
    // Type of the last notice-list request; its reply posts by it.
    int m_noticeType = 0;

private:
    using ReplyHandler = void (GameHttps::*)(engine::HttpClient*, engine::HttpResponse*);
    // What a failed transfer of a command does.
    enum class OnFailure { DelayBox, ConfigDelayBox, Silent };

    GameHttps() = default;
    ~GameHttps() override = default;

    // Wraps the members in {"<command>": members} and POSTs it; the tag travels with the request.
    void sendCommand(const std::string& command, const Json::Value& members, ReplyHandler handler,
                     const std::string& tag = "");
    // The shared first steps of every reply: false when the handler stops here (a failed
    // transfer, handled as `onFailure` says, or the top-level code 5 of "sync" and
    // "submitGameResult"). Otherwise `answer` is the "<command>Response" member (null when missing).
    bool openReply(engine::HttpResponse* response, const std::string& command, OnFailure onFailure,
                   bool dropOnCode5, Json::Value& answer);
    // The profile's uid as a JSON int.
    int uid();

    static GameHttps* m_instance;
};
