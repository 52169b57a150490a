// Configuration, accounts, the profile mirror ("sync") and the small per-player records.
#include <climits>

#include "server/Credentials.h"
#include "server/GameService.h"
#include "server/ServiceDetail.h"

namespace korvel::server {

using namespace detail;

namespace {

// Profile fields a "vary" sync may set, each with its own constant SQL (column names cannot be
// bound, so they are chosen from this list and never taken from the request).
struct VaryField {
    // Compared exactly, upper and lower case included, with the member names of the request's
    // "vary" object.
    const char* name;
    // Both placeholders are bound by position in sync(): first the new value, then the uid. A new
    // row has to keep that order.
    const char* sql;
};
// A column absent from this list is refused by sync(), which is what keeps "rank" and "daynum" out
// of the client's reach; "isaward" has its own member, "loginaward".
constexpr VaryField kVaryFields[] = {
    {"gold", "UPDATE users SET gold=? WHERE id=?"},
    {"diamond", "UPDATE users SET diamond=? WHERE id=?"},
    {"age", "UPDATE users SET age=? WHERE id=?"},
    {"strength", "UPDATE users SET strength=? WHERE id=?"},
    {"bone", "UPDATE users SET bone=? WHERE id=?"},
    {"techpoint", "UPDATE users SET techpoint=? WHERE id=?"},
    {"cuplevel", "UPDATE users SET cuplevel=? WHERE id=?"},
    {"cup", "UPDATE users SET cup=? WHERE id=?"},
    {"exp", "UPDATE users SET exp=? WHERE id=?"},
};

// The list members of "sync", the store each one changes and its value member.
struct SyncList {
    // The request's name for the list and the stored name may differ: rows of "pet" are stored as
    // kind "pets", the name under which itemList() reads them back.
    const char* member;
    const char* kind;
    const char* value;
    // Both bounds are inclusive, so INT_MAX as the upper one leaves only the lower bound with an
    // effect.
    int minValue;
    int maxValue;
    // Reply member that is true when the request held at least one row for this list that was not
    // null.
    const char* flag;
};
// For example, {"pet": [{"mark": "update", "id": 3, "level": 5}]} stores value 5 in the items row
// of kind "pets" and id 3. The kinds must match those in kItemKinds, or the login reply would name
// the value wrongly.
constexpr SyncList kSyncLists[] = {
    {"pet", "pets", "level", 0, INT_MAX, "code_pet"},
    {"tech", "techs", "level", 0, INT_MAX, "code_tech"},
    {"prop", "prop", "num", 0, INT_MAX, "code_prop"},  // "num" is the new total
    {"piece", "piece", "piece", 0, INT_MAX, "code_piece"},
    {"achievement", "achievements", "status", 0, 2, "code_achievement"},  // 0 open, 1 claimable, 2 claimed
};

// Activities of the offers list, with the run statistic each one counts.
enum class ActivityStat { Runs, TotalDistance, BestScore };
struct Activity {
    // Stored in activity_claims, so giving an existing number to another activity would carry the
    // old claims over to it.
    int aid;
    const char* name;
    ActivityStat stat;
    int target;
};
// Progress is computed from the runs table on each request, so a changed target takes effect at
// once, also for runs made before the change.
constexpr Activity kActivities[] = {
    {1, "Run three times", ActivityStat::Runs, 3},
    {2, "Run 5000 m in total", ActivityStat::TotalDistance, 5000},
    {3, "Score 20000 in one run", ActivityStat::BestScore, 20000},
};

// Tests the size in bytes first, which bounds the work of the two scans after it. Refusing throws,
// so a caller that goes on has a text that passed all the tests.
void checkPlayerText(const std::string& text, const char* name, size_t maxBytes, bool allowLineBreaks) {
    if (text.size() > maxBytes) refuse(std::string("\"") + name + "\" is too long");
    if (!validUtf8(text)) refuse(std::string("\"") + name + "\" is not UTF-8 text");
    // The loop variable is unsigned because bytes from 0x80 up, which are parts of longer UTF-8
    // characters, would be negative in a signed char and count as control characters.
    for (unsigned char c : text)
        if ((c < 0x20 && !(allowLineBreaks && (c == '\n' || c == '\r' || c == '\t'))) || c == 0x7f)
            refuse(std::string("\"") + name + "\" holds control characters");
}

}  // namespace

Json::Value GameService::checkDataVersion(const Json::Value& m) {
    optInt(m, "version");  // the client's stored version; only its type is checked
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["version"] = m_tables.version();
    return out;
}

Json::Value GameService::updateData(const Json::Value&) {
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["version"] = m_tables.version();
    out["fileList"] = m_fileList;
    return out;
}

// Returns the new uid and hands the clear password and md5key back through the two references. The
// table gets only their hashes, so the caller has to put them into this very reply; they cannot be
// read back later.
int GameService::createUser(const std::string& accountPrefix, const std::optional<std::string>& openid,
                            const std::string& figure, const std::optional<std::string>& rolename,
                            std::string& password, std::string& md5key) {
    password = randomHex(16);
    md5key = randomHex(16);
    // One salt serves both hashes of this account, and login() reads it back to hash the password
    // it is given.
    const std::string salt = randomHex(16);
    {
        // The row starts on login day 1 with today as its last login day, so login() does not call
        // touchLoginDay() for a new account. A second login on the same day leaves the count at 1.
        auto q = m_db->query(
            "INSERT INTO users(openid, figureurl_qq, rolename, salt, password_hash, md5key_hash, daynum,"
            " lastlogintime, last_login_day, created_ms) VALUES(?, ?, ?, ?, ?, ?, 1, ?, ?, ?)");
        q.bind(1, openid).bind(2, figure).bind(3, rolename).bind(4, salt);
        q.bind(5, hashSecret(salt, password)).bind(6, hashSecret(salt, md5key));
        q.bind(7, now() / 1000).bind(8, localDay(now())).bind(9, now());
        q.run();
    }
    // Has to be read before the next insert, which would replace the id. The account name contains
    // this id, so it needs a second statement: uid 17 with the prefix "guest" becomes "guest17".
    const int uid = static_cast<int>(m_db->lastInsertId());
    {
        auto q = m_db->query("UPDATE users SET account=? WHERE id=?");
        q.bind(1, accountPrefix + std::to_string(uid)).bind(2, uid).run();
    }
    // Comes after the user row because items.uid refers to users.id.
    ensureAchievements(uid);
    // A claimable welcome gift: a rank-reward message of place 0 ("chapterRankReward.txt" row 0).
    // Message texts stay within the two lines a row shows above its buttons.
    addMessage(uid, 3, 0, 0, 0, "Welcome to Korvel! Here is a small gift.");
    return uid;
}

// Consecutive login days run 1 to 7 (the seven reward cards) and start again; a missed day
// starts again at 1. A new day also makes the day's login reward available again.
void GameService::touchLoginDay(const User& user) {
    // Works on the user as loaded before this login; the stored day is overwritten below, so a
    // second call with a freshly loaded user on the same day keeps the count and the award flag.
    const int64_t today = localDay(now());
    int daynum = user.daynum;
    bool isaward = user.isaward;
    if (user.lastLoginDay != today) {
        // With the last login yesterday, day 3 gives 3 % 7 + 1 = 4 and day 7 gives 7 % 7 + 1 = 1.
        // A stored day later than today, as after a clock set back, also starts again at 1.
        daynum = user.lastLoginDay == today - 1 ? daynum % 7 + 1 : 1;
        isaward = false;
    }
    // Written also when the day has not changed, since lastlogintime moves with every login. It is
    // kept in seconds, while now() counts milliseconds.
    auto q = m_db->query("UPDATE users SET daynum=?, isaward=?, last_login_day=?, lastlogintime=? WHERE id=?");
    q.bind(1, daynum).bind(2, isaward).bind(3, today).bind(4, now() / 1000).bind(5, user.id).run();
}

// Builds the same reply for new and returning players. Callers finish their writes first, because
// the user is loaded again here and the reply must show the new day count and achievements.
Json::Value GameService::loginReply(int uid, bool isNew, const std::string& password, const std::string& md5key) {
    openSession(uid);
    // The optional is dereferenced without a test, so the uid must belong to a row that exists;
    // login() has just created or found it.
    const User u = *loadUser(uid);
    Json::Value user(Json::objectValue);
    user["id"] = u.id;
    // The secrets exist in clear only in the reply that creates the account.
    if (isNew) user["password"] = password;
    user["account"] = u.account;
    user["figureurl_qq"] = u.figure;
    user["openid"] = u.openid;
    // A player without a name gets an explicit null, so the member is present in every login
    // reply.
    user["rolename"] = u.rolename ? Json::Value(*u.rolename) : Json::Value(Json::nullValue);
    user["exp"] = u.exp;
    user["age"] = u.age;
    user["gold"] = u.gold;
    user["diamond"] = u.diamond;
    user["strength"] = u.strength;
    user["rank"] = u.rank;
    user["bone"] = u.bone;
    user["cup"] = u.cup;
    user["cuplevel"] = u.cuplevel;
    user["techpoint"] = u.techpoint;
    user["daynum"] = u.daynum;
    user["lastlogintime"] = static_cast<Json::Int64>(u.lastLoginTime);
    user["isaward"] = u.isaward;
    user["nextranktime"] = static_cast<Json::Int64>(nextLocalMidnightMs(now()));

    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["new"] = isNew;
    if (isNew) out["md5key"] = md5key;
    // Milliseconds, unlike "lastlogintime" above, which is in seconds.
    out["stime"] = static_cast<Json::Int64>(now());
    out["user"] = user;
    out["pets"] = itemList(uid, "pets");
    out["techs"] = itemList(uid, "techs");
    out["prop"] = itemList(uid, "prop");
    out["piece"] = itemList(uid, "piece");
    out["achievements"] = itemList(uid, "achievements");
    return out;
}

// Both login types end in loginReply(), which opens the session. A returning player first passes
// through touchLoginDay() and ensureAchievements(); for a new one createUser() has done the equal
// of both.
Json::Value GameService::login(const Json::Value& m) {
    const int type = needInt(m, "type");
    std::string password, md5key;
    if (type == 0) {
        // A new guest sends both as null; a returning guest its uid and the issued password.
        if (m["uid"].isNull() && m["password"].isNull()) {
            // Reached when both members are null or absent, which read the same here. If only one
            // is given, the readers below refuse the request instead of creating a second account.
            const int uid = createUser("guest", std::nullopt, "", std::nullopt, password, md5key);
            return loginReply(uid, true, password, md5key);
        }
        const int uid = needInt(m, "uid");
        const std::string given = needText(m, "password");
        // In the test below, the missing user has to be ruled out first, since the later parts
        // dereference it. Rivals and rows without a password hash are turned away before any hash
        // is compared.
        const auto user = loadUser(uid);
        // One answer for an unknown uid and a wrong password: the reply tells nobody which uids exist.
        if (!user || user->rival || user->passwordHash.empty() ||
            !sameSecret(hashSecret(user->salt, given), user->passwordHash))
            refuse("wrong uid or password");
        touchLoginDay(*user);
        ensureAchievements(uid);
        // The empty texts are not sent: loginReply() adds the two secrets only for a new account.
        return loginReply(uid, false, "", "");
    }
    if (type == 1) {
        const std::string openid = needText(m, "openid");
        // loadUser() turns a missing openid into an empty text, so an empty one here could not be
        // told from a guest's.
        if (openid.empty()) refuse("\"openid\" is empty");
        checkPlayerText(openid, "openid", 128, false);
        const std::string figure = optText(m, "figureurl_qq").value_or("");
        checkPlayerText(figure, "figureurl_qq", 1024, false);
        std::optional<std::string> qqname = optText(m, "qqname");
        if (qqname) checkPlayerText(*qqname, "qqname", 64, false);
        // Zero means "not found"; the ids SQLite hands out for users start at 1.
        int uid = 0;
        {
            auto q = m_db->query("SELECT id FROM users WHERE openid=?");
            q.bind(1, openid);
            if (q.step()) uid = q.i32(0);
        }
        if (uid == 0) {
            // An empty name is treated as no name, so the role name stays unset and the reply
            // carries null.
            if (qqname && qqname->empty()) qqname.reset();
            uid = createUser("qq", openid, figure, qqname, password, md5key);
            return loginReply(uid, true, password, md5key);
        }
        {
            // Only the picture follows the later logins; "qqname" is checked but not stored again,
            // so a name chosen through updateRoleName() survives. A login without "figureurl_qq"
            // stores an empty text.
            auto q = m_db->query("UPDATE users SET figureurl_qq=? WHERE id=?");
            q.bind(1, figure).bind(2, uid).run();
        }
        touchLoginDay(*loadUser(uid));
        ensureAchievements(uid);
        return loginReply(uid, false, "", "");
    }
    // No return follows, since refuse() leaves the function by throwing.
    refuse("\"type\" must be 0 (guest) or 1 (QQ)");
}

Json::Value GameService::updateRoleName(const Json::Value& m) {
    const int uid = needUser(m);
    const std::string name = needText(m, "roleName");
    // Counts code points and not bytes, so twelve three-byte Chinese characters, 36 bytes, are
    // still a valid name.
    size_t characters = 0;
    if (!validUtf8(name, &characters) || hasControlCharacters(name)) refuse("the name holds characters that cannot be shown");
    if (characters < 1 || characters > 12) refuse("a name has 1 to 12 characters");
    // front() and back() need a text that is not empty, which the length test above has ensured.
    if (name.front() == ' ' || name.back() == ' ') refuse("a name cannot begin or end with a space");
    auto q = m_db->query("UPDATE users SET rolename=? WHERE id=?");
    q.bind(1, name).bind(2, uid).run();
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["roleName"] = name;
    return out;
}

// Runs in three steps: it reads the members into local lists, writes them, then reports which
// parts were touched. Every member except "uid" is optional, and an absent one leaves its data
// alone.
Json::Value GameService::sync(const Json::Value& m) {
    const int uid = needUser(m);
    Json::Value out(Json::objectValue);
    out["code"] = 1;

    // Read and check everything before the first write; the transaction undoes a later refusal.
    std::vector<std::pair<const VaryField*, int>> vary;
    if (m.isMember("vary")) {
        const Json::Value& v = needObject(m, "vary");
        for (const std::string& name : v.getMemberNames()) {
            if (name == "uid") continue;  // the payload repeats the sender's uid
            // Points into the constant table, so the pointer kept in "vary" stays valid until the
            // writes. A name cannot come twice, because the JSON reader rejects duplicate keys.
            const VaryField* field = nullptr;
            for (const VaryField& f : kVaryFields)
                if (name == f.name) field = &f;
            // The quoted name is cut to 32 bytes, which may split a UTF-8 character; errorObject()
            // repairs the text before it is sent.
            if (!field) refuse("unknown \"vary\" field \"" + name.substr(0, 32) + "\"");
            vary.emplace_back(field, needInt(v, field->name));
        }
    }

    // One checked row of a list member. For a removal, "value" stays 0 and is not used.
    struct ItemOp {
        const SyncList* list;
        int id;
        bool remove;
        int value;
    };
    std::vector<ItemOp> items;
    // The lists are handled in table order, whatever their order in the request, while rows within
    // a list keep theirs. Two rows for the same id therefore take effect one after the other, and
    // the last one wins.
    for (const SyncList& list : kSyncLists) {
        if (!m.isMember(list.member)) continue;
        for (const Json::Value& e : needArray(m, list.member)) {
            if (e.isNull()) continue;  // the client's lists may hold null placeholders
            if (!e.isObject()) refuse(std::string("the rows of \"") + list.member + "\" must be objects");
            const std::string mark = needText(e, "mark");
            ItemOp op{&list, needInt(e, "id"), mark == "delete", 0};
            // A removal needs only "mark" and "id"; its value member is not even looked at.
            if (!op.remove) {
                if (mark != "insert" && mark != "update") refuse("unknown mark \"" + mark.substr(0, 16) + "\"");
                op.value = needInt(e, list.value);
                // For "achievement" the values 0, 1 and 2 pass, while -1 and 3 are refused.
                if (op.value < list.minValue || op.value > list.maxValue)
                    refuse(std::string("\"") + list.value + "\" out of range");
            }
            items.push_back(op);
        }
    }

    // The optional separates "not sent" from a sent false, which has to be written.
    std::optional<bool> award;
    if (m.isMember("loginaward")) award = needBool(needObject(m, "loginaward"), "award");

    std::vector<std::pair<bool, int>> friendOps;  // (insert, fuid)
    if (m.isMember("friend")) {
        for (const Json::Value& e : needArray(m, "friend")) {
            if (!e.isObject()) refuse("the rows of \"friend\" must be objects");
            const std::string mark = needText(e, "mark");
            if (mark != "insert" && mark != "delete") refuse("unknown mark \"" + mark.substr(0, 16) + "\"");
            friendOps.emplace_back(mark == "insert", needInt(e, "fuid"));
        }
    }

    struct DiamondRecord {
        std::string code;
        int item, num, cost;
    };
    std::vector<DiamondRecord> records;
    if (m.isMember("diamondRecord")) {
        for (const Json::Value& e : needArray(m, "diamondRecord")) {
            if (!e.isObject()) refuse("the rows of \"diamondRecord\" must be objects");
            // Only "cost" is compulsory; an absent code becomes an empty text and an absent id or
            // num becomes 0.
            DiamondRecord r{optText(e, "code").value_or(""), intOr(e, "id", 0), intOr(e, "num", 0), needInt(e, "cost")};
            checkPlayerText(r.code, "code", 64, false);
            records.push_back(r);
        }
    }

    // Writing starts here. These statements have no transaction of their own: they rely on the one
    // handle() opens around the handler.
    for (const auto& [field, value] : vary) {
        auto q = m_db->query(field->sql);
        q.bind(1, value).bind(2, uid).run();
    }
    for (const ItemOp& op : items) {
        if (op.remove) {
            auto q = m_db->query("DELETE FROM items WHERE uid=? AND kind=? AND id=?");
            q.bind(1, uid).bind(2, std::string(op.list->kind)).bind(3, op.id).run();
        } else {
            // "insert" and "update" do the same. On a conflict only the value changes, so the row
            // keeps its place in the list and, for an achievement, its progress and target.
            auto q = m_db->query(
                "INSERT INTO items(uid, kind, id, value) VALUES(?, ?, ?, ?)"
                " ON CONFLICT(uid, kind, id) DO UPDATE SET value=excluded.value");
            q.bind(1, uid).bind(2, std::string(op.list->kind)).bind(3, op.id).bind(4, op.value).run();
        }
    }
    if (award) {
        auto q = m_db->query("UPDATE users SET isaward=? WHERE id=?");
        q.bind(1, *award).bind(2, uid).run();
    }
    // Applied in the order sent. Refusing here throws after earlier writes, and the rollback in
    // handle() then takes those back too.
    for (const auto& [insert, fuid] : friendOps) {
        if (insert) {
            if (fuid == uid) refuse("you cannot befriend yourself");
            if (!playerExists(fuid)) refuse("unknown player " + std::to_string(fuid));
            // A friend already on the list is ignored without an error and keeps the first
            // created_ms.
            auto q = m_db->query("INSERT OR IGNORE INTO friends(uid, fuid, created_ms) VALUES(?, ?, ?)");
            q.bind(1, uid).bind(2, fuid).bind(3, now()).run();
        } else {
            auto q = m_db->query("DELETE FROM friends WHERE uid=? AND fuid=?");
            q.bind(1, uid).bind(2, fuid).run();
        }
    }
    // Counted after all the changes, so a player with a full list may drop one friend and add
    // another in the same request. Exactly kMaxFriends is still allowed.
    if (!friendOps.empty()) {
        auto q = m_db->query("SELECT COUNT(*) FROM friends WHERE uid=?");
        q.bind(1, uid);
        q.step();
        if (q.i32(0) > kMaxFriends) refuse("the friend list is full (" + std::to_string(kMaxFriends) + ")");
    }
    for (const DiamondRecord& r : records) {
        auto q = m_db->query(
            "INSERT INTO diamond_records(uid, code, item, num, cost, at_ms) VALUES(?, ?, ?, ?, ?, ?)");
        q.bind(1, uid).bind(2, r.code).bind(3, r.item).bind(4, r.num).bind(5, r.cost).bind(6, now()).run();
    }

    out["code_vary"] = !vary.empty();
    // Every flag is sent, false ones included. Rows are matched to lists by address, so both loops
    // must refer to the table's own entries; a copied SyncList would match none.
    for (const SyncList& list : kSyncLists) {
        bool touched = false;
        for (const ItemOp& op : items) touched = touched || op.list == &list;
        out[list.flag] = touched;
    }
    // Tells the client to fetch the friend ranking again.
    out["code_friend"] = !friendOps.empty();
    return out;
}

Json::Value GameService::getAchievements(const Json::Value& m) {
    const int uid = needUser(m);
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["achievements"] = itemList(uid, "achievements");
    return out;
}

Json::Value GameService::userFeedBack(const Json::Value& m) {
    const int uid = needUser(m);
    const std::string content = needText(m, "content");
    const std::string contacts = optText(m, "contacts").value_or("");
    checkPlayerText(content, "content", 4096, true);
    checkPlayerText(contacts, "contacts", 256, false);
    // find_first_not_of() also returns npos for an empty text, so this one test covers empty and
    // blank feedback.
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) refuse("the feedback is empty");
    auto q = m_db->query("INSERT INTO feedback(uid, content, contacts, at_ms) VALUES(?, ?, ?, ?)");
    q.bind(1, uid).bind(2, content).bind(3, contacts).bind(4, now()).run();
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    return out;
}

