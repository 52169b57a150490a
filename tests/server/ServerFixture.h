// A korvel-server in-process on a free loopback port, on a fresh data directory, with a clock
// the test moves, and a client that talks to it over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "server/LocalServer.h"
#include "server/Options.h"

namespace korvel::server::testing {

// 2024-03-10 10:00 in China time (02:00 UTC): mid-morning, inside the 06-12 arena period.
constexpr int64_t kMorningMs = 1710036000000LL;
// Both lengths are in milliseconds like the clock, for use with advance(): an hour is 3,600,000
// and a day 86,400,000.
constexpr int64_t kHourMs = 3600LL * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;

// mkdtemp writes over the six X characters, so the pattern has to be a writable array. A failure
// comes back as an empty string, which SetUp checks before it starts a server.
inline std::string makeTempDir() {
    char pattern[] = "/tmp/korvel-server-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) : std::string();
}

// A body that does not parse marks the test as failed but does not stop it: the caller goes on
// with whatever value the reader left. A fatal ASSERT is not possible here, because the function
// returns a value.
inline Json::Value parseJson(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &value, &errors)) ADD_FAILURE() << "reply is not JSON: " << text;
    return value;
}

// An empty indentation keeps the value on one line without spaces, so obj({{"uid", 3}}) becomes
// {"uid":3} and a newline.
inline std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value) + "\n";  // as the client writes its bodies
}

// Builds a JSON object inline: obj({{"uid", 3}, {"chapterid", 1}}).
inline Json::Value obj(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    // Starting from objectValue makes an empty list of members an object, {}, and not null.
    Json::Value o(Json::objectValue);
    for (const auto& [k, v] : members) o[k] = v;
    return o;
}

// The list counterpart of obj; without items it gives [] and not null.
inline Json::Value arr(std::initializer_list<Json::Value> items) {
    Json::Value a(Json::arrayValue);
    for (const auto& v : items) a.append(v);
    return a;
}

struct Guest {
    int uid = 0;
    std::string password;
};

