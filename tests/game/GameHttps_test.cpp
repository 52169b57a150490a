// GameHttps reply handlers fed with replies as the HTTP client hands them over: the list caches,
// the configuration check, the failure boxes, the dropped code-5 replies, the answer
// notifications, the spinner, the avatar file and the header lines. Nothing leaves the process.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/GameAchievementData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/JavaHost.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "HttpsTestSupport.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;
using https_test::Heard;
using https_test::parse;

namespace {

using Handler = void (GameHttps::*)(HttpClient*, HttpResponse*);

// Adds reply bodies and a tip counter to the shared client environment. Each body carries a number
// chosen by the test, a score or a uid, so a test can tell from a cache slot or a notification
// which reply ended up there.
class GameHttpsReplies : public https_test::ClientEnv {
protected:
    // The code sits inside the answer object here, and the score appears both beside the list and
    // in its only row.
    std::string friendRank(int score) {
        return R"({"friendScoreRankResponse":{"code":1,"score":)" + std::to_string(score) +
               R"(,"ranklist":[{"uid":7,"rolename":"a","score":)" + std::to_string(score) + "}]}}";
    }
    // Unlike the friend ranks, the answer is the bare list itself and the code stands at the top
    // level.
    std::string matchList(int uid) {
        return R"({"code":1,"matchUserListResponse":[{"uid":)" + std::to_string(uid) + R"(,"score":10}]})";
    }
    // Tips are the scene's children at z 10000.
    int tips() const {
        // Counts every tip still in the scene, not just the newest, so callers compare with a
        // running total.
        int count = 0;
        for (Node* child : m_scene->getChildren())
            if (child->getLocalZOrder() == 10000) ++count;
        return count;
    }
};

}  // namespace

TEST_F(GameHttpsReplies, FriendRanksFillThreeSlotsInArrivalOrderThenOnlyAnnounce) {
    // The spinner is shown first, so that finding it hidden further down proves the replies hid
    // it.
    ZelqLoad::getInstance()->show();
    // The scores 100, 200 and 300 mark the chapters. These replies only fill the cache, and no
    // refresh is posted for them.
    for (int chapter = 1; chapter <= 3; ++chapter) deliver(&GameHttps::onSendFriendRank, friendRank(chapter * 100));
    ASSERT_EQ(user()->m_friendRankLists.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(parse(user()->m_friendRankLists[i])["score"].asInt(), (i + 1) * 100);
    EXPECT_EQ(m_recorder->count("REFRESH_FRIEND_LIST"), 0u);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);

    // With three slots taken, a further reply leaves the cache alone: slot 0 still holds 100, and
    // the 400 travels only in the notification.
    deliver(&GameHttps::onSendFriendRank, friendRank(400));
    EXPECT_EQ(user()->m_friendRankLists.size(), 3u);
    EXPECT_EQ(parse(user()->m_friendRankLists[0])["score"].asInt(), 100);
    const std::vector<Heard> refresh = m_recorder->of("REFRESH_FRIEND_LIST");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(parse(refresh[0].json)["score"].asInt(), 400);
}

