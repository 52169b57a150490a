// The client against a loopback server whose replies the test chooses: what goes on the wire for
// every request, what is not sent, refused connections, dropped and empty replies, the avatar.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/JaveNativeInterface.h"
#include "ServerClientFixture.h"
#include "engine/base/NotificationCenter.h"
#include "engine/platform/FileUtils.h"

using namespace engine;
using https_test::parse;
using server_client::CannedServer;

namespace {

// Each test posts a numbered notification as a game screen would, lets the client turn it into an
// HTTP request, and then checks what the loopback server recorded or what the client posted,
// showed or stored. The fixture points the client at a fresh canned server and gives the player a
// fixed uid and password, so expected bodies can be written out literally. Waiting for a request
// to be recorded proves only that it was sent. A test that depends on the reply having been
// handled, or on nothing more being sent, calls drain(), which adds one request of its own to the
// record.
class CannedRepliesTest : public https_test::ClientEnv {
protected:
    // The base set-up runs first because https() and user() are used right after it. The server
    // must already be listening when its URL is read, since its port is picked at bind time.
    void SetUp() override {
        ClientEnv::SetUp();
        m_server = std::make_unique<CannedServer>();
        https()->m_baseUrl = m_server->url();
        user()->m_uid = "42";
        user()->m_password = "pw";
    }
    // The client is destroyed before the server, so no request is still running against a server
    // that is being stopped and joined.
    void TearDown() override {
        HttpClient::destroyInstance();
        m_server.reset();
        ClientEnv::TearDown();
    }
    // Returns once at least n requests are recorded. The server records a request before replying,
    // so the client may not have handled the reply yet.
    bool waitSeen(size_t n) {
        return pump([&] { return m_server->seen().size() >= n; });
    }
    // Sends a marker request the server answers, and waits for its answer: every reply to what
    // was sent before it has been handled by then.
    bool drain() {
        m_server->reply("scoreRank", R"({"scoreRankResponse":{"ranklist":[],"score":0}})");
        // Counted before the post, so a "1011" left over from an earlier "1010" cannot end the
        // wait early.
        const size_t before = m_recorder->count("1011");
        post("1010", param(0));
        return pump([&] { return m_recorder->count("1011") > before; });
    }

    std::unique_ptr<CannedServer> m_server;
};

}  // namespace

