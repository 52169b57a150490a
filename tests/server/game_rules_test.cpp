// The game rules the server keeps: login days, the honour settlement, arena lists, friends,
// the sync kinds, achievements, notices, messages and the small records.
#include <algorithm>
#include <map>
#include <set>

#include "ServerFixture.h"

namespace korvel::server::testing {
namespace {

// Indexes rows by id, so that a check does not depend on their order; a repeated id keeps the last
// row. On the result, [] gives a null row for a missing id, which reads as 0 or false, while at()
// throws and fails the test.
std::map<int, Json::Value> byId(const Json::Value& list) {
    std::map<int, Json::Value> out;
    for (const auto& row : list) out[row["id"].asInt()] = row;
    return out;
}

// Time starts at 10:00 on the first day and moves by advance() alone; each login then shows which
// day of the week-long count the server has reached.
TEST_F(ServerTest, LoginDaysCountToSevenAndStartAgain) {
    const Guest g = newGuest();
    // Takes the first day's award before time moves, so that there is a taken award for the next
    // login to report.
    ok("sync", obj({{"uid", g.uid}, {"loginaward", obj({{"award", true}, {"uid", g.uid}})}}));
    EXPECT_TRUE(loginAs(g)["user"]["isaward"].asBool());  // same day: the reward stays taken

    // Each advance counts from the step before it and not from the start of the test.
    struct Step {
        int64_t advanceMs;
        int daynum;
    };
    // The first step ends at 12:00 on the first day, and each one-day step at 12:00 on the next
    // date. The last one goes 49 hours on, to 13:00 two dates later, so one whole date passes
    // without a login and the count falls back to 1.
    const Step steps[] = {
        {2 * kHourMs, 1},            // still the first day
        {kDayMs, 2}, {kDayMs, 3}, {kDayMs, 4}, {kDayMs, 5}, {kDayMs, 6}, {kDayMs, 7},
        {kDayMs, 1},                 // after the seventh card the week starts again
        {kDayMs, 2},
        {2 * kDayMs + kHourMs, 1},   // a missed day starts again too
    };
    for (const Step& s : steps) {
        advance(s.advanceMs);
        const Json::Value user = loginAs(g)["user"];
        EXPECT_EQ(user["daynum"].asInt(), s.daynum) << "after " << s.advanceMs << " ms";
        // The two-hour step is left out, because its login is still on the first day, whose award
        // was taken above.
        if (s.advanceMs >= kDayMs) {
            EXPECT_FALSE(user["isaward"].asBool());  // a new day's reward
        }
    }
}

// The profile's rank holds the place whose award is still to be claimed. It is 0 both before a
// settlement and after the claim, so the test reads it at each stage.
TEST_F(ServerTest, HonourRankingIsSettledAtMidnightAndItsAwardTakenOnce) {
    const Guest best = newGuest();
    const Guest weak = newGuest();
    // The two guests run on different stages, so the stage lists and the overall ranking can be
    // told apart: each is alone among the guests on a stage, but they meet in the overall rank.
    run(best, 1, 50000, 3000);  // above every seeded rival
    run(weak, 2, 100);
    EXPECT_EQ(loginAs(best)["user"]["rank"].asInt(), 0);  // nothing settled yet

    // 10:00 + 14 h = 00:00 the next day, China time.
    advance(14 * kHourMs);
    // The first login after midnight already has to show the settlement; no other request comes
    // between the clock's move and this one.
    const Json::Value settled = loginAs(best);
    EXPECT_EQ(settled["user"]["rank"].asInt(), 1);
    // The clock stands exactly on midnight, so the next settlement is a full 24 hours away and not
    // due at once.
    EXPECT_EQ(settled["user"]["nextranktime"].asInt64(), settled["stime"].asInt64() + kDayMs);
    EXPECT_EQ(loginAs(weak)["user"]["rank"].asInt(), 14);  // behind the first guest and 12 rivals

    // Reduces the reward messages, type 3, to their places in the order listed. The welcome gift
    // is of the same type and has place 0, which is why it turns up in the expected lists.
    const auto rewards = [&](const Guest& g) {
        std::vector<int> places;
        const Json::Value list = ok("getUserMessageList", obj({{"uid", g.uid}, {"type", 3}}))["userMessageList"];
        for (const auto& m : list) places.push_back(m["scenerank"].asInt());
        return places;
    };
    // The 1 is first place on stage 1 and the 0 the older gift. A reward for stage 2, where only
    // the other guest ran, would add a third entry.
    EXPECT_EQ(rewards(best), (std::vector<int>{1, 0}));  // only the stage the player ran, then the welcome gift

    ok("getRankAward", obj({{"uid", best.uid}}));
    EXPECT_EQ(loginAs(best)["user"]["rank"].asInt(), 0);
    // The second claim goes through call(), since ok() would count the expected refusal as a
    // failure.
    const Json::Value twice = call("getRankAward", obj({{"uid", best.uid}}));
    EXPECT_EQ(twice["getRankAwardResponse"]["code"].asInt(), 0);
    EXPECT_FALSE(twice["getRankAwardResponse"]["error"].asString().empty());

    // The next night's reward replaces an unclaimed one rather than piling up.
    advance(kDayMs);
    // The step runs from midnight to midnight, so one more settlement is due. The stage reward of
    // the night before was never deleted, and a list that piled up would read 1, 1, 0.
    loginAs(best);
    EXPECT_EQ(rewards(best), (std::vector<int>{1, 0}));  // the welcome gift stays until claimed
    // The overall award was claimed the day before, so a 1 here can only come from the new
    // settlement.
    EXPECT_EQ(loginAs(best)["user"]["rank"].asInt(), 1);
}

// Follows one arena list through its life: drawn, marked by two challenges, read again, redrawn on
// request and redrawn by the clock.
TEST_F(ServerTest, ArenaListKeepsChallengeResultsUntilTheNextRefresh) {
    const Guest g = newGuest();
    // Gives the player a score on this stage, so that leaving the player's own uid out of the list
    // is a real condition.
    run(g, 1, 20000);
    const Json::Value list = ok("matchUserList", obj({{"uid", g.uid}, {"chapterid", 1}}));
    ASSERT_EQ(list.size(), 10u);
    // Collects the opponents' uids; a set of ten at the end means that nobody was drawn twice.
    std::set<int> uids;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        uids.insert(list[i]["uid"].asInt());
        EXPECT_NE(list[i]["uid"].asInt(), g.uid);
        // Scores have to fall or stay level from row to row, so two opponents with equal scores
        // pass.
        if (i > 0) {
            EXPECT_GE(list[i - 1]["score"].asInt(), list[i]["score"].asInt());
        }
        for (const char* member : {"rolename", "score", "cup", "cuplevel", "age", "figureurl_qq", "result"})
            EXPECT_TRUE(list[i].isMember(member)) << member;
    }
    EXPECT_EQ(uids.size(), 10u);

