// Friends, the notice lists and the message centre.
#include <algorithm>

#include "server/GameService.h"
#include "server/ServiceDetail.h"

namespace korvel::server {

using namespace detail;

namespace {

// Codes of "addFriend" the client tells apart: 6 the add failed, 7 already friends.
constexpr int kAddFriendFailed = 6;
constexpr int kAlreadyFriends = 7;

}  // namespace

// Adding makes the friend appear in the player's list at once and sends the other player a
// friend request (message type 1), which the other side accepts with a friend sync.
Json::Value GameService::addFriend(const Json::Value& m) {
    const int uid = needUser(m);
    const int fuid = needInt(m, "fuid");
    if (fuid == uid) refuse("you cannot befriend yourself", kAddFriendFailed);
    if (!playerExists(fuid)) refuse("no player has the id " + std::to_string(fuid), kAddFriendFailed);
    {
        auto q = m_db->query("SELECT 1 FROM friends WHERE uid=? AND fuid=?");
        q.bind(1, uid).bind(2, fuid);
        if (q.step()) refuse("already friends", kAlreadyFriends);
    }
    {
        auto q = m_db->query("SELECT COUNT(*) FROM friends WHERE uid=?");
        q.bind(1, uid);
        q.step();
        if (q.i32(0) >= kMaxFriends)
            refuse("the friend list is full (" + std::to_string(kMaxFriends) + ")", kAddFriendFailed);
    }
    {
        auto q = m_db->query("INSERT INTO friends(uid, fuid, created_ms) VALUES(?, ?, ?)");
        q.bind(1, uid).bind(2, fuid).bind(3, now()).run();
    }
    bool mutual = false;
    {
        auto q = m_db->query("SELECT 1 FROM friends WHERE uid=? AND fuid=?");
        q.bind(1, fuid).bind(2, uid);
        mutual = q.step();
    }
    const auto other = loadUser(fuid);
    if (!mutual && !other->rival)
        addMessage(fuid, 1, uid, 0, 0, displayName(uid) + " wants to be your friend.");
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    return out;
}

Json::Value GameService::getRecommendFriendList(const Json::Value& m) {
    // The one command whose uid the client sends as decimal text.
    int uid = 0;
    const Json::Value& v = m["uid"];
    if (v.isString()) {
        const std::string text = v.asString();
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
            refuse("\"uid\" must be a decimal number");
        uid = sender(std::stoi(text));
    } else {
        uid = needUser(m);
    }
    std::vector<int> candidates;
    {
        auto q = m_db->query(
            "SELECT id FROM users WHERE id<>?1 AND id NOT IN (SELECT fuid FROM friends WHERE uid=?1) ORDER BY id");
        q.bind(1, uid);
        while (q.step()) candidates.push_back(q.i32(0));
    }
    std::shuffle(candidates.begin(), candidates.end(), m_rng);
    if (candidates.size() > static_cast<size_t>(kRecommendCount)) candidates.resize(kRecommendCount);
    Json::Value list(Json::arrayValue);
    for (int id : candidates) {
        Json::Value entry = rankEntry(id, 0);
        Json::Value row(Json::objectValue);
        row["uid"] = id;
        row["rolename"] = entry["rolename"];
        row["age"] = entry["age"];
        row["cuplevel"] = entry["cuplevel"];
        row["figureurl_qq"] = entry["figureurl_qq"];
        auto q = m_db->query("SELECT COALESCE(SUM(score), 0) FROM best_scores WHERE uid=? AND chapter>0");
        q.bind(1, id);
        q.step();
        row["totalscore"] = static_cast<Json::Int64>(q.i64(0));  // the stage bests added up
        list.append(row);
    }
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["friendList"] = list;
    return out;
}

// Type 1: the update notice of the hub. Type 4: the scrolling strip's refresh (its system and
// player notices). Type 0: everything the strip shows, as the array the strip indexes:
// element 1 "scrollSystemNoticeListOne", element 2 "scrollSystemNoticeListTwo", element 3
// "scrollUserNoticeList", element 0 the update notices.
Json::Value GameService::getNoticeList(const Json::Value& m) {
    const int type = needInt(m, "type");
    const auto noticesOf = [this](int kind) {
        Json::Value list(Json::arrayValue);
        auto q = m_db->query("SELECT id, content, repeatnum FROM notices WHERE kind=? ORDER BY id");
        q.bind(1, kind);
        while (q.step()) {
            Json::Value row(Json::objectValue);
            row["id"] = q.i32(0);
            row["content"] = q.text(1);
            row["repeatnum"] = q.i32(2);
            list.append(row);
        }
        return list;
    };
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    if (type == 1) {
        out["userNoticeList"] = noticesOf(1);
    } else if (type == 4) {
        Json::Value list = noticesOf(2);
        for (const Json::Value& row : noticesOf(4)) list.append(row);
        out["userNoticeList"] = list;
    } else if (type == 0) {
        Json::Value all(Json::arrayValue);
        Json::Value e0(Json::objectValue), e1(Json::objectValue), e2(Json::objectValue), e3(Json::objectValue);
        e0["userNoticeList"] = noticesOf(1);
        e1["scrollSystemNoticeListOne"] = noticesOf(2);
        e2["scrollSystemNoticeListTwo"] = noticesOf(3);
        e3["scrollUserNoticeList"] = noticesOf(4);
        all.append(e0);
        all.append(e1);
        all.append(e2);
        all.append(e3);
        out["userAllNoticeList"] = all;
    } else {
        refuse("unknown notice type " + std::to_string(type));
    }
    return out;
}

// Type 0 lists every message; another type lists the messages of that type.
Json::Value GameService::getUserMessageList(const Json::Value& m) {
    const int uid = needUser(m);
    const int type = intOr(m, "type", 0);
    Json::Value list(Json::arrayValue);
    auto q = m_db->query(
        "SELECT id, type, from_uid, scenerank, content FROM messages WHERE uid=?1 AND (?2=0 OR type=?2)"
        " ORDER BY id DESC");
    q.bind(1, uid).bind(2, type);
    while (q.step()) {
        Json::Value row(Json::objectValue);
        row["id"] = q.i32(0);
        row["type"] = q.i32(1);
        row["from_uid"] = q.i32(2);
        row["scenerank"] = q.i32(3);
        row["content"] = q.text(4);
        list.append(row);
    }
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["userMessageList"] = list;
    return out;
}

Json::Value GameService::deleteUserMessage(const Json::Value& m) {
    const int uid = needUser(m);
    const int id = needInt(m, "id");
    auto q = m_db->query("DELETE FROM messages WHERE uid=? AND id=?");
    q.bind(1, uid).bind(2, id).run();
    if (m_db->changes() == 0) refuse("no message " + std::to_string(id));
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    return out;
}

}  // namespace korvel::server
