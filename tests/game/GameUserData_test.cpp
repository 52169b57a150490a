// The profile: cup and age rules, the saving setters and what they post, the login reply, the
// end of a run and its answer, the small records, and a profile that survives a restart or a
// damaged store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/StoreKey.h"
#include "ProfileTestSupport.h"

using namespace engine;
using profile_test::loadProfile;
using profile_test::Posted;
using profile_test::tableText;

namespace {

// The fixture gives each test a profile loaded from the store and records what is posted and
// logged. Tests change m_user and then compare three views of it: the members in memory, the
// records in the store and the posted syncs. Loading a second profile shows what a restart would
// read.
class Profile : public profile_test::ProfileFixture {
protected:
    // The base comes first because loading reads the store it sets up. Loading may itself post or
    // log, so both recordings are emptied afterwards and the counts in a test cover that test's
    // own calls.
    void SetUp() override {
        ProfileFixture::SetUp();
        m_user = loadProfile();
        m_posted.clear();
        m_logs.clear();
    }
    // The reverse of SetUp: the profile is released while the base fixture is still in place.
    void TearDown() override {
        m_user = RefPtr<GameUserData>();
        ProfileFixture::TearDown();
    }

    // The "vary" syncs posted, as their payloads.
    std::vector<Json::Value> varies() const {
        // Other syncs share the name "1018" and differ in their text, such as "other", "friend" or
        // "loginaward". They are left out here, so a test of those has to look at posted("1018")
        // itself.
        std::vector<Json::Value> found;
        for (const Posted& p : posted("1018"))
            if (p.text == "vary") found.push_back(p.json);
        return found;
    }

    // A returning player's login reply.
    Json::Value loginReply() {
        Json::Value reply;
        reply["code"] = 1;
        reply["new"] = false;
        // The server's time is in milliseconds, as is "nextranktime" below, which lies 90000 later
        // and so gives a countdown of 90 seconds. "lastlogintime" is in seconds.
        reply["stime"] = 1700000000000.0;
        Json::Value& user = reply["user"];
        user["id"] = 4711;
        user["account"] = "guest4711";
        user["rolename"] = "Mira";
        user["figureurl_qq"] = "http://qq/head.png";
        user["openid"] = "OPENID";
        user["exp"] = 150;
        user["age"] = 1;
        user["gold"] = 1200;
        user["diamond"] = 35;
        user["strength"] = 4;
        user["rank"] = 7;
        user["bone"] = 9;
        user["cup"] = 850;
        user["cuplevel"] = 2;
        user["techpoint"] = 3;
        user["daynum"] = 2;
        user["lastlogintime"] = 1699990000;
        user["isaward"] = true;
        user["nextranktime"] = 1700000090000.0;
        // A null entry stands ahead of the real pet on purpose: reading the list must get past it
        // and still take pet 2 at level 3.
        reply["pets"].append(Json::Value());
        Json::Value pet;
        pet["id"] = 2;
        pet["level"] = 3;
        reply["pets"].append(pet);
        Json::Value prop;
        prop["id"] = 5002;
        prop["num"] = 4;
        reply["prop"].append(prop);
        return reply;
    }

    // The profile under test. Tests that reload keep the second profile in a variable of their
    // own, so the two can be compared side by side.
    RefPtr<GameUserData> m_user;
};

// The lower bound of a level belongs to it, so the table probes both sides of each step: 299 is
// still level 0 and 300 is level 1. Below 0 the answer is -1, and from 3200 upwards it stays 5.
TEST_F(Profile, CupLevelBounds) {
    const struct {
        int cup;
        int level;
    } table[] = {{INT_MIN, -1}, {-1, -1}, {0, 0},    {299, 0},  {300, 1},  {799, 1},     {800, 2},
                 {1399, 2},     {1400, 3}, {1999, 3}, {2000, 4}, {3199, 4}, {3200, 5}, {INT_MAX, 5}};
    for (const auto& row : table) EXPECT_EQ(m_user->getCupLvByCup(row.cup), row.level) << "cup " << row.cup;
}

// The -1 without a table has to be checked before setSmallExpTable fills it. With the small table,
// age 1 begins at 100 and age 2 at 300, and experience beyond the last step stays at the last age,
// so 5000 still gives 2.
TEST_F(Profile, AgeByExpWalksTheLevelTable) {
    EXPECT_EQ(m_user->getAgeByExp(100), -1) << "no table";
    setSmallExpTable();
    const struct {
        int exp;
        int age;
    } table[] = {{-1, -1}, {0, 0}, {99, 0}, {100, 1}, {299, 1}, {300, 2}, {5000, 2}, {INT_MAX, 2}};
    for (const auto& row : table) EXPECT_EQ(m_user->getAgeByExp(row.exp), row.age) << "exp " << row.exp;
}

// A total below zero is refused as a whole instead of being cut to 0: 50 - 51 leaves 50, posts
// nothing and does not touch the stored record. Exactly 0 is allowed, as 50 - 50 shows.
TEST_F(Profile, AddExpRefusesANegativeTotal) {
    setSmallExpTable();
    m_user->addExp(50);
    m_posted.clear();
    std::string before = stored("user");
    m_user->addExp(-51);
    EXPECT_EQ(m_user->m_exp, 50);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(stored("user"), before);
    m_user->addExp(-50);
    EXPECT_EQ(m_user->m_exp, 0);
}

// A change of age posts "41011" whether it goes up or down, but m_levelUp is raised on the way up
// alone. The syncs come in a fixed order, experience first and then age.
TEST_F(Profile, AddExpPostsAnAgeChangeEitherWay) {
    setSmallExpTable();
    m_user->addExp(120);  // age 0 -> 1
    EXPECT_EQ(m_user->m_age, 1);
    EXPECT_TRUE(m_user->m_levelUp);
    ASSERT_EQ(count("41011"), 1);
    EXPECT_EQ(posted("41011")[0].object, m_user.get());
    std::vector<Json::Value> syncs = varies();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0]["exp"].asInt(), 120);
    EXPECT_EQ(syncs[1]["age"].asInt(), 1);

    m_posted.clear();
    m_user->addExp(10);  // same age
    EXPECT_EQ(count("41011"), 0);

    // The rise above left the flag set, so it is cleared by hand; otherwise the last check could
    // not tell whether the fall had set it.
    m_user->m_levelUp = false;
    m_user->addExp(-100);  // 130 -> 30: age 1 -> 0
    EXPECT_EQ(m_user->m_age, 0);
    EXPECT_EQ(count("41011"), 1);
    EXPECT_FALSE(m_user->m_levelUp);
}