// Cases go out one at a time, so the request at index i belongs to case i. Expected members are in
// alphabetical order whatever the order in the record, because Json::Value keeps object keys
// sorted.
TEST_F(CannedRepliesTest, EveryRequestIsOneCompactLineUnderItsCommandName) {
    struct Case {
        std::string name;
        // A factory rather than a finished object: the record is built only when its case is
        // posted.
        std::function<Ref*()> object;
        std::string body;
    };
    // The distance 640.7 goes out as 640, and the "result" member is absent from the expected body
    // of this type 0 run.
    const std::string run0 =
        R"({"type":0,"uid":42,"muid":0,"chapterid":1,"distance":640.7,"score":10,"exp":1,"gold":2,"piece":0,"bone":3,"bosscount":0,"result":1})";
    // In this type 2 run "result" is sent, and "muid" carries 77 instead of 0.
    const std::string run2 =
        R"({"type":2,"uid":42,"muid":77,"chapterid":3,"distance":10,"score":11,"exp":1,"gold":2,"piece":0,"bone":0,"bosscount":1,"result":2})";
    // For "1018" the record's tag decides where its JSON lands: "vary" nests the whole object
    // under that key, so a record with its own "vary" member shows it twice, "pets" is sent as
    // "pet", and the "nonsense" record leaves only the uid. The uid is a number everywhere except
    // in "1024", which sends it as the string "42".
    const std::vector<Case> cases = {
        {"1001", [] { return param(3); }, R"({"checkDataVersion":{"version":3}})"},
        {"1002", [] { return nullptr; }, R"({"updateData":{"a":1}})"},
        {"1004", [] { return param(1); }, R"({"login":{"password":"pw","type":0,"uid":42}})"},
        {"1004", [] { return param(2); }, R"({"login":{"password":null,"type":0,"uid":null}})"},
        {"1004", [] {
             EventData* d = json(R"({"openid":"o1","figureurl_qq":"http://f","qqname":"Q"})");
             // The value 3 selects the openid login, which appears on the wire as type 1, without
             // uid or password.
             d->m_param1 = 3;
             return d;
         },
         R"({"login":{"figureurl_qq":"http://f","openid":"o1","qqname":"Q","type":1}})"},
        {"1006", [] { return text("Neo"); }, R"({"updateRoleName":{"roleName":"Neo","uid":42}})"},
        {"1008", [run0] { return json(run0); },
         R"({"submitGameResult":{"bone":3,"bosscount":0,"chapterid":1,"distance":640,"exp":1,"gold":2,"muid":0,"piece":0,"score":10,"type":0,"uid":42}})"},
        {"1008", [run2] { return json(run2); },
         R"({"submitGameResult":{"bone":0,"bosscount":1,"chapterid":3,"distance":10,"exp":1,"gold":2,"muid":77,"piece":0,"result":2,"score":11,"type":2,"uid":42}})"},
        {"1010", [] { return param(0); }, R"({"scoreRank":{"chapterid":0,"uid":42}})"},
        {"1012", [] { return param(2); }, R"({"friendScoreRank":{"chapterid":2,"uid":42}})"},
        {"1014", [] { return nullptr; }, R"({"getRankAward":{"uid":42}})"},
        {"1016", [] { return param(3); }, R"({"matchUserList":{"chapterid":3,"uid":42}})"},
        {"1018", [] { return json(R"({"vary":{"gold":5}})", "other"); }, R"({"sync":{"uid":42,"vary":{"gold":5}}})"},
        {"1018", [] { return json(R"({"vary":{"gold":5}})", "vary"); },
         R"({"sync":{"uid":42,"vary":{"vary":{"gold":5}}}})"},
        {"1018", [] { return json(R"([{"mark":"insert","id":2,"level":1}])", "pets"); },
         R"({"sync":{"pet":[{"id":2,"level":1,"mark":"insert"}],"uid":42}})"},
        {"1018", [] { return json(R"({"award":true})", "loginaward"); },
         R"({"sync":{"loginaward":{"award":true},"uid":42}})"},
        {"1018", [] { return json(R"({"x":1})", "nonsense"); }, R"({"sync":{"uid":42}})"},
        {"1019", [] { return param(1); }, R"({"reGenerateMatchUserList":{"chapterid":1,"uid":42}})"},
        {"1020", [] { return json(R"({"content":"more pets","contacts":"me@x"})"); },
         R"({"userFeedBack":{"contacts":"me@x","content":"more pets","uid":42}})"},
        {"1021", [] { return EventData::create(); }, R"({"getAchievements":{"uid":42}})"},
        {"1024", [] { return nullptr; }, R"({"getRecommendFriendList":{"uid":"42"}})"},
        {"1027", [] { return param(1); }, R"({"getNoticeList":{"type":1}})"},
        {"1030", [] { return param(0); }, R"({"getUserMessageList":{"type":0,"uid":42}})"},
        {"1032", [] { return param(8); }, R"({"deleteUserMessage":{"id":8,"uid":42}})"},
        {"1034", [] { return param(9); }, R"({"addFriend":{"fuid":9,"uid":42}})"},
    };
    JaveNativeInterface* java = JaveNativeInterface::getInstance();
    // Read through the same bridge the client runs on, so the header check does not depend on a
    // fixed device id.
    const std::string imei = java->getJStringForMethodName("getImei");
    for (size_t i = 0; i < cases.size(); ++i) {
        post(cases[i].name, cases[i].object());
        // Waiting here before the next post keeps the record in step with the table; the assertion
        // also guards the index below.
        ASSERT_TRUE(waitSeen(i + 1)) << cases[i].name;
        const CannedServer::Seen seen = m_server->seen()[i];
        EXPECT_EQ(seen.body, cases[i].body + "\n") << "case " << i << " (" << cases[i].name << ")";
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.path, "/parkour/controller");
        EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json; charset=utf-8");
        // Stops the test if the header is missing, because the next line dereferences the
        // iterator.
        ASSERT_NE(seen.headers.find("deviceId"), seen.headers.end());
        EXPECT_EQ(seen.headers.find("deviceId")->second, imei);
        EXPECT_EQ(seen.headers.find("User-Agent")->second, "Android");
    }
    // Called directly by their screens.
    https()->sendGetActivitys(nullptr);
    https()->sendUpdateActivitys(param(3));
    https()->sendChargeSubmit(param(600));
    ASSERT_TRUE(waitSeen(cases.size() + 3));
    const std::vector<CannedServer::Seen> seen = m_server->seen();
    EXPECT_EQ(seen[cases.size()].body, "{\"getUserTestActivity\":{\"uid\":42}}\n");
    EXPECT_EQ(seen[cases.size() + 1].body, "{\"updateUserTestActivity\":{\"aid\":3,\"uid\":42}}\n");
    EXPECT_EQ(seen[cases.size() + 2].body, "{\"rechargeMoney\":{\"money\":600,\"uid\":42}}\n");
    // The replies (all empty here) asked for nothing further.
    ASSERT_TRUE(drain());
    // 25 cases, 3 direct calls and the marker from drain() make 29. A follow-up request triggered
    // by a reply would raise the count.
    EXPECT_EQ(m_server->seen().size(), cases.size() + 4);
}

// The two recorded requests are the friend request and the marker from drain(), so a repeated or
// follow-up request would make three.
TEST_F(CannedRepliesTest, AddFriendSendsExactlyOneRequest) {
    post("1034", param(9));
    ASSERT_TRUE(drain());
    const std::vector<CannedServer::Seen> seen = m_server->seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(parse(seen[0].body).getMemberNames(), std::vector<std::string>({"addFriend"}));
}

// The sixteen silent names are posted first. If one of them did send something, it would be
// recorded among the three expected commands and break the exact comparison.
TEST_F(CannedRepliesTest, RequestsWithoutARecordSendNothingExceptThreeCommands) {
    for (const char* name : {"1001", "1004", "1006", "1008", "1010", "1012", "1016", "1018", "1019", "1020", "1021",
                             "1022", "1027", "1030", "1032", "1034"}) {
        post(name, nullptr);
    }
    for (const char* name : {"1002", "1014", "1024"}) post(name, nullptr);
    ASSERT_TRUE(waitSeen(3));
    std::vector<std::string> commands;
    for (const CannedServer::Seen& seen : m_server->seen()) commands.push_back(parse(seen.body).getMemberNames()[0]);
    EXPECT_EQ(commands, std::vector<std::string>({"updateData", "getRankAward", "getRecommendFriendList"}));
}

TEST_F(CannedRepliesTest, ARequestPostedWhileTheClientObservesNothingIsNotSent) {
    // As before the client first exists: nobody listens to the request names.
    NotificationCenter* center = NotificationCenter::getInstance();
    // Removes the client's registrations but leaves the client itself alive, so only the missing
    // observers can explain the silence.
    center->removeAllObservers(https());
    // Posted straight to the centre, so nothing on the way can call GameHttps::getInstance() and
    // register the client again.
    center->postNotification("1010", param(0));
    // Asking for the client registers it again; then the same post is sent.
    GameHttps::getInstance();
    ASSERT_TRUE(drain());
    // The single request is the marker. Had the earlier "1010" been queued or sent, there would be
    // two.
    ASSERT_EQ(m_server->seen().size(), 1u);
}

TEST_F(CannedRepliesTest, ARefusedConnectionShowsTheDelayBoxThatRestartsOnlyTheConfigurationCheck) {
    // Replaces the canned server's URL from SetUp, so that server stays running but receives
    // nothing in this test.
    https()->m_baseUrl = "http://127.0.0.1:" + std::to_string(server_client::closedPort());
    struct Case {
        const char* name;
        std::function<Ref*()> object;
        size_t restarts;  // "1040" posted in all after tapping this case's box
    };
    // The restart counts are running totals: "1001" raises the count to 1 and "1002" to 2, while
    // login and sync leave it at 2.
    const std::vector<Case> cases = {
        {"1001", [] { return param(0); }, 1},
        {"1002", [] { return nullptr; }, 2},
        {"1004", [] { return param(2); }, 2},
        {"1018", [] { return json(R"({"gold":1})", "vary"); }, 2},
    };
    for (const Case& c : cases) {
        // Shown beforehand so that finding it hidden below proves the failure path closed it.
        ZelqLoad::getInstance()->show();
        post(c.name, c.object());
        ASSERT_TRUE(pump([&] { return boxes().size() == 1; })) << c.name;
        CommonDialog* box = boxes()[0];
        EXPECT_EQ(boxText(box), language("delay_msg")) << c.name;
        EXPECT_FALSE(ZelqLoad::getInstance()->m_shown) << c.name;
        tapOnlyButton(box);
        // The box must be gone before the next case, which waits for exactly one box and takes the
        // first as its own.
        ASSERT_TRUE(pump([&] { return boxes().empty(); })) << c.name;
        EXPECT_EQ(m_recorder->count("1040"), c.restarts) << c.name;
    }
}

// Both halves use the same inner failure and differ only in the top-level code. Each drains before
// looking at the boxes, so an empty list means silence and not a reply still under way.
TEST_F(CannedRepliesTest, TopLevelCodeFiveOnSyncIsSilent) {
    m_server->reply("sync", R"({"code":5,"syncResponse":{"code":0,"error":"stale"}})");
    post("1018", json(R"({"gold":1})", "vary"));
    ASSERT_TRUE(drain());
    EXPECT_TRUE(boxes().empty());
    // Without the 5 the same answer opens the failure box.
    m_server->reply("sync", R"({"code":1,"syncResponse":{"code":0,"error":"stale"}})");
    post("1018", json(R"({"gold":1})", "vary"));
    ASSERT_TRUE(drain());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(errorText(boxes()[0]), "stale");
}

// No reply is set for "updateRoleName", so the canned server answers with an empty body. The
// client then has no error text to show and does not post "1007".
TEST_F(CannedRepliesTest, AnEmptyBodyOnRoleNameShowsTheDataFailureBoxWithAnEmptyError) {
    post("1006", text("Neo"));
    ASSERT_TRUE(pump([&] { return !boxes().empty(); }));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxText(boxes()[0]), language("update_data_fail"));
    EXPECT_EQ(errorText(boxes()[0]), "");
    EXPECT_EQ(m_recorder->count("1007"), 0u);
}