    // Two different rows are picked, so that a win and a loss can be told apart in the same list.
    const int beaten = list[3]["uid"].asInt();
    const int lostTo = list[0]["uid"].asInt();
    EXPECT_TRUE(run(g, 1, 30000, 800, 1, beaten, 1)["win"].asBool());
    EXPECT_FALSE(run(g, 1, 10, 800, 1, lostTo, 2)["win"].asBool());
    const Json::Value marked = ok("matchUserList", obj({{"uid", g.uid}, {"chapterid", 1}}));
    // The size has to be checked before the lookups below: [] on a map adds a missing key, so an
    // opponent who had dropped out would be put back with result 0 and change the count.
    std::map<int, int> results;
    for (const auto& row : marked) results[row["uid"].asInt()] = row["result"].asInt();
    EXPECT_EQ(results.size(), 10u);  // the same list, within the period
    EXPECT_EQ(results[beaten], 1);
    EXPECT_EQ(results[lostTo], 2);

    // Result 0 means not yet challenged. The check for an empty list comes first, because the loop
    // would pass without looking at anything.
    const auto expectAllOpen = [](const Json::Value& fresh) {
        ASSERT_FALSE(fresh.empty());
        for (const auto& row : fresh) EXPECT_EQ(row["result"].asInt(), 0);
    };
    // A paid refresh draws a new list at once ...
    const Json::Value redrawn = ok("reGenerateMatchUserList", obj({{"uid", g.uid}, {"chapterid", 1}}));
    expectAllOpen(redrawn);
    // Marks a row of the redrawn list. Without it all rows would still be 0, and the next check
    // could not tell a new list from the old one.
    run(g, 1, 30000, 800, 1, redrawn[0]["uid"].asInt(), 1);
    // ... and so does the next refresh hour (12:00 China time).
    advance(2 * kHourMs);
    // From 10:00 the clock has come to 12:00, the end of the 06-12 period, so the win just marked
    // must be gone.
    expectAllOpen(ok("matchUserList", obj({{"uid", g.uid}, {"chapterid", 1}})));
    // Lists are per stage.
    EXPECT_FALSE(ok("matchUserList", obj({{"uid", g.uid}, {"chapterid", 3}})).empty());
}

// Takes one player's friend list from empty to its limit of 25 and back down, through both ways of
// changing it: the addFriend command and the friend rows of sync.
TEST_F(ServerTest, FriendsAreAddedRefusedAndDeleted) {
    const Guest a = newGuest();
    const Guest b = newGuest();
    // Gives the future friend a score on stage 1, which the friend ranking has to show later.
    run(b, 1, 7777);
    // Returns the bare code, since most of the answers here are refusals: 1 is added, 6 is refused
    // and 7 is already a friend.
    const auto addCode = [&](int fuid) {
        return call("addFriend", obj({{"uid", a.uid}, {"fuid", fuid}}))["addFriendResponse"]["code"].asInt();
    };
    EXPECT_EQ(addCode(a.uid), 6);     // yourself
    EXPECT_EQ(addCode(999999), 6);    // nobody
    EXPECT_EQ(addCode(b.uid), 1);
    EXPECT_EQ(addCode(b.uid), 7);     // already friends

    // The other side gets a friend request from the adder.
    bool requested = false;
    // Type 0 asks for messages of all kinds, so the request is searched for by its type and sender
    // and not expected at a fixed place.
    const Json::Value messages = ok("getUserMessageList", obj({{"uid", b.uid}, {"type", 0}}))["userMessageList"];
    for (const auto& m : messages)
        requested = requested || (m["type"].asInt() == 1 && m["from_uid"].asInt() == a.uid);
    EXPECT_TRUE(requested);

    Json::Value ranks = ok("friendScoreRank", obj({{"uid", a.uid}, {"chapterid", 1}}));
    ASSERT_EQ(ranks["ranklist"].size(), 1u);  // friends only: the client counts them by this list
    EXPECT_EQ(ranks["ranklist"][0]["uid"].asInt(), b.uid);
    EXPECT_EQ(ranks["ranklist"][0]["score"].asInt(), 7777);

    // A friend race marks the row for the day.
    EXPECT_TRUE(run(a, 1, 8000, 600, 2, b.uid, 1)["win"].asBool());
    EXPECT_EQ(ok("friendScoreRank", obj({{"uid", a.uid}, {"chapterid", 1}}))["ranklist"][0]["result"].asInt(), 1);
    // The mark belongs to the date: after 24 hours the same friend is listed with result 0 again
    // and can be raced anew.
    advance(kDayMs);
    EXPECT_EQ(ok("friendScoreRank", obj({{"uid", a.uid}, {"chapterid", 1}}))["ranklist"][0]["result"].asInt(), 0);

    // Up to 25 friends: the 12 rivals and 12 more guests fill the list.
    for (int rival = 1; rival <= 12; ++rival) EXPECT_EQ(addCode(rival), 1);
    // The first friend and the 12 rivals make 13, so these 12 guests bring the list to exactly 25.
    std::vector<int> more;
    for (int i = 0; i < 12; ++i) more.push_back(newGuest().uid);
    Json::Value inserts(Json::arrayValue);
    // All twelve go into one sync, which has to accept the batch as a whole right up to the limit.
    for (int uid : more) inserts.append(obj({{"mark", "insert"}, {"fuid", uid}}));
    const Json::Value filled = ok("sync", obj({{"uid", a.uid}, {"friend", inserts}}));
    EXPECT_TRUE(filled["code_friend"].asBool());
    EXPECT_EQ(ok("friendScoreRank", obj({{"uid", a.uid}, {"chapterid", 1}}))["ranklist"].size(), 25u);
    // The 26th friend is tried both ways. The command answers 6 and the sync 0, so neither may
    // pass the limit.
    const int extra = newGuest().uid;
    EXPECT_EQ(addCode(extra), 6);
    EXPECT_EQ(call("sync", obj({{"uid", a.uid}, {"friend", arr({obj({{"mark", "insert"}, {"fuid", extra}})})}}))
                  ["syncResponse"]["code"].asInt(),
              0);

    // Deleting several at once, in one sync.
    ok("sync", obj({{"uid", a.uid}, {"friend", arr({obj({{"mark", "delete"}, {"fuid", b.uid}}),
                                                    obj({{"mark", "delete"}, {"fuid", more[0]}})})}}));
    // Two of the 25 were deleted, one added by command and one by sync, which leaves 23.
    const Json::Value left = ok("friendScoreRank", obj({{"uid", a.uid}, {"chapterid", 1}}))["ranklist"];
    EXPECT_EQ(left.size(), 23u);
    for (const auto& row : left) EXPECT_TRUE(row["uid"].asInt() != b.uid && row["uid"].asInt() != more[0]);
    EXPECT_EQ(addCode(b.uid), 1);  // room again
}

TEST_F(ServerTest, RecommendedPlayersAreStrangers) {
    const Guest a = newGuest();
    // Uid 1 is a rival and so a possible suggestion; as a friend it must no longer be offered.
    ok("addFriend", obj({{"uid", a.uid}, {"fuid", 1}}));
    // The same uid is sent once as a number and once as decimal text, and this command has to take
    // both.
    for (const Json::Value& uid : {Json::Value(a.uid), Json::Value(std::to_string(a.uid))}) {
        const Json::Value list = ok("getRecommendFriendList", obj({{"uid", uid}}))["friendList"];
        ASSERT_EQ(list.size(), 5u);
        for (const auto& row : list) {
            EXPECT_NE(row["uid"].asInt(), a.uid);
            EXPECT_NE(row["uid"].asInt(), 1);
            for (const char* member : {"rolename", "age", "totalscore", "cuplevel", "figureurl_qq"})
                EXPECT_TRUE(row.isMember(member)) << member;
        }
    }
}

// The cases share one guest and run in order, each on the profile the earlier ones left. The login
// at the end checks the sum of them, so a sync that answered well but stored nothing is caught
// there.
TEST_F(ServerTest, EverySyncKindChangesTheStoredProfile) {
    const Guest g = newGuest();
    // The flag names the one member of the answer that must be true; null stands for a sync that
    // sets none.
    struct Case {
        const char* name;
        Json::Value members;
        const char* flag;
    };
    // The order counts. The pet is inserted before it is raised to level 3, tech 50021 is added
    // and then deleted so that only 5005 is left, and prop 5008 goes from 2 to 1. That last number
    // is a new total and not a difference, or the result would be 3.
    const std::vector<Case> cases = {
        {"vary at a run's end",
         obj({{"vary", obj({{"exp", 900}, {"age", 2}, {"gold", 350}, {"bone", 4}, {"cup", 320}, {"cuplevel", 1},
                             {"techpoint", 6}, {"uid", g.uid}})}}),
         "code_vary"},
        {"other: diamonds with their record",
         obj({{"vary", obj({{"diamond", 40}, {"uid", g.uid}})},
              {"diamondRecord", arr({obj({{"mark", "insert"}, {"code", "Recharge"}, {"id", 1001}, {"num", 1}, {"cost", 40}})})}}),
         "code_vary"},
        {"pet insert", obj({{"pet", arr({obj({{"mark", "insert"}, {"level", 0}, {"id", 2}})})}}), "code_pet"},
        {"pet update", obj({{"pet", arr({obj({{"mark", "update"}, {"level", 3}, {"id", 2}})})}}), "code_pet"},
        {"techs", obj({{"tech", arr({obj({{"mark", "insert"}, {"level", 0}, {"id", 5005}}),
                                     obj({{"mark", "insert"}, {"level", 2}, {"id", 50021}})})}}), "code_tech"},
        {"tech delete of a table row id",
         obj({{"tech", arr({obj({{"mark", "delete"}, {"id", 50021}})})}}), "code_tech"},
        {"prop new total", obj({{"prop", arr({obj({{"mark", "insert"}, {"num", 2}, {"id", 5008}})})}}), "code_prop"},
        {"prop spent", obj({{"prop", arr({obj({{"mark", "update"}, {"num", 1}, {"id", 5008}})})}}), "code_prop"},
        {"piece", obj({{"piece", arr({obj({{"mark", "insert"}, {"piece", 12}, {"id", 7}})})}}), "code_piece"},
        {"achievement claimed", obj({{"achievement", arr({obj({{"mark", "update"}, {"status", 2}, {"id", 3}})})}}),
         "code_achievement"},
        {"login award", obj({{"loginaward", obj({{"award", true}, {"uid", g.uid}})}}), nullptr},
    };
    // Each case is copied, because the list is const and the uid, known only at run time, still
    // has to be added to its members.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.members["uid"] = g.uid;
        const Json::Value reply = call("sync", c.members);
        EXPECT_EQ(reply["code"].asInt(), 1);
        const Json::Value& answer = reply["syncResponse"];
        EXPECT_EQ(answer["code"].asInt(), 1) << compact(reply);
        // All flags are compared and not just the expected one, so a sync that claims a change of
        // another kind fails. The null test comes first, since a std::string must not be built
        // from a null pointer.
        for (const char* flag : {"code_vary", "code_pet", "code_tech", "code_prop", "code_piece", "code_achievement"})
            EXPECT_EQ(answer[flag].asBool(), c.flag && std::string(flag) == c.flag) << flag;
        EXPECT_FALSE(answer["code_friend"].asBool());
    }
    const Json::Value login = loginAs(g);
    const Json::Value& user = login["user"];
    // The diamonds came in a later vary than the other fields, so this also shows that a vary
    // changes the fields it names and leaves the rest alone.
    const std::map<std::string, int> expected = {{"exp", 900}, {"age", 2}, {"gold", 350}, {"bone", 4}, {"cup", 320},
                                                 {"cuplevel", 1}, {"techpoint", 6}, {"diamond", 40}};
    for (const auto& [field, value] : expected) EXPECT_EQ(user[field].asInt(), value) << field;
    EXPECT_TRUE(user["isaward"].asBool());
    EXPECT_EQ(byId(login["pets"])[2]["level"].asInt(), 3);
    const auto techs = byId(login["techs"]);
    EXPECT_EQ(techs.size(), 1u);
    EXPECT_TRUE(techs.count(5005));
    EXPECT_EQ(byId(login["prop"])[5008]["num"].asInt(), 1);
    EXPECT_EQ(byId(login["piece"])[7]["piece"].asInt(), 12);
    const Json::Value achievement = byId(login["achievements"])[3];
    EXPECT_EQ(achievement["status"].asInt(), 2);
    EXPECT_EQ(achievement["target"].asInt(), 5000);  // the table's target survives a status sync
}