// Without a table getAgeByExp answers -1. That must not reach the profile: the experience is
// added, but the age stays 4 and no change of age is announced.
TEST_F(Profile, WithoutALevelTableTheAgeIsKept) {
    m_user->m_age = 4;
    m_user->addExp(10);
    EXPECT_EQ(m_user->m_exp, 10);
    EXPECT_EQ(m_user->m_age, 4);
    EXPECT_EQ(count("41011"), 0);
}

// Unlike experience, gold and diamonds may go below zero. The overdraft is logged, yet the value
// is kept, stored and synced: 30 - 50 gives -20 in all three places.
TEST_F(Profile, GoldAndDiamondChanges) {
    m_user->m_gold = 30;
    m_user->addGold(-50, "Shop Buy Coin");
    EXPECT_EQ(m_user->m_gold, -20);
    EXPECT_TRUE(logged("gold < 0 !!!"));
    EXPECT_EQ(storedJson("user")["gold"].asInt(), -20);
    ASSERT_EQ(varies().size(), 1u);
    EXPECT_EQ(varies()[0]["gold"].asInt(), -20);
    ASSERT_EQ(count("41012"), 1);
    EXPECT_EQ(posted("41012")[0].object, m_user.get());

    // A change of 0 still sends a sync, but leaves out "41012", the post that goes with a changed
    // amount.
    m_posted.clear();
    m_user->addGold(0, "nothing");
    EXPECT_EQ(varies().size(), 1u);
    EXPECT_EQ(count("41012"), 0);

    m_posted.clear();
    m_user->m_diamond = 5;
    m_user->addDiamond(-8, "Revivie", "C01", 14, 1);
    EXPECT_EQ(m_user->m_diamond, -3);
    EXPECT_TRUE(logged("diamod < 0 !!!"));
    EXPECT_EQ(storedJson("user")["diamond"].asInt(), -3);
    // Diamonds are not sent as "vary". One "other" payload carries the new total together with a
    // record of the purchase, built from the code, id and number passed to addDiamond.
    std::vector<Posted> syncs = posted("1018");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].text, "other");
    const Json::Value& payload = syncs[0].json;
    EXPECT_EQ(payload["vary"]["diamond"].asInt(), -3);
    // The default uid "0000" is text in the profile and goes out as a number, hence 0.
    EXPECT_EQ(payload["vary"]["uid"].asInt(), 0);
    ASSERT_EQ(payload["diamondRecord"].size(), 1u);
    const Json::Value& record = payload["diamondRecord"][0];
    EXPECT_EQ(record["mark"].asString(), "insert");
    EXPECT_EQ(record["code"].asString(), "C01");
    EXPECT_EQ(record["id"].asInt(), 14);
    EXPECT_EQ(record["num"].asInt(), 1);
    // The cost is the signed change as it was passed in, so spending 8 diamonds is recorded as -8.
    EXPECT_EQ(record["cost"].asInt(), -8);
    EXPECT_EQ(count("41012"), 1);

    m_posted.clear();
    m_user->addDiamond(0, "nothing");
    EXPECT_EQ(count("1018"), 1);
    EXPECT_EQ(count("41012"), 0);
}

// Signed overflow is undefined in C++, so the sum has to be limited before it is stored. INT_MAX -
// 1 plus 10 stops at INT_MAX, and INT_MIN + 1 minus 10 stops at INT_MIN.
TEST_F(Profile, HugeAmountsSaturateInsteadOfWrapping) {
    m_user->m_gold = INT_MAX - 1;
    m_user->addGold(10, "x");
    EXPECT_EQ(m_user->m_gold, INT_MAX);
    m_user->m_diamond = INT_MIN + 1;
    m_user->addDiamond(-10, "x");
    EXPECT_EQ(m_user->m_diamond, INT_MIN);
}

// Both setters first get a valid value, so that a refused -1 can be seen to keep 5 and 6 and not
// merely a default. The recording is emptied in between, because the valid calls post.
TEST_F(Profile, BoundedSettersChangeNothingOnANegativeValue) {
    m_user->setBone(5);
    m_user->setTechpoint(6);
    m_posted.clear();
    std::string before = stored("user");
    m_user->setBone(-1);
    m_user->setTechpoint(-1);
    EXPECT_EQ(m_user->m_bone, 5);
    EXPECT_EQ(m_user->m_techPoint, 6);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(stored("user"), before);

    m_user->setStrength(9);  // no bounds
    EXPECT_EQ(m_user->m_strength, 9);
    EXPECT_EQ(varies().back()["strength"].asInt(), 9);
}

// The level follows from the cup: 1450 lies between 1400 and 2000, which is level 3. The cup is
// synced first and the level second, and both reach the server under the uid as a number.
TEST_F(Profile, SetCupSyncsTheCupAndItsLevel) {
    m_user->m_uid = "77";
    m_user->setCup(1450);
    EXPECT_EQ(m_user->m_cupLevel, 3);
    std::vector<Json::Value> syncs = varies();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0]["cup"].asInt(), 1450);
    EXPECT_EQ(syncs[0]["uid"].asInt(), 77);
    EXPECT_EQ(syncs[1]["cuplevel"].asInt(), 3);
    EXPECT_EQ(storedJson("user")["cuplevel"].asInt(), 3);

    m_posted.clear();
    m_user->setHasGetReward(true);
    ASSERT_EQ(count("1018"), 1);
    EXPECT_EQ(posted("1018")[0].text, "loginaward");
    EXPECT_TRUE(posted("1018")[0].json["award"].asBool());
    EXPECT_TRUE(storedJson("user")["isaward"].asBool());
}

