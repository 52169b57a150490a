/*
 * Turns named notifications into server requests and the replies into stored data or further
 * notifications. A send function builds the members from the record it is given and passes them to
 * sendCommand, which posts them under the command's name. The matching reply function unwraps the
 * answer through openReply, checks it, then updates the profile or the store, posts the next
 * notification or shows a box. The slot in m_matchId and the type in m_noticeType are noted when
 * sending and read back by the reply. Configuration runs in a fixed order: the check, a download
 * if the versions differ, then "1003".
 */
#include "Base/GameHttps.h"

#include <climits>
#include <string>

#include "Base/CommonDialog.h"
#include "Base/ConfigTableName.h"
#include "Base/EventData.h"
#include "Base/GameAchievementData.h"
#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Settings.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/TextureCache.h"

// Zero-based cache slot of the last opponent list asked for; its reply reads it back.
int m_matchId = 0;

GameHttps* GameHttps::m_instance = nullptr;

namespace {

const char* const kLogTag = "https";
const engine::Color3B kBoxTextColor(94, 72, 8);
const char* const kDelMessageFail = "GameHttps::onSendDelMessage data fail";
const char* const kGetActivitysFail = "GameHttps::onSendGetAcvitys data fail";

// Null for a null object as well as for one of another type, so a handler's single test covers
// both.
EventData* record(engine::Ref* object) { return dynamic_cast<EventData*>(object); }

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

std::string toText(const Json::Value& value) { return Tools::getInstance()->JsonToString(value); }

// A device value from the host goes into a header line: a line break in it would start a header
// of its own.
std::string headerValue(const std::string& text) {
    // Everything else is kept: "A", a line break and "B" come out as "AB".
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// An array whose every element is an object: the only list shape the caches and boards read.
bool isRowList(const Json::Value& value) {
    // An empty array passes, since no rows is still a list; null or an object does not.
    if (!value.isArray()) return false;
    for (const Json::Value& row : value)
        if (!row.isObject()) return false;
    return true;
}

// JsonCpp counts a real without a fraction as integral, so 7 and 7.0 pass, while 7.5, the text "7"
// and true do not.
bool isWholeNumber(const Json::Value& value) { return value.isIntegral() && !value.isBool(); }

// An answer that names an error, or carries a code other than success.
bool isRefusal(const Json::Value& answer) {
    // A null answer counts as a refusal. Of the objects, {"version": 7} passes because it has no
    // code to fail on, and so does one with "code": 1; "code": 0 refuses, and so does an "error"
    // member whatever its value.
    if (!answer.isObject()) return true;
    if (answer.isMember("error")) return true;
    return answer.isMember("code") && safeJson::memberInt(answer, "code") != 1;
}

// The answer read as a flag: an object or array counts when it has members.
bool asFlag(const Json::Value& value) {
    // Only the presence of members counts here, not their values: {"code": 0} is true, {} and []
    // are false. Null and texts fall through to false.
    if (value.isObject() || value.isArray()) return !value.empty();
    if (value.isBool()) return value.asBool();
    if (value.isNumeric()) return value.asDouble() != 0.0;
    return false;
}

void hideSpinner() { ZelqLoad::getInstance()->hide(); }

// Common start of both message boxes. The id is the one the dialog table lists as CommonDialog,
// and the parent is the scene that is current now. The record is already autoreleased, so it has
// to be shown within this frame.
EventData* boxRecord() {
    EventData* data = EventData::create();
    data->m_dialogId = 20006;
    data->m_showType = 1;
    data->m_parent = SceneManager::getInstance()->m_curScene;
    return data;
}

}  // namespace

// ---- Frame ----

GameHttps* GameHttps::getInstance() {
    // Lives as long as the process, like the other singletons.
    if (!m_instance) {
        m_instance = new GameHttps();
        m_instance->init();
    } else if (!engine::NotificationCenter::getInstance()->hasObserver(m_instance, "1001")) {
        // The notification centre was replaced (tests start each one afresh).
        m_instance->addHttpObservers();
    }
    return m_instance;
}

bool GameHttps::init() {
    // CONTROLLER_PATH is appended by plain concatenation, so trailing slashes are cut first:
    // "host//" becomes "host". The test for empty keeps back() from being called on an empty
    // string when the setting is blank or holds slashes alone.
    m_baseUrl = engine::settings::get("KORVEL_SERVER", DEFAULT_BASE_URL);
    while (!m_baseUrl.empty() && m_baseUrl.back() == '/') m_baseUrl.pop_back();
    addHttpObservers();
    return true;
}

// Registers with the centre that is current now, so a replaced centre needs the whole set again.
// getInstance looks for "1001" alone as the sign that the set is there, so that name has to stay
// among them.
void GameHttps::addHttpObservers() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, &GameHttps::sendCheckVersion, "1001");
    center->addObserver(this, &GameHttps::sendGetConigData, "1002");
    center->addObserver(this, &GameHttps::sendLoginAndRegister, "1004");
    center->addObserver(this, &GameHttps::sendUpdateName, "1006");
    center->addObserver(this, &GameHttps::sendRunResult, "1008");
    center->addObserver(this, &GameHttps::sendRoomDialog, "1010");
    center->addObserver(this, &GameHttps::sendFriendRank, "1012");
    center->addObserver(this, &GameHttps::sendHonorReward, "1014");
    center->addObserver(this, &GameHttps::sendMatchUserList, "1016");
    center->addObserver(this, &GameHttps::sendReqRefreshList, "1019");
    center->addObserver(this, &GameHttps::sendSync, "1018");
    center->addObserver(this, &GameHttps::sendFeedBack, "1020");
    center->addObserver(this, &GameHttps::sendUpdateAchievement, "1021");
    center->addObserver(this, &GameHttps::getQQHeadPic, "1022");
    center->addObserver(this, &GameHttps::sendFriendRecommend, "1024");
    center->addObserver(this, &GameHttps::sendGetGameNotice, "1027");
    center->addObserver(this, &GameHttps::sendMessageCenter, "1030");
    center->addObserver(this, &GameHttps::sendDelMessage, "1032");
    center->addObserver(this, &GameHttps::sendAddFriend, "1034");
    // The same (target, name) key again: the centre refuses these, so "1034" adds a friend only.
    center->addObserver(this, &GameHttps::sendChargeSubmit, "1034");
    center->addObserver(this, &GameHttps::sendGetActivitys, "1034");
    center->addObserver(this, &GameHttps::sendUpdateActivitys, "1034");
}

