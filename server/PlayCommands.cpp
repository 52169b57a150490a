// Run results, score rankings, the honour award and the arena opponent lists.
#include <algorithm>
#include <cstdlib>

#include "server/GameService.h"
#include "server/ServiceDetail.h"

namespace korvel::server {

using namespace detail;

namespace {

// The lower bound depends on the command: rankings pass 0 to allow the overall list, while runs
// and arena lists pass 1 because they belong to one stage.
int needChapter(const Json::Value& m, int lowest) {
    const int chapter = needInt(m, "chapterid");
    if (chapter < lowest || chapter > kMaxChapter)
        refuse("\"chapterid\" must be " + std::to_string(lowest) + " to " + std::to_string(kMaxChapter));
    return chapter;
}

// A missing member is refused when required and counts as 0 otherwise; a negative value is refused
// in both cases.
int needNonNegative(const Json::Value& m, const char* name, bool required) {
    const int value = required ? needInt(m, name) : intOr(m, name, 0);
    if (value < 0) refuse(std::string("\"") + name + "\" cannot be negative");
    return value;
}

}  // namespace

// Checks the whole request before its first INSERT, since refuse throws and a late refusal would
// leave a run half recorded. After that it stores the run, raises the best scores, marks the
// challenged opponent or friend, and moves the achievements.
Json::Value GameService::submitGameResult(const Json::Value& m) {
    const int uid = needUser(m);
    const int type = needInt(m, "type");  // 0 normal run, 1 arena challenge, 2 friend challenge
    if (type < 0 || type > 2) refuse("\"type\" must be 0, 1 or 2");
    const int chapter = needChapter(m, 1);
    const int distance = needNumberAsInt(m, "distance");
    if (distance < 0) refuse("\"distance\" cannot be negative");
    const int score = needNonNegative(m, "score", true);
    const int exp = needNonNegative(m, "exp", false);
    const int gold = needNonNegative(m, "gold", false);
    const int piece = needNonNegative(m, "piece", false);
    const int bone = needNonNegative(m, "bone", false);
    const int bosses = needNonNegative(m, "bosscount", false);
    // 0 means that no opponent was named; the run is still stored, but neither challenge list is
    // marked.
    const int muid = intOr(m, "muid", 0);
    int result = 0;  // 1 won, 2 lost; sent for challenges only
    if (type != 0) {
        result = needInt(m, "result");
        // 0 is accepted for a challenge and counts as neither won nor lost, so it marks no list
        // and answers "win" as false.
        if (result < 0 || result > 2) refuse("\"result\" must be 0, 1 or 2");
    }

    // Must be read before the upsert below, which would already include this run. With a stored
    // best of 500, a run of 700 answers best 700 and newRecord true; a run of 500 only equals the
    // best and is no record.
    const int previousBest = bestScore(uid, chapter);
    {
        auto q = m_db->query(
            "INSERT INTO runs(uid, type, muid, chapter, distance, score, exp, gold, piece, bone, bosscount, result, at_ms)"
            " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.bind(1, uid).bind(2, type).bind(3, muid).bind(4, chapter).bind(5, distance).bind(6, score).bind(7, exp);
        q.bind(8, gold).bind(9, piece).bind(10, bone).bind(11, bosses).bind(12, result).bind(13, now());
        q.run();
    }
    // Chapter 0 is the overall ranking: the best run on any stage.
    for (int c : {chapter, 0}) {
        // MAX keeps the stored score when the new one is lower, so a weak run never pulls a
        // ranking down.
        auto q = m_db->query(
            "INSERT INTO best_scores(uid, chapter, score) VALUES(?, ?, ?)"
            " ON CONFLICT(uid, chapter) DO UPDATE SET score=MAX(score, excluded.score)");
        q.bind(1, uid).bind(2, c).bind(3, score).run();
    }
    // The challenged row shows its result (won or lost) until the list is drawn again.
    if (type == 1 && muid != 0 && result != 0) {
        // Touches no row when the opponent is no longer in the player's current list, for instance
        // after a redraw.
        auto q = m_db->query("UPDATE opponents SET result=? WHERE uid=? AND chapter=? AND opponent=?");
        q.bind(1, result).bind(2, uid).bind(3, chapter).bind(4, muid).run();
    }
    if (type == 2 && muid != 0 && result != 0) {
        // A friend race is marked for the day; a friend deleted meanwhile is not marked.
        auto q = m_db->query(
            "INSERT INTO friend_results(uid, fuid, chapter, result, day)"
            " SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS (SELECT 1 FROM friends WHERE uid=?1 AND fuid=?2)"
            " ON CONFLICT(uid, fuid, chapter) DO UPDATE SET result=excluded.result, day=excluded.day");
        // Racing the same friend again on a stage replaces both result and day. friendScoreRank
        // joins on today's day number, so yesterday's mark stops showing without being deleted.
        q.bind(1, uid).bind(2, muid).bind(3, chapter).bind(4, result).bind(5, localDay(now())).run();
    }
    const bool finished = updateAchievementProgress(uid, type, distance, score, gold, bosses, result);

    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["type"] = type;
    out["win"] = type != 0 && result == 1;
    out["score"] = score;
    out["best"] = std::max(previousBest, score);
    out["newRecord"] = score > previousBest;
    out["hasFinishAchievement"] = finished;
    return out;
}

// Moves every achievement of the player by the run, by the "kind" column of
// "achievement.txt"; answers whether one became claimable.
bool GameService::updateAchievementProgress(int uid, int type, int distance, int score, int gold, int bosses,
                                            int result) {
    struct Row {
        int id, status, progress, target;
    };
    // Rows are read completely before any is changed, because the loop below updates the same
    // table this query walks.
    std::vector<Row> rows;
    {
        auto q = m_db->query(
            "SELECT id, value, COALESCE(progress, 0), COALESCE(target, 1) FROM items"
            " WHERE uid=? AND kind='achievements' ORDER BY seq");
        q.bind(1, uid);
        while (q.step()) rows.push_back({q.i32(0), q.i32(1), q.i32(2), q.i32(3)});
    }
    bool finished = false;
    for (const Row& r : rows) {
        const std::string kind = m_tables.cell("achievement.txt", r.id, "kind");
        // Held in 64 bits so that adding a run's gold to a large total cannot overflow before the
        // cap at the target.
        int64_t progress = r.progress;
        // Counting kinds add to the total, while distance and score keep the best single run. From
        // a progress of 800, a run of 500 leaves a distance goal at 800 but takes a gold goal to
        // 1300. An unknown kind adds nothing.
        if (kind == "runs") progress += 1;
        else if (kind == "distance") progress = std::max<int64_t>(progress, distance);
        else if (kind == "score") progress = std::max<int64_t>(progress, score);
        else if (kind == "gold") progress += gold;
        else if (kind == "boss") progress += bosses;
        else if (kind == "arenaWins") progress += (type == 1 && result == 1) ? 1 : 0;
        else if (kind == "friendWins") progress += (type == 2 && result == 1) ? 1 : 0;
        // The cap also guarantees that the value fits an int again when it is stored: 1300 against
        // a target of 1000 becomes 1000.
        progress = std::min<int64_t>(progress, r.target);
        // Only status 0 can move to 1, so an achievement that is already claimable or further
        // along is not reported as finished a second time.
        const int status = (r.status == 0 && progress >= r.target) ? 1 : r.status;
        if (status != r.status) finished = true;
        if (status == r.status && progress == r.progress) continue;
        auto q = m_db->query("UPDATE items SET value=?, progress=? WHERE uid=? AND kind='achievements' AND id=?");
        q.bind(1, status).bind(2, static_cast<int>(progress)).bind(3, uid).bind(4, r.id).run();
    }
    return finished;
}

Json::Value GameService::scoreRank(const Json::Value& m) {
    const int uid = needUser(m);
    const int chapter = needChapter(m, 0);  // 0: all stages
    Json::Value list(Json::arrayValue);
    {
        // The column order is what rankRow reads by index. Equal scores are ordered by lower id,
        // which keeps the list stable between calls.
        auto q = m_db->query(
            "SELECT u.id, COALESCE(u.rolename, ''), b.score, u.cup, u.cuplevel, u.age, u.figureurl_qq"
            " FROM best_scores b JOIN users u ON u.id=b.uid WHERE b.chapter=? AND b.score>0"
            " ORDER BY b.score DESC, u.id LIMIT ?");
        q.bind(1, chapter).bind(2, kRankListSize);
        while (q.step()) {
            Json::Value row = rankRow(q);
            list.append(row);
        }
    }
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["ranklist"] = list;
    // Sent apart from the rows because the player may be outside the first kRankListSize places.
    out["score"] = bestScore(uid, chapter);
    return out;
}

// The player's friends only: the client counts the friends by the rows of this list.
Json::Value GameService::friendScoreRank(const Json::Value& m) {
    const int uid = needUser(m);
    const int chapter = needChapter(m, 0);
    Json::Value list(Json::arrayValue);
    {
        // The LEFT JOINs keep friends who have no score or no race today, with 0 in those columns.
        // For chapter 0 the result stays 0 as far as submitGameResult is concerned, since it
        // stores races under chapters 1 to 4 only.
        auto q = m_db->query(
            "SELECT u.id, COALESCE(u.rolename, ''), COALESCE(b.score, 0) AS s, u.cup, u.cuplevel, u.age,"
            " u.figureurl_qq, COALESCE(r.result, 0)"
            " FROM friends f JOIN users u ON u.id=f.fuid"
            " LEFT JOIN best_scores b ON b.uid=f.fuid AND b.chapter=?2"
            " LEFT JOIN friend_results r ON r.uid=f.uid AND r.fuid=f.fuid AND r.chapter=?2 AND r.day=?3"
            " WHERE f.uid=?1 ORDER BY s DESC, u.id");
        q.bind(1, uid).bind(2, chapter).bind(3, localDay(now()));
        while (q.step()) {
            Json::Value row = rankRow(q);
            // The eighth column, just past the seven that rankRow takes.
            row["result"] = q.i32(7);
            list.append(row);
        }
    }
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    out["ranklist"] = list;
    out["score"] = bestScore(uid, chapter);
    return out;
}

Json::Value GameService::getRankAward(const Json::Value& m) {
    const int uid = needUser(m);
    // A nonzero rank is the waiting award; setting it to 0 below makes a repeated claim end here.
    if (loadUser(uid)->rank == 0) refuse("no honour award is waiting");
    auto q = m_db->query("UPDATE users SET rank=0 WHERE id=?");
    q.bind(1, uid).run();
    Json::Value out(Json::objectValue);
    out["code"] = 1;
    return out;
}

// Answers a bare array of rows, not an object with "code" like the rankings above.
Json::Value GameService::matchUserList(const Json::Value& m) {
    const int uid = needUser(m);
    return opponentList(uid, needChapter(m, 1), false);
}

// Draws anew even when the stored list still belongs to the current period, which also discards
// the results marked on it.
Json::Value GameService::reGenerateMatchUserList(const Json::Value& m) {
    const int uid = needUser(m);
    return opponentList(uid, needChapter(m, 1), true);
}

// A player's arena list of a stage lasts until the next refresh hour (06, 12, 18, 24 local)
// or until the player pays for a new one.
Json::Value GameService::opponentList(int uid, int chapter, bool regenerate) {
    if (!regenerate) {
        // An aggregate without GROUP BY yields exactly one row even for an empty list, so a single
        // step is enough. drawOpponents gives all rows of a draw the same period, so MIN simply
        // reads it.
        auto q = m_db->query("SELECT COUNT(*), MIN(period) FROM opponents WHERE uid=? AND chapter=?");
        q.bind(1, uid).bind(2, chapter);
        q.step();
        // Periods are six-hour slots: a list drawn at 13:00 local still holds at 17:59 and is
        // replaced at 18:00. The count is tested first because MIN is null for an empty list.
        regenerate = q.i32(0) == 0 || q.i64(1) != arenaPeriod(now());
    }
    if (regenerate) drawOpponents(uid, chapter);
    std::vector<std::pair<int, int>> rows;
    {
        auto q = m_db->query("SELECT opponent, result FROM opponents WHERE uid=? AND chapter=? ORDER BY pos");
        q.bind(1, uid).bind(2, chapter);
        while (q.step()) rows.emplace_back(q.i32(0), q.i32(1));
    }
    Json::Value list(Json::arrayValue);
    for (const auto& [opponent, result] : rows) {
        Json::Value row = rankEntry(opponent, chapter);
        row["result"] = result;
        list.append(row);
    }
    return list;
}

// Opponents are drawn from the players nearest to the player's own best on the stage (other
// players and the seeded rivals), strongest first.
void GameService::drawOpponents(int uid, int chapter) {
    const int mine = bestScore(uid, chapter);
    std::vector<std::pair<int, int>> candidates;  // (uid, score)
    {
        auto q = m_db->query("SELECT uid, score FROM best_scores WHERE chapter=? AND uid<>? AND score>0");
        q.bind(1, chapter).bind(2, uid);
        while (q.step()) candidates.emplace_back(q.i32(0), q.i32(1));
    }
    // Sorts by distance from the player's best, widened to 64 bits before subtracting. With a best
    // of 1000, the scores 900, 1300 and 1050 come out as 1050, 900, 1300. The uid breaks ties, so
    // the order does not depend on how the rows were read.
    std::sort(candidates.begin(), candidates.end(), [mine](const auto& a, const auto& b) {
        const int64_t da = std::llabs(static_cast<int64_t>(a.second) - mine);
        const int64_t db = std::llabs(static_cast<int64_t>(b.second) - mine);
        return da != db ? da < db : a.first < b.first;
    });
    // The nearest 20 form the pool, and the shuffle followed by the second cut picks 10 of them at
    // random. This cut must come before the shuffle, or distant players could be drawn. With 10
    // candidates or fewer, all of them are taken.
    if (candidates.size() > static_cast<size_t>(2 * kOpponentCount)) candidates.resize(2 * kOpponentCount);
    std::shuffle(candidates.begin(), candidates.end(), m_rng);
    if (candidates.size() > static_cast<size_t>(kOpponentCount)) candidates.resize(kOpponentCount);
    // Replaces the shuffled order; the index in this order becomes pos, which opponentList sorts
    // by.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    {
        // Clears the old draw first, so its results and period cannot mix with the new rows.
        auto q = m_db->query("DELETE FROM opponents WHERE uid=? AND chapter=?");
        q.bind(1, uid).bind(2, chapter).run();
    }
    // Taken once for the whole draw, so a refresh hour passing during the loop cannot split the
    // list between two periods.
    const int64_t period = arenaPeriod(now());
    for (size_t i = 0; i < candidates.size(); ++i) {
        auto q = m_db->query(
            "INSERT INTO opponents(uid, chapter, pos, opponent, result, period) VALUES(?, ?, ?, ?, 0, ?)");
        q.bind(1, uid).bind(2, chapter).bind(3, static_cast<int>(i)).bind(4, candidates[i].first).bind(5, period).run();
    }
}

}  // namespace korvel::server
