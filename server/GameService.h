// The game protocol without the HTTP around it: one request body in, one reply body out.
//
// A request is {"<command>": {members}}. A reply is {"<command>Response": {"code": 1, ...}};
// "sync" and "submitGameResult" also carry a top-level "code" (never 5, which makes the client
// drop the reply), and the two opponent-list commands answer with an array, as the client reads
// them, beside a top-level "code". Refusals:
//   - a known command with members of the wrong type, an unknown uid or a request the game
//     state does not allow: {"<command>Response": {"code": <not 1>, "error": text}} (plus the
//     top-level "code" for the two commands above), HTTP 200, so the client shows the error;
//   - a body that is not JSON, not one object with exactly one member, or names no command
//     this server knows: {"error": text, "code": 0}, HTTP 200;
//   - a body over 1 MiB (refused by the HTTP layer before it is read): the same form, HTTP 413.
// Every command runs in one SQLite transaction, so a refused request stores nothing.
#pragma once

#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "server/Sqlite.h"
#include "server/Tables.h"

namespace korvel::server {

using Clock = std::function<int64_t()>;  // milliseconds since the epoch
using Cookies = std::map<std::string, std::string>;  // the request's cookies by name
int64_t systemClockMs();

struct ServiceConfig {
    std::string dataDir;    // must exist; holds the SQLite file
    std::string tablesDir;  // the configuration tables served to the client
    Clock clock;            // empty: the system clock
    uint64_t seed = 0;      // draws of opponents and recommendations; 0: from std::random_device
};

struct Reply {
    int status = 200;
    std::string body;
    std::string setCookie;  // a Set-Cookie value: the session a login opened
    std::string command;  // empty when the body named no known command
    int code = 0;         // the reply's code, for the request log
};

class GameService {
public:
    static constexpr const char* kDatabaseFile = "korvel-server.sqlite";
    static constexpr size_t kMaxBodyBytes = 1 << 20;

    // Opens (creating) the database, loads the tables and, on the first start, seeds the rival
    // players and the notices. Throws std::runtime_error with a readable message.
    explicit GameService(const ServiceConfig& config);
    ~GameService();

    // A session: "login" answers with the cookie sessionCookie(uid) holding a random token (kept
    // as a salted hash); every command acting for a uid needs that uid's cookie, else it is
    // refused with code 0 and changes nothing. One name per uid lets one client hold the sessions
    // of several accounts.
    static std::string sessionCookie(int uid);

    // Thread-safe; one request at a time.
    Reply handle(const std::string& body, const Cookies& cookies = {});
    // The reply for a body the HTTP layer refused before reading it (HTTP status given).
    static Reply refusal(int status, const std::string& error);

    // Called after every handled request, in processing order (tests check the order).
    using Observer = std::function<void(const std::string& command, const Json::Value& members, int code)>;
    void setObserver(Observer observer);

    // Every stored row as text: tests compare it around refused requests.
    std::string snapshot();

    const TableSet& tables() const { return m_tables; }
    std::vector<std::string> commandNames() const;

private:
    struct User {
        int id = 0;
        bool rival = false;
        std::string salt, passwordHash;
        std::string account, openid, figure;
        std::optional<std::string> rolename;
        int exp = 0, age = 0, gold = 0, diamond = 0, strength = 0, rank = 0, bone = 0, cup = 0, cuplevel = 0,
            techpoint = 0, daynum = 0;
        int64_t lastLoginTime = 0, lastLoginDay = -1;
        bool isaward = false;
    };
    using Handler = Json::Value (GameService::*)(const Json::Value& members);
    struct Command {
        const char* name;
        Handler handler;
        bool topLevelCode;  // "sync" and "submitGameResult"
        bool arrayReply;    // the opponent lists
        int errorCode;      // the code of a refusal; chosen so the client shows the error text
    };
    static const std::vector<Command>& commands();

    // Set-up (GameService.cpp).
    void createSchema();
    void seedFirstStart();
    void settleHonourRanking();
    int64_t now() const { return m_clock(); }

    // Shared data access (GameService.cpp).
    std::optional<User> loadUser(int uid);
    // The "uid" member of a player who can log in and whose session came with the request.
    int needUser(const Json::Value& members);
    int sender(int uid);
    void openSession(int uid);
    bool playerExists(int uid);
    Json::Value rankEntry(int uid, int chapter);
    Json::Value itemList(int uid, const std::string& kind);
    int bestScore(int uid, int chapter);
    void addMessage(int uid, int type, int fromUid, int sceneRank, int chapter, const std::string& content);
    void ensureAchievements(int uid);
    std::string displayName(int uid);

    // Account, profile and configuration (AccountCommands.cpp).
    Json::Value checkDataVersion(const Json::Value& m);
    Json::Value updateData(const Json::Value& m);
    Json::Value login(const Json::Value& m);
    Json::Value updateRoleName(const Json::Value& m);
    Json::Value sync(const Json::Value& m);
    Json::Value getAchievements(const Json::Value& m);
    Json::Value userFeedBack(const Json::Value& m);
    Json::Value getUserTestActivity(const Json::Value& m);
    Json::Value updateUserTestActivity(const Json::Value& m);
    Json::Value rechargeMoney(const Json::Value& m);
    Json::Value loginReply(int uid, bool isNew, const std::string& password, const std::string& md5key);
    int createUser(const std::string& accountPrefix, const std::optional<std::string>& openid,
                   const std::string& figure, const std::optional<std::string>& rolename, std::string& password,
                   std::string& md5key);
    void touchLoginDay(const User& user);

    // Runs, rankings and opponents (PlayCommands.cpp).
    Json::Value submitGameResult(const Json::Value& m);
    Json::Value scoreRank(const Json::Value& m);
    Json::Value friendScoreRank(const Json::Value& m);
    Json::Value getRankAward(const Json::Value& m);
    Json::Value matchUserList(const Json::Value& m);
    Json::Value reGenerateMatchUserList(const Json::Value& m);
    Json::Value opponentList(int uid, int chapter, bool regenerate);
    void drawOpponents(int uid, int chapter);
    bool updateAchievementProgress(int uid, int type, int distance, int score, int gold, int bosses, int result);

    // Friends, notices and messages (SocialCommands.cpp).
    Json::Value addFriend(const Json::Value& m);
    Json::Value getRecommendFriendList(const Json::Value& m);
    Json::Value getNoticeList(const Json::Value& m);
    Json::Value getUserMessageList(const Json::Value& m);
    Json::Value deleteUserMessage(const Json::Value& m);

    Clock m_clock;
    TableSet m_tables;
    std::unique_ptr<Db> m_db;
    std::mt19937_64 m_rng;
    std::unique_ptr<Json::CharReader> m_reader;
    Json::Value m_fileList;
    Observer m_observer;
    // The request being handled: its cookies, and the session its login opened.
    const Cookies* m_cookies = nullptr;
    std::string m_setCookie;
    // The HTTP layer already admits one request at a time, in order; this also covers callers
    // of handle() and snapshot() from other threads.
    std::mutex m_mutex;
};

}  // namespace korvel::server