void GameHttps::postNotification(const std::string& name, engine::Ref* object) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
}

// Refills one member vector and returns a reference to it, so the lines hold only until the next
// call. The device values are asked for again each time, not cached.
std::vector<std::string>& GameHttps::getHeader() {
    JaveNativeInterface* java = JaveNativeInterface::getInstance();
    m_headers.clear();
    m_headers.push_back("Content-Type: application/json; charset=utf-8");
    m_headers.push_back("deviceId:" + headerValue(java->getJStringForMethodName("getImei")));
    m_headers.push_back("imsi:" + headerValue(java->getJStringForMethodName("getImsi")));
    m_headers.push_back("model:" + headerValue(java->getJStringForMethodName("getPhoneModel")));
    m_headers.push_back("User-Agent:Android");
    return m_headers;
}

// Parses the body whatever the outcome of the request, so a parsed value is no sign of success;
// openReply tests that separately. Without a response the result is JSON null.
Json::Value GameHttps::dataDeal(engine::HttpResponse* response) {
    if (!response) return Json::Value();
    const std::vector<char>* body = response->getResponseData();
    return Tools::getInstance()->stringToJson(std::string(body->begin(), body->end()), "the server's reply");
}

// The tag decides what OK does: with TAG_CONFIG it asks for a restart through reStartGame, with
// another tag no callback is attached.
void GameHttps::showNetDelayDlg(const std::string& tag, const std::string&) {
    EventData* data = boxRecord();
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    box->setBGContentSize(engine::Size(400, 220));
    box->setContentPos(engine::Vec2(370, 65));
    box->setContentColor(kBoxTextColor);
    box->setContent(ZelqData::getInstance()->getLanguageText("delay_msg"));
    box->setContentFontSize(32);
    box->setButtonColorAndText(CommonDialog::COLOR_GREEN, engine::Sprite::createWithSpriteFrameName("ui_wenzi_quedin.png"),
                               CommonDialog::POS_OK, true);
    if (tag == TAG_CONFIG) box->setOKCallBack(&GameHttps::reStartGame, this);
    // The spinner swallows touches, so it has to go before the button can be used. Reply functions
    // that return as soon as openReply fails with a box rely on this call and do not hide it
    // themselves.
    hideSpinner();
    box->show(data);
}

// For an answer that did arrive but was refused. No callback is attached, so closing the box
// retries nothing. The server's text goes on a label of its own below the general message, tagged
// so that it can be found again.
void GameHttps::showDataFailDlg(const std::string& error) {
    EventData* data = boxRecord();
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    box->setBGContentSize(engine::Size(400, 220));
    box->setContentPos(engine::Vec2(370, 15));
    box->setContentColor(kBoxTextColor);
    box->setContent(ZelqData::getInstance()->getLanguageText("update_data_fail"));
    box->setContentFontSize(32);
    box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
    // Made even for an empty text, so the box always has the line the error goes on.
    if (engine::Label* label = engine::Label::createWithSystemFont(error, "DroidSansFallback", 24)) {
        label->setPosition(engine::Vec2(230, 86));
        label->setColor(kBoxTextColor);
        box->m_box->addChild(label, 5, FAIL_ERROR_TAG);
    }
    box->show(data);
    hideSpinner();
}