Json::Value GameService::getUserTestActivity(const Json::Value& m) {
    const int uid = needUser(m);
    int runs = 0, distance = 0, best = 0;
    {
        // An aggregate without GROUP BY yields one row even for a player with no runs. SUM and MAX
        // are NULL then, which COALESCE turns into 0.
        auto q = m_db->query("SELECT COUNT(*), COALESCE(SUM(distance), 0), COALESCE(MAX(score), 0) FROM runs WHERE uid=?");
        q.bind(1, uid);
        q.step();
        runs = q.i32(0);
        // The sum can exceed an int although the single distances do not, so it is read as 64 bits
        // and capped.
        distance = static_cast<int>(std::min<int64_t>(q.i64(1), INT_MAX));
        best = q.i32(2);
    }
    Json::Value rows(Json::arrayValue);
    for (const Activity& a : kActivities) {
        const int progress = a.stat == ActivityStat::Runs ? runs : a.stat == ActivityStat::TotalDistance ? distance : best;
        bool claimed = false;
        {
            auto q = m_db->query("SELECT 1 FROM activity_claims WHERE uid=? AND aid=?");
            q.bind(1, uid).bind(2, a.aid);
            claimed = q.step();
        }
        Json::Value row(Json::objectValue);
        row["aid"] = a.aid;
        row["name"] = a.name;
        // Capped for display only: 6200 m of 5000 is sent as 5000, while "result" below compares
        // the uncapped progress.
        row["currentprogress"] = std::min(progress, a.target);
        row["targetprogress"] = a.target;
        row["result"] = claimed ? 2 : progress >= a.target ? 1 : 0;  // 0 open, 1 claimable, 2 claimed
        rows.append(row);
    }
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["userTestActivities"] = rows;
    return out;
}