// A refused reply (a failed transfer, or one of the wrong shape) among the first three takes its
// chapter's slot as an empty list, so slot i stays chapter i + 1; later, it changes nothing.
TEST_F(GameHttpsReplies, ARefusedListReplyTakesItsSlotEmptyAndLaterChangesNothing) {
    // Each pair is a body and whether its transfer succeeded. After the failed transfer come a
    // missing list, an object in place of the list, a list with a row that is no object, an array
    // in place of the answer, and an answer with code 0.
    const std::vector<std::pair<std::string, bool>> friendRefusals = {
        {"", false},
        {R"({"friendScoreRankResponse":{"code":1,"score":5}})", true},
        {R"({"friendScoreRankResponse":{"code":1,"ranklist":{"uid":1}}})", true},
        {R"({"friendScoreRankResponse":{"code":1,"ranklist":[{"uid":1},3]}})", true},
        {R"({"friendScoreRankResponse":[{"uid":1}]})", true},
        {R"({"friendScoreRankResponse":{"code":0,"error":"no"}})", true},
    };
    // The match answer has to be an array of objects. An object, an array with a text among its
    // rows and a text that merely looks like an array are therefore all refused.
    const std::vector<std::pair<std::string, bool>> matchRefusals = {
        {"", false},
        {R"({"matchUserListResponse":{"code":1,"list":[]}})", true},
        {R"({"matchUserListResponse":[{"uid":1},"x"]})", true},
        {R"({"matchUserListResponse":"[]"})", true},
    };
    for (const auto& [body, succeed] : friendRefusals) {
        SCOPED_TRACE(body);
        // The cache must be empty, so that the refused reply is the first to arrive and claims
        // slot 0.
        user()->m_friendRankLists.clear();
        deliver(&GameHttps::onSendFriendRank, body, succeed);
        deliver(&GameHttps::onSendFriendRank, friendRank(200));
        deliver(&GameHttps::onSendFriendRank, friendRank(300));
        ASSERT_EQ(user()->m_friendRankLists.size(), 3u);
        const Json::Value first = parse(user()->m_friendRankLists[0]);
        // The placeholder is an object with an empty ranklist, so it parses like any other cached
        // friend list.
        EXPECT_TRUE(first["ranklist"].isArray() && first["ranklist"].empty()) << user()->m_friendRankLists[0];
        EXPECT_EQ(parse(user()->m_friendRankLists[1])["score"].asInt(), 200) << "chapter 2 in slot 1";
        EXPECT_EQ(parse(user()->m_friendRankLists[2])["score"].asInt(), 300);
        // A fourth reply, refused, is not cached and not announced.
        deliver(&GameHttps::onSendFriendRank, body, succeed);
        EXPECT_EQ(user()->m_friendRankLists.size(), 3u);
    }
    for (const auto& [body, succeed] : matchRefusals) {
        SCOPED_TRACE(body);
        user()->m_matchLists.clear();
        for (int chapter = 1; chapter <= 3; ++chapter) {
            // Each request names its chapter before the reply comes in, since the reply itself
            // does not say which chapter it belongs to.
            post("1016", param(chapter));
            if (chapter == 1) deliver(&GameHttps::onSendMatchUserList, body, succeed);
            else deliver(&GameHttps::onSendMatchUserList, matchList(chapter));
        }
        ASSERT_EQ(user()->m_matchLists.size(), 3u);
        // The placeholder for a match list is a bare empty array, in keeping with the form of a
        // filled one.
        EXPECT_EQ(parse(user()->m_matchLists[0]), Json::Value(Json::arrayValue));
        EXPECT_EQ(parse(user()->m_matchLists[1])[0u]["uid"].asInt(), 2) << "chapter 2 in slot 1";
        EXPECT_EQ(parse(user()->m_matchLists[2])[0u]["uid"].asInt(), 3);
        // All slots are filled now and chapter 2 is asked for again. The refusal must not wipe its
        // list, so slot 1 still shows uid 2.
        post("1016", param(2));
        deliver(&GameHttps::onSendMatchUserList, body, succeed);
        EXPECT_EQ(parse(user()->m_matchLists[1])[0u]["uid"].asInt(), 2);
    }
    // A sum of 0 means that neither list was announced, neither while the slots filled nor after a
    // late refusal.
    EXPECT_EQ(m_recorder->count("REFRESH_FRIEND_LIST") + m_recorder->count("REFRESH_CHALLENGE_LIST"), 0u);
}

// While the cache holds fewer than three lists, replies are appended in silence. Once it is full,
// the chapter requested last picks the slot and each accepted reply is announced.
TEST_F(GameHttpsReplies, MatchListsFillThreeSlotsThenReplaceTheLastRequestedSlot) {
    for (int i = 1; i <= 3; ++i) {
        post("1016", param(i));
        deliver(&GameHttps::onSendMatchUserList, matchList(i));
    }
    ASSERT_EQ(user()->m_matchLists.size(), 3u);
    EXPECT_EQ(m_recorder->count("REFRESH_CHALLENGE_LIST"), 0u);

    // A board asks for chapter 2: the reply replaces slot 1 and is announced.
    post("1016", param(2));
    // The client keeps the slot, which is the chapter less one: chapter 2 gives 1.
    EXPECT_EQ(m_matchId, 1);
    deliver(&GameHttps::onSendMatchUserList, matchList(20));
    EXPECT_EQ(parse(user()->m_matchLists[1])[0u]["uid"].asInt(), 20);
    ASSERT_EQ(m_recorder->count("REFRESH_CHALLENGE_LIST"), 1u);
    EXPECT_EQ(parse(m_recorder->of("REFRESH_CHALLENGE_LIST")[0].json)[0u]["uid"].asInt(), 20);

    // An object answer changes nothing and posts nothing.
    deliver(&GameHttps::onSendMatchUserList, R"({"matchUserListResponse":{"code":2,"error":"x"}})");
    EXPECT_EQ(parse(user()->m_matchLists[1])[0u]["uid"].asInt(), 20);
    EXPECT_EQ(m_recorder->count("REFRESH_CHALLENGE_LIST"), 1u);

    // Chapters 1 and 3 in flight: both replies land in the last request's slot.
    post("1016", param(1));
    // The client remembers a single slot, so this request overwrites the one before it. The list
    // with uid 31 goes to slot 2 and is replaced there by 33, while slot 0 keeps uid 1. Both
    // replies are announced, which takes the count from 1 to 3.
    post("1016", param(3));
    deliver(&GameHttps::onSendMatchUserList, matchList(31));
    deliver(&GameHttps::onSendMatchUserList, matchList(33));
    EXPECT_EQ(parse(user()->m_matchLists[0])[0u]["uid"].asInt(), 1);
    EXPECT_EQ(parse(user()->m_matchLists[2])[0u]["uid"].asInt(), 33);
    EXPECT_EQ(m_recorder->count("REFRESH_CHALLENGE_LIST"), 3u);

    // A chapter outside 1-3 names no slot: nothing changes.
    for (int chapter : {0, 4, -7, INT_MIN}) {
        // INT_MIN belongs to the set because taking 1 from it overflows an int, so the range has
        // to be settled without relying on that subtraction.
        post("1016", param(chapter));
        deliver(&GameHttps::onSendMatchUserList, matchList(99));
    }
    for (const std::string& entry : user()->m_matchLists) EXPECT_NE(parse(entry)[0u]["uid"].asInt(), 99);
    EXPECT_EQ(m_recorder->count("REFRESH_CHALLENGE_LIST"), 3u);
}