// Runs from the OK button of the configuration box; it only announces "1040" and changes no state
// here.
void GameHttps::reStartGame() { postNotification("1040", nullptr); }

// The profile keeps the uid as text; this is the number that goes into the request members. It
// reads the profile at each call, so a login that changes the uid shows in the next request.
int GameHttps::uid() { return Tools::getInstance()->stringToInt(profile()->m_uid); }

// Wraps the members under the command's name: "scoreRank" for uid 12 and chapter 3 is sent as
// {"scoreRank":{"chapterid":3,"uid":12}}. The command travels in the body, so all commands share
// one address. Without a tag of its own the request is tagged with the command; a reply can read
// the tag back, as the notice reply does.
void GameHttps::sendCommand(const std::string& command, const Json::Value& members, ReplyHandler handler,
                            const std::string& tag) {
    Json::Value body(Json::objectValue);
    body[command] = members;
    const std::string text = toText(body);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(m_baseUrl + CONTROLLER_PATH);
    request->setHeaders(getHeader());
    request->setRequestData(text.data(), text.size());
    request->setTag(tag.empty() ? command : tag);
    request->setResponseCallback(this, handler);
    // The client keeps the request until its callback has run; the pool drops ours.
    engine::HttpClient::getInstance()->send(request);
}

// First step of the command replies; false means the handler has to stop. How a failed request is
// reported depends on onFailure: a box that restarts, a plain box, or none, in which case the
// caller hides the spinner itself. True means only that a reply arrived and was not dropped. The
// answer's contents are unchecked, so each handler has to test what it reads.
bool GameHttps::openReply(engine::HttpResponse* response, const std::string& command, OnFailure onFailure,
                          bool dropOnCode5, Json::Value& answer) {
    const Json::Value reply = dataDeal(response);
    if (!response || !response->isSucceed()) {
        ELOG_INFO(kLogTag, "%s failed: %s", command.c_str(), response ? response->getErrorBuffer() : "no response");
        if (onFailure == OnFailure::ConfigDelayBox) showNetDelayDlg(TAG_CONFIG, command);
        else if (onFailure == OnFailure::DelayBox) showNetDelayDlg(TAG_OTHER, command);
        return false;
    }
    // This code stands beside the "...Response" member, not inside it. Run results and syncs ask
    // for the test, and a reply with 5 there ends without a box; a code inside the answer is left
    // to the handler.
    if (dropOnCode5 && safeJson::memberInt(reply, "code") == 5) return false;
    answer = safeJson::member(reply, (command + "Response").c_str());
    return true;
}

// ---- Requests ----

void GameHttps::sendCheckVersion(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["version"] = data->m_param1;
    sendCommand("checkDataVersion", members, &GameHttps::onCheckVersion);
}

// Second step of the configuration check, reached when onCheckVersion finds a different version.
// The object is not read.
void GameHttps::sendGetConigData(engine::Ref*) {
    Json::Value members(Json::objectValue);
    members["a"] = 1;
    sendCommand("updateData", members, &GameHttps::onSendGetConigData);
}

void GameHttps::sendLoginAndRegister(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    // Kind 1 sends the stored uid and password, kind 2 sends both as JSON nulls, and kind 3 sends
    // the QQ result found in m_json. Kinds 1 and 2 share type 0, so the nulls are what tells them
    // apart in the request. An assigned null stays a member of the object, so both names are still
    // sent.
    switch (data->m_param1) {
        case 1:
            members["type"] = 0;
            members["uid"] = uid();
            members["password"] = profile()->m_password;
            break;
        case 2:
            members["type"] = 0;
            members["uid"] = Json::Value();
            members["password"] = Json::Value();
            break;
        case 3: {
            const Json::Value qq = Tools::getInstance()->stringToJson(data->m_json);
            members["type"] = 1;
            members["openid"] = safeJson::memberText(qq, "openid");
            members["figureurl_qq"] = safeJson::memberText(qq, "figureurl_qq");
            members["qqname"] = safeJson::memberText(qq, "qqname");
            break;
        }
        default:
            ELOG_WARN(kLogTag, "login kind %d is unknown; nothing is sent", data->m_param1);
            return;
    }
    sendCommand("login", members, &GameHttps::onSendLoginAndRegister);
}

void GameHttps::sendUpdateName(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    // The profile is not touched yet: the name changes there only when the answer brings it back.
    members["roleName"] = data->m_text;
    sendCommand("updateRoleName", members, &GameHttps::onSendUpdateName);
}