// Status 0 is unfinished and 1 finished but not claimed. hasFinishAchievement speaks of the run
// just sent, which is why the second, equal run has to answer false.
TEST_F(ServerTest, RunsMoveAchievementsAndTheFirstToFinishIsAnnounced) {
    const Guest g = newGuest();
    EXPECT_TRUE(run(g, 1, 100, 50)["hasFinishAchievement"].asBool());   // "First Steps"
    EXPECT_FALSE(run(g, 1, 100, 50)["hasFinishAchievement"].asBool());  // nothing new
    EXPECT_TRUE(run(g, 2, 12000, 50)["hasFinishAchievement"].asBool()); // "High Scorer"
    // Read with at() below, so an achievement missing from the list throws and fails the test
    // instead of passing as a null row.
    const auto list = byId(ok("getAchievements", obj({{"uid", g.uid}}))["achievements"]);
    EXPECT_EQ(list.at(1)["status"].asInt(), 1);
    EXPECT_EQ(list.at(4)["status"].asInt(), 1);
    EXPECT_EQ(list.at(6)["progress"].asInt(), 3);  // "Runner": 3 of 10 runs
    EXPECT_EQ(list.at(6)["target"].asInt(), 10);
    EXPECT_EQ(list.at(6)["status"].asInt(), 0);
    // All three runs covered 50 m; a sum would have given 150.
    EXPECT_EQ(list.at(2)["progress"].asInt(), 50);  // best distance, not the sum
}

