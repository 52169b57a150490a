// The wire protocol end to end: the start-up sequence of a new guest, persistence across a
// restart, a reply for every command, refusals that store nothing, and request order.
#include <sys/stat.h>

#include <condition_variable>
#include <functional>

#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "server/ServiceDetail.h"

namespace korvel::server::testing {
namespace {

// Names under which updateData has to deliver a table; a missing one reads as null and fails the
// checks in the loop that uses them.
const char* const kTableNames[] = {
    "honourAward.txt", "achievement.txt", "chapter.txt", "clientNeedFiles.txt", "config.txt",
    "explevel.txt", "LoginReward.txt", "petUpLevelConditions.txt", "props.txt", "pet.txt",
    "tech.txt", "task.txt", "role.txt", "chapterRankReward.txt",
};

// Reduces rows to one number per id, so that a whole list can be compared with a map in a single
// check. A row without the member counts as 0, and the order of the rows is lost.
std::map<int, int> valuesById(const Json::Value& list, const char* member) {
    std::map<int, int> out;
    for (const auto& row : list) out[row["id"].asInt()] = row[member].asInt();
    return out;
}

// One guest goes through a first session in the order the client works. The server is then
// restarted, and the profile, the rankings and the arena list are compared with what was sent.
TEST_F(ServerTest, NewGuestPlaysAndGetsTheSameProfileBackAfterARestart) {
    // Start-up: the version check and the table download.
    const Json::Value version = ok("checkDataVersion", obj({{"version", 0}}));
    EXPECT_GE(version["version"].asInt(), 1);
    const Json::Value data = ok("updateData", obj({{"a", 1}}));
    EXPECT_EQ(data["version"], version["version"]);
    // Each table comes as a list of columns and a list of rows, and its cells are text. The first
    // cell stands for the rest.
    for (const char* name : kTableNames) {
        const Json::Value& table = data["fileList"][name];
        EXPECT_TRUE(table["columns"].isArray() && table["data"].isArray() && !table["data"].empty()) << name;
        EXPECT_TRUE(table["data"][0][0].isString()) << name;
    }

    // A new guest: both credentials arrive once, in clear, with the empty lists of a new player.
    const Json::Value created =
        ok("login", obj({{"type", 0}, {"uid", Json::Value()}, {"password", Json::Value()}}));
    EXPECT_TRUE(created["new"].asBool());
    EXPECT_EQ(created["md5key"].asString().size(), 32u);
    EXPECT_EQ(created["user"]["password"].asString().size(), 32u);
    EXPECT_TRUE(created["user"]["rolename"].isNull());  // the client shows "no_name"
    EXPECT_TRUE(created["pets"].isArray() && created["pets"].empty());
    EXPECT_FALSE(created["achievements"].empty());
    // The next settlement has to lie after the server's own time, both taken from the same reply.
    EXPECT_GT(created["user"]["nextranktime"].asInt64(), created["stime"].asInt64());
    const Guest g{created["user"]["id"].asInt(), created["user"]["password"].asString()};

    // What the client syncs right after a first login, then a purchase and a run.
    const auto sync = [&](const char* member, const Json::Value& payload) {
        // The payload goes under the name of its kind, next to the uid. Each of these syncs must
        // succeed both in its own answer and at the top of the reply.
        Json::Value m = obj({{"uid", g.uid}});
        m[member] = payload;
        Json::Value reply = call("sync", m);
        EXPECT_EQ(reply["code"].asInt(), 1);
        EXPECT_EQ(reply["syncResponse"]["code"].asInt(), 1) << compact(reply);
    };
    sync("vary", obj({{"strength", 5}, {"uid", g.uid}}));
    // The pets are sent in two syncs, 1 and then 4, because their order in the list is checked
    // after the restart.
    sync("pet", arr({obj({{"mark", "insert"}, {"level", 0}, {"id", 1}})}));
    sync("pet", arr({obj({{"mark", "insert"}, {"level", 0}, {"id", 4}})}));
    sync("tech", arr({obj({{"mark", "insert"}, {"level", 0}, {"id", 5002}})}));
    sync("vary", obj({{"gold", 1200}, {"uid", g.uid}}));
    sync("prop", arr({obj({{"mark", "insert"}, {"num", 3}, {"id", 5002}})}));

    // With 1234 m this first run passes the 1000 m mark, so it finishes two achievements at once;
    // their status is read back below.
    const Json::Value result = run(g, 1, 5000, 1234);
    EXPECT_TRUE(result["newRecord"].asBool());
    EXPECT_EQ(result["best"].asInt(), 5000);
    EXPECT_TRUE(result["hasFinishAchievement"].asBool());  // first run, and 1000 m

    // From here on, what the server knows of this guest can only come from the data directory.
    restart();

    const Json::Value again = loginAs(g);
    // The account is found again and not created, and a returning login must not repeat the md5key
    // or the password.
    EXPECT_FALSE(again["new"].asBool());
    EXPECT_FALSE(again.isMember("md5key"));
    EXPECT_FALSE(again["user"].isMember("password"));
    EXPECT_EQ(again["user"]["id"].asInt(), g.uid);
    EXPECT_EQ(again["user"]["gold"].asInt(), 1200);
    EXPECT_EQ(again["user"]["strength"].asInt(), 5);
    EXPECT_EQ(again["user"]["account"], created["user"]["account"]);
    // Comparing the whole map also rules out extra rows, which a lookup of one id would miss.
    EXPECT_EQ(valuesById(again["prop"], "num"), (std::map<int, int>{{5002, 3}}));
    EXPECT_EQ(again["pets"][0]["id"].asInt(), 1);  // the client's list order is kept
    EXPECT_EQ(again["pets"][1]["id"].asInt(), 4);
    EXPECT_EQ(valuesById(again["techs"], "level"), (std::map<int, int>{{5002, 0}}));
    const auto status = valuesById(again["achievements"], "status");
    EXPECT_EQ(status.at(1), 1);  // "First Steps" is claimable
    EXPECT_EQ(status.at(2), 1);  // "Marathon": 1000 m in one run

    // The run counts in the rankings and the arena list, which are never empty.
    const Json::Value ranks = ok("scoreRank", obj({{"uid", g.uid}, {"chapterid", 1}}));
    EXPECT_EQ(ranks["score"].asInt(), 5000);
    // Rivals share this list, so the guest is searched for and not expected at a fixed place.
    bool listed = false;
    for (const auto& row : ranks["ranklist"]) listed = listed || row["uid"].asInt() == g.uid;
    EXPECT_TRUE(listed);
    // Chapter 0 asks for the overall ranking. Stage 1 is the only one played, so the total equals
    // its 5000.
    const Json::Value overall = ok("scoreRank", obj({{"uid", g.uid}, {"chapterid", 0}}));
    EXPECT_EQ(overall["score"].asInt(), 5000);
    const Json::Value opponents = ok("matchUserList", obj({{"uid", g.uid}, {"chapterid", 1}}));
    ASSERT_FALSE(opponents.empty());
    for (const auto& row : opponents) {
        EXPECT_NE(row["uid"].asInt(), g.uid);
        EXPECT_EQ(row["result"].asInt(), 0);
    }
}

// The same openid logs in twice with a different picture. The second login has to find the first
// account and take over the new picture, so the openid alone decides who the player is.
TEST_F(ServerTest, QqLoginCreatesOnceAndFindsTheAccountByOpenid) {
    const Json::Value qq = obj({{"type", 1}, {"openid", "OPENID-42"}, {"figureurl_qq", "http://q/1.png"},
                                {"qqname", "Runner"}});
    const Json::Value first = ok("login", qq);
    EXPECT_TRUE(first["new"].asBool());
    EXPECT_EQ(first["user"]["rolename"].asString(), "Runner");
    EXPECT_EQ(first["user"]["openid"].asString(), "OPENID-42");
    // The copy changes a single field, so a second account could not be put down to anything else.
    Json::Value changedAvatar = qq;
    changedAvatar["figureurl_qq"] = "http://q/2.png";
    const Json::Value second = ok("login", changedAvatar);
    EXPECT_FALSE(second["new"].asBool());
    EXPECT_EQ(second["user"]["id"], first["user"]["id"]);
    EXPECT_EQ(second["user"]["figureurl_qq"].asString(), "http://q/2.png");
}

// The steps before the list prepare what the commands need in order to succeed: a finished
// activity, a settled ranking, a message to delete and a second player to befriend.
TEST_F(ServerTest, EveryCommandAnswersWithItsResponseAndCodeOne) {
    const Guest a = newGuest();
    const Guest b = newGuest();
    for (int i = 0; i < 3; ++i) run(a, 1, 9000 + i, 2000);  // finishes "Run three times"
    advance(kDayMs);                                         // the honour ranking is settled
    // Logs in on the new day, so that the settlement has taken place before its award is claimed
    // below.
    loginAs(a);
    const Json::Value messages = ok("getUserMessageList", obj({{"uid", a.uid}, {"type", 0}}));
    ASSERT_FALSE(messages["userMessageList"].empty());
    // The id is known only at run time, so it is read before the list of requests is built.
    const int messageId = messages["userMessageList"][0]["id"].asInt();

    // These run in order against one server, and later ones use what earlier ones left. The award
    // and the message can each be taken once, so neither request may appear twice. The distance
    // 812.5 shows that fractions of a metre are accepted.
    const std::vector<std::pair<std::string, Json::Value>> requests = {
        {"checkDataVersion", obj({{"version", 1}})},
        {"updateData", obj({{"a", 1}})},
        {"login", obj({{"type", 0}, {"uid", a.uid}, {"password", a.password}})},
        {"updateRoleName", obj({{"uid", a.uid}, {"roleName", "Ace"}})},
        {"submitGameResult", obj({{"type", 0}, {"uid", a.uid}, {"muid", 0}, {"chapterid", 2}, {"distance", 812.5},
                                  {"score", 3000}, {"exp", 10}, {"gold", 40}, {"piece", 0}, {"bone", 2},
                                  {"bosscount", 0}})},
        {"scoreRank", obj({{"uid", a.uid}, {"chapterid", 0}})},
        {"friendScoreRank", obj({{"uid", a.uid}, {"chapterid", 1}})},
        {"getRankAward", obj({{"uid", a.uid}})},
        {"matchUserList", obj({{"uid", a.uid}, {"chapterid", 1}})},
        {"sync", obj({{"uid", a.uid}, {"vary", obj({{"gold", 10}, {"uid", a.uid}})}})},
        {"reGenerateMatchUserList", obj({{"uid", a.uid}, {"chapterid", 1}})},
        {"userFeedBack", obj({{"uid", a.uid}, {"content", "The dragon is too fast"}, {"contacts", "a@b.c"}})},
        {"getAchievements", obj({{"uid", a.uid}})},
        {"getRecommendFriendList", obj({{"uid", std::to_string(a.uid)}})},
        {"getNoticeList", obj({{"type", 1}})},
        {"getUserMessageList", obj({{"uid", a.uid}, {"type", 0}})},
        {"deleteUserMessage", obj({{"uid", a.uid}, {"id", messageId}})},
        {"addFriend", obj({{"uid", a.uid}, {"fuid", b.uid}})},
        {"getUserTestActivity", obj({{"uid", a.uid}})},
        {"updateUserTestActivity", obj({{"uid", a.uid}, {"aid", 1}})},
        {"rechargeMoney", obj({{"uid", a.uid}, {"money", 6}})},
    };
    // Collects the commands that were tried. Comparing them with the service's own list below
    // makes the test fail when a command is added there without a request here.
    std::set<std::string> covered;
    for (const auto& [command, members] : requests) {
        SCOPED_TRACE(command);
        const Json::Value reply = call(command, members);
        ASSERT_TRUE(reply.isMember(command + "Response")) << compact(reply);
        const Json::Value& answer = reply[command + "Response"];
        // A list has no room for a code, so it is read from the top of the reply.
        if (answer.isArray()) {
            EXPECT_EQ(reply["code"].asInt(), 1);
        } else {
            EXPECT_EQ(answer["code"].asInt(), 1) << compact(reply);
            EXPECT_FALSE(answer.isMember("error"));
        }
        // For these two commands the code has to be 1 at the top of the reply as well as inside
        // the answer.
        if (command == "sync" || command == "submitGameResult") {
            EXPECT_EQ(reply["code"].asInt(), 1);
        }
        covered.insert(command);
    }
    for (const std::string& name : m_server->service().commandNames()) EXPECT_TRUE(covered.count(name)) << name;

    // The sync answer carries every flag the client knows.
    const Json::Value flags = ok("sync", obj({{"uid", a.uid}, {"friend", arr({obj({{"mark", "delete"}, {"fuid", b.uid}})})}}));
    // A sync that changes only friends still has to name all the other kinds, each as false and
    // not left out.
    for (const char* flag : {"code_prop", "code_vary", "code_pet", "code_tech", "code_piece", "code_achievement"})
        EXPECT_TRUE(flags[flag].isBool() && !flags[flag].asBool()) << flag;
    EXPECT_TRUE(flags["code_friend"].asBool());
}

// The code of a refusal: inside the named command's answer, or beside "error" at the top.
int refusalCode(const Json::Value& reply, std::string& error) {
    // An error at the top of the reply is used first; otherwise the first member whose name ends
    // in "Response" is read. With neither, the result is 1 and an empty error, which the caller
    // counts as a missing refusal.
    if (reply.isMember("error")) {
        error = reply["error"].asString();
        return reply["code"].asInt();
    }
    for (const std::string& name : reply.getMemberNames()) {
        // "Response" has 8 letters, and the name must be longer, so the subtraction cannot go
        // below zero. In "syncResponse", with 12, the comparison starts at position 4.
        if (name.size() > 8 && name.compare(name.size() - 8, 8, "Response") == 0) {
            error = reply[name]["error"].asString();
            return reply[name]["code"].asInt();
        }
    }
    error.clear();
    return 1;
}

// Takes a snapshot of the stored state, sends one bad request after another and compares at the
// end. A case may fail in its own way, but it has to give an error text and leave no trace.
TEST_F(ServerTest, BadInputIsRefusedAndStoresNothing) {
    const Guest g = newGuest();
    const Guest other = newGuest();
    // Gives the player a score and a prop, so that a wrongly accepted request would have something
    // to change.
    run(g, 1, 4000);
    ok("sync", obj({{"uid", g.uid}, {"prop", arr({obj({{"mark", "insert"}, {"num", 2}, {"id", 5005}})})}}));
    const std::string u = std::to_string(g.uid);
    // A message that exists but belongs to the other player, so the refusal has to depend on the
    // owner and not on an unknown id.
    const std::string othersMessage = std::to_string(
        ok("getUserMessageList", obj({{"uid", other.uid}, {"type", 0}}))["userMessageList"][0]["id"].asInt());
    const std::string before = m_server->service().snapshot();

    // The status is that of HTTP. Refusals by the service are still 200 and are told by the code
    // in the body.
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // Two cases put a good part before the bad one: prop 5005 would become 7, or gold 77, if rows
    // were stored as they were read. In the last case the content alone is 1,048,576 bytes, so the
    // whole body passes 1 MiB. The literal with \xff is split in two because a hex escape would
    // otherwise take the following b as another digit.
    const std::vector<Case> cases = {
        {"empty body", "", 200},
        {"not JSON", "hello", 200},
        {"truncated", "{\"sync\": {\"uid\": " + u, 200},
        {"trailing garbage", "{\"checkDataVersion\":{\"version\":1}} x", 200},
        {"array root", "[{\"checkDataVersion\":{}}]", 200},
        {"no command", "{}", 200},
        {"two commands", "{\"checkDataVersion\":{},\"updateData\":{}}", 200},
        {"duplicate command", "{\"sync\":{\"uid\":" + u + "},\"sync\":{\"uid\":" + u + "}}", 200},
        {"unknown command", "{\"dropTables\":{\"uid\":" + u + "}}", 200},
        {"members not an object", "{\"sync\":5}", 200},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), 200},
        {"trailing comma", "{\"sync\":{\"uid\":" + u + ",\"vary\":{\"gold\":7,}}}", 200},
        {"byte order mark", "\xEF\xBB\xBF{\"sync\":{\"uid\":" + u + ",\"vary\":{\"gold\":7}}}", 200},
        {"trailing NUL", std::string("{\"sync\":{\"uid\":") + u + ",\"vary\":{\"gold\":7}}}" + std::string(1, '\0'), 200},
        {"command not UTF-8", "{\"drop\xff\xfe\":{}}", 200},
        {"vary field not UTF-8", "{\"sync\":{\"uid\":" + u + ",\"vary\":{\"g\xc3\":1}}}", 200},
        {"uid as object", "{\"sync\":{\"uid\":{}}}", 200},
        {"uid as text", "{\"sync\":{\"uid\":\"" + u + "\"}}", 200},
        {"uid fractional", "{\"sync\":{\"uid\":1.5}}", 200},
        {"uid too large", "{\"sync\":{\"uid\":99999999999}}", 200},
        {"unknown uid", "{\"sync\":{\"uid\":999999,\"vary\":{\"gold\":1}}}", 200},
        {"rival uid", "{\"getAchievements\":{\"uid\":1}}", 200},
        {"vary value as text", "{\"sync\":{\"uid\":" + u + ",\"vary\":{\"gold\":\"9\"}}}", 200},
        {"unknown vary field", "{\"sync\":{\"uid\":" + u + ",\"vary\":{\"gold\":9,\"admin\":1}}}", 200},
        {"second prop row bad",
         "{\"sync\":{\"uid\":" + u +
             ",\"prop\":[{\"mark\":\"update\",\"num\":7,\"id\":5005},{\"mark\":\"update\",\"num\":\"x\",\"id\":5002}]}}",
         200},
        {"negative prop total", "{\"sync\":{\"uid\":" + u + ",\"prop\":[{\"mark\":\"update\",\"num\":-1,\"id\":5005}]}}", 200},
        {"unknown mark", "{\"sync\":{\"uid\":" + u + ",\"pet\":[{\"mark\":\"grant\",\"level\":5,\"id\":2}]}}", 200},
        {"friend unknown", "{\"sync\":{\"uid\":" + u + ",\"friend\":[{\"mark\":\"insert\",\"fuid\":999999}]}}", 200},
        {"vary applied before a bad friend row",
         "{\"sync\":{\"uid\":" + u + ",\"vary\":{\"gold\":77},\"friend\":[{\"mark\":\"insert\",\"fuid\":" + u + "}]}}", 200},
        {"login wrong password", "{\"login\":{\"type\":0,\"uid\":" + u + ",\"password\":\"guess\"}}", 200},
        {"login uid without password", "{\"login\":{\"type\":0,\"uid\":" + u + ",\"password\":null}}", 200},
        {"login unknown type", "{\"login\":{\"type\":3}}", 200},
        {"qq login without openid", "{\"login\":{\"type\":1,\"qqname\":\"x\"}}", 200},
        {"run on chapter 9",
         "{\"submitGameResult\":{\"type\":0,\"uid\":" + u + ",\"chapterid\":9,\"distance\":1,\"score\":99999}}", 200},
        {"run score as text",
         "{\"submitGameResult\":{\"type\":0,\"uid\":" + u + ",\"chapterid\":1,\"distance\":1,\"score\":\"99999\"}}", 200},
        {"challenge without result",
         "{\"submitGameResult\":{\"type\":1,\"uid\":" + u + ",\"muid\":2,\"chapterid\":1,\"distance\":1,\"score\":99999}}", 200},
        {"empty name", "{\"updateRoleName\":{\"uid\":" + u + ",\"roleName\":\"\"}}", 200},
        {"name too long", "{\"updateRoleName\":{\"uid\":" + u + ",\"roleName\":\"abcdefghijklmnopq\"}}", 200},
        {"name with a control character", "{\"updateRoleName\":{\"uid\":" + u + ",\"roleName\":\"a\\u0007b\"}}", 200},
        {"name not UTF-8", "{\"updateRoleName\":{\"uid\":" + u + ",\"roleName\":\"a\xff" "b\"}}", 200},
        {"befriend yourself", "{\"addFriend\":{\"uid\":" + u + ",\"fuid\":" + u + "}}", 200},
        {"rank award never won", "{\"getRankAward\":{\"uid\":" + u + "}}", 200},
        {"delete another's message", "{\"deleteUserMessage\":{\"uid\":" + u + ",\"id\":" + othersMessage + "}}", 200},
        {"empty feedback", "{\"userFeedBack\":{\"uid\":" + u + ",\"content\":\"  \",\"contacts\":\"\"}}", 200},
        {"unknown notice type", "{\"getNoticeList\":{\"type\":9}}", 200},
        {"recommend uid not a number", "{\"getRecommendFriendList\":{\"uid\":\"12a\"}}", 200},
        {"activity not finished", "{\"updateUserTestActivity\":{\"uid\":" + u + ",\"aid\":3}}", 200},
        {"body over 1 MiB", "{\"userFeedBack\":{\"uid\":" + u + ",\"content\":\"" + std::string(1 << 20, 'a') + "\"}}",
         413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent as raw text, since call() builds well-formed JSON and could not produce many of
        // these bodies. The cookies of both guests go along.
        auto res = postRaw(c.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        const Json::Value reply = parseJson(res->body);
        std::string error;
        EXPECT_NE(refusalCode(reply, error), 1) << res->body.substr(0, 200);
        EXPECT_FALSE(error.empty()) << res->body.substr(0, 200);
        // Some cases contain bytes that are not UTF-8; an error text that repeated them unchanged
        // would make the reply itself invalid.
        EXPECT_TRUE(detail::validUtf8(res->body)) << res->body.substr(0, 200);
        if (reply.isMember("syncResponse") || reply.isMember("submitGameResultResponse")) {
            EXPECT_NE(reply["code"].asInt(), 5);  // 5 would make the client drop the error
            EXPECT_NE(reply["code"].asInt(), 1);
        }
        // The server keeps serving.
        EXPECT_GE(ok("checkDataVersion", obj({{"version", 1}}))["version"].asInt(), 1);
    }
    // One comparison covers all the cases, because none of them may have stored anything.
    EXPECT_EQ(m_server->service().snapshot(), before);

    // The HTTP layer's own refusals have the same form.
    auto get = m_client->Get(LocalServer::kPath);
    ASSERT_TRUE(get);
    // The right path with the wrong method gives 405, another path 404, and both have a JSON body
    // like the refusals above.
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(parseJson(get->body)["code"].asInt(), 0);
    auto elsewhere = m_client->Post("/parkour/other", "{}", "application/json");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 404);
    EXPECT_FALSE(parseJson(elsewhere->body)["error"].asString().empty());
}

// Holds the service inside the first request, lines up five more one at a time, lets go, and then
// compares the order of processing with the order of sending.
TEST_F(ServerTest, RequestsWaitingOnSeveralConnectionsAreProcessedInArrivalOrder) {
    const Guest g = newGuest();
    constexpr int kWaiting = 5;
    // Guards both the list of processed names and the release flag, which server and test share.
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    std::vector<std::string> processed;
    // The first request holds the service until every later one is queued behind it.
    m_server->service().setObserver([&](const std::string&, const Json::Value& m, int) {
        std::unique_lock<std::mutex> lock(mutex);
        processed.push_back(m["roleName"].asString());
        // Only the first request waits. The wait gives up the mutex, so the test can look at the
        // list meanwhile; the condition guards against waking early.
        if (processed.size() == 1) cv.wait(lock, [&] { return released; });
    });
    std::vector<std::thread> clients;
    // Sized in advance, so each thread writes to its own slot and nothing is moved while they run.
    std::vector<std::string> answered(kWaiting + 1);
    // Each call starts a thread with its own client and so its own connection. The number is
    // captured by value because it is gone when the call returns.
    const auto send = [&](int i) {
        clients.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", m_server->port());
            const std::string body =
                compact(obj({{"updateRoleName", obj({{"uid", g.uid}, {"roleName", "p" + std::to_string(i)}})}}));
            auto res = client.Post(LocalServer::kPath, cookieHeader(g.uid), body, "application/json");
            if (res) answered[i] = parseJson(res->body)["updateRoleNameResponse"]["roleName"].asString();
        });
    };
    // Looks once a millisecond, up to 10,000 times, so a condition that never comes true fails
    // after ten seconds or somewhat more instead of hanging the test.
    const auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    // The first request has to be inside the observer before another is sent, or a later one could
    // get there first.
    send(0);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return processed.size() == 1;
    }));
    for (int i = 1; i <= kWaiting; ++i) {
        send(i);  // each on its own connection, queued only once the previous one is
        // Request i + 1 is sent only when i requests are waiting, so the count rises from 1 to 5
        // and the order of arrival is certain.
        ASSERT_TRUE(waitUntil([&] { return m_server->waitingRequests() == static_cast<uint64_t>(i); }));
    }
    {
        // The flag is set under the mutex the observer waits with, so the change cannot fall
        // between its check and its sleep and be missed.
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    cv.notify_all();
    for (auto& t : clients) t.join();
    // The observer refers to local variables and would also record the login below, so it is
    // removed as soon as the clients are done.
    m_server->service().setObserver(nullptr);
    ASSERT_EQ(processed.size(), static_cast<size_t>(kWaiting + 1));
    for (int i = 0; i <= kWaiting; ++i) {
        // The first check compares the order of processing, the second that each connection got
        // the answer to its own request.
        EXPECT_EQ(processed[i], "p" + std::to_string(i));
        EXPECT_EQ(answered[i], "p" + std::to_string(i));
    }
    // The last request processed has to win, so the stored name is p5.
    EXPECT_EQ(loginAs(g)["user"]["rolename"].asString(), "p" + std::to_string(kWaiting));
}