// A new profile writes its small records right away but holds back "user" until a login reply has
// arrived. A later load therefore still sees a new player.
TEST_F(Profile, ANewPlayerStartsWithTheDefaults) {
    EXPECT_TRUE(m_user->m_isNewUser);
    EXPECT_EQ(m_user->m_uid, "0000");
    EXPECT_EQ(m_user->m_strength, 1);
    EXPECT_EQ(m_user->m_gold, 0);
    EXPECT_EQ(m_user->m_bigGiftIndex, 3);
    EXPECT_EQ(m_user->m_giftPackIndex, 3);
    EXPECT_TRUE(m_user->m_sceneLock2);
    EXPECT_TRUE(m_user->m_sceneLock3);
    EXPECT_TRUE(stored("user").empty()) << "the profile is stored from the first login reply on";
    EXPECT_EQ(storedJson("lockConfig")["lock2"].asBool(), true);
    EXPECT_EQ(storedJson("FRIEND_JINGJI_TIMES"), StoreKey::defaultFriendJingjiTimes());
    EXPECT_EQ(storedJson("GUIDE_RECORD_NEW"), StoreKey::defaultGuideRecord());
    EXPECT_FALSE(stored("COLLECTS").empty());
    // The record exists but holds JSON null, which is why the check above looks at the raw text:
    // parsed, it could not be told from a missing record.
    EXPECT_TRUE(storedJson("COLLECTS").isNull());
}

// Everything a saved profile holds comes back in a fresh one reading the same store file.
TEST_F(Profile, ASavedProfileReloadsFieldByField) {
    // The login reply fills most members, and the assignments below add password, key and age.
    // Writing to a member directly does not store it, so the explicit save must come after them.
    m_user->updateServerData(Tools::getInstance()->JsonToString(loginReply()));
    GameUserData& a = *m_user;
    a.m_password = "pa55";
    a.m_md5Key = "k3y";
    // 25 is picked to fall between the two scene locks, which open at 20 and 40, so the reloaded
    // profile must get one open and one closed.
    a.m_age = 25;
    a.saveNativeUserData();

    // Reopening makes the store read its file again, so what the second profile finds has really
    // been written out.
    reopenStore();
    RefPtr<GameUserData> reloaded = loadProfile();
    GameUserData& b = *reloaded;
    EXPECT_FALSE(b.m_isNewUser);
    EXPECT_EQ(b.m_uid, a.m_uid);
    EXPECT_EQ(b.m_password, "pa55");
    EXPECT_EQ(b.m_md5Key, "k3y");
    EXPECT_EQ(b.m_account, a.m_account);
    EXPECT_EQ(b.m_roleName, a.m_roleName);
    EXPECT_EQ(b.m_figureUrlQQ, a.m_figureUrlQQ);
    EXPECT_EQ(b.m_openId, a.m_openId);
    EXPECT_EQ(b.m_exp, a.m_exp);
    EXPECT_EQ(b.m_age, a.m_age);
    EXPECT_EQ(b.m_gold, a.m_gold);
    EXPECT_EQ(b.m_diamond, a.m_diamond);
    EXPECT_EQ(b.m_strength, a.m_strength);
    EXPECT_EQ(b.m_rank, a.m_rank);
    EXPECT_EQ(b.m_bone, a.m_bone);
    EXPECT_EQ(b.m_cup, a.m_cup);
    EXPECT_EQ(b.m_cupLevel, a.m_cupLevel);
    EXPECT_EQ(b.m_techPoint, a.m_techPoint);
    EXPECT_EQ(b.m_lastLoginTime, a.m_lastLoginTime);
    EXPECT_EQ(b.m_dayNum, a.m_dayNum);
    EXPECT_EQ(b.m_isAward, a.m_isAward);
    EXPECT_EQ(b.m_pets->getLVById(2), 3);
    EXPECT_EQ(b.m_props->getNumById(5002), 4);
    // The reply named neither piece 10 nor tech 5010. They still read 0 because the login adds
    // default records for them, and these are reloaded as well.
    EXPECT_EQ(b.m_pieces->getPieceById(10), 0);
    EXPECT_EQ(b.m_techs->getLVById(5010), 0);
    // Age 25 opens scene 2 but not scene 3.
    EXPECT_FALSE(b.m_sceneLock2);
    EXPECT_TRUE(b.m_sceneLock3);
}

// Gains and spending between two logins live in the store, not only in memory.
TEST_F(Profile, ARestartBeforeTheNextLoginKeepsWhatWasEarnedAndSpent) {
    // No test line calls saveNativeUserData here, so each of the calls below must store its own
    // change. The reply starts the player with 9 bones, 1200 gold, pet 2 at level 3 and four of
    // prop 5002.
    m_user->updateServerData(Tools::getInstance()->JsonToString(loginReply()));
    // The bones of a run are taken from ZelqData, not from an argument of syncResult, so the
    // number must be set before the call.
    ZelqData::getInstance()->setPlayerBoneNum(4);
    m_user->syncResult(0, 0, 100, 0, 0);             // the run: 4 bones, 100 gold
    m_user->m_pieces->updateById(6, 3);              // fragments picked up in the run
    m_user->setBone(m_user->m_bone - 5);             // a pet level paid in bones...
    m_user->m_pieces->updateById(6, 1);              // ...and fragments
    m_user->m_pets->updatePets(2, 4);
    m_user->m_props->addPropById(5002, -1, "use");

    reopenStore();
    RefPtr<GameUserData> restarted = loadProfile();
    EXPECT_EQ(restarted->m_bone, 9 + 4 - 5);
    EXPECT_EQ(restarted->m_gold, 1300);
    // updateById sets an amount and does not add to it: 3 followed by 1 leaves 1, not 4.
    // addPropById does add, so 4 and -1 make 3.
    EXPECT_EQ(restarted->m_pieces->getPieceById(6), 1);
    EXPECT_EQ(restarted->m_pets->getLVById(2), 4);
    EXPECT_EQ(restarted->m_props->getNumById(5002), 3);
}