TEST_F(GameHttpsReplies, ConfigCheckComparesTheServerVersionWithTheStoredOne) {
    // The stored version is 4. A reply with 4 posts 1003 without an object, and a reply with 5
    // posts 1002 with one.
    ZelqData::getInstance()->setConfigVersion(4);
    deliver(&GameHttps::onCheckVersion, R"({"checkDataVersionResponse":{"code":1,"version":4}})");
    ASSERT_EQ(m_recorder->count("1003"), 1u);
    EXPECT_FALSE(m_recorder->of("1003")[0].hasObject);
    EXPECT_EQ(m_recorder->count("1002"), 0u);

    // This answer has no code at all and still counts as valid: a missing code alone is no error
    // here.
    deliver(&GameHttps::onCheckVersion, R"({"checkDataVersionResponse":{"version":5}})");
    ASSERT_EQ(m_recorder->count("1002"), 1u);
    EXPECT_TRUE(m_recorder->of("1002")[0].hasObject);
    EXPECT_EQ(m_recorder->count("1003"), 1u);
}

TEST_F(GameHttpsReplies, ConfigCheckWithoutAVersionOrWithAnErrorRestartsTheCheck) {
    // A fresh install stores version 0: a reply that reads as 0 must not pass for "current".
    ZelqData::getInstance()->setConfigVersion(0);
    // Read leniently, these bodies would give version 0 or nothing. They cover an empty and an
    // unreadable body, an error without an answer object, an answer without a version, an error
    // code beside a version of 0, a version given as text, and an array in place of the answer.
    const std::vector<std::string> bodies = {
        "",
        "not json",
        R"({"error":"bad request","code":0})",
        R"({"checkDataVersionResponse":{"code":1}})",
        R"({"checkDataVersionResponse":{"code":0,"error":"down","version":0}})",
        R"({"checkDataVersionResponse":{"code":1,"version":"0"}})",
        R"({"checkDataVersionResponse":[0]})",
    };
    for (const std::string& body : bodies) {
        // The boxes pile up over the loop, so each body is measured against the count before it
        // and the newest box is taken from the back.
        const size_t before = boxes().size();
        deliver(&GameHttps::onCheckVersion, body);
        ASSERT_EQ(boxes().size(), before + 1) << body;
        CommonDialog* box = boxes().back();
        EXPECT_EQ(boxText(box), language("delay_msg")) << body;
        EXPECT_EQ(box->m_okCallBack.getTarget(), https()) << body;
    }
    // Neither outcome of the version check may be posted, and the restart waits for the player's
    // tap.
    EXPECT_EQ(m_recorder->count("1003") + m_recorder->count("1002"), 0u);

    // The box on top takes the tap.
    tapOnlyButton(boxes().back());
    // Seven boxes are open, yet one tap restarts the check once.
    EXPECT_EQ(m_recorder->count("1040"), 1u);
}