// Takes the state from getUserTestActivity(), so a claim is judged by the same rules as the list
// the player saw.
Json::Value GameService::updateUserTestActivity(const Json::Value& m) {
    const int uid = needUser(m);
    const int aid = needInt(m, "aid");
    // The array is copied into a value here, because the object it is taken from is a temporary
    // that ends with this statement.
    Json::Value list = getUserTestActivity(m)["userTestActivities"];
    for (const Json::Value& row : list) {
        if (row["aid"].asInt() != aid) continue;
        if (row["result"].asInt() == 2) refuse("this activity's reward was already taken");
        if (row["result"].asInt() != 1) refuse("this activity is not finished yet");
        // The primary key on uid and aid backs the test above: a second claim row for the same
        // activity cannot be stored.
        auto q = m_db->query("INSERT INTO activity_claims(uid, aid) VALUES(?, ?)");
        q.bind(1, uid).bind(2, aid).run();
        Json::Value out(Json::objectValue);
        out["code"] = 1;
        return out;
    }
    refuse("unknown activity " + std::to_string(aid));
}

// Stores only a record of the amount, zero included; the player's gold and diamonds are not
// changed here.
Json::Value GameService::rechargeMoney(const Json::Value& m) {
    const int uid = needUser(m);
    const int money = needInt(m, "money");
    if (money < 0) refuse("\"money\" cannot be negative");
    auto q = m_db->query("INSERT INTO recharges(uid, money, at_ms) VALUES(?, ?, ?)");
    q.bind(1, uid).bind(2, money).bind(3, now()).run();
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["result"] = 1;
    return out;
}

}  // namespace korvel::server