// Types 1 and 4 each answer with a list named userNoticeList. Type 0 bundles all kinds under
// another name, so the two forms are read differently.
TEST_F(ServerTest, NoticesAnswerByType) {
    const Json::Value update = ok("getNoticeList", obj({{"type", 1}}))["userNoticeList"];
    ASSERT_FALSE(update.empty());
    EXPECT_FALSE(update[0]["content"].asString().empty());
    const Json::Value strip = ok("getNoticeList", obj({{"type", 4}}))["userNoticeList"];
    ASSERT_FALSE(strip.empty());
    // The repeat count has to lie between 1 and 10, both included.
    for (const auto& n : strip) {
        EXPECT_GE(n["repeatnum"].asInt(), 1);
        EXPECT_LE(n["repeatnum"].asInt(), 10);
    }
    const Json::Value all = ok("getNoticeList", obj({{"type", 0}}))["userAllNoticeList"];
    // Each entry is an object with one differently named list, found by its position, so both the
    // number and the order of the entries are part of the reply's form.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_FALSE(all[1]["scrollSystemNoticeListOne"].empty());
    EXPECT_FALSE(all[2]["scrollSystemNoticeListTwo"].empty());
    // Only the type is checked here: this list may be empty, but it must be present as an array.
    EXPECT_TRUE(all[3]["scrollUserNoticeList"].isArray());
}