// Clients may be mixed in any way; what is checked is that the requests of one player keep their
// order.
TEST_F(ServerTest, ConcurrentClientsAreEachServedInTheirOwnOrder) {
    constexpr int kThreads = 4;
    constexpr int kRequests = 10;
    std::vector<Guest> guests;
    for (int t = 0; t < kThreads; ++t) guests.push_back(newGuest());
    std::mutex mutex;
    std::vector<std::pair<int, int>> processed;  // (uid, gold) in processing order
    // The gold value doubles as a sequence number, so the observer can note which request of which
    // player is being processed.
    m_server->service().setObserver([&](const std::string&, const Json::Value& m, int) {
        std::lock_guard<std::mutex> lock(mutex);
        processed.emplace_back(m["uid"].asInt(), m["vary"]["gold"].asInt());
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", m_server->port());
            // Each client waits for its reply before it sends the next request, which is what
            // gives its requests an order to keep.
            for (int i = 0; i < kRequests; ++i) {
                const std::string body =
                    compact(obj({{"sync", obj({{"uid", guests[t].uid}, {"vary", obj({{"gold", i}})}})}}));
                auto res = client.Post(LocalServer::kPath, cookieHeader(guests[t].uid), body, "application/json");
                EXPECT_TRUE(res && res->status == 200);
            }
        });
    }
    for (auto& th : threads) th.join();
    m_server->service().setObserver(nullptr);
    ASSERT_EQ(processed.size(), static_cast<size_t>(kThreads * kRequests));
    std::map<int, int> last;
    for (const auto& [uid, gold] : processed) {
        const auto it = last.find(uid);
        // A player's first value must be 0 and each later one exactly one higher, so a lost,
        // repeated or swapped request shows at once: after 0 and 1, a 3 fails because 2 was
        // expected.
        EXPECT_EQ(gold, it == last.end() ? 0 : it->second + 1) << "uid " << uid;
        last[uid] = gold;
    }
    // Each player sent 0 to 9, so the stored gold has to end at 9.
    for (const Guest& g : guests) EXPECT_EQ(loginAs(g)["user"]["gold"].asInt(), kRequests - 1);
}