TEST_F(Profile, CredentialsAreNotStoredInClearText) {
    m_user->m_password = "secret-password";
    m_user->m_md5Key = "secret-md5";
    m_user->saveNativeUserData();
    // The search runs over the whole stored text, not just the password field, so a copy under
    // another key would be found too. The last check rules out that the password was simply
    // dropped.
    const std::string record = stored("user");
    EXPECT_EQ(record.find("secret-password"), std::string::npos);
    EXPECT_EQ(record.find("secret-md5"), std::string::npos);
    EXPECT_NE(storedJson("user")["password"].asString(), "");

    // A record written in clear text before is still read.
    Json::Value old = storedJson("user");
    old["password"] = "plain";
    old["md5key"] = "plainkey";
    // The record keeps its other members and gets two unsealed values, which have no "enc2:" in
    // front. Loading must take such values as they are.
    store("user", Tools::getInstance()->JsonToString(old));
    RefPtr<GameUserData> reloaded = loadProfile();
    EXPECT_EQ(reloaded->m_password, "plain");
    EXPECT_EQ(reloaded->m_md5Key, "plainkey");

    // ...and sealed again at once.
    EXPECT_EQ(storedJson("user")["password"].asString().rfind("enc2:", 0), 0u) << stored("user");
    EXPECT_EQ(loadProfile()->m_password, "plain");
}

// A credential that cannot be read (key deleted, replaced or not a file, record tampered with)
// never locks the player out: one log line, the record kept aside, and a new guest.
TEST_F(Profile, UnreadableCredentialsGiveANewGuestAndKeepTheRecordAside) {
    const std::string keyFile = m_dir + "/data/credentials.key";
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"key deleted", [&] { ASSERT_EQ(::remove(keyFile.c_str()), 0); }},
        {"key replaced", [&] { std::ofstream(keyFile) << std::string(64, 'b'); }},
        {"key is a directory",
         [&] {
             ASSERT_EQ(::remove(keyFile.c_str()), 0);
             ASSERT_EQ(::mkdir(keyFile.c_str(), 0700), 0);
         }},
        {"record tampered with",
         [&] {
             // Index 10 lies behind the five characters of "enc2:", so the change hits the sealed
             // data and not the marker. Choosing '1' for a '0' and '0' for anything else makes
             // sure the character really differs and is still a valid hex digit.
             Json::Value user = storedJson("user");
             std::string sealed = user["password"].asString();
             sealed[10] = sealed[10] == '0' ? '1' : '0';
             user["password"] = sealed;
             store("user", Tools::getInstance()->JsonToString(user));
         }},
    };
    // Every kind of damage runs twice, because a key held in memory might hide that its file was
    // lost or replaced. The outcome must be the same in both rounds.
    for (bool settled : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (settled ? ", after the key was kept in memory" : ""));
        // remove_all takes a file, a directory or nothing at all, which matters because one of the
        // cases puts a directory in the key's place. The save below then starts from a missing key
        // and creates one.
        std::filesystem::remove_all(keyFile);
        m_user->m_uid = "77";
        m_user->m_password = "secret-password";
        m_user->saveNativeUserData();
        if (settled) {
            // A key file not written for a while is kept in memory by the next save.
            const struct timespec past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, keyFile.c_str(), past, 0), 0);
            m_user->saveNativeUserData();
        }
        c.damage();
        // Copied after the damage, since the tampering case rewrites the record. What is kept
        // aside must equal the record as the load found it.
        const std::string record = stored("user");
        m_logs.clear();
        RefPtr<GameUserData> reloaded = loadProfile();
        EXPECT_TRUE(reloaded->m_isNewUser);
        EXPECT_EQ(reloaded->m_uid, "0000");
        EXPECT_EQ(stored("user_unreadable"), record);
        EXPECT_EQ(stored("user"), "");
        EXPECT_EQ(m_logs.size(), 1u);
        // The new guest's credentials are kept again (under a new key where the old one was lost).
        std::filesystem::remove_all(keyFile);
        // The guest must be able to go on from here: a save with no key file present has to make a
        // new key, and the next load has to read the password back with it.
        reloaded->m_password = "new-password";
        reloaded->saveNativeUserData();
        EXPECT_EQ(loadProfile()->m_password, "new-password");
    }
}

// A record sealed by the earlier build (ChaCha20, counter from 1, check word "KRV1") under its key.
TEST_F(Profile, CredentialsOfTheEarlierCipherAreReadOnceAndSealedAgain) {
    // The key file holds the key as hex text and has to be there before the profile loads. The
    // gold in the record shows that the rest of it is kept, not just the credentials.
    std::ofstream(m_dir + "/data/credentials.key") << "010b05c198d5c544791ab0ea7e5a1cd9e071e2367a4fc559770c6735369a3392";
    Json::Value user(Json::objectValue);
    user["uid"] = "21";
    user["password"] = "enc1:a0a1a2a3a4a5a6a7a8a9aaabfa473e94922227147bc807edd63b75f6e070b4";
    user["md5key"] = "enc1:a0a1a2a3a4a5a6a7a8a9aaabfa473e94922227097e8e1fffc00243eb83";
    user["gold"] = 340;
    store("user", Tools::getInstance()->JsonToString(user));
    RefPtr<GameUserData> profile = loadProfile();
    EXPECT_EQ(profile->m_password, "legacy-password");
    EXPECT_EQ(profile->m_md5Key, "legacy-md5key");
    EXPECT_EQ(profile->m_gold, 340);
    // Read after the load and without a save of the test's own: loading moves both values to the
    // "enc2:" form. The final load then goes through the new form instead of the old one.
    const Json::Value rewritten = storedJson("user");
    EXPECT_EQ(rewritten["password"].asString().rfind("enc2:", 0), 0u);
    EXPECT_EQ(rewritten["md5key"].asString().rfind("enc2:", 0), 0u);
    EXPECT_EQ(loadProfile()->m_password, "legacy-password");
}