// A new guest already has the welcome gift, so one friend request is enough to give two messages
// and an order to check.
TEST_F(ServerTest, MessagesAreListedNewestFirstAndDeletedOnce) {
    const Guest a = newGuest();
    const Guest b = newGuest();
    // The second guest does the adding, so the request lands in the first one's list.
    ok("addFriend", obj({{"uid", b.uid}, {"fuid", a.uid}}));
    const Json::Value list = ok("getUserMessageList", obj({{"uid", a.uid}, {"type", 0}}))["userMessageList"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["type"].asInt(), 1);  // the friend request, then the welcome gift
    EXPECT_EQ(list[1]["type"].asInt(), 3);
    EXPECT_EQ(list[1]["scenerank"].asInt(), 0);
    for (const char* member : {"id", "from_uid", "scenerank", "content"}) EXPECT_TRUE(list[0].isMember(member));
    const int id = list[0]["id"].asInt();
    ok("deleteUserMessage", obj({{"uid", a.uid}, {"id", id}}));
    // The message is gone by now, so the same request has to be refused and not answered as a
    // repeated success.
    const Json::Value again = call("deleteUserMessage", obj({{"uid", a.uid}, {"id", id}}));
    EXPECT_NE(again["deleteUserMessageResponse"]["code"].asInt(), 1);
    EXPECT_FALSE(again["deleteUserMessageResponse"].empty());  // the client reads an empty object as failure
    EXPECT_EQ(ok("getUserMessageList", obj({{"uid", a.uid}, {"type", 0}}))["userMessageList"].size(), 1u);
}