// gtest builds a new fixture for each test, so each one begins with its own directory, the clock
// at kMorningMs and no cookies. The server calls back into the fixture for the time and the log,
// hence the atomic clock and the log's mutex.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = makeTempDir();
        ASSERT_FALSE(m_dir.empty());
        start();
    }

    void TearDown() override {
        // The order matters: the server's callbacks use this fixture and its files lie in m_dir,
        // so it has to be gone before the directory is removed.
        m_client.reset();
        m_server.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // m_requestSeconds is read here, so a test that changes it has to call restart() before the
    // new value counts.
    void start() {
        ServerConfig config;
        config.host = "127.0.0.1";
        // Port 0 lets the system pick a free port. The client below asks the server for the real
        // number, so the server has to be built first.
        config.port = 0;
        config.service.dataDir = m_dir;
        config.service.tablesDir = defaultTablesDir();
        // The clock is read at each call, so advance() reaches a running server without a restart.
        config.service.clock = [this] { return m_clock.load(); };
        config.service.seed = 7;
        config.requestSeconds = m_requestSeconds;
        config.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        };
        m_server = std::make_unique<LocalServer>(config);
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server->port());
        m_client->set_tcp_nodelay(true);
    }

    // A second server process on the same data directory, as after a restart.
    void restart() {
        // The old server is released before start(), because the assignment there would build the
        // new one first and put two servers on m_dir at once. The clock and the cookies carry
        // over.
        m_client.reset();
        m_server.reset();
        start();
    }

    void advance(int64_t ms) { m_clock += ms; }

    // Sent with the cookies the server has set so far, as the game's client sends them: every
    // player logged in through this fixture has its session here.
    httplib::Result postRaw(const std::string& body) { return postWith(cookieHeader(), body); }

    // postRaw, call and callWith all end here, so the cookie jar is filled in one place. Without a
    // reply the jar stays as it was and the caller gets the empty result.
    httplib::Result postWith(const httplib::Headers& headers, const std::string& body) {
        auto res = m_client->Post(LocalServer::kPath, headers, body, "application/json; charset=utf-8");
        if (res) {
            std::lock_guard<std::mutex> lock(m_cookieMutex);
            const auto range = res->headers.equal_range("Set-Cookie");
            for (auto it = range.first; it != range.second; ++it) {
                // Drops the attributes: "a=1; Path=/" is cut to "a=1" and stored under "a".
                // Without a semicolon find returns npos and the whole text is kept.
                const std::string pair = it->second.substr(0, it->second.find(';'));
                const size_t eq = pair.find('=');
                if (eq != std::string::npos) m_cookies[pair.substr(0, eq)] = pair.substr(eq + 1);
            }
        }
        return res;
    }

    // Every cookie of the fixture's jar, or only the session of one player.
    httplib::Headers cookieHeader(int onlyUid = 0) {
        std::lock_guard<std::mutex> lock(m_cookieMutex);
        std::string header;
        for (const auto& [name, value] : m_cookies) {
            if (onlyUid && name != GameService::sessionCookie(onlyUid)) continue;
            header += (header.empty() ? "" : "; ") + name + "=" + value;
        }
        // An empty jar sends no Cookie header at all; two cookies are joined as "a=1; b=2".
        return header.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", header}};
    }

    // The whole reply of one command.
    Json::Value call(const std::string& command, const Json::Value& members) {
        return callWith(cookieHeader(), command, members);
    }

    // A missing reply is recorded as a failure and returned as null. A status other than 200 is
    // recorded too, but the body is still parsed.
    Json::Value callWith(const httplib::Headers& headers, const std::string& command, const Json::Value& members) {
        Json::Value request(Json::objectValue);
        request[command] = members;
        auto res = postWith(headers, compact(request));
        if (!res) {
            ADD_FAILURE() << command << ": no reply";
            return Json::Value();
        }
        EXPECT_EQ(res->status, 200) << command;
        return parseJson(res->body);
    }

    // The "<command>Response" member of a reply that must succeed.
    Json::Value ok(const std::string& command, const Json::Value& members) {
        Json::Value reply = call(command, members);
        const Json::Value& answer = reply[command + "Response"];
        // An object answer carries its own code, while for a list the code stands beside it at the
        // top of the reply. A missing answer is null and fails the array check.
        if (answer.isObject()) {
            EXPECT_EQ(answer["code"].asInt(), 1) << command << ": " << compact(reply);
        } else {
            EXPECT_TRUE(answer.isArray()) << command << ": " << compact(reply);
            EXPECT_EQ(reply["code"].asInt(), 1) << command;
        }
        return answer;
    }

    // Null for both uid and password is how login is asked for a new account.
    Guest newGuest() {
        const Json::Value answer = ok("login", obj({{"type", 0}, {"uid", Json::Value()}, {"password", Json::Value()}}));
        return {answer["user"]["id"].asInt(), answer["user"]["password"].asString()};
    }

    // Also the tests' way to read the stored profile back.
    Json::Value loginAs(const Guest& g) {
        return ok("login", obj({{"type", 0}, {"uid", g.uid}, {"password", g.password}}));
    }

    // Type 0 is a plain run, 1 an arena challenge and 2 a friend race; muid is the opponent, and
    // result is 1 for a win and 2 for a loss.
    Json::Value run(const Guest& g, int chapter, int score, int distance = 500, int type = 0, int muid = 0,
                    int result = 0) {
        Json::Value m = obj({{"type", type}, {"uid", g.uid}, {"muid", muid}, {"chapterid", chapter},
                             {"distance", distance}, {"score", score}, {"exp", 20}, {"gold", 100},
                             {"piece", 0}, {"bone", 1}, {"bosscount", 0}});
        if (type != 0) m["result"] = result;
        return ok("submitGameResult", m);
    }

    // Returns a copy made under the lock, so a test can walk it while the server goes on logging.
    std::vector<std::string> logLines() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_log;
    }

    std::string m_dir;
    int m_requestSeconds = 5;
    std::atomic<int64_t> m_clock{kMorningMs};
    std::unique_ptr<LocalServer> m_server;
    std::unique_ptr<httplib::Client> m_client;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::mutex m_cookieMutex;
    std::map<std::string, std::string> m_cookies;
};

}  // namespace korvel::server::testing
