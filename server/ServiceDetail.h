// Helpers shared by the command handlers: reading request members with their types checked,
// the server's calendar, and the game's fixed limits.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/GameService.h"
#include "server/Sqlite.h"

namespace korvel::server::detail {

// Limits the client relies on.
constexpr int kMaxFriends = 25;        // the boards refuse adding from 25 on
constexpr int kOpponentCount = 10;     // rows of one arena list
constexpr int kRecommendCount = 5;     // recommended players shown at a time
constexpr int kRankListSize = 50;      // rows of a score ranking
constexpr int kMaxChapter = 4;         // stages 0-2 and the tutorial stage 3, sent as stage + 1

// The game's calendar is China time (UTC+8): the arena lists refresh at 06, 12, 18 and 24
// local, and the honour ranking and the login day turn over at local midnight.
constexpr int64_t kLocalOffsetMs = 8LL * 3600 * 1000;
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
constexpr int64_t kArenaPeriodMs = 6LL * 3600 * 1000;

inline int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
inline int64_t localDay(int64_t ms) { return floorDiv(ms + kLocalOffsetMs, kDayMs); }
inline int64_t arenaPeriod(int64_t ms) { return floorDiv(ms + kLocalOffsetMs, kArenaPeriodMs); }
inline int64_t nextLocalMidnightMs(int64_t ms) { return (localDay(ms) + 1) * kDayMs - kLocalOffsetMs; }

// One ranking row from the current result of a query whose first seven columns are
// uid, rolename, score, cup, cuplevel, age and figureurl_qq.
inline Json::Value rankRow(Query& q) {
    Json::Value row(Json::objectValue);
    row["uid"] = q.i32(0);
    row["rolename"] = q.text(1);
    row["score"] = q.i32(2);
    row["cup"] = q.i32(3);
    row["cuplevel"] = q.i32(4);
    row["age"] = q.i32(5);
    row["figureurl_qq"] = q.text(6);
    return row;
}

// A refusal that the dispatcher turns into {"<command>Response": {"code", "error"}}.
// kCommandDefault stands for the command's own error code.
constexpr int kCommandDefault = -1;
struct CommandError {
    int code;
    std::string message;
};
[[noreturn]] inline void refuse(const std::string& message, int code = kCommandDefault) {
    throw CommandError{code, message};
}

// Members of a request object. Missing members of "need" readers, and members of the wrong
// type for any reader, are refused with a message naming the member.
int needInt(const Json::Value& obj, const char* name);
std::optional<int> optInt(const Json::Value& obj, const char* name);
int intOr(const Json::Value& obj, const char* name, int fallback);
// Any JSON number, truncated toward zero (the run's distance is a real number on the client).
int needNumberAsInt(const Json::Value& obj, const char* name);
std::string needText(const Json::Value& obj, const char* name);
std::optional<std::string> optText(const Json::Value& obj, const char* name);
bool needBool(const Json::Value& obj, const char* name);
const Json::Value& needArray(const Json::Value& obj, const char* name);
const Json::Value& needObject(const Json::Value& obj, const char* name);

// A table cell as the client reads it: its leading decimal number, else the fallback.
int cellInt(const std::string& text, int fallback);

// UTF-8 text checks for names and free text the players type.
bool validUtf8(const std::string& text, size_t* codePoints = nullptr);
bool hasControlCharacters(const std::string& text);

}  // namespace korvel::server::detail