TEST_F(ServerTest, NamesFeedbackActivitiesAndRecharges) {
    const Guest g = newGuest();
    // Checks that letters outside ASCII and a space inside the name come back unchanged.
    EXPECT_EQ(ok("updateRoleName", obj({{"uid", g.uid}, {"roleName", "小明 Runner"}}))["roleName"].asString(),
              "小明 Runner");
    EXPECT_EQ(loginAs(g)["user"]["rolename"].asString(), "小明 Runner");
    // A space at either end and a tab inside are refused, though the space inside the name above
    // was accepted.
    for (const char* bad : {" lead", "trail ", "tab\there"})
        EXPECT_EQ(call("updateRoleName", obj({{"uid", g.uid}, {"roleName", bad}}))["updateRoleNameResponse"]["code"].asInt(),
                  0)
            << bad;

    ok("userFeedBack", obj({{"uid", g.uid}, {"content", "line one\nline two"}, {"contacts", "qq 12345"}}));
    // Feedback is not returned by a command used here, so the text is looked for in the service's
    // snapshot, with its line break intact.
    EXPECT_NE(m_server->service().snapshot().find("line one\nline two"), std::string::npos);

    // Finds one activity by its id. A missing one comes back as null, whose result reads as 0, so
    // it is the later 1 and 2 that prove the row exists.
    const auto activity = [&](int aid) {
        const Json::Value rows = ok("getUserTestActivity", obj({{"uid", g.uid}}))["userTestActivities"];
        for (const auto& row : rows)
            if (row["aid"].asInt() == aid) return row;
        return Json::Value();
    };
    EXPECT_EQ(activity(1)["result"].asInt(), 0);
    // The activity asks for three runs. Its result goes from 0 to 1 when they are done and to 2
    // when the reward is taken, after which a second claim is refused.
    for (int i = 0; i < 3; ++i) run(g, 1, 10);
    EXPECT_EQ(activity(1)["result"].asInt(), 1);
    EXPECT_EQ(activity(1)["currentprogress"].asInt(), 3);
    ok("updateUserTestActivity", obj({{"uid", g.uid}, {"aid", 1}}));
    EXPECT_EQ(activity(1)["result"].asInt(), 2);
    EXPECT_EQ(call("updateUserTestActivity", obj({{"uid", g.uid}, {"aid", 1}}))["updateUserTestActivityResponse"]["code"].asInt(), 0);

    EXPECT_EQ(ok("rechargeMoney", obj({{"uid", g.uid}, {"money", 30}}))["result"].asInt(), 1);
}

}  // namespace
}  // namespace korvel::server::testing