// Members of the wrong type read as absent: a profile, never a crash.
TEST_F(Profile, AUserRecordWithWrongMemberTypesStillLoads) {
    // A record that parses to an object counts as an existing player even if hardly a member is
    // usable, hence m_isNewUser is false. The 1e300 is far outside any integer type, where a plain
    // C++ conversion would be undefined.
    store("user", R"({"uid": {"a": 1}, "password": [1], "md5key": 5, "gold": "many", "exp": [], "isaward": {},
                      "rolename": 3, "openid": null, "lastlogintime": 1e300})");
    RefPtr<GameUserData> profile = loadProfile();
    EXPECT_FALSE(profile->m_isNewUser);
    EXPECT_EQ(profile->m_gold, 0);
    EXPECT_EQ(profile->m_password, "");
}

TEST_F(Profile, ADamagedRecordGivesAFreshProfile) {
    // The first text is cut off, but the other three are valid JSON. Anything except an object
    // counts as unreadable and gives a new player, along with the log line.
    for (const char* text : {"{\"uid\":", "[1,2,3]", "\"user\"", "17"}) {
        SCOPED_TRACE(text);
        store("user", text);
        m_logs.clear();
        RefPtr<GameUserData> fresh = loadProfile();
        EXPECT_TRUE(fresh->m_isNewUser);
        EXPECT_EQ(fresh->m_uid, "0000");
        EXPECT_EQ(fresh->m_strength, 1);
        EXPECT_TRUE(logged("\"user\" record is unreadable"));
    }
    // Members of the wrong type read as 0 or empty rather than failing.
    store("user", "{\"uid\":12,\"gold\":\"250\",\"diamond\":[1],\"age\":{\"a\":1},\"isaward\":\"yes\",\"rolename\":7}");
    RefPtr<GameUserData> odd = loadProfile();
    EXPECT_FALSE(odd->m_isNewUser);
    EXPECT_EQ(odd->m_uid, "12");
    EXPECT_EQ(odd->m_gold, 250);
    EXPECT_EQ(odd->m_diamond, 0);
    EXPECT_EQ(odd->m_age, 0);
    EXPECT_FALSE(odd->m_isAward);
    EXPECT_EQ(odd->m_roleName, "7");
}

TEST_F(Profile, DamagedSmallRecordsNeverFail) {
    // The texts are damaged before the profile loads, so both the load and the later getters meet
    // them. Each getter must give its default, and each save must replace the broken record with
    // one that can be read back.
    for (const char* key : {"lockConfig", "FRIEND_JINGJI_TIMES", "GUIDE_RECORD_NEW", "COLLECTS", "cur_pet"}) store(key, "{oops");
    RefPtr<GameUserData> user = loadProfile();
    EXPECT_TRUE(user->m_sceneLock2);
    EXPECT_TRUE(storedJson("lockConfig").isObject()) << "unreadable locks are written back";
    EXPECT_EQ(user->getFrinedJingjiTimes(0), 0);
    user->saveFrinedJingjiTimes(0, 2);
    EXPECT_EQ(user->getFrinedJingjiTimes(0), 2);
    EXPECT_EQ(user->getGuide("sky"), 0);
    user->saveGuide("sky");
    EXPECT_EQ(user->getGuide("sky"), 1);
    EXPECT_FALSE(user->getCollect(3));
    user->saveCollect(3);
    EXPECT_TRUE(user->getCollect(3));
    // Both start at 0, so the 1 and 4 expected below can only come from the call, which hands its
    // answer back through these two references.
    int land = 0, water = 0;
    user->getCurrentPetInfo(0, land, water);
    EXPECT_EQ(land, 1);
    EXPECT_EQ(water, 4);
}

TEST_F(Profile, LoginReplyRefreshesTheProfile) {
    // The flag has to be set before the reply is handled, because it decides whether the QQ
    // picture and open id are taken over. The next test leaves it off and sees both cleared.
    ZelqData::getInstance()->setIsLoginbyQQ(true);
    m_user->updateServerData(Tools::getInstance()->JsonToString(loginReply()));
    EXPECT_FALSE(m_user->m_isNewUser);
    EXPECT_EQ(m_user->m_uid, "4711");
    EXPECT_EQ(m_user->m_roleName, "Mira");
    EXPECT_EQ(m_user->m_figureUrlQQ, "http://qq/head.png");
    EXPECT_EQ(m_user->m_openId, "OPENID");
    EXPECT_EQ(m_user->m_gold, 1200);
    EXPECT_EQ(m_user->m_cupLevel, 2);
    EXPECT_TRUE(m_user->m_isAward);
    EXPECT_EQ(m_user->m_rankCountdown, 90);
    // The server's milliseconds are kept as seconds: 1700000000000 becomes 1700000000.
    EXPECT_EQ(m_user->m_serverSeconds, 1700000000);
    EXPECT_EQ(m_user->m_pets->getLVById(2), 3);
    EXPECT_EQ(m_user->m_pets->getLVById(1), 0) << "the default pets are added";
    EXPECT_EQ(m_user->m_pets->getLVById(4), 0);
    EXPECT_EQ(m_user->m_props->getNumById(5002), 4);
    EXPECT_EQ(m_user->m_strength, 4) << "a returning player keeps the server's stamina";
    // Saved whole, then "1005" and the message-list request, in that order.
    EXPECT_EQ(storedJson("user")["uid"].asString(), "4711");
    EXPECT_EQ(storedJson("pets").size(), m_user->m_pets->m_list.size());
    // The size is unsigned, so without this assert "size() - 2" would wrap on a shorter list and
    // index far outside it.
    ASSERT_GE(m_posted.size(), 2u);
    EXPECT_EQ(m_posted[m_posted.size() - 2].name, "1005");
    EXPECT_EQ(m_posted.back().name, "1030");
    auto* request = dynamic_cast<EventData*>(m_posted.back().object);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_param1, 0);
}