TEST_F(GameHttpsReplies, AFailedTransferBoxRestartsOnlyAfterTheConfigurationCommands) {
    struct Case {
        Handler handler;
        bool restarts;
    };
    // The flag says whether the box's button is wired to a restart. Only the version check and the
    // table download have it, and for the other commands the box merely closes.
    const std::vector<Case> cases = {
        {&GameHttps::onCheckVersion, true},          {&GameHttps::onSendGetConigData, true},
        {&GameHttps::onSendLoginAndRegister, false}, {&GameHttps::onSyncBack, false},
        {&GameHttps::onSendRunResult, false},        {&GameHttps::onSendMatchUserList, false},
        {&GameHttps::onSendAddFriend, false},        {&GameHttps::onSendGetAcvitys, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ZelqLoad::getInstance()->show();
        deliver(cases[i].handler, "", false);
        // No box is closed in this loop, so case i leaves i + 1 of them open.
        ASSERT_EQ(boxes().size(), i + 1) << "case " << i;
        CommonDialog* box = boxes().back();
        EXPECT_EQ(boxText(box), language("delay_msg"));
        EXPECT_EQ(box->m_okCallBack.isSet(), cases[i].restarts) << "case " << i;
        EXPECT_FALSE(ZelqLoad::getInstance()->m_shown) << "case " << i;
    }
    // The notice and message lists fail without a word.
    deliver(&GameHttps::onSendGetGameNotice, "", false, "0");
    deliver(&GameHttps::onSendMessageCenter, "", false);
    // The count stays at one box for each case above, so these two failures opened none.
    EXPECT_EQ(boxes().size(), cases.size());

    // Tapped from the top down, only the boxes of the configuration commands restart the check.
    size_t restarts = 0;
    // The loop counts an unsigned index down from the last case to 0. Case 0 lies at the bottom of
    // the pile, so the count of restarts stays 0 down to case 2, becomes 1 at case 1 and 2 at case
    // 0.
    for (size_t i = cases.size(); i-- > 0;) {
        tapOnlyButton(boxes().back());
        // The tapped box gets two frames to leave the scene before the boxes are counted.
        harness().step(2);
        if (cases[i].restarts) ++restarts;
        EXPECT_EQ(m_recorder->count("1040"), restarts) << "case " << i;
        EXPECT_EQ(boxes().size(), i);
    }
}

TEST_F(GameHttpsReplies, TableDownloadStoresOnlyKnownTableNames) {
    KeyValueStore* store = KeyValueStore::getInstance();
    // The file list below also names "user", so the profile is noted here to prove that the
    // download left it as it was.
    const std::string profileBefore = store->getStringForKey(StoreKey::USER);
    // The key starts out empty, so any text found under it afterwards could only come from the
    // download.
    store->setStringForKey("CURRENT_ROLE_ID", "");
    deliver(&GameHttps::onSendGetConigData, R"({"updateDataResponse":{"version":7,"fileList":{
        "role.txt":{"columns":["id","name"],"data":[[1,"r"]]},
        "chapterRankReward.txt":{"columns":["id"],"data":[[1]]},
        "user":{"columns":["id"],"data":[[1]]},
        "CURRENT_ROLE_ID":{"columns":[],"data":[]},
        "../role.txt":{"columns":[],"data":[]},
        "pet.txt":"not a table"}}})");
    // The cell was sent as a JSON text, and row 0, column 1 of the stored table gives it back.
    EXPECT_EQ(parse(store->getStringForKey("role.txt"))["data"][0u][1u].asString(), "r");
    EXPECT_FALSE(store->getStringForKey("chapterRankReward.txt").empty());
    EXPECT_EQ(store->getStringForKey(StoreKey::USER), profileBefore);
    EXPECT_EQ(store->getStringForKey("CURRENT_ROLE_ID"), "");
    EXPECT_EQ(store->getStringForKey("../role.txt"), "");
    // The name pet.txt is a known one, but its value is a text and not a table, so nothing is
    // stored for it.
    EXPECT_EQ(store->getStringForKey("pet.txt"), "");
    // Skipped entries do not hold up the rest: the new version reaches both the store and the
    // running game, and 1003 is posted.
    EXPECT_EQ(store->getIntegerForKey(StoreKey::VERSION, 0), 7);
    EXPECT_EQ(ZelqData::getInstance()->getConfigVersion(), 7);
    EXPECT_EQ(m_recorder->count("1003"), 1u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(GameHttpsReplies, TableDownloadWithoutVersionOrTablesRestartsTheCheck) {
    KeyValueStore* store = KeyValueStore::getInstance();
    // Version 3 is the mark to watch. Two of the bodies offer version 9, and neither may replace
    // it.
    store->setIntegerForKey(StoreKey::VERSION, 3);
    for (const char* body : {R"({"updateDataResponse":{"version":9}})",
                             R"({"updateDataResponse":{"fileList":{"role.txt":{"columns":[],"data":[]}}}})",
                             R"({"updateDataResponse":{"code":0,"error":"x","version":9,"fileList":{}}})", ""}) {
        deliver(&GameHttps::onSendGetConigData, body);
    }
    EXPECT_EQ(store->getIntegerForKey(StoreKey::VERSION, 0), 3);
    // The second body carries a usable table but no version. Its table must not be stored, or the
    // store would hold new tables under an old version.
    EXPECT_EQ(store->getStringForKey("role.txt"), "");
    EXPECT_EQ(m_recorder->count("1003"), 0u);
    // Each of the four bodies, the empty one included, opens its own box.
    ASSERT_EQ(boxes().size(), 4u);
    for (CommonDialog* box : boxes()) EXPECT_TRUE(box->m_okCallBack.isSet());
}

TEST_F(GameHttpsReplies, TopLevelCodeFiveDropsSyncAndRunResultReplies) {
    // The inner answers hold errors that would open boxes, and the second also reports an
    // achievement. The 5 at the top level has to win over all of it, so neither a box nor a
    // notification follows.
    deliver(&GameHttps::onSyncBack, R"({"code":5,"syncResponse":{"code":0,"error":"x"}})");
    deliver(&GameHttps::onSendRunResult,
            R"({"code":5,"submitGameResultResponse":{"code":3,"error":"y","hasFinishAchievement":true}})");
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(m_recorder->names().empty());

    // The same answers without the top-level 5 are acted on.
    deliver(&GameHttps::onSyncBack, R"({"code":1,"syncResponse":{"code":0,"error":"x"}})");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(errorText(boxes()[0]), "x");
    deliver(&GameHttps::onSendRunResult,
            R"({"code":1,"submitGameResultResponse":{"code":3,"error":"y","hasFinishAchievement":true}})");
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(errorText(boxes()[1]), "y");
    // The achievement is announced although the answer itself is an error: 1021 depends on its own
    // flag, not on the code being 1.
    EXPECT_EQ(m_recorder->count("1021"), 1u);
}

TEST_F(GameHttpsReplies, RunResultAnswers) {
    // Code 0 without an error text opens no box, and the achievement is still announced.
    deliver(&GameHttps::onSendRunResult,
            R"({"code":1,"submitGameResultResponse":{"code":0,"hasFinishAchievement":true}})");
    EXPECT_EQ(m_recorder->names(), std::vector<std::string>({"1021"}));
    EXPECT_TRUE(m_recorder->of("1021")[0].hasObject);
    EXPECT_TRUE(boxes().empty());

    m_recorder->clear();
    deliver(&GameHttps::onSendRunResult, R"({"code":1,"submitGameResultResponse":{"code":1,"type":2,"win":true}})");
    // The whole list of names is compared, which also shows that no 1021 is posted when the flag
    // is missing.
    ASSERT_EQ(m_recorder->names(), std::vector<std::string>({"1009"}));
    const Json::Value answer = parse(m_recorder->of("1009")[0].json);
    EXPECT_EQ(answer["type"].asInt(), 2);
    EXPECT_TRUE(answer["win"].asBool());
}

TEST_F(GameHttpsReplies, AFriendChallengeResultGrantsItsStaminaOnce) {
    // The run's end has already granted the stamina; the server's answer only marks the row.
    user()->m_friendRankLists = {R"({"ranklist":[{"uid":9,"score":50}]})"};
    // The row that gets marked is row 0, whose uid is 9, while the value set here is 0. It is
    // therefore not matched against the uids in the list.
    ZelqData::getInstance()->setChallengeUid(0);
    user()->m_strength = 4;
    deliver(&GameHttps::onSendRunResult, R"({"code":1,"submitGameResultResponse":{"code":1,"type":2,"win":true}})");
    EXPECT_EQ(m_recorder->count("1009"), 1u);
    EXPECT_EQ(user()->m_strength, 4);
    // A win is written into the cached list as result 1.
    EXPECT_EQ(parse(user()->m_friendRankLists[0])["ranklist"][0u]["result"].asInt(), 1);
}

TEST_F(GameHttpsReplies, SyncWithAFriendChangeAsksForTheCurrentStagesFriendRanks) {
    ZelqData::getInstance()->setCurrentStage(2);
    deliver(&GameHttps::onSyncBack, R"({"code":1,"syncResponse":{"code":1,"code_friend":true,"code_prop":true}})");
    ASSERT_EQ(m_recorder->count("1012"), 1u);
    // Stages count from 0 and the request counts from 1, so stage 2 asks for 3.
    EXPECT_EQ(m_recorder->of("1012")[0].param1, 3);
    // Neither a change of another kind nor code 4 asks for the ranks again, and code 4 opens no
    // box in spite of its error text.
    deliver(&GameHttps::onSyncBack, R"({"code":1,"syncResponse":{"code":1,"code_vary":true}})");
    deliver(&GameHttps::onSyncBack, R"({"code":1,"syncResponse":{"code":4,"error":"ignored"}})");
    EXPECT_EQ(m_recorder->count("1012"), 1u);
    EXPECT_TRUE(boxes().empty());
    // The game data is shared by the whole process, so the stage goes back to 0 for the tests that
    // follow.
    ZelqData::getInstance()->setCurrentStage(0);
}

TEST_F(GameHttpsReplies, RoleNameAnswers) {
    // An empty body reads as an answer whose code is 0: the failure box, with an empty error.
    deliver(&GameHttps::onSendUpdateName, "");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxText(boxes()[0]), language("update_data_fail"));
    EXPECT_EQ(errorText(boxes()[0]), "");

    // Code 2 is neither success nor the failure that code 0 stands for: no box opens and no name
    // changes, even with an error text present.
    deliver(&GameHttps::onSendUpdateName, R"({"updateRoleNameResponse":{"code":2,"error":"ignored"}})");
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(m_recorder->count("1007"), 0u);

    deliver(&GameHttps::onSendUpdateName, R"({"updateRoleNameResponse":{"code":1,"roleName":"Runner"}})");
    EXPECT_EQ(user()->m_roleName, "Runner");
    // The new name must reach the stored profile as well as the one in memory. The reply spells
    // the member roleName, the stored profile rolename.
    EXPECT_EQ(parse(KeyValueStore::getInstance()->getStringForKey(StoreKey::USER))["rolename"].asString(),
              "Runner");
    ASSERT_EQ(m_recorder->count("1007"), 1u);
    EXPECT_FALSE(m_recorder->of("1007")[0].hasObject);
}