void GameHttps::sendRunResult(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    const Json::Value run = Tools::getInstance()->stringToJson(data->m_json);
    Json::Value members(Json::objectValue);
    // A fixed set of members is copied, each as an integer, so whatever else the run's JSON holds
    // is not sent. The uid too comes from that JSON, not from uid().
    for (const char* name : {"type", "uid", "muid", "chapterid", "distance", "score", "exp", "gold", "piece", "bone",
                             "bosscount"}) {
        members[name] = safeJson::memberInt(run, name);
    }
    const int type = members["type"].asInt();
    // For other types the member is left out altogether, not sent as 0.
    if (type == 1 || type == 2) members["result"] = safeJson::memberInt(run, "result");
    sendCommand("submitGameResult", members, &GameHttps::onSendRunResult);
}

void GameHttps::sendRoomDialog(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["chapterid"] = data->m_param1;
    sendCommand("scoreRank", members, &GameHttps::onSendRoomDialog);
}

void GameHttps::sendFriendRank(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    // Chapters count from one here: the replies that ask for this ranking again pass
    // getCurrentStage() + 1.
    members["chapterid"] = data->m_param1;
    sendCommand("friendScoreRank", members, &GameHttps::onSendFriendRank);
}

void GameHttps::sendHonorReward(engine::Ref*) {
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    sendCommand("getRankAward", members, &GameHttps::onSendHonorReward);
}

// Notes the cache slot before sending, so that the reply can find it: chapter 3 gives slot 2.
// INT_MIN is kept as it is because subtracting one would overflow; it is negative either way and
// matches no slot.
void GameHttps::sendMatchUserList(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["chapterid"] = data->m_param1;
    // Any chapter number is accepted here; the reply checks the slot.
    m_matchId = data->m_param1 == INT_MIN ? INT_MIN : data->m_param1 - 1;
    sendCommand("matchUserList", members, &GameHttps::onSendMatchUserList);
}

// Leaves m_matchId alone, because the reply to this request is passed on without touching the
// cache.
void GameHttps::sendReqRefreshList(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["chapterid"] = data->m_param1;
    sendCommand("reGenerateMatchUserList", members, &GameHttps::onSendReqRefreshList);
}

// m_text names the kind and m_json holds the payload. "pets" with payload P is sent as {"pet": P,
// "uid": 12}, while "other" with {"a": 1} becomes {"a": 1, "uid": 12}. A kind that is not in the
// list matches no row, so the uid goes out alone.
void GameHttps::sendSync(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    // Sync kind -> the member of "sync" that carries the payload.
    static const char* const kinds[][2] = {
        {"vary", "vary"},   {"pets", "pet"},     {"techs", "tech"},           {"achievements", "achievement"},
        {"prop", "prop"},   {"piece", "piece"},  {"loginaward", "loginaward"}, {"friend", "friend"},
    };
    const Json::Value payload = Tools::getInstance()->stringToJson(data->m_json);
    Json::Value members(Json::objectValue);
    if (data->m_text == "other") {
        // The payload's own members stand in "sync".
        if (payload.isObject()) {
            for (const std::string& name : payload.getMemberNames()) members[name] = payload[name];
        }
    } else {
        for (const auto& kind : kinds) {
            if (data->m_text == kind[0]) {
                members[kind[1]] = payload;
                break;
            }
        }
    }
    // Set last, so a "uid" inside an "other" payload cannot replace the player's own.
    members["uid"] = uid();
    sendCommand("sync", members, &GameHttps::onSyncBack);
}

void GameHttps::sendFeedBack(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    const Json::Value form = Tools::getInstance()->stringToJson(data->m_json);
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["content"] = safeJson::memberText(form, "content");
    members["contacts"] = safeJson::memberText(form, "contacts");
    sendCommand("userFeedBack", members, &GameHttps::onSendFeedBack);
}

// The record is only tested for being there and none of its fields is sent. A caller still has to
// pass one, as onSendRunResult does with an empty record, or nothing happens.
void GameHttps::sendUpdateAchievement(engine::Ref* object) {
    if (!record(object)) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    sendCommand("getAchievements", members, &GameHttps::onSendUpdateAchievement);
}

// Goes round sendCommand: a plain GET to the address in m_json, without the JSON body or the
// device headers. The reply is the picture's raw bytes, so its handler does not use openReply
// either.
void GameHttps::getQQHeadPic(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(data->m_json);
    request->setTag("qqhead");
    request->setResponseCallback(this, &GameHttps::onGetQQheadHandle);
    engine::HttpClient::getInstance()->send(request);
}

