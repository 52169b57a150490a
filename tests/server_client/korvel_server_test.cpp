// The client against korvel-server: a guest's profile kept across sessions and a server restart,
// the start-up's list requests filling the caches in chapter order, and the answer of every
// command as the hub, the boards and the loading scene receive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/GameAchievementData.h"
#include "Base/GamePropsData.h"
#include "Base/StoreKey.h"
#include "ServerClientFixture.h"

using namespace engine;
using https_test::Heard;
using https_test::parse;

namespace {

// Drives the client through its own commands and checks what the server's answers leave behind.
// The helpers post a request, then pump the loop until the answer is recorded or the caches are
// full, so a test can read the profile and the records straight afterwards. The recorder keeps
// earlier answers, so waits for a repeated command compare against a count taken beforehand.
class KorvelServerClient : public server_client::KorvelServerTest {
protected:
    int uidNumber() { return std::stoi(user()->m_uid); }

    // A run's end as the hero reports it: the upload, answered by "1009".
    ::testing::AssertionResult finishRun(int stage, int score, int runType = 0, int challenge = 0) {
        // Stage, run type, challenge and distance reach the upload through the board, not through
        // the arguments of syncRunResult, so they must be set before that call.
        ZelqData* board = ZelqData::getInstance();
        board->setCurrentStage(stage);
        board->setRunType(runType);
        board->setChallengeUid(challenge);
        board->setPlayerDistance(640.5f);
        // Taken before the upload, so that an answer from an earlier run cannot end the wait: with
        // two "1009" already recorded, the target is 3.
        const size_t target = m_recorder->count("1009") + 1;
        user()->syncRunResult(score, 20, 100, 0, runType == 0 ? 0 : 1);
        // The run type goes back to 0 before the loop is pumped, so the answer is handled with the
        // ordinary type on the board. Stage and challenge stay as set.
        board->setRunType(0);
        if (pump([&] { return m_recorder->count("1009") >= target; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the run result was not answered";
    }
    // The start-up's requests: "1016" then "1012" for chapters 1, 2, 3.
    ::testing::AssertionResult startupLists() {
        for (int chapter = 1; chapter <= 3; ++chapter) {
            post("1016", param(chapter));
            post("1012", param(chapter));
        }
        // Only the sizes are compared, so caches that already hold three entries would satisfy
        // this without the new replies. Call it once per login.
        if (pump([&] { return user()->m_matchLists.size() == 3 && user()->m_friendRankLists.size() == 3; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the caches were not filled";
    }
    // Every reply to what was posted before has been handled once this returns.
    ::testing::AssertionResult settle() { return postAndWait("1010", param(0), "1011"); }
    // Keeps the order of the rows, so comparing two results also compares the order of the
    // opponents.
    static std::vector<int> uids(const Json::Value& rows) {
        std::vector<int> out;
        for (const Json::Value& row : rows) out.push_back(row["uid"].asInt());
        return out;
    }
};

}  // namespace

TEST_F(KorvelServerClient, AGuestGetsTheSameProfileBackInANewSessionAfterAServerRestart) {
    ASSERT_TRUE(loginNewGuest());
    const std::string uid = user()->m_uid;
    EXPECT_NE(uid, "0000");
    EXPECT_FALSE(user()->m_password.empty());
    // The starting count is read rather than assumed, so the later check holds for whatever a new
    // guest is given.
    const int props = user()->m_props->getNumById(5002);

    user()->addGold(250, "Shop Buy Coin");
    user()->m_props->addPropById(5002, 3, "Shop");
    ASSERT_TRUE(finishRun(0, 1234));
    // Read after the run is answered, so that anything the run itself changes is part of the
    // expected amount.
    const int gold = user()->m_gold;
    // The streamed text is evaluated only when the check fails, so refused()[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(refused().empty()) << refused()[0];

    restartServer();
    GameUserData* second = freshProfile();
    // Checked before any login is posted, so this uid comes from the client's own store and not
    // from a server answer.
    EXPECT_EQ(second->m_uid, uid);
    // What this launch has in memory gives way to the server's copy at login.
    second->m_gold = 0;
    second->m_props->updateServerData("[]");
    ASSERT_TRUE(postAndWait("1004", param(1), "1005"));
    EXPECT_EQ(user()->m_uid, uid);
    EXPECT_EQ(user()->m_gold, gold);
    EXPECT_EQ(user()->m_props->getNumById(5002), props + 3);
    EXPECT_FALSE(user()->m_isNewUser);
    // The login answer must also reach the stored record, not just the profile in memory.
    EXPECT_EQ(parse(KeyValueStore::getInstance()->getStringForKey(StoreKey::USER))["gold"].asInt(), gold);

    ASSERT_TRUE(postAndWait("1010", param(1), "1011"));
    EXPECT_EQ(parse(m_recorder->of("1011").back().json)["score"].asInt(), 1234);
    EXPECT_TRUE(refused().empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(KorvelServerClient, TheStartupListRequestsFillTheCachesInChapterOrder) {
    ASSERT_TRUE(loginNewGuest());
    // Each chapter's own best score tells its friend ranking apart.
    for (int stage = 0; stage < 3; ++stage) ASSERT_TRUE(finishRun(stage, (stage + 1) * 100));
    ASSERT_TRUE(startupLists());
    // Slot i belongs to chapter i + 1, which was played as stage i: slot 1 is chapter 2, with a
    // best score of 200.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parse(user()->m_friendRankLists[i])["score"].asInt(), (i + 1) * 100) << "slot " << i;
        // Asks by command name, past the client's caches, to get the list the server holds. The
        // uid is inserted without quotes, so it travels as a JSON number.
        const Json::Value stored = ask("matchUserList", https_test::parse(
            "{\"uid\":" + user()->m_uid + ",\"chapterid\":" + std::to_string(i + 1) + "}"))["matchUserListResponse"];
        ASSERT_TRUE(stored.isArray());
        EXPECT_EQ(uids(parse(user()->m_matchLists[i])), uids(stored)) << "slot " << i;
    }
    EXPECT_NE(uids(parse(user()->m_matchLists[0])), uids(parse(user()->m_matchLists[2])))
        << "the chapters' opponents must differ for the order to show";
    // While the start-up fills the caches nothing is announced. The sum is zero only if both
    // counts are.
    EXPECT_EQ(m_recorder->count("REFRESH_FRIEND_LIST") + m_recorder->count("REFRESH_CHALLENGE_LIST"), 0u);
}

TEST_F(KorvelServerClient, ConfigurationCheckDownloadsTheTablesOnlyWhenTheVersionDiffers) {
    // Version 0 differs from the server's, which is at least 1, so the tables have to come down.
    ZelqData::getInstance()->setConfigVersion(0);
    ASSERT_TRUE(postAndWait("1001", param(0), "1003"));
    EXPECT_EQ(m_recorder->count("1002"), 1u);
    KeyValueStore* store = KeyValueStore::getInstance();
    const int version = store->getIntegerForKey(StoreKey::VERSION, 0);
    EXPECT_GE(version, 1);
    EXPECT_EQ(ZelqData::getInstance()->getConfigVersion(), version);
    for (const char* table : {"role.txt", "pet.txt", "explevel.txt", "chapterRankReward.txt"})
        EXPECT_TRUE(parse(store->getStringForKey(table))["data"].isArray()) << table;

    // Now the version matches: "1003" still ends the check, while the count of "1002" stays at the
    // 1 from the first pass.
    ASSERT_TRUE(postAndWait("1001", param(version), "1003"));
    EXPECT_EQ(m_recorder->count("1002"), 1u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(KorvelServerClient, RankingAndOpponentAnswers) {
    ASSERT_TRUE(loginNewGuest());
    ASSERT_TRUE(finishRun(1, 500));
    ASSERT_TRUE(startupLists());

    ASSERT_TRUE(postAndWait("1010", param(0), "1011"));
    const Json::Value ranking = parse(m_recorder->of("1011").back().json);
    EXPECT_TRUE(ranking["ranklist"].isArray());
    EXPECT_EQ(ranking["score"].asInt(), 500);

    // Stage 1 was played, so its score of 500 belongs to chapter 2 and to slot 1. With the caches
    // already filled, the same command is now announced as a refresh.
    ASSERT_TRUE(postAndWait("1012", param(2), "REFRESH_FRIEND_LIST"));
    const Json::Value friends = parse(m_recorder->of("REFRESH_FRIEND_LIST").back().json);
    EXPECT_TRUE(friends["ranklist"].isArray());
    EXPECT_EQ(friends["score"].asInt(), 500);
    EXPECT_EQ(parse(user()->m_friendRankLists[1])["score"].asInt(), 500);

    const std::string before = user()->m_matchLists[1];
    // "1019" announces new opponents but leaves the cached list alone. It takes the "1016" below
    // to bring slot 1 in line.
    ASSERT_TRUE(postAndWait("1019", param(2), "REFRESH_CHALLENGE_LIST"));
    const Json::Value fresh = parse(m_recorder->of("REFRESH_CHALLENGE_LIST").back().json);
    ASSERT_TRUE(fresh.isArray());
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(user()->m_matchLists[1], before);

    // The uids equal those just announced by "1019", so the server has kept the new opponents and
    // does not draw again.
    ASSERT_TRUE(postAndWait("1016", param(2), "REFRESH_CHALLENGE_LIST"));
    const std::string announced = m_recorder->of("REFRESH_CHALLENGE_LIST").back().json;
    EXPECT_EQ(uids(parse(announced)), uids(fresh));
    EXPECT_EQ(parse(user()->m_matchLists[1]), parse(announced));

    // An arena challenge against the first opponent of chapter 1: the answer marks the row.
    const int rival = parse(user()->m_matchLists[0])[0u]["uid"].asInt();
    // The challenge code is the row shifted left by two, with the list slot in the low two bits.
    // Row 0 of slot 0 gives 0.
    ASSERT_TRUE(finishRun(0, 999999, 1, (0 << 2) | 0));
    const Json::Value result = parse(m_recorder->of("1009").back().json);
    EXPECT_EQ(result["type"].asInt(), 1);
    const Json::Value row = parse(user()->m_matchLists[0])[0u];
    EXPECT_EQ(row["uid"].asInt(), rival);
    // The mark follows the server's verdict, 1 for a win and 2 for a loss, so the test does not
    // depend on who wins.
    EXPECT_EQ(row["result"].asInt(), result["win"].asBool() ? 1 : 2);

    // No honour award waits: the server refuses, and the client shows its error.
    post("1014", nullptr);
    ASSERT_TRUE(pump([&] { return !boxes().empty(); }));
    EXPECT_EQ(errorText(boxes()[0]), "no honour award is waiting");
    // Comparing the whole list also proves that nothing earlier in this test was refused.
    EXPECT_EQ(refused(), std::vector<std::string>({"getRankAward"}));
}

TEST_F(KorvelServerClient, FriendMessageAndNoticeAnswers) {
    ASSERT_TRUE(loginNewGuest());
    ASSERT_TRUE(startupLists());
    // The ranking requested after adding a friend is for the current stage plus one, so stage 0
    // leads to the 1 expected in "1012" below.
    ZelqData::getInstance()->setCurrentStage(0);

    ASSERT_TRUE(postAndWait("1006", text("Runner"), "1007"));
    EXPECT_EQ(user()->m_roleName, "Runner");

    // Adding a friend asks for the stage's friend ranking again, which now lists them.
    const int rival = parse(user()->m_matchLists[0])[0u]["uid"].asInt();
    ASSERT_TRUE(postAndWait("1034", param(rival), "REFRESH_FRIEND_LIST"));
    EXPECT_EQ(m_recorder->of("1012").back().param1, 1);
    std::vector<int> listed = uids(parse(m_recorder->of("REFRESH_FRIEND_LIST").back().json)["ranklist"]);
    EXPECT_NE(std::find(listed.begin(), listed.end(), rival), listed.end());
    // The same through a friend sync: the answer's "code_friend" brings the ranking again.
    const size_t refreshes = m_recorder->count("REFRESH_FRIEND_LIST");
    user()->manageFriend("delete", {rival});
    // A refresh is already on record from adding the friend, so the wait needs one more than the
    // count taken before the delete.
    ASSERT_TRUE(pump([&] { return m_recorder->count("REFRESH_FRIEND_LIST") > refreshes; }));
    listed = uids(parse(m_recorder->of("REFRESH_FRIEND_LIST").back().json)["ranklist"]);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), rival), listed.end());

    ASSERT_TRUE(postAndWait("1024", nullptr, "1025"));
    EXPECT_TRUE(parse(m_recorder->of("1025").back().json).isArray());

    // The parameter picks the answer: 1 comes back as "1028", while 0 and 4 come back as "1029"
    // with the same number in param1.
    ASSERT_TRUE(postAndWait("1027", param(1), "1028"));
    EXPECT_TRUE(parse(m_recorder->of("1028").back().json).isArray());
    ASSERT_TRUE(postAndWait("1027", param(0), "1029"));
    EXPECT_EQ(m_recorder->of("1029").back().param1, 0);
    EXPECT_EQ(parse(m_recorder->of("1029").back().json).size(), 4u);
    ASSERT_TRUE(postAndWait("1027", param(4), "1029"));
    EXPECT_EQ(m_recorder->of("1029").back().param1, 4);
    EXPECT_TRUE(parse(m_recorder->of("1029").back().json).isArray());

    ASSERT_TRUE(postAndWait("1030", param(0), "1031"));
    const Json::Value messages = parse(user()->m_messageList);
    ASSERT_TRUE(messages.isArray());
    ASSERT_FALSE(messages.empty());
    post("1032", param(messages[0u]["id"].asInt()));
    // Nothing is awaited for "1032" itself. Its effect shows when the list is fetched again and is
    // one message shorter.
    ASSERT_TRUE(postAndWait("1030", param(0), "1031"));
    EXPECT_EQ(parse(user()->m_messageList).size(), messages.size() - 1);

    EventData* feedback = json(R"({"content":"more stages please","contacts":"runner@example.org"})");
    post("1020", feedback);
    post("1021", EventData::create());
    // No answer is awaited for "1020" or "1021", so a later request is sent and waited for before
    // checking that neither was refused.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(refused().empty()) << refused()[0];
    EXPECT_TRUE(boxes().empty());
}

TEST_F(KorvelServerClient, ActivityAnswers) {
    ASSERT_TRUE(loginNewGuest());
    https()->sendGetActivitys(nullptr);
    ASSERT_TRUE(pump([&] { return m_recorder->count("1037") == 1; }));
    const Json::Value activities = parse(m_recorder->of("1037")[0].json);
    ASSERT_TRUE(activities.isArray());
    ASSERT_FALSE(activities.empty());
    // An unfinished activity cannot be claimed: the server's error in the failure box.
    https()->sendUpdateActivitys(param(activities[0u]["aid"].asInt()));
    // The failure box is the signal to wait for here, since a refused claim is not expected to
    // bring a normal answer.
    ASSERT_TRUE(pump([&] { return !boxes().empty(); }));
    EXPECT_FALSE(errorText(boxes()[0]).empty());
    EXPECT_EQ(refused(), std::vector<std::string>({"updateUserTestActivity"}));
}
