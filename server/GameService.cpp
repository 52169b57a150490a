/*
 * Answers one JSON command per request from a SQLite database, one request at a time under a
 * mutex. handle() parses the body, finds the command in commands() and runs its handler inside a
 * transaction, after settling the daily ranking; an exception thrown there becomes an error reply
 * and undoes the writes. Handlers read their members through the checked readers in "detail", and
 * those acting for a player prove the sender with needUser(). During a request, m_cookies and
 * m_setCookie carry the session data between handle() and the helpers.
 */
#include "server/GameService.h"

#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "server/Credentials.h"
#include "server/ServiceDetail.h"

namespace korvel::server {

using namespace detail;

int64_t systemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

std::string toJson(const Json::Value& value) {
    static const Json::StreamWriterBuilder writer = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;
        return b;
    }();
    return Json::writeString(writer, value);
}

// Error texts may quote the request (a member or command name): bytes that are not UTF-8
// become U+FFFD, so every reply is valid UTF-8 whatever was sent.
std::string validText(const std::string& text) {
    // Copies one whole character at a time. A bad byte is replaced and only that byte is skipped,
    // so reading resumes at the next one: the first two bytes of a cut three-byte character give
    // two U+FFFD.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot begin a character, such as a continuation byte.
        if (c >= 0x80) len = (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
        if (len == 0 || i + len > text.size() || !validUtf8(text.substr(i, len))) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

Json::Value errorObject(int code, const std::string& message) {
    Json::Value out(Json::objectValue);
    out["code"] = code;
    out["error"] = validText(message);
    return out;
}

// Items of the five list stores: the store name the login reply uses, and its value member.
struct ItemKind {
    // Has to equal the "kind" that sync() and ensureAchievements() store.
    const char* kind;
    // JSON member under which itemList() sends the stored value.
    const char* value;
};
constexpr ItemKind kItemKinds[] = {
    {"pets", "level"}, {"techs", "level"}, {"prop", "num"}, {"piece", "piece"}, {"achievements", "status"},
};

// Executed at every start, hence IF NOT EXISTS throughout. A column added here does not reach a
// database whose table already exists. In users, openid is UNIQUE but may be NULL, which SQLite
// allows in many rows, so guests do not collide. items.seq keeps the order in which items were
// added, which is the order the client receives.
const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  is_rival INTEGER NOT NULL DEFAULT 0,
  salt TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL DEFAULT '',
  md5key_hash TEXT NOT NULL DEFAULT '',
  openid TEXT UNIQUE,
  account TEXT NOT NULL DEFAULT '',
  rolename TEXT,
  figureurl_qq TEXT NOT NULL DEFAULT '',
  exp INTEGER NOT NULL DEFAULT 0,
  age INTEGER NOT NULL DEFAULT 0,
  gold INTEGER NOT NULL DEFAULT 0,
  diamond INTEGER NOT NULL DEFAULT 0,
  strength INTEGER NOT NULL DEFAULT 5,
  rank INTEGER NOT NULL DEFAULT 0,
  bone INTEGER NOT NULL DEFAULT 0,
  cup INTEGER NOT NULL DEFAULT 0,
  cuplevel INTEGER NOT NULL DEFAULT 0,
  techpoint INTEGER NOT NULL DEFAULT 0,
  daynum INTEGER NOT NULL DEFAULT 1,
  lastlogintime INTEGER NOT NULL DEFAULT 0,
  last_login_day INTEGER NOT NULL DEFAULT -1,
  isaward INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions(
  id INTEGER PRIMARY KEY,
  uid INTEGER NOT NULL REFERENCES users(id),
  salt TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(uid);
CREATE TABLE IF NOT EXISTS items(
  seq INTEGER PRIMARY KEY,
  uid INTEGER NOT NULL REFERENCES users(id),
  kind TEXT NOT NULL,
  id INTEGER NOT NULL,
  value INTEGER NOT NULL,
  progress INTEGER,
  target INTEGER,
  UNIQUE(uid, kind, id)
);
CREATE TABLE IF NOT EXISTS best_scores(
  uid INTEGER NOT NULL REFERENCES users(id),
  chapter INTEGER NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY(uid, chapter)
);
CREATE INDEX IF NOT EXISTS best_scores_by_chapter ON best_scores(chapter, score DESC);
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY,
  uid INTEGER NOT NULL REFERENCES users(id),
  type INTEGER NOT NULL, muid INTEGER NOT NULL, chapter INTEGER NOT NULL,
  distance INTEGER NOT NULL, score INTEGER NOT NULL, exp INTEGER NOT NULL, gold INTEGER NOT NULL,
  piece INTEGER NOT NULL, bone INTEGER NOT NULL, bosscount INTEGER NOT NULL, result INTEGER NOT NULL,
  at_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS runs_by_user ON runs(uid);
CREATE TABLE IF NOT EXISTS opponents(
  uid INTEGER NOT NULL REFERENCES users(id),
  chapter INTEGER NOT NULL,
  pos INTEGER NOT NULL,
  opponent INTEGER NOT NULL REFERENCES users(id),
  result INTEGER NOT NULL DEFAULT 0,
  period INTEGER NOT NULL,
  PRIMARY KEY(uid, chapter, pos)
);
CREATE TABLE IF NOT EXISTS friends(
  uid INTEGER NOT NULL REFERENCES users(id),
  fuid INTEGER NOT NULL REFERENCES users(id),
  created_ms INTEGER NOT NULL,
  PRIMARY KEY(uid, fuid)
);
CREATE TABLE IF NOT EXISTS friend_results(
  uid INTEGER NOT NULL, fuid INTEGER NOT NULL, chapter INTEGER NOT NULL,
  result INTEGER NOT NULL, day INTEGER NOT NULL,
  PRIMARY KEY(uid, fuid, chapter)
);
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  uid INTEGER NOT NULL REFERENCES users(id),
  type INTEGER NOT NULL,
  from_uid INTEGER NOT NULL,
  scenerank INTEGER NOT NULL,
  chapter INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL,
  at_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_by_user ON messages(uid);
CREATE TABLE IF NOT EXISTS notices(
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  content TEXT NOT NULL,
  repeatnum INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS feedback(
  id INTEGER PRIMARY KEY,
  uid INTEGER NOT NULL REFERENCES users(id),
  content TEXT NOT NULL,
  contacts TEXT NOT NULL,
  at_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS diamond_records(
  id INTEGER PRIMARY KEY,
  uid INTEGER NOT NULL REFERENCES users(id),
  code TEXT NOT NULL, item INTEGER NOT NULL, num INTEGER NOT NULL, cost INTEGER NOT NULL,
  at_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS activity_claims(
  uid INTEGER NOT NULL REFERENCES users(id),
  aid INTEGER NOT NULL,
  PRIMARY KEY(uid, aid)
);
CREATE TABLE IF NOT EXISTS recharges(
  id INTEGER PRIMARY KEY,
  uid INTEGER NOT NULL REFERENCES users(id),
  money INTEGER NOT NULL,
  at_ms INTEGER NOT NULL
);
)SQL";

// Tables in the order snapshot() lists them.
constexpr const char* kSnapshotQueries[] = {
    "SELECT * FROM meta ORDER BY key",
    "SELECT * FROM users ORDER BY id",
    "SELECT * FROM sessions ORDER BY id",
    "SELECT * FROM items ORDER BY seq",
    "SELECT * FROM best_scores ORDER BY uid, chapter",
    "SELECT * FROM runs ORDER BY id",
    "SELECT * FROM opponents ORDER BY uid, chapter, pos",
    "SELECT * FROM friends ORDER BY uid, fuid",
    "SELECT * FROM friend_results ORDER BY uid, fuid, chapter",
    "SELECT * FROM messages ORDER BY id",
    "SELECT * FROM notices ORDER BY id",
    "SELECT * FROM feedback ORDER BY id",
    "SELECT * FROM diamond_records ORDER BY id",
    "SELECT * FROM activity_claims ORDER BY uid, aid",
    "SELECT * FROM recharges ORDER BY id",
};

// Rival players seeded on the first start, so that rankings and arena lists are never empty.
struct Rival {
    const char* name;
    int age;
    int cup;
    // Index 0 is chapter 1. The overall best, stored as chapter 0, is not listed here;
    // seedFirstStart() computes it.
    int scores[kMaxChapter];  // best score of chapters 1-4
};
// Read only on the first start: once the database is marked as seeded, changes here have no effect
// on it.
constexpr Rival kRivals[] = {
    {"Lin Feng", 8, 120, {6400, 2100, 900, 3100}},
    {"Xiao Mei", 14, 280, {9800, 3900, 1600, 3400}},
    {"Dashan", 19, 350, {12500, 5200, 2500, 3600}},
    {"Ah Qiang", 22, 520, {15800, 7300, 3400, 3900}},
    {"Lan Lan", 25, 760, {18200, 9900, 4800, 4100}},
    {"Old Zhou", 31, 910, {21000, 13400, 6200, 4400}},
    {"Swift Deer", 36, 1200, {24600, 16800, 7500, 4700}},
    {"Tiger Tang", 42, 1550, {27300, 19900, 8800, 5000}},
    {"Cloud Walker", 47, 1800, {30100, 22500, 11800, 5200}},
    {"Jade Fox", 52, 2300, {33800, 25600, 14600, 5500}},
    {"Stone Wu", 56, 2900, {36900, 28700, 17900, 5900}},
    {"Phoenix Li", 60, 3500, {41200, 32400, 21300, 6300}},
};

// Notice kinds: 1 the update notice shown when the hub opens; 2 and 3 the two system lists of
// the scrolling strip; 4 its player list.
struct Notice {
    int kind;
    const char* content;
    int repeat;
};
constexpr Notice kNotices[] = {
    {1,
     "Welcome to Korvel!\nThree scenes to run, ten pets to raise and a fresh arena list every six hours. "
     "The honour ranking is settled every night at midnight: the top ten win gold, diamonds and props.",
     1},
    {2, "The honour ranking is settled every night at midnight. Run well!", 2},
    {3, "Log in seven days in a row for 20 diamonds.", 1},
    {4, "Phoenix Li leads the Forest with 41200 points!", 1},
};

// Cup level from the cup score, as the client derives it.
int cupLevel(int cup) {
    if (cup < 0) return -1;
    // Each limit belongs to the level it opens: 299 is level 0, 300 is level 1, and 3200 or more
    // is level 5. The loop's bound of 5 has to stay equal to the number of limits.
    constexpr int limits[] = {300, 800, 1400, 2000, 3200};
    int level = 0;
    while (level < 5 && cup >= limits[level]) ++level;
    return level;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Member readers

namespace detail {

namespace {
// Marked noreturn so that the readers can call it in a branch and go on below as if the type were
// right.
[[noreturn]] void wrongType(const char* name, const char* what) {
    refuse(std::string("\"") + name + "\" must be " + what);
}
}  // namespace

// An absent member and a null both give nullopt, while a wrong type is refused. obj has to be a
// JSON object, since jsoncpp does not allow a lookup by name in, say, a number or an array.
std::optional<int> optInt(const Json::Value& obj, const char* name) {
    const Json::Value& v = obj[name];
    if (v.isNull()) return std::nullopt;
    if (!v.isInt() || v.isBool()) wrongType(name, "an integer");
    return v.asInt();
}

// Tells the two cases apart that optInt() merges: an absent member "is missing", while a null one
// "must be an integer".
int needInt(const Json::Value& obj, const char* name) {
    if (!obj.isMember(name)) refuse(std::string("\"") + name + "\" is missing");
    const auto v = optInt(obj, name);
    if (!v) wrongType(name, "an integer");
    return *v;
}

int intOr(const Json::Value& obj, const char* name, int fallback) { return optInt(obj, name).value_or(fallback); }

// For numbers the client may send with a fraction, which is cut toward zero: 12.9 becomes 12 and
// -12.9 becomes -12.
int needNumberAsInt(const Json::Value& obj, const char* name) {
    const Json::Value& v = obj[name];
    if (v.isNull()) refuse(std::string("\"") + name + "\" is missing");
    if (!v.isNumeric() || v.isBool()) wrongType(name, "a number");
    const double d = v.asDouble();
    // Tested before the conversion, because casting a double outside the int range is undefined.
    // NaN needs isfinite(), as both comparisons are false for it.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        wrongType(name, "a number in the int range");
    return static_cast<int>(std::trunc(d));
}

// An empty text is returned as a value; only an absent or null member gives nullopt.
std::optional<std::string> optText(const Json::Value& obj, const char* name) {
    const Json::Value& v = obj[name];
    if (v.isNull()) return std::nullopt;
    if (!v.isString()) wrongType(name, "a text");
    return v.asString();
}

std::string needText(const Json::Value& obj, const char* name) {
    const auto v = optText(obj, name);
    if (!v) refuse(std::string("\"") + name + "\" is missing");
    return *v;
}

bool needBool(const Json::Value& obj, const char* name) {
    const Json::Value& v = obj[name];
    if (v.isNull()) refuse(std::string("\"") + name + "\" is missing");
    if (!v.isBool()) wrongType(name, "true or false");
    return v.asBool();
}

// Returns a reference into obj, so it must not outlive it. An absent member reads as null and is
// refused as the wrong type; callers with an optional array test isMember() first.
const Json::Value& needArray(const Json::Value& obj, const char* name) {
    const Json::Value& v = obj[name];
    if (!v.isArray()) wrongType(name, "an array");
    return v;
}

const Json::Value& needObject(const Json::Value& obj, const char* name) {
    const Json::Value& v = obj[name];
    if (!v.isObject()) wrongType(name, "an object");
    return v;
}

// Reads the leading number and ignores what follows, so "12abc" gives 12. Text without a number,
// such as an empty cell, and values outside the int range give the fallback.
int cellInt(const std::string& text, int fallback) {
    char* end = nullptr;
    // strtol() sets errno on overflow but does not clear it on success, so an older error would
    // otherwise turn a good number into the fallback.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(value);
}

// Writes the count through codePoints only when the whole text is valid; after false, the caller's
// variable is unchanged.
bool validUtf8(const std::string& text, size_t* codePoints) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t len = 0;
        uint32_t cp = 0;
        // The high bits of the first byte give the length of the character, and its remaining bits
        // are the top of the code point.
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Keeps the loop below from reading past the end when the last character is cut short.
        if (i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: for C3 A9 the first byte leaves 0x03, and
            // (0x03 << 6) | 0x29 gives 0xE9.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // minimum is indexed by length: C0 80 decodes to 0, which is below the 0x80 that two bytes
        // must reach, so it is refused.
        if (cp < minimum[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
        ++count;
    }
    if (codePoints) *codePoints = count;
    return true;
}

// Stricter than checkPlayerText() with line breaks allowed: tab, line feed and carriage return
// count here too.
bool hasControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Set-up

GameService::GameService(const ServiceConfig& config)
    : m_clock(config.clock ? config.clock : Clock(systemClockMs)), m_tables(TableSet::load(config.tablesDir)) {
    // The error_code form does not throw on a failed lookup, so a missing directory ends in the
    // message below with its path. The tables are loaded earlier, in the initializer list.
    std::error_code ec;
    if (!std::filesystem::is_directory(config.dataDir, ec))
        throw std::runtime_error("data directory not found: " + config.dataDir);
    m_db = std::make_unique<Db>((std::filesystem::path(config.dataDir) / kDatabaseFile).string());
    // A seed other than 0 makes the generator's sequence repeatable; 0 asks for a random one, put
    // together from two draws as the high and low halves.
    m_rng.seed(config.seed ? config.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());

    // Strict settings: comments, trailing commas, text after the root and duplicate keys all make
    // parsing fail. Without rejectDupKeys, one of two equal members would be dropped silently and
    // a handler would see only the other.
    Json::CharReaderBuilder reader;
    reader["collectComments"] = false;
    reader["allowComments"] = false;
    reader["strictRoot"] = true;
    reader["failIfExtra"] = true;
    reader["rejectDupKeys"] = true;
    reader["allowSpecialFloats"] = false;
    reader["stackLimit"] = 64;
    reader["allowTrailingCommas"] = false;
    reader["skipBom"] = false;
    m_reader.reset(reader.newCharReader());

    // Built once here and sent as it is by updateData().
    for (const auto& [name, table] : m_tables.tables()) m_fileList[name] = table;

    // The tables have to exist before the seeding reads "meta". Both steps run at each start and
    // are written to be repeatable.
    createSchema();
    seedFirstStart();
}

GameService::~GameService() = default;

void GameService::createSchema() {
    Transaction tx(*m_db);
    m_db->exec(kSchema);
    tx.commit();
}

// The "seeded" mark is committed together with the data, so a start that is interrupted leaves
// neither and the next one begins afresh.
void GameService::seedFirstStart() {
    Transaction tx(*m_db);
    {
        auto q = m_db->query("SELECT value FROM meta WHERE key='seeded'");
        if (q.step()) return;  // the transaction rolls back: nothing was written
    }
    // Gives a rival the experience listed for its age in "explevel.txt", or 0 when the cell holds
    // no number.
    const auto explevelExp = [this](int age) { return cellInt(m_tables.cell("explevel.txt", age, "exp"), 0); };
    for (const Rival& r : kRivals) {
        {
            auto q = m_db->query(
                "INSERT INTO users(is_rival, account, rolename, exp, age, cup, cuplevel, created_ms)"
                " VALUES(1, ?, ?, ?, ?, ?, ?, ?)");
            // No salt or password hash is set, so both keep their empty defaults, and login()
            // refuses the row on that ground as well as for is_rival.
            q.bind(1, std::string("rival")).bind(2, std::string(r.name)).bind(3, explevelExp(r.age)).bind(4, r.age);
            q.bind(5, r.cup).bind(6, cupLevel(r.cup)).bind(7, now());
            q.run();
        }
        const int uid = static_cast<int>(m_db->lastInsertId());
        // Chapter 0 holds the best single score over all chapters, not their sum: 6400, 2100, 900
        // and 3100 give 6400.
        int overall = 0;
        for (int chapter = 1; chapter <= kMaxChapter; ++chapter) {
            const int score = r.scores[chapter - 1];
            overall = std::max(overall, score);
            auto q = m_db->query("INSERT INTO best_scores(uid, chapter, score) VALUES(?, ?, ?)");
            q.bind(1, uid).bind(2, chapter).bind(3, score).run();
        }
        auto q = m_db->query("INSERT INTO best_scores(uid, chapter, score) VALUES(?, 0, ?)");
        q.bind(1, uid).bind(2, overall).run();
    }
    for (const Notice& n : kNotices) {
        auto q = m_db->query("INSERT INTO notices(kind, content, repeatnum) VALUES(?, ?, ?)");
        q.bind(1, n.kind).bind(2, std::string(n.content)).bind(3, n.repeat).run();
    }
    {
        // The day of the first start counts as settled, so the first ranking is settled on the
        // next local day.
        auto q = m_db->query("INSERT INTO meta(key, value) VALUES('honour_day', ?)");
        q.bind(1, std::to_string(localDay(now()))).run();
    }
    m_db->exec("INSERT INTO meta(key, value) VALUES('seeded', '1')");
    tx.commit();
}

// The honour ranking is settled once per local day, lazily by the first request of the day:
// every player's place in the overall ranking becomes the "rank" the honour award is given
// for, and each stage's place arrives as a rank-reward message ("chapterRankReward.txt").
void GameService::settleHonourRanking() {
    // Runs in the transaction of the request that triggers it. If that request is refused, the
    // settlement is rolled back with it, and the next request does it again.
    const int64_t today = localDay(now());
    {
        auto q = m_db->query("SELECT value FROM meta WHERE key='honour_day'");
        // A stored day later than today also counts as settled, so a clock set back does not hand
        // out the rewards twice.
        if (q.step() && std::stoll(q.text(0)) >= today) return;
    }
    static const char* kSceneNames[] = {"", "Forest", "South Mountain", "Floating Isles"};
    // Clears yesterday's places first; a player who has no score above 0 would otherwise keep an
    // old rank. Rank 0 means no place.
    m_db->exec("UPDATE users SET rank=0 WHERE is_rival=0");
    // Chapter 0, the overall ranking, sets the rank, and chapters 1 to 3 send messages. The bound
    // has to stay within kSceneNames, whose first entry is an unused filler.
    for (int chapter = 0; chapter <= 3; ++chapter) {
        std::vector<int> realPlayersByPlace;  // 0 for rivals
        {
            // Equal scores are ordered by uid, so the places do not depend on the order in which
            // rows are read, and the lower uid comes first.
            auto q = m_db->query(
                "SELECT b.uid, u.is_rival FROM best_scores b JOIN users u ON u.id=b.uid"
                " WHERE b.chapter=? AND b.score>0 ORDER BY b.score DESC, b.uid");
            q.bind(1, chapter);
            while (q.step()) realPlayersByPlace.push_back(q.i64(1) ? 0 : q.i32(0));
        }
        // Rivals get no reward but do use up places: with rivals first and second, the best real
        // player is sent place 3.
        for (size_t i = 0; i < realPlayersByPlace.size(); ++i) {
            const int uid = realPlayersByPlace[i];
            if (!uid) continue;
            const int place = static_cast<int>(i) + 1;
            if (chapter == 0) {
                auto q = m_db->query("UPDATE users SET rank=? WHERE id=?");
                q.bind(1, place).bind(2, uid).run();
                continue;
            }
            {
                // One unclaimed reward per stage: yesterday's is replaced.
                auto q = m_db->query("DELETE FROM messages WHERE uid=? AND type=3 AND chapter=?");
                q.bind(1, uid).bind(2, chapter).run();
            }
            addMessage(uid, 3, 0, place, chapter,
                       "Place " + std::to_string(place) + " in the " + kSceneNames[chapter] + ". Claim your reward!");
        }
    }
    // Written last, in the same transaction, so that the day is marked only together with its
    // ranks and messages.
    auto q = m_db->query("UPDATE meta SET value=? WHERE key='honour_day'");
    q.bind(1, std::to_string(today)).run();
}

// ---------------------------------------------------------------------------------------------
// The frame

const std::vector<GameService::Command>& GameService::commands() {
    // Built once and returned by reference, so the pointer to an entry that handle() keeps stays
    // valid. The number at the end of each row is the code sent when a refusal does not name its
    // own.
    static const std::vector<Command> table = {
        {"checkDataVersion", &GameService::checkDataVersion, false, false, 0},
        {"updateData", &GameService::updateData, false, false, 0},
        {"login", &GameService::login, false, false, 0},
        // The client shows the error of code 0 and ignores other codes.
        {"updateRoleName", &GameService::updateRoleName, false, false, 0},
        // Code 0 is silent on the client; 2 shows the error.
        {"submitGameResult", &GameService::submitGameResult, true, false, 2},
        {"scoreRank", &GameService::scoreRank, false, false, 0},
        {"friendScoreRank", &GameService::friendScoreRank, false, false, 0},
        {"getRankAward", &GameService::getRankAward, false, false, 0},
        {"matchUserList", &GameService::matchUserList, false, true, 0},
        {"sync", &GameService::sync, true, false, 0},
        {"reGenerateMatchUserList", &GameService::reGenerateMatchUserList, false, true, 0},
        {"userFeedBack", &GameService::userFeedBack, false, false, 0},
        {"getAchievements", &GameService::getAchievements, false, false, 0},
        {"getRecommendFriendList", &GameService::getRecommendFriendList, false, false, 0},
        {"getNoticeList", &GameService::getNoticeList, false, false, 0},
        {"getUserMessageList", &GameService::getUserMessageList, false, false, 0},
        {"deleteUserMessage", &GameService::deleteUserMessage, false, false, 0},
        {"addFriend", &GameService::addFriend, false, false, 0},
        {"getUserTestActivity", &GameService::getUserTestActivity, false, false, 0},
        {"updateUserTestActivity", &GameService::updateUserTestActivity, false, false, 0},
        {"rechargeMoney", &GameService::rechargeMoney, false, false, 0},
    };
    return table;
}

std::vector<std::string> GameService::commandNames() const {
    std::vector<std::string> names;
    for (const Command& c : commands()) names.emplace_back(c.name);
    return names;
}

// Used before a command is known, so the body is a bare error object with code 0, without the
// "...Response" member that answers to known commands have.
Reply GameService::refusal(int status, const std::string& error) {
    Reply reply;
    reply.status = status;
    reply.body = toJson(errorObject(0, error));
    return reply;
}

Reply GameService::handle(const std::string& body, const Cookies& cookies) {
    // Held for the whole request, because the database, the JSON reader and the two cookie members
    // are shared by all of them.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cookies = &cookies;
    // Otherwise the session cookie of an earlier login could be sent with this reply.
    m_setCookie.clear();
    // Resets m_cookies on every way out, early returns included, since it points to an object of
    // the caller. It is declared after the lock and so destroyed before it, while the mutex is
    // still held.
    struct Forget {
        const Cookies*& cookies;
        ~Forget() { cookies = nullptr; }
    } forget{m_cookies};
    // Tested before parsing, so that an oversized body costs no parsing work.
    if (body.size() > kMaxBodyBytes) return refusal(413, "request body over 1 MiB");
    Json::Value root;
    std::string parseErrors;
    bool parsed = false;
    try {
        parsed = m_reader->parse(body.data(), body.data() + body.size(), &root, &parseErrors);
    } catch (const std::exception&) {
        parsed = false;  // jsoncpp throws past its nesting limit
    }
    // jsoncpp reads a NUL as the end of the text; a body holding one is not the JSON it shows.
    if (!parsed || body.find('\0') != std::string::npos) return refusal(200, "malformed JSON request");
    if (!root.isObject() || root.size() != 1)
        return refusal(200, "a request is one JSON object with exactly one command member");
    const std::string name = root.getMemberNames().front();
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (name == c.name) command = &c;
    if (!command) return refusal(200, "unknown command \"" + name.substr(0, 64) + "\"");

    Reply reply;
    reply.command = name;
    const Json::Value& members = root[name];
    Json::Value answer;
    int code = 1;
    if (!members.isObject()) {
        code = command->errorCode;
        answer = errorObject(code, "the members of \"" + name + "\" must be an object");
    } else {
        try {
            // Leaving the block without commit() undoes everything written since this line, which
            // is why handlers may refuse halfway through their writes.
            Transaction tx(*m_db);
            // Comes before the handler, so that the ranks and messages it reads are today's.
            settleHonourRanking();
            answer = (this->*command->handler)(members);
            tx.commit();
            // Set only after the commit: a login that fails later on must not hand out a cookie
            // for a session that was rolled back.
            reply.setCookie = m_setCookie;
            // A handler may return an array, which has no place for a code; the code then stays 1.
            if (answer.isObject()) {
                if (!answer.isMember("code")) answer["code"] = 1;
                code = answer["code"].asInt();
            }
        } catch (const CommandError& e) {
            // A refusal with its own code keeps it, such as the 0 from sender(); the others take
            // the command's code, which is 2 for submitGameResult.
            code = e.code == kCommandDefault ? command->errorCode : e.code;
            answer = errorObject(code, e.message);
        } catch (const std::exception& e) {
            // A database failure: the transaction has rolled back; the request stored nothing.
            code = command->errorCode;
            answer = errorObject(code, std::string("server error: ") + e.what());
        }
    }
    Json::Value out(Json::objectValue);
    out[name + "Response"] = answer;
    // Only flagged commands repeat the code beside the response member. An array reply needs this,
    // as it cannot carry the code itself.
    if (command->topLevelCode || command->arrayReply) out["code"] = code;
    reply.body = toJson(out);
    reply.code = code;
    // Called with the mutex held, so an observer must not call handle(), snapshot() or
    // setObserver(). It also hears of refused commands, but not of requests turned away before a
    // command was found.
    if (m_observer) m_observer(name, members, code);
    return reply;
}

void GameService::setObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer = std::move(observer);
}

// Writes each query as a heading, then one line per row with '|' after every column. The fixed
// ORDER BY of the queries makes equal databases give equal text.
std::string GameService::snapshot() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ostringstream out;
    for (const char* sql : kSnapshotQueries) {
        out << sql << '\n';
        auto q = m_db->query(sql);
        const int columns = q.columnCount();
        while (q.step()) {
            for (int c = 0; c < columns; ++c) out << (q.isNull(c) ? std::string("NULL") : q.text(c)) << '|';
            out << '\n';
        }
    }
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// Shared data access

std::optional<GameService::User> GameService::loadUser(int uid) {
    // The columns are read by position below, so a change to this list must be matched there.
    auto q = m_db->query(
        "SELECT id, is_rival, salt, password_hash, account, COALESCE(openid, ''), figureurl_qq, rolename,"
        " exp, age, gold, diamond, strength, rank, bone, cup, cuplevel, techpoint, daynum,"
        " lastlogintime, last_login_day, isaward FROM users WHERE id=?");
    q.bind(1, uid);
    if (!q.step()) return std::nullopt;
    User u;
    u.id = q.i32(0);
    u.rival = q.i64(1) != 0;
    u.salt = q.text(2);
    u.passwordHash = q.text(3);
    u.account = q.text(4);
    u.openid = q.text(5);
    u.figure = q.text(6);
    // A NULL name leaves the optional empty, which loginReply() sends as null.
    if (!q.isNull(7)) u.rolename = q.text(7);
    // The pointers follow the query's columns 8 to 18, from exp to daynum. A field added here
    // shifts the three reads after the loop and changes the loop's bound of 11.
    int* ints[] = {&u.exp, &u.age, &u.gold, &u.diamond, &u.strength, &u.rank, &u.bone, &u.cup, &u.cuplevel,
                   &u.techpoint, &u.daynum};
    for (int i = 0; i < 11; ++i) *ints[i] = q.i32(8 + i);
    u.lastLoginTime = q.i64(19);
    u.lastLoginDay = q.i64(20);
    u.isaward = q.i64(21) != 0;
    return u;
}

// The uid is part of the name, so one client can hold sessions of several players side by side.
std::string GameService::sessionCookie(int uid) { return "korvel_session_" + std::to_string(uid); }

// Returns the uid only if the request carries a cookie matching one of that player's sessions. It
// reads m_cookies, so it may be called only while handle() is running.
int GameService::sender(int uid) {
    const auto user = loadUser(uid);
    // Seeded rivals are players of the rankings only; nobody logs in as one.
    if (!user || user->rival) refuse("unknown uid " + std::to_string(uid));
    bool valid = false;
    const auto cookie = m_cookies->find(sessionCookie(uid));
    if (cookie != m_cookies->end()) {
        // Each session has its own salt, so the token cannot be looked up by its hash; it is
        // hashed again for each row until one matches.
        auto q = m_db->query("SELECT salt, token_hash FROM sessions WHERE uid=?");
        q.bind(1, uid);
        while (!valid && q.step()) valid = sameSecret(hashSecret(q.text(0), cookie->second), q.text(1));
    }
    // The explicit 0 overrides the command's own error code, so a lost login looks the same for
    // every command.
    if (!valid) refuse("not logged in as player " + std::to_string(uid), 0);
    return uid;
}

int GameService::needUser(const Json::Value& members) { return sender(needInt(members, "uid")); }

// A new session for a login; a player keeps the newest few, one per device or reinstall.
void GameService::openSession(int uid) {
    constexpr int kSessionsPerPlayer = 8;
    // 32 random bytes make a token of 64 hex characters. Only its salted hash is stored, so the
    // clear token exists just in the cookie.
    const std::string token = randomHex(32);
    const std::string salt = randomHex(16);
    {
        auto q = m_db->query("INSERT INTO sessions(uid, salt, token_hash, created_ms) VALUES(?, ?, ?, ?)");
        q.bind(1, uid).bind(2, salt).bind(3, hashSecret(salt, token)).bind(4, now()).run();
    }
    // Runs after the insert, so the new session is among the eight kept; a ninth login removes the
    // one with the lowest id, and that device has to log in again.
    auto q = m_db->query(
        "DELETE FROM sessions WHERE uid=?1 AND id NOT IN (SELECT id FROM sessions WHERE uid=?1 ORDER BY id DESC LIMIT ?2)");
    q.bind(1, uid).bind(2, kSessionsPerPlayer).run();
    m_setCookie = sessionCookie(uid) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
}

// Also true for seeded rivals, unlike sender(), so they can be added as friends.
bool GameService::playerExists(int uid) {
    auto q = m_db->query("SELECT 1 FROM users WHERE id=?");
    q.bind(1, uid);
    return q.step();
}

// Chapter 0 asks for the overall best. A player without a score gets 0, the same as a stored 0.
int GameService::bestScore(int uid, int chapter) {
    auto q = m_db->query("SELECT score FROM best_scores WHERE uid=? AND chapter=?");
    q.bind(1, uid).bind(2, chapter);
    return q.step() ? q.i32(0) : 0;
}

Json::Value GameService::rankEntry(int uid, int chapter) {
    // The chapter is tested in the join and not in WHERE, so a player without a score there still
    // yields a row, with score 0. An unknown uid gives an empty object.
    auto q = m_db->query(
        "SELECT u.id, COALESCE(u.rolename, ''), COALESCE(b.score, 0), u.cup, u.cuplevel, u.age, u.figureurl_qq"
        " FROM users u LEFT JOIN best_scores b ON b.uid=u.id AND b.chapter=?2 WHERE u.id=?1");
    q.bind(1, uid).bind(2, chapter);
    if (!q.step()) return Json::Value(Json::objectValue);
    return rankRow(q);
}

Json::Value GameService::itemList(int uid, const std::string& kind) {
    // Name used for a kind that is not in kItemKinds.
    const char* valueName = "num";
    for (const ItemKind& k : kItemKinds)
        if (kind == k.kind) valueName = k.value;
    Json::Value list(Json::arrayValue);
    auto q = m_db->query("SELECT id, value, progress, target FROM items WHERE uid=? AND kind=? ORDER BY seq");
    q.bind(1, uid).bind(2, kind);
    while (q.step()) {
        Json::Value row(Json::objectValue);
        row["id"] = q.i32(0);
        row[valueName] = q.i32(1);
        // Sent only when set. ensureAchievements() fills both columns, whereas rows that sync()
        // inserts leave them NULL.
        if (!q.isNull(2)) row["progress"] = q.i32(2);
        if (!q.isNull(3)) row["target"] = q.i32(3);
        list.append(row);
    }
    return list;
}

// The server's own messages pass 0 as fromUid. The time is taken here, and the insert belongs to
// the caller's transaction.
void GameService::addMessage(int uid, int type, int fromUid, int sceneRank, int chapter, const std::string& content) {
    auto q = m_db->query(
        "INSERT INTO messages(uid, type, from_uid, scenerank, chapter, content, at_ms) VALUES(?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, uid).bind(2, type).bind(3, fromUid).bind(4, sceneRank).bind(5, chapter).bind(6, content).bind(7, now());
    q.run();
}

// Every row of "achievement.txt" is one achievement of every player, with the table's
// "target"; a row added to the table later reaches existing players at their next login.
void GameService::ensureAchievements(int uid) {
    for (int id : m_tables.rowIds("achievement.txt")) {
        // A target below 1 or without a number becomes 1, so no achievement starts out with its
        // target already reached.
        const int target = std::max(1, cellInt(m_tables.cell("achievement.txt", id, "target"), 1));
        // A row that exists is left as it is, which keeps the player's status and progress at each
        // login. A target changed in the table therefore does not reach rows already stored.
        auto q = m_db->query(
            "INSERT OR IGNORE INTO items(uid, kind, id, value, progress, target) VALUES(?, 'achievements', ?, 0, 0, ?)");
        q.bind(1, uid).bind(2, id).bind(3, target).run();
    }
}

std::string GameService::displayName(int uid) {
    auto q = m_db->query("SELECT rolename FROM users WHERE id=?");
    q.bind(1, uid);
    // An unset name, an empty one and an unknown uid all fall through to the general form, such as
    // "Player 42".
    if (q.step() && !q.isNull(0) && !q.text(0).empty()) return q.text(0);
    return "Player " + std::to_string(uid);
}

}  // namespace korvel::server