TEST_F(Profile, LoginReplyEdgeCases) {
    // Guest login: the QQ identity is cleared; no name gives "no_name"; the countdown never
    // goes below 0.
    Json::Value reply = loginReply();
    reply["user"].removeMember("rolename");
    // This is 1000 seconds before the reply's own time, so the difference would be -1000 and has
    // to come out as 0.
    reply["user"]["nextranktime"] = 1699999000000.0;
    // A leftover value from an earlier login, set so that the clearing can be seen; an empty start
    // would pass without it.
    m_user->m_figureUrlQQ = "old";
    m_user->updateServerData(Tools::getInstance()->JsonToString(reply));
    EXPECT_EQ(m_user->m_roleName, "no_name");
    EXPECT_EQ(m_user->m_figureUrlQQ, "");
    EXPECT_EQ(m_user->m_openId, "");
    EXPECT_EQ(m_user->m_rankCountdown, 0);

    // A null name counts as missing and gives "no_name", but an empty text is a name the server
    // did send and is kept as it is.
    reply["user"]["rolename"] = Json::Value();
    m_user->updateServerData(Tools::getInstance()->JsonToString(reply));
    EXPECT_EQ(m_user->m_roleName, "no_name");
    reply["user"]["rolename"] = "";
    m_user->updateServerData(Tools::getInstance()->JsonToString(reply));
    EXPECT_EQ(m_user->m_roleName, "");

    // A new player takes the credentials and five stamina points.
    m_posted.clear();
    // The same reply marked as new changes its meaning: the credentials are taken from it, and the
    // 5 stamina points replace the 4 it carries. The new value must also be synced, at whatever
    // place among the "vary" posts.
    reply["new"] = true;
    reply["md5key"] = "MD5";
    reply["user"]["password"] = "PW";
    m_user->updateServerData(Tools::getInstance()->JsonToString(reply));
    EXPECT_TRUE(m_user->m_isNewUser);
    EXPECT_EQ(m_user->m_md5Key, "MD5");
    EXPECT_EQ(m_user->m_password, "PW");
    EXPECT_EQ(m_user->m_strength, 5);
    bool strengthSynced = false;
    for (const Json::Value& sync : varies()) strengthSynced = strengthSynced || sync["strength"].asInt() == 5;
    EXPECT_TRUE(strengthSynced);
}

// A new player's first login stores the profile with its stamina and every default record the
// reply adds to the lists, as a restart reads them.
TEST_F(Profile, ANewPlayersLoginReplyStoresTheDefaultRecords) {
    Json::Value reply = loginReply();
    reply["new"] = true;
    // With these lists gone, the records found in the store can only be the defaults that handling
    // the reply adds.
    reply.removeMember("pets");
    reply.removeMember("piece");
    reply.removeMember("techs");
    m_user->updateServerData(Tools::getInstance()->JsonToString(reply));
    EXPECT_EQ(storedJson(StoreKey::USER)["strength"].asInt(), 5);
    const struct {
        const char* key;
        std::vector<int> ids;
    } lists[] = {
        {StoreKey::PETS, {1, 4}},
        {StoreKey::PIECE, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {StoreKey::TECHS, {5002, 5005, 5007, 5008, 5009, 5010}},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.key);
        std::vector<int> ids;
        // The ids are read from the store and not from memory, in stored order, so the comparison
        // also fixes the order of the default records.
        for (const Json::Value& record : storedJson(list.key)) ids.push_back(record["id"].asInt());
        EXPECT_EQ(ids, list.ids);
    }
}

// A reply counts when it holds a "user" object. Empty text, null, an array, a missing or numeric
// "user" and plain garbage must leave memory and store alone and post nothing, so a failed login
// does not wipe the known player.
TEST_F(Profile, LoginReplyWithoutAPlayerKeepsTheProfile) {
    m_user->updateServerData(Tools::getInstance()->JsonToString(loginReply()));
    m_posted.clear();
    for (const char* text : {"", "null", "[]", "{\"code\":1}", "{\"user\":5}", "garbage"}) {
        SCOPED_TRACE(text);
        m_user->updateServerData(text);
        EXPECT_EQ(m_user->m_uid, "4711");
        EXPECT_EQ(m_user->m_gold, 1200);
    }
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(storedJson("user")["gold"].asInt(), 1200);
}

TEST_F(Profile, ALoginReplyWithoutPetsStillGivesTheDefaultPets) {
    Json::Value reply = loginReply();
    reply.removeMember("pets");
    m_user->updateServerData(Tools::getInstance()->JsonToString(reply));
    EXPECT_EQ(m_user->m_pets->getLVById(1), 0);
    EXPECT_EQ(m_user->m_pets->getLVById(4), 0);
    // -1 means the pet is not owned, whereas 0 is an owned pet at its first level. This tells the
    // two defaults apart from pet 2, which came with the removed list.
    EXPECT_EQ(m_user->m_pets->getLVById(2), -1);
}

// Score, experience, gold, boss count and result are arguments; stage, distance and bones come
// from ZelqData and must be set before the call. The chapter sent is one more than the stage, so
// stage 1 gives 2.
TEST_F(Profile, RunResultUpload) {
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentStage(1);
    // 1234.5 has an exact binary form, so it passes from float to double unchanged and the
    // comparison below can be strict.
    data->setPlayerDistance(1234.5f);
    data->setPlayerBoneNum(6);
    m_user->m_uid = "31";
    m_user->syncRunResult(9000, 40, 300, 1, 0);
    ASSERT_EQ(count("1008"), 1);
    Json::Value payload = posted("1008")[0].json;
    EXPECT_EQ(payload["type"].asInt(), 0);
    EXPECT_FALSE(payload.isMember("muid")) << "a normal run names no rival";
    EXPECT_EQ(payload["uid"].asInt(), 31);
    EXPECT_EQ(payload["chapterid"].asInt(), 2);
    EXPECT_DOUBLE_EQ(payload["distance"].asDouble(), 1234.5);
    EXPECT_EQ(payload["score"].asInt(), 9000);
    EXPECT_EQ(payload["exp"].asInt(), 40);
    EXPECT_EQ(payload["gold"].asInt(), 300);
    EXPECT_EQ(payload["piece"].asInt(), 0);
    EXPECT_EQ(payload["bone"].asInt(), 6);
    EXPECT_EQ(payload["bosscount"].asInt(), 1);
    EXPECT_EQ(payload["result"].asInt(), 0);
}