void GameHttps::sendFriendRecommend(engine::Ref*) {
    Json::Value members(Json::objectValue);
    // The one command that takes the uid as text.
    members["uid"] = std::to_string(uid());
    sendCommand("getRecommendFriendList", members, &GameHttps::onSendFriendRecommend);
}

void GameHttps::sendGetGameNotice(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["type"] = data->m_param1;
    // Kept for the reply, which picks the list member and the notification by it.
    m_noticeType = data->m_param1;
    // The request remembers its own type, so a failure knows whether the notice dialog's
    // spinner waits on it.
    sendCommand("getNoticeList", members, &GameHttps::onSendGetGameNotice, std::to_string(data->m_param1));
}

void GameHttps::sendMessageCenter(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["type"] = data->m_param1;
    sendCommand("getUserMessageList", members, &GameHttps::onSendMessageCenter);
}

void GameHttps::sendDelMessage(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["id"] = data->m_param1;
    sendCommand("deleteUserMessage", members, &GameHttps::onSendDelMessage);
}

void GameHttps::sendAddFriend(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["fuid"] = data->m_param1;
    sendCommand("addFriend", members, &GameHttps::onSendAddFriend);
}

void GameHttps::sendChargeSubmit(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["money"] = data->m_param1;
    sendCommand("rechargeMoney", members, &GameHttps::onSendChargeSubmit);
}

void GameHttps::sendGetActivitys(engine::Ref*) {
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    sendCommand("getUserTestActivity", members, &GameHttps::onSendGetAcvitys);
}

void GameHttps::sendUpdateActivitys(engine::Ref* object) {
    EventData* data = record(object);
    if (!data) return;
    Json::Value members(Json::objectValue);
    members["uid"] = uid();
    members["aid"] = data->m_param1;
    sendCommand("updateUserTestActivity", members, &GameHttps::onSendUpdateAcvitys);
}

// ---- Replies ----

void GameHttps::onCheckVersion(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "checkDataVersion", OnFailure::ConfigDelayBox, false, answer)) return;
    // An answer without a version, or one that says it failed, says nothing about the tables:
    // taking it for "current" would start the game without them.
    const Json::Value& version = safeJson::member(answer, "version");
    if (isRefusal(answer) || !isWholeNumber(version)) {
        ELOG_WARN(kLogTag, "the configuration check was answered without a version");
        // The same box as for a lost connection: its OK button restarts the game and so runs the
        // check again.
        showNetDelayDlg(TAG_CONFIG, "checkDataVersion");
        return;
    }
    // Any difference leads to a download, a lower number too: with 7 held here, an answer of 6
    // fetches the tables just as 8 does. "1003" ends the check, while "1002" comes back to this
    // class as sendGetConigData.
    if (safeJson::toInt(version) == ZelqData::getInstance()->getConfigVersion()) {
        postNotification("1003", nullptr);
    } else {
        postNotification("1002", EventData::create());
    }
}

void GameHttps::onSendGetConigData(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "updateData", OnFailure::ConfigDelayBox, false, answer)) return;
    const Json::Value& version = safeJson::member(answer, "version");
    const Json::Value& files = safeJson::member(answer, "fileList");
    // Tested before the first write, so a refused or incomplete answer leaves both the stored
    // tables and the version as they were.
    if (isRefusal(answer) || !isWholeNumber(version) || !files.isObject()) {
        ELOG_WARN(kLogTag, "the table download was answered without a version or tables");
        showNetDelayDlg(TAG_CONFIG, "updateData");
        return;
    }
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    for (const std::string& name : files.getMemberNames()) {
        // Table names are store keys: only the known ones are written, so an answer can never
        // overwrite the profile or any other record.
        const Json::Value& table = files[name];
        if (!ConfigTableName::isKnown(name) || !table.isObject()) {
            ELOG_WARN(kLogTag, "table \"%s\" of the download is skipped", name.c_str());
            continue;
        }
        store->setStringForKey(name, toText(table));
    }
    // The version last, so a download cut short is fetched again.
    const int number = safeJson::toInt(version);
    // Memory and store take the same number: onCheckVersion compares against the one in memory,
    // and the stored copy is written under StoreKey::VERSION.
    ZelqData::getInstance()->setConfigVersion(number);
    store->setIntegerForKey(StoreKey::VERSION, number);
    store->flush();
    if (GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs) configs->updateConfigs(toText(files));
    // Posted after the store is written, because whoever acts on "1003" may read the tables from
    // there.
    postNotification("1003", nullptr);
}