// Looks for the issued passwords in the log lines and then in the raw bytes of the data directory.
TEST_F(ServerTest, IssuedSecretsAreRandomNeverLoggedAndNotStoredInClear) {
    const Guest a = newGuest();
    const Guest b = newGuest();
    EXPECT_NE(a.password, b.password);
    // Sends one password back to the server, so the log is checked after a login that carried it
    // as well as after the two that created it.
    loginAs(a);
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find(a.password), std::string::npos) << line;
        EXPECT_EQ(line.find(b.password), std::string::npos) << line;
    }
    m_server.reset();  // checkpoints the WAL into the database file
    std::string stored;
    // All files in the directory are read as bytes into one string, so a password is found in
    // whichever of them it might stand.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        stored.append(std::istreambuf_iterator<char>(in), {});
    }
    // With nothing read, the two searches below would pass without having looked at anything.
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(a.password), std::string::npos);
    EXPECT_EQ(stored.find(b.password), std::string::npos);
    // The word struct is needed because a function has the same name.
    struct stat st {};
    ASSERT_EQ(::stat((m_dir + "/" + GameService::kDatabaseFile).c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type; 0600 lets the owner read and
    // write and gives others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Leaves the fixture with a running server again, and with a client for its new port.
    start();
}

}  // namespace
}  // namespace korvel::server::testing
