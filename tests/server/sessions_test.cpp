// Only a player's own session acts for that player.
#include "ServerFixture.h"

namespace korvel::server::testing {
namespace {

// Seven requests naming the victim's uid go out under three wrong sessions, 21 calls in all. Each
// must answer code 0, and a snapshot of the service must come out identical. The second half then
// shows that the same kind of command passes under the player's own session, so the refusals do
// not come from the commands themselves.
TEST_F(ServerTest, CommandsForAnotherPlayersUidAreRefusedAndChangeNothing) {
    const Guest victim = newGuest();
    const Guest other = newGuest();
    ok("submitGameResult", obj({{"type", 0}, {"uid", other.uid}, {"muid", 0}, {"chapterid", 1}, {"distance", 10},
                                {"score", 10}, {"exp", 0}, {"gold", 0}, {"piece", 0}, {"bone", 0}, {"bosscount", 0}}));
    const struct {
        const char* command;
        Json::Value members;
    } requests[] = {
        {"sync", obj({{"uid", victim.uid}, {"vary", obj({{"gold", 999999}, {"diamond", 999999}})}})},
        {"updateRoleName", obj({{"uid", victim.uid}, {"roleName", "pwned"}})},
        {"submitGameResult", obj({{"type", 0}, {"uid", victim.uid}, {"muid", 0}, {"chapterid", 1},
                                  {"distance", 100}, {"score", 2147483647}, {"exp", 0}, {"gold", 0}, {"piece", 0},
                                  {"bone", 0}, {"bosscount", 0}})},
        {"sync", obj({{"uid", victim.uid}, {"friend", arr({obj({{"mark", "insert"}, {"fuid", other.uid}})})}})},
        {"addFriend", obj({{"uid", victim.uid}, {"fuid", other.uid}})},
        {"getUserMessageList", obj({{"uid", victim.uid}, {"type", 0}})},
        {"getRecommendFriendList", obj({{"uid", std::to_string(victim.uid)}})},
    };
    // Taken after both guests and the first result exist, so that setup belongs to the baseline.
    // The comparison runs once, after the last call, so a mismatch does not tell which request
    // caused it.
    const std::string before = m_server->service().snapshot();
    // The cookie name is the one for the victim's uid, so only the token value can be what gets
    // refused.
    const std::string wrongToken = GameService::sessionCookie(victim.uid) + "=" + std::string(64, '0');
    const httplib::Headers senders[] = {
        {},                                       // no session at all
        cookieHeader(other.uid),                  // another player's session
        {{"Cookie", wrongToken}},                 // a guessed token under the victim's name
    };
    for (const httplib::Headers& headers : senders) {
        for (const auto& r : requests) {
            const Json::Value reply = callWith(headers, r.command, r.members);
            const Json::Value& answer = reply[std::string(r.command) + "Response"];
            EXPECT_EQ(answer["code"].asInt(), 0) << r.command << ": " << compact(reply);
            // A read leaves the snapshot as it was, so the refused list requests are also checked
            // for returning no list.
            EXPECT_FALSE(answer.isMember("userMessageList")) << r.command;
            EXPECT_FALSE(answer.isMember("list")) << r.command;
        }
    }
    EXPECT_EQ(m_server->service().snapshot(), before);

    // The player's own session still works, also after a restart of the server.
    restart();
    ok("sync", obj({{"uid", victim.uid}, {"vary", obj({{"gold", 5}})}}));
    ok("updateRoleName", obj({{"uid", victim.uid}, {"roleName", "mine"}}));
    EXPECT_EQ(loginAs(victim)["user"]["gold"].asInt(), 5);
}

TEST_F(ServerTest, ALoginSetsAnHttpOnlySessionCookieAndStoresOnlyItsHash) {
    auto res = postRaw(compact(obj({{"login", obj({{"type", 0}, {"uid", Json::Value()}, {"password", Json::Value()}})}})));
    // Fatal, because the result is dereferenced on the next lines.
    ASSERT_TRUE(res);
    const std::string cookie = res->get_header_value("Set-Cookie");
    const int uid = parseJson(res->body)["loginResponse"]["user"]["id"].asInt();
    EXPECT_EQ(cookie.rfind(GameService::sessionCookie(uid) + "=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    // Cuts out what lies between the first "=" and the first ";". In "ab=xyz; HttpOnly" these sit
    // at 2 and 6, so the slice starts at 3 and takes 6 - 2 - 1 = 3 characters, "xyz".
    const std::string token = cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
    EXPECT_GE(token.size(), 32u);
    EXPECT_EQ(m_server->service().snapshot().find(token), std::string::npos);
    // Rankings and rivals read other players' public rows for any logged-in player.
    EXPECT_TRUE(ok("scoreRank", obj({{"uid", uid}, {"chapterid", 1}}))["ranklist"].size() > 0);
    EXPECT_EQ(ok("matchUserList", obj({{"uid", uid}, {"chapterid", 1}})).size(), 10u);
}

}  // namespace
}  // namespace korvel::server::testing