void GameHttps::onSendLoginAndRegister(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "login", OnFailure::DelayBox, false, answer)) return;
    const Json::Value& code = safeJson::member(answer, "code");
    // An answer without a code is accepted as well as one with code 1; a code of 0 is not. Either
    // way the "user" object is still required below.
    const bool accepted = code.isNull() || safeJson::toInt(code) == 1;
    // Without the player's record there is nothing to log in with: that is a failure too, not a
    // silent stop on the loading screen.
    if (!accepted || !safeJson::member(answer, "user").isObject()) {
        showDataFailDlg(safeJson::memberText(answer, "error"));
        return;
    }
    // The whole answer goes to the profile, not only "user", so the members beside it arrive too.
    profile()->updateServerData(toText(answer));
}

void GameHttps::onSendUpdateName(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "updateRoleName", OnFailure::DelayBox, false, answer)) return;
    const int code = safeJson::memberInt(answer, "code");
    // Code 1 with a text for the name changes and saves the profile. Code 1 without one keeps the
    // old name but still posts "1007", so whoever waits for the end of the renaming hears of it.
    if (code == 1) {
        const Json::Value& name = safeJson::member(answer, "roleName");
        if (name.isString()) {
            profile()->m_roleName = name.asString();
            profile()->saveNativeUserData();
        } else {
            ELOG_WARN(kLogTag, "the new role name is missing from the answer; the name is kept");
        }
        postNotification("1007", nullptr);
    } else if (code == 0) {
        showDataFailDlg(safeJson::memberText(answer, "error"));
    }
}

void GameHttps::onSendRunResult(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "submitGameResult", OnFailure::DelayBox, true, answer)) return;
    // Code 1 passes the whole answer on under "1009". Code 0 brings no box here, unlike in the
    // rename reply; other codes show the server's text.
    const int code = safeJson::memberInt(answer, "code");
    if (code == 1) {
        EventData* data = EventData::create();
        data->m_json = toText(answer);
        postNotification("1009", data);
    } else if (code != 0) {
        showDataFailDlg(safeJson::memberText(answer, "error"));
    }
    // Tested whatever the code was. "1021" leads to sendUpdateAchievement, which ignores a null
    // object, hence the empty record.
    if (safeJson::memberBool(answer, "hasFinishAchievement")) postNotification("1021", EventData::create());
}

void GameHttps::onSendRoomDialog(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "scoreRank", OnFailure::DelayBox, false, answer)) return;
    const std::string text = toText(answer);
    ELOG_INFO(kLogTag, "scoreRankResponse %s", text.c_str());
    EventData* data = EventData::create();
    data->m_json = text;
    // The ranking is passed on whole; it is read by the observers of "1011", not here.
    postNotification("1011", data);
}

// Works in two phases. While fewer than CACHE_SLOTS rankings are held, each reply fills the next
// slot, a failed one included. The slot follows from the order of arrival, so the filling requests
// have to be answered in chapter order. Once the cache is full, a usable reply is only announced
// as REFRESH_FRIEND_LIST and the cache stays as it is.
void GameHttps::onSendFriendRank(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    const bool arrived = openReply(response, "friendScoreRank", OnFailure::DelayBox, false, answer);
    // A failed request needs no call here, since the delay box has hidden the spinner already.
    if (arrived) hideSpinner();
    // {"ranklist": []} is usable, an empty ranking; an answer without the member, or with a row
    // that is not an object, is not.
    const bool usable = arrived && answer.isObject() && isRowList(safeJson::member(answer, "ranklist"));
    GameUserData* user = profile();
    if (user->m_friendRankLists.size() < CACHE_SLOTS) {
        // A refused reply still takes its chapter's slot, as an empty ranking, so slot i stays
        // chapter i + 1 and challenge codes name the right chapter.
        Json::Value empty(Json::objectValue);
        empty["ranklist"] = Json::Value(Json::arrayValue);
        // The last argument says which cache is meant: 0 for friend rankings, 1 for the opponent
        // lists in onSendMatchUserList.
        user->updateDataFromServer(toText(usable ? answer : empty), 0);
        return;
    }
    if (!usable) {
        ELOG_WARN(kLogTag, "a friend ranking without a list of rows changes nothing");
        return;
    }
    EventData* data = EventData::create();
    data->m_json = toText(answer);
    postNotification("REFRESH_FRIEND_LIST", data);
}

void GameHttps::onSendHonorReward(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "getRankAward", OnFailure::DelayBox, false, answer)) return;
    // The rank is cleared only once the server confirms, so a refused claim leaves it as it was.
    if (safeJson::memberInt(answer, "code") == 1) profile()->m_rank = 0;
    else showDataFailDlg(safeJson::memberText(answer, "error"));
}