TEST_F(GameHttpsReplies, LoginAnswers) {
    // The uid is noted so that both failures can be shown to leave the profile alone.
    const std::string uidBefore = user()->m_uid;
    // No answer object at all: a failure, not a silent stop with the profile zeroed.
    deliver(&GameHttps::onSendLoginAndRegister, "");
    deliver(&GameHttps::onSendLoginAndRegister, R"({"loginResponse":{"code":3,"error":"wrong password"}})");
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(errorText(boxes()[0]), "");
    EXPECT_EQ(errorText(boxes()[1]), "wrong password");
    EXPECT_EQ(user()->m_uid, uidBefore);
    EXPECT_EQ(m_recorder->count("1005"), 0u);

    // A missing code counts as success.
    deliver(&GameHttps::onSendLoginAndRegister,
            R"({"loginResponse":{"new":true,"user":{"id":42,"password":"p","gold":300,"rolename":"R"},"stime":0}})");
    // The reply sends the id as a number, and the profile keeps it as text.
    EXPECT_EQ(user()->m_uid, "42");
    EXPECT_EQ(user()->m_gold, 300);
    EXPECT_EQ(m_recorder->count("1005"), 1u);
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(GameHttpsReplies, DataFailureBoxesShowTheirErrorText) {
    struct Case {
        Handler handler;
        std::string body;
        std::string error;
    };
    // The first four commands show the server's own error. The activity list and the message
    // deletion show a fixed text instead, even where the server sent one, as with "x". Several of
    // these answers lack a code, and for these commands that is a failure, unlike for the login.
    const std::vector<Case> cases = {
        {&GameHttps::onSendHonorReward, R"({"getRankAwardResponse":{"code":0,"error":"no award"}})", "no award"},
        {&GameHttps::onSendUpdateAchievement, R"({"getAchievementsResponse":{"code":2,"error":"a"}})", "a"},
        {&GameHttps::onSendFeedBack, R"({"userFeedBackResponse":{"code":0,"error":"too long"}})", "too long"},
        {&GameHttps::onSendUpdateAcvitys, R"({"updateUserTestActivityResponse":{"error":"u"}})", "u"},
        {&GameHttps::onSendGetAcvitys, R"({"getUserTestActivityResponse":{"code":0,"error":"x"}})",
         "GameHttps::onSendGetAcvitys data fail"},
        {&GameHttps::onSendDelMessage, R"({"deleteUserMessageResponse":{}})", "GameHttps::onSendDelMessage data fail"},
        {&GameHttps::onSendDelMessage, "", "GameHttps::onSendDelMessage data fail"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The spinner is shown anew for each case, because the case before has hidden it.
        ZelqLoad::getInstance()->show();
        deliver(cases[i].handler, cases[i].body);
        ASSERT_EQ(boxes().size(), i + 1) << cases[i].body;
        EXPECT_EQ(errorText(boxes().back()), cases[i].error);
        EXPECT_EQ(boxText(boxes().back()), language("update_data_fail"));
        EXPECT_FALSE(ZelqLoad::getInstance()->m_shown) << cases[i].body;
    }
    // The successful forms open nothing.
    user()->m_rank = 3;
    deliver(&GameHttps::onSendHonorReward, R"({"getRankAwardResponse":{"code":1}})");
    EXPECT_EQ(user()->m_rank, 0);
    deliver(&GameHttps::onSendDelMessage, R"({"deleteUserMessageResponse":{"code":1}})");
    deliver(&GameHttps::onSendUpdateAcvitys, R"({"updateUserTestActivityResponse":{"code":1}})");
    EXPECT_EQ(boxes().size(), cases.size());
}

TEST_F(GameHttpsReplies, ListAnswersArePostedWithTheirMember) {
    struct Case {
        Handler handler;
        std::string body;
        std::string name;
        std::string json;  // compact text of what m_json must hold
    };
    // The score ranks are posted as the whole answer object, since the score travels beside the
    // list. The other three post the list alone, and the regenerated match list goes out under the
    // same name as an ordinary one.
    const std::vector<Case> cases = {
        {&GameHttps::onSendRoomDialog, R"({"scoreRankResponse":{"ranklist":[{"uid":1}],"score":9}})", "1011",
         R"({"ranklist":[{"uid":1}],"score":9})"},
        {&GameHttps::onSendFriendRecommend, R"({"getRecommendFriendListResponse":{"code":1,"friendList":[{"uid":2}]}})",
         "1025", R"([{"uid":2}])"},
        {&GameHttps::onSendGetAcvitys, R"({"getUserTestActivityResponse":{"code":1,"userTestActivities":[{"a":1}]}})",
         "1037", R"([{"a":1}])"},
        {&GameHttps::onSendReqRefreshList, R"({"code":1,"reGenerateMatchUserListResponse":[{"uid":3}]})",
         "REFRESH_CHALLENGE_LIST", R"([{"uid":3}])"},
    };
    for (const Case& c : cases) {
        m_recorder->clear();
        deliver(c.handler, c.body);
        ASSERT_EQ(m_recorder->count(c.name), 1u) << c.name;
        // Both sides are parsed before they are compared, so spacing and the order of members do
        // not matter.
        EXPECT_EQ(parse(m_recorder->of(c.name)[0].json), parse(c.json)) << c.name;
    }
    deliver(&GameHttps::onSendFriendRecommend, R"({"getRecommendFriendListResponse":{"code":0}})");
    EXPECT_EQ(m_recorder->count("1025"), 0u);
    EXPECT_TRUE(boxes().empty());

    m_recorder->clear();
    deliver(&GameHttps::onSendMessageCenter, R"({"getUserMessageListResponse":{"code":1,"userMessageList":[{"id":4}]}})");
    // The messages take another way than the lists above: they are stored with the user and 1031
    // is posted without an object, so a listener has to read them from there.
    EXPECT_EQ(parse(user()->m_messageList), parse(R"([{"id":4}])"));
    ASSERT_EQ(m_recorder->count("1031"), 1u);
    EXPECT_FALSE(m_recorder->of("1031")[0].hasObject);

    deliver(&GameHttps::onSendUpdateAchievement,
            R"({"getAchievementsResponse":{"code":1,"achievements":[{"id":8001,"status":1}]}})");
    EXPECT_EQ(user()->m_achievements->getStatusById(8001), 1);
}

TEST_F(GameHttpsReplies, NoticeAnswersArePostedByTheLastRequestedType) {
    // Both lists are present in one body, so the member found in the notification shows which of
    // them the type selected.
    const std::string body =
        R"({"getNoticeListResponse":{"code":1,"userNoticeList":[{"content":"n"}],"userAllNoticeList":[{"userNoticeList":[]}]}})";
    struct Case {
        int type;
        const char* name;
        const char* member;
    };
    for (const Case& c : {Case{1, "1028", "userNoticeList"}, Case{0, "1029", "userAllNoticeList"},
                          Case{4, "1029", "userNoticeList"}}) {
        m_recorder->clear();
        // The type is set by hand here. Outside this test it belongs to the request sent last.
        https()->m_noticeType = c.type;
        deliver(&GameHttps::onSendGetGameNotice, body);
        ASSERT_EQ(m_recorder->names(), std::vector<std::string>({c.name})) << c.type;
        const Heard heard = m_recorder->of(c.name)[0];
        // Types 0 and 4 share the name 1029 but post different members, so a listener needs the
        // type in param1 to tell them apart.
        EXPECT_EQ(heard.param1, c.type);
        EXPECT_EQ(parse(heard.json), parse(body)["getNoticeListResponse"][c.member]) << c.type;
    }
    m_recorder->clear();
    deliver(&GameHttps::onSendGetGameNotice, R"({"getNoticeListResponse":{"code":0}})");
    EXPECT_TRUE(m_recorder->names().empty());
}

TEST_F(GameHttpsReplies, AFailedNoticeOrMessageListHidesTheSpinnerItShowed) {
    ZelqLoad* spinner = ZelqLoad::getInstance();
    struct Case {
        Handler handler;
        std::string body;
        bool succeed;
        std::string tag;
        bool hides;
    };
    // The tag carries the notice type of the very request being answered. A failed reply with tag
    // "1" hides the spinner, while "4" and "0" leave it turning. The message list hides it without
    // needing a tag.
    const std::vector<Case> cases = {
        {&GameHttps::onSendGetGameNotice, "", false, "1", true},
        {&GameHttps::onSendGetGameNotice, R"({"getNoticeListResponse":{"code":0}})", true, "1", true},
        // The marquee's own requests show no spinner, so they leave one alone.
        {&GameHttps::onSendGetGameNotice, "", false, "4", false},
        {&GameHttps::onSendGetGameNotice, R"({"getNoticeListResponse":{"code":0}})", true, "0", false},
        {&GameHttps::onSendMessageCenter, "", false, "", true},
        {&GameHttps::onSendMessageCenter, R"({"getUserMessageListResponse":{"code":0}})", true, "", true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Shown again in each round, or a case that must leave the spinner alone would find it
        // already hidden by the case before.
        spinner->show();
        deliver(cases[i].handler, cases[i].body, cases[i].succeed, cases[i].tag);
        EXPECT_EQ(spinner->m_shown, !cases[i].hides) << "case " << i;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(GameHttpsReplies, AddFriendAnswersShowATipAndRefreshOnSuccess) {
    ZelqData::getInstance()->setCurrentStage(1);
    struct Case {
        int code;
        bool refreshes;
    };
    int shown = 0;
    for (const Case& c : {Case{1, true}, Case{6, false}, Case{7, false}, Case{0, false}, Case{12, false}}) {
        m_recorder->clear();
        ZelqLoad::getInstance()->show();
        deliver(&GameHttps::onSendAddFriend, R"({"addFriendResponse":{"code":)" + std::to_string(c.code) + "}}");
        // Each answer adds exactly one tip, whatever its code, and the earlier ones are still in
        // the scene, so the total goes from 1 to 5.
        EXPECT_EQ(tips(), ++shown) << c.code;
        EXPECT_EQ(m_recorder->count("1012"), c.refreshes ? 1u : 0u) << c.code;
        if (c.refreshes) {
            // The friend ranks are asked for by chapter, so stage 1 gives 2.
            EXPECT_EQ(m_recorder->of("1012")[0].param1, 2);
        }
        EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
    }
    EXPECT_TRUE(boxes().empty());
    ZelqData::getInstance()->setCurrentStage(0);
}

TEST_F(GameHttpsReplies, AvatarDownloadWritesTheHeadPictureByteForByte) {
    const std::string path = FileUtils::getInstance()->getWritablePath() + GameHttps::SELF_HEAD_FILE;
    // The length is given because the picture contains a zero byte, and without it the string
    // would end after six bytes. The space before "body" is needed too: "b" is a hex digit and
    // would be drawn into the escape before it.
    const std::string picture("\x89PNG\r\n\0\x1a body", 13);
    deliver(&GameHttps::onGetQQheadHandle, picture);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture);
    ASSERT_EQ(m_recorder->count("1023"), 1u);
    // param2 tells the listener how the download ended: 1 for a new picture, -1 for a failure.
    EXPECT_EQ(m_recorder->of("1023")[0].param2, 1);

    deliver(&GameHttps::onGetQQheadHandle, "error page", false);
    ASSERT_EQ(m_recorder->count("1023"), 2u);
    EXPECT_EQ(m_recorder->of("1023")[1].param2, -1);
    std::ifstream again(path, std::ios::binary);
    // The body of the failed transfer must not reach the file, so the earlier picture is still
    // there byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), picture);
    EXPECT_TRUE(boxes().empty());
}

namespace {

// The bytes of a w x h PNG picture.
std::string pngBytes(const std::string& dir, int w, int h) {
    // The pixels are left as they are created, since the tests look only at the picture's size.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    const std::string file = dir + "/picture.png";
    // IMG_SavePNG returns 0 on success. The surface is tested first, so a failed creation skips
    // the save and ends in the empty string below.
    const bool saved = surface && IMG_SavePNG(surface, file.c_str()) == 0;
    if (surface) SDL_FreeSurface(surface);
    if (!saved) return std::string();
    // Each call writes to the same file name, so the bytes are read back before another call can
    // overwrite them.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The head picture keeps one path, and the path is also the key of its texture. Writing the file
// is not enough: the cache would go on handing out the old texture under that key.
TEST_F(GameHttpsReplies, ANewHeadPictureReplacesTheOneShownBefore) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->getWritablePath() + GameHttps::SELF_HEAD_FILE;
    files->createDirectory(files->getWritablePath() + "head/");
    const std::string small = pngBytes(m_dir, 2, 2);
    const std::string large = pngBytes(m_dir, 6, 4);
    ASSERT_FALSE(small.empty());
    ASSERT_TRUE(files->writeStringToFile(small, path));
    TextureCache* textures = TextureCache::getInstance();
    // Loads the 2 x 2 picture into the cache first, so there is an old texture to replace.
    ASSERT_NE(textures->addImage(path), nullptr);
    deliver(&GameHttps::onGetQQheadHandle, large);
    Texture2D* shown = textures->getTextureForKey(path);
    ASSERT_NE(shown, nullptr);
    // The two pictures differ in size, so 6 x 4 proves that the new file was loaded.
    EXPECT_EQ(shown->getContentSize(), Size(6, 4));
    // The cache outlives the test, so the picture is taken out for the tests that follow.
    textures->removeTextureForKey(path);
}

namespace {

// Device identity with line breaks in it, as a broken host might report.
class BrokenLinesHost : public JavaHost {
public:
    Activity getActivity() override { return std::make_shared<int>(0); }
    bool callVoidMethod(const Activity&, const std::string&, const std::string&,
                        const std::vector<JavaValue>&) override {
        return true;
    }
    bool callStringMethod(const Activity&, const std::string& name, const std::string&,
                          const std::vector<JavaValue>&, std::string& result) override {
        // The break sits in the middle of the value and would start a header line of its own. With
        // it removed, the rest stays in the same line as "8600X-Injected: 1".
        if (name == "getImei") result = "8600\r\nX-Injected: 1";
        else if (name == "getImsi") result = "";
        else if (name == "getPhoneModel") result = "Model\n7";
        else return false;
        return true;
    }
};

}  // namespace

TEST(GameHttpsHeader, DeviceLinesInOrderWithoutLineBreaks) {
    JaveNativeInterface* java = JaveNativeInterface::getInstance();
    // setHost hands back the host it replaces. It is kept and put back before the comparison, so a
    // failed check cannot leave the broken host installed.
    std::unique_ptr<JavaHost> previous = java->setHost(std::make_unique<BrokenLinesHost>());
    const std::vector<std::string> headers = GameHttps::getInstance()->getHeader();
    java->setHost(std::move(previous));
    // The empty imsi still yields its line, so the number and order of the lines do not depend on
    // what the host reports.
    EXPECT_EQ(headers, std::vector<std::string>({"Content-Type: application/json; charset=utf-8",
                                                 "deviceId:8600X-Injected: 1", "imsi:", "model:Model7",
                                                 "User-Agent:Android"}));
}

TEST(GameHttpsBaseAddress, TakenFromTheSettingWithoutATrailingSlash) {
    GameHttps* client = GameHttps::getInstance();
    // The client is shared by the whole process, so its address is kept and put back at the end.
    const std::string before = client->m_baseUrl;
    struct Case {
        const char* setting;  // null: unset
        const char* expected;
    };
    // Only the slash at the end is dropped, and the port stays. The unset case comes last, so the
    // variable does not linger in the environment.
    for (const Case& c : {Case{"https://games.example.org:9443/", "https://games.example.org:9443"},
                          Case{"http://127.0.0.1:18081", "http://127.0.0.1:18081"},
                          Case{nullptr, GameHttps::DEFAULT_BASE_URL}}) {
        if (c.setting) ::setenv("KORVEL_SERVER", c.setting, 1);
        else ::unsetenv("KORVEL_SERVER");
        // The setting is read by init, so a changed variable has no effect until this call.
        client->init();
        EXPECT_EQ(client->m_baseUrl, c.expected);
    }
    client->m_baseUrl = before;
}