// The code packs two numbers: the low two bits choose the list and the rest the entry in it. (2 <<
// 2) | 1 is 9, which is entry 2 of list 1 and so uid 22. Type 1 looks in the match lists and type
// 2 in the friend rankings.
TEST_F(Profile, TheRivalIsNamedByTheChallengeCode) {
    ZelqData* data = ZelqData::getInstance();
    // The second argument says what is received, 1 for a match list and 0 for a friend ranking.
    // Each call adds one more list, so the first one here is list 0 and the second is list 1.
    m_user->updateDataFromServer("[{\"uid\":10},{\"uid\":11}]", 1);
    m_user->updateDataFromServer("[{\"uid\":20},{\"uid\":21},{\"uid\":22}]", 1);
    m_user->updateDataFromServer("{\"score\":5,\"ranklist\":[{\"uid\":30},{\"uid\":31}]}", 0);
    const struct {
        int type;
        int code;
        int muid;
    } table[] = {
        {1, (1 << 2) | 0, 11}, {1, (2 << 2) | 1, 22}, {2, (1 << 2) | 0, 31},
        // Lists or entries that were never received name nobody.
        {1, (5 << 2) | 1, 0},  {1, 3, 0},             {2, (0 << 2) | 2, 0}, {1, -1, 0},
    };
    for (const auto& row : table) {
        m_posted.clear();
        data->setRunType(row.type);
        data->setChallengeUid(row.code);
        m_user->syncRunResult(1, 1, 1, 0, 1);
        ASSERT_EQ(count("1008"), 1);
        EXPECT_EQ(posted("1008")[0].json["muid"].asInt(), row.muid) << "type " << row.type << " code " << row.code;
    }
}

// The totals are worked out from the values set here: 90 + 20 experience passes 100 and gives age
// 1, 50 - 80 cups stops at 0, 1 + 2 tech points make 3, and the 3 bones of the run join the 2
// already owned.
TEST_F(Profile, RunEndGrantsAndSyncsTotals) {
    setSmallExpTable();
    m_user->m_exp = 90;
    m_user->m_gold = 100;
    m_user->m_cup = 50;
    m_user->m_techPoint = 1;
    m_user->m_bone = 2;
    ZelqData::getInstance()->setPlayerBoneNum(3);

    m_user->syncResult(0, 20, 250, -80, 2);

    EXPECT_EQ(m_user->m_exp, 110);
    EXPECT_EQ(m_user->m_age, 1);
    EXPECT_TRUE(m_user->m_levelUp);
    EXPECT_EQ(count("41011"), 1);
    EXPECT_EQ(m_user->m_gold, 350);
    EXPECT_EQ(count("41012"), 1);
    EXPECT_EQ(m_user->m_cup, 0) << "the cup score never drops below 0";
    EXPECT_EQ(m_user->m_cupLevel, 0);
    EXPECT_EQ(m_user->m_techPoint, 3);
    EXPECT_EQ(m_user->m_bone, 5);
    // The last "vary" carries the totals together, so the server gets values that fit each other
    // whatever smaller syncs went out before it.
    Json::Value last = varies().back();
    EXPECT_EQ(last["exp"].asInt(), 110);
    EXPECT_EQ(last["age"].asInt(), 1);
    EXPECT_EQ(last["gold"].asInt(), 350);
    EXPECT_EQ(last["bone"].asInt(), 5);
    EXPECT_EQ(last["cup"].asInt(), 0);
    EXPECT_EQ(last["cuplevel"].asInt(), 0);
    EXPECT_EQ(last["techpoint"].asInt(), 3);
    EXPECT_TRUE(last.isMember("uid"));

    // The stored record equals the profile in memory.
    Json::Value user = storedJson("user");
    EXPECT_EQ(user["exp"].asInt(), m_user->m_exp);
    EXPECT_EQ(user["age"].asInt(), m_user->m_age);
    EXPECT_EQ(user["gold"].asInt(), m_user->m_gold);
    EXPECT_EQ(user["bone"].asInt(), m_user->m_bone);
    EXPECT_EQ(user["cup"].asInt(), m_user->m_cup);
    EXPECT_EQ(user["techpoint"].asInt(), m_user->m_techPoint);

    // No gold gained, no "41012".
    m_posted.clear();
    m_user->syncResult(0, 0, 0, 10, 0);
    EXPECT_EQ(count("41012"), 0);
    EXPECT_EQ(m_user->m_cup, 10);
}

// An answer names no rival itself. The entry is found by the challenge code still held in
// ZelqData, so the code has to be set before the answer arrives. A win writes 1 into the entry's
// "result" and a loss writes 2.
TEST_F(Profile, RunResultAnswerMarksTheChallengedEntry) {
    ZelqData* data = ZelqData::getInstance();
    m_user->updateDataFromServer("[{\"uid\":10,\"result\":0},{\"uid\":11,\"result\":0}]", 1);
    m_user->updateDataFromServer("{\"ranklist\":[{\"uid\":30},{\"uid\":31}]}", 0);
    auto answer = [](const char* json) {
        EventData* record = EventData::create();
        record->m_json = json;
        return record;
    };

    // Code 4 means entry 1 of list 0. The answer goes through the notification center here, which
    // shows that the profile listens for "1009" itself; the later answers call the method
    // directly.
    data->setChallengeUid(1 << 2);
    NotificationCenter::getInstance()->postNotification("1009", answer("{\"code\":1,\"type\":1,\"win\":true}"));
    Json::Value list;
    // The lists are cached as JSON text, so the change shows after parsing them again. The
    // neighbouring entry must still be 0.
    fromString(m_user->m_matchLists[0], list);
    EXPECT_EQ(list[1]["result"].asInt(), 1);
    EXPECT_EQ(list[0]["result"].asInt(), 0);

    data->setChallengeUid(0);
    m_user->manageServerRunResult(answer("{\"type\":2,\"win\":false}"));
    Json::Value friends;
    fromString(m_user->m_friendRankLists[0], friends);
    EXPECT_EQ(friends["ranklist"][0]["result"].asInt(), 2);

    // Answers naming nothing that is cached change nothing.
    const std::vector<std::string> before = m_user->m_matchLists;
    // These name entry 9 of a list with two, a list that was not received, and a negative code.
    // Comparing the whole cached texts afterwards catches any rewriting, even one that only
    // reformats them.
    for (int code : {(9 << 2), 2, -4}) {
        data->setChallengeUid(code);
        m_user->manageServerRunResult(answer("{\"type\":1,\"win\":true}"));
    }
    m_user->manageServerRunResult(answer("{\"type\":0,\"win\":true}"));
    m_user->manageServerRunResult(answer("not json"));
    m_user->manageServerRunResult(nullptr);
    EXPECT_EQ(m_user->m_matchLists, before);
}