void GameHttps::onSendMatchUserList(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    // The answer itself is the array here, while a friend ranking sits under "ranklist". A refusal
    // sent as an object therefore fails the list test without a look at its code.
    const bool usable = openReply(response, "matchUserList", OnFailure::DelayBox, false, answer) && isRowList(answer);
    GameUserData* user = profile();
    if (user->m_matchLists.size() < CACHE_SLOTS) {
        // As for friend ranks: a refused reply takes its chapter's slot, an empty list.
        user->updateDataFromServer(toText(usable ? answer : Json::Value(Json::arrayValue)), 1);
        return;
    }
    if (!usable) return;
    const std::string text = toText(answer);
    // With five lists held, slots 0 to 4 pass and 5 or -1 do not; without this test the assignment
    // below would write outside the vector.
    if (m_matchId < 0 || static_cast<size_t>(m_matchId) >= user->m_matchLists.size()) {
        ELOG_WARN(kLogTag, "opponent list for slot %d has no place in the cache; nothing changes", m_matchId);
        return;
    }
    // Cache first, notification second, so an observer finds the same list in the record and in
    // the profile.
    user->m_matchLists[static_cast<size_t>(m_matchId)] = text;
    EventData* data = EventData::create();
    data->m_json = text;
    postNotification("REFRESH_CHALLENGE_LIST", data);
}

void GameHttps::onSyncBack(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "sync", OnFailure::DelayBox, true, answer)) return;
    const int code = safeJson::memberInt(answer, "code");
    if (code == 1) {
        // An answer with this flag set asks for the friend ranking of the current chapter again.
        // The stage counts from zero, so stage 0 asks for chapter 1.
        if (safeJson::memberBool(answer, "code_friend")) {
            EventData* data = EventData::create();
            data->m_param1 = ZelqData::getInstance()->getCurrentStage() + 1;
            postNotification("1012", data);
        }
    } else if (code == 0) {
        showDataFailDlg(safeJson::memberText(answer, "error"));
    }
}

void GameHttps::onSendReqRefreshList(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "reGenerateMatchUserList", OnFailure::DelayBox, false, answer)) return;
    // Hidden before the list is tested, so an unusable answer does not leave the spinner standing.
    hideSpinner();
    if (!isRowList(answer)) return;
    EventData* data = EventData::create();
    data->m_json = toText(answer);
    // Tells this list from the one onSendMatchUserList posts under the same name with m_text left
    // empty.
    data->m_text = REFRESHED_LIST;
    postNotification("REFRESH_CHALLENGE_LIST", data);
}

void GameHttps::onSendFeedBack(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "userFeedBack", OnFailure::DelayBox, false, answer)) return;
    if (safeJson::memberInt(answer, "code") == 1) {
        ZelqData* data = ZelqData::getInstance();
        data->showUITips(data->getLanguageText("feedback_sucess"), ZelqData::TIP_TEXT);
    } else {
        showDataFailDlg(safeJson::memberText(answer, "error"));
    }
    // Needed for the tip branch; the failure box has hidden the spinner by itself.
    hideSpinner();
}

void GameHttps::onSendUpdateAchievement(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "getAchievements", OnFailure::DelayBox, false, answer)) return;
    if (safeJson::memberInt(answer, "code") != 1) {
        showDataFailDlg(safeJson::memberText(answer, "error"));
        return;
    }
    const Json::Value& achievements = safeJson::member(answer, "achievements");
    if (!isRowList(achievements)) {
        ELOG_WARN(kLogTag, "achievements answered without a list; the store is kept");
        return;
    }
    // Replaces the list in memory as a whole, which is why an answer without proper rows has to
    // stop before this point.
    profile()->m_achievements->updateServerData(toText(achievements));
}

// m_param2 of the record carries the outcome, -1 when the picture did not arrive and 1 when it
// did. Both cases post "1023", so whoever waits for the picture hears of a failure too.
void GameHttps::onGetQQheadHandle(engine::HttpClient*, engine::HttpResponse* response) {
    EventData* data = EventData::create();
    if (!response || !response->isSucceed()) {
        data->m_param2 = -1;
        postNotification("1023", data);
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string dir = files->getWritablePath() + "head/";
    if (!files->isDirectoryExist(dir)) files->createDirectory(dir);
    const std::string path = files->getWritablePath() + SELF_HEAD_FILE;
    const std::vector<char>* body = response->getResponseData();
    // The text is built from both ends of the buffer, so zero bytes inside the picture do not cut
    // it short.
    if (files->writeStringToFile(std::string(body->begin(), body->end()), path)) {
        // A picture shown before came from the old file; the next one reads the new.
        engine::TextureCache* textures = engine::TextureCache::getInstance();
        if (textures->getTextureForKey(path)) textures->reloadTexture(path);
    } else {
        ELOG_WARN(kLogTag, "the head picture could not be written");
    }
    data->m_param2 = 1;
    postNotification("1023", data);
}

void GameHttps::onSendFriendRecommend(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "getRecommendFriendList", OnFailure::DelayBox, false, answer)) return;
    // Another code brings no box: the list is simply not announced, and the spinner goes in both
    // cases.
    if (safeJson::memberInt(answer, "code") == 1) {
        EventData* data = EventData::create();
        data->m_json = toText(safeJson::member(answer, "friendList"));
        postNotification("1025", data);
    }
    hideSpinner();
}