TEST_F(CannedRepliesTest, TheHeadPictureIsFetchedWithoutHeadersAndStored) {
    // The length is explicit because the data contains zero bytes: 8 signature bytes, 2 zeros and
    // 5 for " head" make 15. Without it the string would end at the first zero and keep only 8
    // bytes.
    const std::string picture("\x89PNG\r\n\x1a\n\0\0 head", 15);
    m_server->file("/avatars/me.png", picture);
    post("1022", json(m_server->url() + "/avatars/me.png"));
    // "1023" is posted for success and failure alike; its second parameter tells them apart, 1 for
    // a stored picture and -1 for a failed fetch.
    ASSERT_TRUE(pump([&] { return m_recorder->count("1023") == 1; }));
    EXPECT_EQ(m_recorder->of("1023")[0].param2, 1);
    const CannedServer::Seen seen = m_server->seen()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.headers.count("deviceId"), 0u);
    // Opened in binary mode so the comparison is byte for byte, including the line endings and
    // zeros in the picture.
    std::ifstream in(FileUtils::getInstance()->getWritablePath() + GameHttps::SELF_HEAD_FILE, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture);

    // No file is registered under this path, so the server answers 404. The failure is reported
    // through "1023" alone, without a box.
    post("1022", json(m_server->url() + "/avatars/missing.png"));
    ASSERT_TRUE(pump([&] { return m_recorder->count("1023") == 2; }));
    EXPECT_EQ(m_recorder->of("1023")[1].param2, -1);
    EXPECT_TRUE(boxes().empty());
}
