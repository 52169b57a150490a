// The whole bundled play, as scripts/play plays it without a display, against a real korvel-server:
// its report must show every building and the hub's arrival chain, a run on every stage, an arena
// challenge and a task run, a ledger that adds up, and the same game when played twice with the
// fixed seed; what was bought must still be there after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>

#include "BundledPlay.h"
#include "ServerQueries.h"

namespace {

constexpr int kHub = 1;

bool opened(const Json::Value& report, int dialog) {
    for (const Json::Value& id : report["dialogs"])
        if (id.asInt() == dialog) return true;
    return false;
}

// Everything a replay must repeat: all but the wall time the frames took.
Json::Value comparable(Json::Value report) {
    report.removeMember("frameTimes");
    return report;
}

}  // namespace

TEST(BundledPlay, VisitsEveryBuildingAndStageAndItsLedgerAddsUp) {
    auto whole = []() { return bundledplay::play("", true); };
    auto a = std::async(std::launch::async, whole);
    auto b = std::async(std::launch::async, whole);
    bundledplay::Play first = a.get(), second = b.get();
    for (bundledplay::Play* p : {&first, &second}) {
        ASSERT_TRUE(p->server) << "korvel-server did not start";
        ASSERT_FALSE(p->outcome.timedOut) << "korvel did not finish:\n" << p->outcome.output;
        ASSERT_EQ(p->outcome.status, 0) << p->outcome.output;
        ASSERT_TRUE(p->report.isObject()) << "no report; output:\n" << p->outcome.output;
    }
    // Copies: the restart below plays into `first` again.
    const Json::Value report = first.report;
    const std::string output = first.outcome.output;
    const std::string where = "stopped in scene " + report["scene"].toStyledString() + "after dialogs " +
                              report["dialogNames"].toStyledString();
    ASSERT_LT(report["frames"].asInt(), bundledplay::kFrameCap) << "it never quit from the hub; " << where;
    EXPECT_EQ(report["scene"].asInt(), kHub) << "the back key quits in the hub";

    // The same seed plays the same game.
    EXPECT_EQ(comparable(report), comparable(second.report)) << output << second.outcome.output;

    // The arrival chain (notice, pet gift, login reward and its display), the six buildings (home,
    // shop, honour board, training ground's board, secret room, task map), the message centre and
    // the recharge dialog, the owned-prop prompt, the revive offer and the versus card.
    for (int dialog : {30008, 40013, 30007, 30010, 40000, 30003, 30004, 20003, 30013, 30014, 40006, 30006, 40007,
                       20001, 20008})
        EXPECT_TRUE(opened(report, dialog)) << "dialog " << dialog << " never opened; " << where;
    ASSERT_EQ(report["dialogs"].size(), report["dialogNames"].size());
    EXPECT_EQ(report["dialogNames"][0].asString(), "GuideDescDlg") << "the tutorial's talks come first";

    // The tutorial first, then every endless stage.
    const Json::Value& stages = report["stages"];
    ASSERT_GE(stages.size(), 4u) << where;
    EXPECT_EQ(stages[0].asInt(), 3) << "the first run is the tutorial";
    std::set<int> played;
    for (const Json::Value& stage : stages) played.insert(stage.asInt());
    EXPECT_EQ(played, (std::set<int>{0, 1, 2, 3}));

    // Every finished run reached the server: honour runs, an arena challenge, a task run, the pet
    // skill used on the way. The server ranks each chapter by the player's best score there.
    const Json::Value& runs = report["runs"];
    ASSERT_EQ(runs.size(), stages.size() - 1) << "every run but the tutorial is reported; " << where;
    const std::string uid = report["profile"]["uid"].asString();
    std::map<int, int> best;
    bool arena = false, task = false;
    int petSkills = 0;
    for (const Json::Value& run : runs) {
        EXPECT_GT(run["distance"].asDouble(), 0.0) << run.toStyledString();
        EXPECT_GT(run["score"].asInt(), 0) << run.toStyledString();
        EXPECT_EQ(run["goldAfter"].asInt(), run["goldBefore"].asInt() + run["gold"].asInt()) << run.toStyledString();
        int& top = best[run["stage"].asInt()];
        top = std::max(top, run["score"].asInt());
        arena = arena || run["type"].asInt() == 1;
        task = task || run["task"].asBool();
        petSkills += run["petSkills"].asInt();
    }
    EXPECT_TRUE(arena) << "an arena challenge was played";
    EXPECT_TRUE(task) << "a task run was played";
    EXPECT_GT(petSkills, 0) << "the HUD's pet button started the pet skill";
    for (const auto& [stage, score] : best)
        EXPECT_EQ(serverBestScore(first.server->url(), uid, stage + 1), score) << "chapter " << stage + 1;

    // The ledger: the gold at the end is the gold at the start plus what the runs and rewards
    // earned, less what the purchases cost.
    long long earned = 0, spent = 0, paidByRuns = 0, runGold = 0;
    int revives = 0, recharged = 0, shopProps = 0, usedProps = 0;
    for (const Json::Value& entry : report["ledger"]) {
        const int gold = entry["gold"].asInt();
        const std::string kind = entry["kind"].asString(), at = entry["where"].asString();
        (gold >= 0 ? earned : spent) += gold >= 0 ? gold : -gold;
        if (kind == "run") paidByRuns += gold;
        if (kind == "purchase" && at == "ReviviDialog" && entry["diamond"].asInt() < 0) ++revives;
        if (kind == "purchase" && at == "RechargeDialog" && entry["diamond"].asInt() > 0) ++recharged;
        if (kind == "purchase" && at == "Shop" && gold < 0) ++shopProps;
        if (kind == "used") ++usedProps;
    }
    for (const Json::Value& run : runs) runGold += run["gold"].asInt();
    EXPECT_EQ(paidByRuns, runGold) << "each run's pay is in the ledger";
    EXPECT_EQ(report["profile"]["gold"].asInt(), report["firstGold"].asInt() + earned - spent);
    EXPECT_GT(spent, 0);
    EXPECT_EQ(recharged, 1) << "diamonds bought in the recharge dialog";
    EXPECT_EQ(revives, 1) << "a revive paid with diamonds";
    EXPECT_EQ(shopProps, 1) << "a prop bought in the shop";
    EXPECT_GE(usedProps, 1) << "the owned prop taken at a run's start";
    ASSERT_GE(report["purchases"].size(), 4u) << report["ledger"].toStyledString();
    ASSERT_EQ(report["levels"].size(), 1u) << report["ledger"].toStyledString();
    const Json::Value level = report["levels"][0];
    EXPECT_EQ(level["where"].asString(), "HomeDlg");
    EXPECT_LT(level["gold"].asInt(), 0) << "bought with the gold earned";

    // The summary a person reads.
    for (const std::string& line :
         {std::string("scenes: logo loading hub loading run hub"), std::string("dialogs: GuideDescDlg x9, "),
          std::string("arena challenge on stage "), std::string("task run on stage "),
          std::string("purchase in RechargeDialog: "), std::string("purchase in ReviviDialog for "),
          "level bought in HomeDlg: " + level["what"].asString(),
          "gold: " + report["firstGold"].asString() + " at the start, " + report["profile"]["gold"].asString() +
              " at the end (" + std::to_string(earned) + " earned, " + std::to_string(spent) + " spent)",
          std::string("slowest frame: ")})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;

    // Frame times in milliseconds, in order (their size is the machine's business, not the test's).
    const Json::Value& times = report["frameTimes"];
    EXPECT_GT(times["p50"].asDouble(), 0.0);
    EXPECT_LE(times["p50"].asDouble(), times["p99"].asDouble());
    EXPECT_LE(times["p99"].asDouble(), times["max"].asDouble());

    // A restart on the same profile and server: the level and what was bought are still there.
    {
        std::ofstream(first.dir + "/restart.txt") << "wait scene 1\n120 key back\n";
        bundledplay::runKorvel(&first, {"--script", first.dir + "/restart.txt"}, first.dir + "/restart.json");
        ASSERT_EQ(first.outcome.status, 0) << first.outcome.output;
        const Json::Value& holdings = first.report["holdings"];
        EXPECT_EQ(holdings[level["what"].asString()], level["to"]) << holdings.toStyledString();
        for (const Json::Value& purchase : report["purchases"])
            for (const Json::Value& change : purchase["changes"]) {
                if (change["what"].asString().rfind("pet ", 0) != 0) continue;
                EXPECT_TRUE(holdings.isMember(change["what"].asString())) << holdings.toStyledString();
            }
        EXPECT_EQ(first.report["profile"]["uid"].asString(), uid) << "the same player";
    }
    for (const bundledplay::Play* p : {&first, &second}) bundledplay::removeDir(p->dir);
}