TEST_F(Profile, SmallRecordRules) {
    // The guide counter stops at 2 however often it is saved. "task" reads 1 without a save in
    // this test, because the default record already holds it.
    for (int i = 0; i < 3; ++i) m_user->saveGuide("sky");
    EXPECT_EQ(m_user->getGuide("sky"), 2);
    EXPECT_EQ(m_user->getGuide("task"), 1);
    EXPECT_EQ(storedJson("GUIDE_RECORD_NEW")["sky"].asInt(), 2);

    // Eleven times one stops at 10. Indexes outside the three entries, such as 5 and -1, are
    // ignored and must not make the array longer.
    for (int i = 0; i < 11; ++i) m_user->saveFrinedJingjiTimes(0, 1);
    EXPECT_EQ(m_user->getFrinedJingjiTimes(0), 10);
    EXPECT_EQ(storedJson("FRIEND_JINGJI_TIMES")[0].asInt(), 10);
    m_user->saveFrinedJingjiTimes(5, 1);
    m_user->saveFrinedJingjiTimes(-1, 1);
    EXPECT_EQ(storedJson("FRIEND_JINGJI_TIMES").size(), 3u);
    m_user->resetFrinedJingjiTimes();
    EXPECT_EQ(storedJson("FRIEND_JINGJI_TIMES"), StoreKey::defaultFriendJingjiTimes());

    m_user->saveCollect(5);
    // Item 5 is stored at index 5, and the places before it are filled with null, which reads as
    // not collected. An index past the end, such as 40, does too.
    EXPECT_EQ(stored("COLLECTS"), "[null,null,null,null,null,5]\n");
    EXPECT_TRUE(m_user->getCollect(5));
    EXPECT_FALSE(m_user->getCollect(4));
    EXPECT_FALSE(m_user->getCollect(40));
    m_user->saveCollect(-1);
    // Writing at this index would stretch the array to over a billion entries, so it has to be
    // refused. The size of 6 left from item 5 shows that neither bad index was stored.
    m_user->saveCollect(1 << 30);
    EXPECT_EQ(storedJson("COLLECTS").size(), 6u);
}

// The second argument of setCurrentPetInfo chooses the kind, 0 for land and 1 for water, and the
// third is the pet. Setting one kind keeps the other, and the choice also goes to ZelqData. A
// scene without a record, or a negative one, gives the defaults 1 and 4.
TEST_F(Profile, PetPerScene) {
    ZelqData* data = ZelqData::getInstance();
    int land = 0, water = 0;
    m_user->getCurrentPetInfo(0, land, water);
    EXPECT_EQ(land, 1);
    EXPECT_EQ(water, 4);
    EXPECT_EQ(storedJson("cur_pet")[0]["land"].asInt(), 1) << "stored at the first ask";

    m_user->setCurrentPetInfo(1, 0, 5);
    EXPECT_EQ(data->getLandPetNo(), 5);
    EXPECT_EQ(data->getWaterPetNo(), 4);
    m_user->getCurrentPetInfo(1, land, water);
    EXPECT_EQ(land, 5);
    m_user->setCurrentPetInfo(1, 1, 4);
    EXPECT_EQ(storedJson("cur_pet")[1]["water"].asInt(), 4);
    EXPECT_EQ(storedJson("cur_pet")[1]["land"].asInt(), 5);
    m_user->getCurrentPetInfo(-3, land, water);
    EXPECT_EQ(land, 1);
}

// Scene 2 opens at age 20 and scene 3 at age 40, with the bound itself included, so each is probed
// one year before and on the day. The store starts with both locked, so an open lock must come
// from the age.
TEST_F(Profile, SceneLocksFollowTheAge) {
    store("lockConfig", "{\"lock2\":true,\"lock3\":true}");
    const struct {
        int age;
        bool lock2;
        bool lock3;
    } table[] = {{19, true, true}, {20, false, true}, {39, false, true}, {40, false, false}};
    for (const auto& row : table) {
        m_user->m_age = row.age;
        m_user->initSceneLock();
        EXPECT_EQ(m_user->m_sceneLock2, row.lock2) << "age " << row.age;
        EXPECT_EQ(m_user->m_sceneLock3, row.lock3) << "age " << row.age;
    }
    EXPECT_TRUE(storedJson("lockConfig")["lock2"].asBool()) << "stored locks are only read";
}

TEST_F(Profile, FriendRequests) {
    m_user->m_uid = "8";
    // Several ids go out in one "friend" post with an entry for each, while addFriendByid sends a
    // post of its own marked "insert".
    m_user->manageFriend("delete", {3, 4});
    m_user->addFriendByid(9);
    std::vector<Posted> syncs = posted("1018");
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0].text, "friend");
    ASSERT_EQ(syncs[0].json.size(), 2u);
    EXPECT_EQ(syncs[0].json[1]["mark"].asString(), "delete");
    EXPECT_EQ(syncs[0].json[1]["fuid"].asInt(), 4);
    EXPECT_EQ(syncs[1].json[0]["mark"].asString(), "insert");
    EXPECT_EQ(syncs[1].json[0]["fuid"].asInt(), 9);
    m_user->m_rankCountdown = 2;
    // 2 - 5 would be -3; the countdown stops at 0, as it does when a login reply brings a time
    // already past.
    m_user->addRankTime(-5);
    EXPECT_EQ(m_user->m_rankCountdown, 0);
}

}  // namespace