void GameHttps::onSendGetGameNotice(engine::HttpClient*, engine::HttpResponse* response) {
    // Only the notice dialog's request (type 1) shows the spinner; without an answer for it
    // the spinner would stay and swallow every touch.
    const bool ownSpinner = response && response->getHttpRequest() &&
                            std::string(response->getHttpRequest()->getTag()) == "1";
    Json::Value answer;
    if (!openReply(response, "getNoticeList", OnFailure::Silent, false, answer)) {
        // OnFailure::Silent shows no box, and it is the box that would otherwise have hidden the
        // spinner.
        if (ownSpinner) hideSpinner();
        return;
    }
    if (safeJson::memberInt(answer, "code") != 1) {
        if (ownSpinner) hideSpinner();
        return;
    }
    EventData* data = EventData::create();
    data->m_param1 = m_noticeType;
    // Type 0 takes "userAllNoticeList", any other type "userNoticeList". Of the others only type 1
    // is announced as "1028"; type 2, for example, carries the player's list under "1029".
    if (m_noticeType == 0) {
        data->m_json = toText(safeJson::member(answer, "userAllNoticeList"));
        postNotification("1029", data);
    } else {
        data->m_json = toText(safeJson::member(answer, "userNoticeList"));
        postNotification(m_noticeType == 1 ? "1028" : "1029", data);
    }
}

void GameHttps::onSendMessageCenter(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "getUserMessageList", OnFailure::Silent, false, answer)) {
        hideSpinner();
        return;
    }
    if (safeJson::memberInt(answer, "code") == 1) {
        // Stored before "1031" is posted: that notification carries no record, so its observers
        // have to find the list in the profile.
        profile()->m_messageList = toText(safeJson::member(answer, "userMessageList"));
        postNotification("1031", nullptr);
    }
    hideSpinner();
}

void GameHttps::onSendDelMessage(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "deleteUserMessage", OnFailure::DelayBox, false, answer)) return;
    // The answer is judged as a flag, not by a code: true, 1 or an object with members passes,
    // while null, false, 0 or {} brings the box.
    if (!asFlag(answer)) showDataFailDlg(kDelMessageFail);
    hideSpinner();
}

void GameHttps::onSendAddFriend(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "addFriend", OnFailure::DelayBox, false, answer)) return;
    ZelqData* board = ZelqData::getInstance();
    // Each outcome ends in a short tip and not in a box, and each breaks out to the call that
    // hides the spinner. Code 1 also asks for the current chapter's ranking again, so that the new
    // friend can appear in it. The default covers an answer without a usable code as well.
    switch (safeJson::memberInt(answer, "code")) {
        case 1: {
            board->showUITips("ui_gonggong_fuchuang_tianjiahaoyouchengong.png", ZelqData::TIP_PICTURE, 0);
            EventData* data = EventData::create();
            data->m_param1 = board->getCurrentStage() + 1;
            postNotification("1012", data);
            break;
        }
        case 6: board->showUITips("ui_gonggong_fuchuang_tianjiashibai.png", ZelqData::TIP_PICTURE, 1); break;
        case 7: board->showUITips(board->getLanguageText("friend_exist"), ZelqData::TIP_TEXT); break;
        default: board->showUITips(board->getLanguageText("friend_add_fail"), ZelqData::TIP_TEXT); break;
    }
    hideSpinner();
}

void GameHttps::onSendGetAcvitys(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "getUserTestActivity", OnFailure::DelayBox, false, answer)) return;
    if (safeJson::memberInt(answer, "code") == 1) {
        EventData* data = EventData::create();
        data->m_json = toText(safeJson::member(answer, "userTestActivities"));
        postNotification("1037", data);
    } else {
        showDataFailDlg(kGetActivitysFail);
    }
    hideSpinner();
}

void GameHttps::onSendUpdateAcvitys(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "updateUserTestActivity", OnFailure::DelayBox, false, answer)) return;
    if (safeJson::memberInt(answer, "code") != 1) showDataFailDlg(safeJson::memberText(answer, "error"));
    hideSpinner();
}

void GameHttps::onSendChargeSubmit(engine::HttpClient*, engine::HttpResponse* response) {
    Json::Value answer;
    if (!openReply(response, "rechargeMoney", OnFailure::DelayBox, false, answer)) return;
    hideSpinner();
}
