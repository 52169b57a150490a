#pragma once
// The player's profile as the running game sees it: identity, money, stamina, level, cup score
// and other counters, the five list stores, a few small stored records and the rank lists last
// received from the server. The profile is kept under the store key "user" and every change is
// mirrored to the server as a sync request ("1018"). One instance, owned by the blackboard
// (ZelqData::m_userData); render thread only.
#include <string>
#include <vector>

#include <json/json.h>

#include "engine/base/Ref.h"

class GamePropsData;
class GamePetsData;
class GameTechData;
class GameAchievementData;
class GamePieceData;

class GameUserData : public engine::Ref {
public:
    GameUserData();
    ~GameUserData() override;

    // Loading: the stored profile (or a new player), then the scene locks and small records.
    void initNativeData();
    void initSceneLock();
    // Writes the "user" record and flushes.
    void saveNativeUserData();
    // The profile, then the props, pets, techs, achievements and pieces stores.
    void saveAllNativeData();
    // Applies the login reply (the whole "loginResponse" object as JSON text).
    void updateServerData(const std::string& text);
    // Default records of every player: pets 1 and 4, fragment records 1-10, the technologies.
    void initNewUserData();

    // Saving setters: each changes the field, saves the profile and posts one "1018".
    void addGold(int amount, const std::string& reason);
    void addDiamond(int amount, const std::string& reason, const std::string& code = "", int id = 0,
                    int num = 0);
    void addExp(int amount);
    void setAge(int age);
    void setStrength(int strength);
    void setBone(int bone);
    void setTechpoint(int techPoint);
    void setCuplevel(int cupLevel);
    void setCup(int cup);
    void setHasGetReward(bool taken);

    // Posts "1018" kind "vary" with {field: value, "uid"}.
    void syncUserDataToServer(const std::string& field, int value);
    // Memory only.
    void setRank(int rank);
    // Adds to the rank countdown, never below 0.
    void addRankTime(int seconds);
    void upDateFriendRecommendData(const std::string& text);
    // Appends a reply text to the friend-rank lists (kind 0) or the match lists (kind 1).
    void updateDataFromServer(const std::string& text, unsigned kind);
    // Posts "1018" kind "friend" with one {"mark", "fuid"} per uid, in order.
    void manageFriend(const std::string& mark, const std::vector<int>& uids);
    void addFriendByid(int uid);

    // Cup level of a cup score: -1 below 0, then 0-5 at 0, 300, 800, 1400, 2000 and 3200.
    int getCupLvByCup(int cup);
    // Age of an exp total by the "explevel.txt" thresholds; -1 below the first or without a table.
    int getAgeByExp(int exp);

    // End of a run, in this order: the result upload ("1008"), then the local grants.
    void syncRunResult(int score, int exp, int gold, int bossCount, int result);
    void syncResult(int result, int exp, int gold, int cupChange, int techChange);
    // The server's answer to the result upload ("1009"): marks the challenged entry won or lost.
    void manageServerRunResult(engine::Ref* object);

    // Small records.
    bool getCollect(int n);
    void saveCollect(int n);
    int getGuide(const std::string& name);
    void saveGuide(const std::string& name);
    void saveSceneLock();
    int getFrinedJingjiTimes(int i);
    void saveFrinedJingjiTimes(int i, int n);
    void resetFrinedJingjiTimes();
    void getCurrentPetInfo(int scene, int& land, int& water);
    void setCurrentPetInfo(int scene, int waterFlag, int pet);
    // Does nothing; kept for the pet pickers that still call it.
    void setSelecetedPet(int scene, int kind, int pet);

    bool m_isNewUser = true;
    std::string m_md5Key;
    std::string m_uid = "0000";
    std::string m_password;
    std::string m_account;
    std::string m_roleName;
    std::string m_figureUrlQQ;
    std::string m_openId;
    int m_exp = 0;
    int m_age = 0;
    int m_gold = 0;
    int m_diamond = 0;
    int m_strength = 1;
    int m_rank = 0;
    int m_bone = 0;
    int m_cup = 0;
    int m_cupLevel = 0;
    int m_techPoint = 0;
    int m_lastLoginTime = 0;
    int m_dayNum = 0;
    bool m_isAward = false;
    int m_rankCountdown = 0;
    int m_serverSeconds = 0;
    int m_normalRunCount = 0;
    int m_taskRunCount = 0;
    int m_bigGiftIndex = 3;
    // The same rotation index under the name the hub's code uses.
    int& m_giftPackIndex = m_bigGiftIndex;
    bool m_sceneLock2 = true;
    bool m_sceneLock3 = true;
    GamePropsData* m_props = nullptr;
    GamePetsData* m_pets = nullptr;
    GameTechData* m_techs = nullptr;
    GameAchievementData* m_achievements = nullptr;
    GamePieceData* m_pieces = nullptr;
    std::vector<std::string> m_friendRankLists;
    std::vector<std::string> m_matchLists;
    std::string m_recommendFriends;
    bool m_noticeShown = false;
    bool m_levelUp = false;
    std::string m_messageList;
    std::string m_friendDuelTimes;
    std::string m_guideRecord;
    std::string m_collects;

    GameUserData(const GameUserData&) = delete;
    GameUserData& operator=(const GameUserData&) = delete;

private:
    void readCounters(const Json::Value& user);
    // Posts "1018" with the kind and the payload as compact JSON text.
    void postSync(const std::string& kind, const Json::Value& payload);
    int uidNumber();
    // The challenged entry of a cached list: list c & 3, entry c >> 2 (null when either is missing).
    Json::Value challengeEntry(int runType, int challengeUid);
    // Age recomputed from exp after an exp change; posts "41011" as the change asks.
    void applyAgeFromExp(bool postOnDrop);
    void writeSmallRecord(const char* key, std::string& field, const Json::Value& value);
};

// Free functions used across the game: JSON text to a value (null for a text that does not
// parse, which is logged) and a value to indented text.
template <typename T>
void fromString(const std::string& text, T& value);
template <>
void fromString<Json::Value>(const std::string& text, Json::Value& value);
template <typename T>
std::string toString(const T& value);
template <>
std::string toString<Json::Value>(const Json::Value& value);

// Reads of stored or received JSON that never throw: a member of a value that is not an
// object, or of the wrong type, reads as the fallback.
namespace safeJson {
// Parses the whole text; on any error the value is null and the answer false (a reader's half-built
// value is never used), and the failure is logged once under `what`, the key the text came from.
bool parse(const std::string& text, Json::Value& value, const std::string& what = "stored record");
const Json::Value& member(const Json::Value& object, const char* name);
int toInt(const Json::Value& value, int fallback = 0);
double toDouble(const Json::Value& value, double fallback = 0.0);
bool toBool(const Json::Value& value, bool fallback = false);
std::string toText(const Json::Value& value, const std::string& fallback = "");
int memberInt(const Json::Value& object, const char* name, int fallback = 0);
bool memberBool(const Json::Value& object, const char* name, bool fallback = false);
std::string memberText(const Json::Value& object, const char* name, const std::string& fallback = "");
// The text parsed as an object; anything else (a parse error included) gives an empty object.
Json::Value objectFromText(const std::string& text);
}  // namespace safeJson
