// The message centre's rules (ignore, friend limit, reward rows, a claim only once), the feedback
// form's byte rule and payload, the cup tiers and the honour board's countdown.
#include <gtest/gtest.h>

#include <vector>

#include "Base/Button.h"
#include "Base/RangeTableView.h"
#include "Base/ZelqEditBox.h"
#include "HttpsTestSupport.h"
#include "competition/HonorRank.h"
#include "competition/RangeInfoDialog.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/widgets/TableView.h"
#include "Base/GameAchievementData.h"
#include "Base/GameConfigs.h"
#include "Base/GamePieceData.h"
#include "home/GameQuestionDialog.h"
#include "home/MainAchievementDlg.h"
#include "home/MessageDlg.h"

namespace {

// Fixture for the hub's dialogs. It stores a small reward table and records four kinds of request,
// so a test can open a dialog, call its handlers directly and read the outcome from user(), the
// dialog's own fields and the recorder.
class HubDialogs : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        // With https() no longer observing 1018, a post under that name reaches the recorder below
        // without the client acting on it too.
        engine::NotificationCenter::getInstance()->removeObserver(https(), "1018");
        // The recorder has to exist before a dialog opens, or the list request made by the message
        // centre would go uncounted.
        m_requests = std::make_unique<https_test::Recorder>(std::vector<std::string>{"1030", "1032", "1018", "1020"});
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        // Each reward cell is itself JSON kept as text, hence the escaped quotes. Only places 0
        // and 3 and the catch-all 999999 have rows, which leaves place 7 as the case without one.
        store->setStringForKey("chapterRankReward.txt",
                               R"({"columns": ["id", "reward"], "data": [["0", "{\"gold\":200}"],
                                   ["3", "{\"gold\":3000,\"cup\":60}"], ["999999", "{\"gold\":300,\"cup\":5}"]]})");
        store->flush();
    }
    void TearDown() override {
        m_requests.reset();
        ClientEnv::TearDown();
    }
    // Opens the message centre and fills it without a server. onDataBack reads the text from
    // user()->m_messageList, so the list must be stored before the handler is called; the handler
    // needs no argument for this.
    MessageDlg* centreWith(const std::string& list) {
        MessageDlg::registerFactory();
        MessageDlg* centre = openDialog<MessageDlg>(MessageDlg::DIALOG_ID);
        user()->m_messageList = list;
        centre->onDataBack(nullptr);
        return centre;
    }
    // Counts the buttons in a subtree by recursion, the node itself included. The cast also
    // accepts classes derived from Button.
    static int buttonsIn(engine::Node* node) {
        int n = dynamic_cast<Button*>(node) ? 1 : 0;
        for (engine::Node* child : node->getChildren()) n += buttonsIn(child);
        return n;
    }
    std::unique_ptr<https_test::Recorder> m_requests;
};

}  // namespace

TEST_F(HubDialogs, TheCentreAsksForTheListAndDrawsOneRowPerMessageWithItsButtons) {
    MessageDlg* centre = centreWith(
        R"([{"type":1,"id":7,"from_uid":40,"content":"Add me"},{"type":0,"id":8,"content":"Hello"},
            {"type":3,"id":9,"scenerank":3,"content":"Third place"},{"type":5,"id":10,"content":"Just text"}])");
    // Opening asks for the list once; the direct onDataBack call in centreWith adds no second
    // request.
    EXPECT_EQ(m_requests->count("1030"), 1u);
    ASSERT_EQ(centre->m_list->getCount(), 4);
    harness().step();
    // Friend request: add and ignore; notice: ignore; reward: claim; an unknown type: text only.
    const std::vector<int> expected = {2, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        engine::TableViewCell* cell = centre->m_list->getTableView()->cellAtIndex(i);
        // A null cell has to end the test here, because buttonsIn reads the node's children
        // without checking.
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(buttonsIn(cell), expected[i]) << i;
    }
}

TEST_F(HubDialogs, IgnoringTheLastMessageEmptiesTheListAndDeletesItOnTheServer) {
    MessageDlg* centre = centreWith(R"([{"type":0,"id":8,"content":"Hello"}])");
    EXPECT_FALSE(centre->m_empty->isVisible());
    // The argument is the message's id, not its row: the only message sits at index 0 and has id
    // 8.
    centre->huLue(8);
    EXPECT_TRUE(centre->m_messages.empty());
    EXPECT_TRUE(centre->m_empty->isVisible());
    // An empty list has no table view at all, so whoever calls getTableView has to expect null.
    EXPECT_EQ(centre->m_list->getTableView(), nullptr);
    // The stored text is rewritten along with the dialog's own copy; otherwise the next redraw
    // from user() would bring the ignored message back.
    EXPECT_EQ(https_test::parse(user()->m_messageList).size(), 0u);
    ASSERT_EQ(m_requests->count("1032"), 1u);
    EXPECT_EQ(m_requests->of("1032")[0].param1, 8);
    // An empty or broken stored list shows the empty picture.
    user()->m_messageList = "{broken";
    centre->onDataBack(nullptr);
    EXPECT_TRUE(centre->m_empty->isVisible());
}

// The limit is checked against the friend list already held by user(). With 24 entries the request
// is posted and its message removed; with 25 nothing is posted and the message stays.
TEST_F(HubDialogs, AFriendRequestIsAcceptedBelowTwentyFiveFriends) {
    for (int friends : {24, 25}) {
        SCOPED_TRACE(friends);
        Json::Value reply(Json::objectValue);
        reply["ranklist"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < friends; ++i) reply["ranklist"].append(Json::Value(Json::objectValue));
        // The list is kept as reply texts, and the limit counts the entries of their ranklist
        // array. Empty objects are enough, since only their number matters here.
        user()->m_friendRankLists = {Tools::getInstance()->JsonToString(reply)};
        m_requests->clear();
        MessageDlg* centre = centreWith(R"([{"type":1,"id":7,"from_uid":40,"content":"Add me"}])");
        // The first argument is the sender's uid, the second the id of the message to remove.
        centre->addFriend(40, 7);
        EXPECT_EQ(m_requests->count("1018"), friends < 25 ? 1u : 0u);
        EXPECT_EQ(centre->m_messages.size(), friends < 25 ? 0u : 1u) << "a refused request stays";
        centre->removeFromParent();
    }
}

TEST_F(HubDialogs, ARankRewardGrantsItsRowOnceAndOtherPlacesReadTheLastRow) {
    // Places 0 to 10 read the row of their own number. 11 is the first place past them, and a
    // negative place goes the same way to 999999.
    EXPECT_EQ(MessageDlg::rewardRow(0), 0);
    EXPECT_EQ(MessageDlg::rewardRow(10), 10);
    EXPECT_EQ(MessageDlg::rewardRow(11), 999999);
    EXPECT_EQ(MessageDlg::rewardRow(-1), 999999);
    // gold and cup are running totals after the case, not the reward itself, so the cases depend
    // on their order. From 0 gold and 100 cups, place 3 adds 3000 and 60, which gives 3000 and
    // 160; place 12 adds 300 and 5, which gives 3300 and 165; place 7 adds nothing.
    struct Case {
        int id, place, gold, cup;
    };
    user()->m_gold = 0;
    user()->m_cup = 100;
    // Place 3's row; place 12 reads row 999999; place 7 has no row: nothing, the message still goes.
    for (const Case& c : {Case{9, 3, 3000, 160}, Case{10, 12, 3300, 165}, Case{11, 7, 3300, 165}}) {
        SCOPED_TRACE(c.place);
        MessageDlg* centre = centreWith("[{\"type\":3,\"id\":" + std::to_string(c.id) +
                                        ",\"scenerank\":" + std::to_string(c.place) + "}]");
        centre->getReward(c.id, 0, c.place);
        EXPECT_EQ(user()->m_gold, c.gold);
        EXPECT_EQ(user()->m_cup, c.cup);
        EXPECT_TRUE(centre->m_messages.empty());
        // The record of claims is kept outside the dialog and so outlives it. A message is marked
        // even when its place had no row and nothing was granted.
        EXPECT_TRUE(MessageDlg::isClaimed(c.id));
        // The same message again, from a later poll: removed, not granted.
        centre->m_messages.append(Json::Value(Json::objectValue));
        centre->getReward(c.id, 0, c.place);
        EXPECT_EQ(user()->m_gold, c.gold);
        centre->removeFromParent();
    }
    // Claims belong to the player who made them.
    user()->m_uid = "4242";
    // Message 9 was claimed in the first case above. Under another uid the same id counts as
    // unclaimed, so the record must depend on the player as well as on the message.
    EXPECT_FALSE(MessageDlg::isClaimed(9));
}

// onSubmit posts 1020 with both texts as JSON, or posts nothing. The length is measured in UTF-8
// bytes, so two Chinese characters of three bytes each pass where five Latin letters do not.
TEST_F(HubDialogs, TheFeedbackFormSendsOnlyALongEnoughQuestionWithAContact) {
    GameQuestionDialog::registerFactory();
    struct Case {
        const char* question;
        const char* contact;
        bool sent;
    };
    const Case cases[] = {
        {"abcde", "me@example.org", false},    // five bytes are too few
        {"好玩", "me@example.org", true},      // two characters are six bytes
        {"more stages please", "", false},     // no contact
        {"say \"hi\", \\ \n{}", "x", true},    // quotes and braces stay inside the JSON values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        m_requests->clear();
        GameQuestionDialog* form = openDialog<GameQuestionDialog>(GameQuestionDialog::DIALOG_ID, GameQuestionDialog::FEEDBACK);
        ASSERT_NE(form, nullptr);
        // The edit boxes exist for the feedback kind alone among the three kinds opened here; the
        // others leave the pointer null.
        ASSERT_NE(form->m_questionBox, nullptr);
        form->m_questionBox->setText(c.question);
        form->m_contactBox->setText(c.contact);
        form->onSubmit();
        ASSERT_EQ(m_requests->count("1020"), c.sent ? 1u : 0u);
        if (c.sent) {
            // Parsing the payload back, instead of comparing text, shows that quotes, backslash
            // and newline were escaped: an unescaped one would break the JSON or change the value.
            const Json::Value payload = https_test::parse(m_requests->of("1020")[0].json);
            EXPECT_EQ(payload["content"].asString(), c.question);
            EXPECT_EQ(payload["contacts"].asString(), c.contact);
        }
        form->removeFromParent();
    }
    // About and help show their panels without a form.
    for (int kind : {GameQuestionDialog::ABOUT, GameQuestionDialog::HELP}) {
        GameQuestionDialog* panel = openDialog<GameQuestionDialog>(GameQuestionDialog::DIALOG_ID, kind);
        EXPECT_EQ(panel->m_questionBox, nullptr);
        panel->removeFromParent();
    }
}

// The need is the distance to the next threshold: 299 cups lack 300 - 299 = 1, and 300 cups lack
// 800 - 300 = 500. From 2000 on the picture stays the same while the need still counts towards
// 3200, so 2000 gives 1200. Beyond 3200 it stays 0 and does not turn negative.
TEST_F(HubDialogs, TheCupTiersTellTheTierAndTheCupsStillNeeded) {
    struct Case {
        int cups;
        const char* picture;
        int need;
    };
    const Case cases[] = {
        {0, "ui_gonggong_jingjijiangbei_tongbei.png", 300},
        {299, "ui_gonggong_jingjijiangbei_tongbei.png", 1},
        {300, "ui_gonggong_jingjijiangbei_yinbei.png", 500},
        {1999, "ui_gonggong_jingjijiangbei_shuijingbei.png", 1},
        {2000, "ui_gonggong_jingjijiangbei_zuanshibei.png", 1200},
        {3200, "ui_gonggong_jingjijiangbei_zuanshibei.png", 0},
        {5000, "ui_gonggong_jingjijiangbei_zuanshibei.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cups);
        EXPECT_EQ(RangeInfoDialog::getCupRes(c.cups), c.picture);
        EXPECT_EQ(RangeInfoDialog::getNeedCupNum(c.cups), c.need);
    }
    RangeInfoDialog::registerFactory();
    // The cup count is set before opening, as the labels are read straight after it without a
    // refresh.
    user()->m_cup = 299;
    RangeInfoDialog* tiers = openDialog<RangeInfoDialog>(RangeInfoDialog::DIALOG_ID);
    ASSERT_NE(tiers, nullptr);
    EXPECT_EQ(tiers->m_cupLabel->getString(), "x299");
    EXPECT_EQ(tiers->m_needLabel->getString(), "x1");
}

TEST_F(HubDialogs, TheHonourCountdownShowsDaysHoursMinutesAndSeconds) {
    ZelqData* data = ZelqData::getInstance();
    // This is one of each unit, 90061 seconds in all: each smaller unit counts only what the
    // larger ones leave over. A time already past is shown as zero, not as negative numbers.
    EXPECT_EQ(HonorRank::countdownText(86400 + 3600 + 60 + 1), data->formatLanguageText("rank_time_fomat", {1, 1, 1, 1}));
    EXPECT_EQ(HonorRank::countdownText(0), data->formatLanguageText("rank_time_fomat", {0, 0, 0, 0}));
    EXPECT_EQ(HonorRank::countdownText(-5), data->formatLanguageText("rank_time_fomat", {0, 0, 0, 0}));
}

TEST_F(HubDialogs, AchievementsListClaimableRowsFirstAndGrantEachRewardOnce) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey("achievement.txt", R"({"columns": ["id", "name", "award", "awardType"], "data": [
        ["1", "First", "500", "a"], ["2", "Second", "10", "b"], ["3", "Third", "5", "c"], ["4", "Fourth", "1", "d"],
        ["5", "Fifth", "1", "a"]]})");
    store->flush();
    // The tables are read again here, so the store has to hold the new text first and the dialog
    // may open only afterwards.
    ZelqData::getInstance()->m_gameConfigs->initConfig();
    // 1 in progress, 2 and 3 claimable, 4 claimed, 5 without a stored state (not listed).
    user()->m_achievements->updateServerData(
        R"([{"id":1,"status":0,"progress":3,"target":0},{"id":2,"status":1,"progress":5,"target":5},
            {"id":3,"status":1,"progress":10,"target":10},{"id":4,"status":2,"progress":1,"target":1}])");
    MainAchievementDlg::registerFactory();
    MainAchievementDlg* dialog = openDialog<MainAchievementDlg>(MainAchievementDlg::DIALOG_ID);
    ASSERT_NE(dialog, nullptr);
    std::vector<int> order;
    for (const role_info& row : dialog->m_rows) order.push_back(row.id);
    // Claimable rows (status 1) lead, then those in progress (0), then claimed ones (2). Within a
    // group the ids ascend.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4}));
    // A target of 0 (or the -1 of a missing one) shows an empty bar, never a division by zero.
    EXPECT_EQ(HomeRoleInfoTableView::percentOf(3, 0), 0.0f);
    EXPECT_EQ(HomeRoleInfoTableView::percentOf(3, -1), 0.0f);
    EXPECT_EQ(HomeRoleInfoTableView::percentOf(5, 10), 50.0f);

    user()->m_diamond = 0;
    user()->m_pieces->updateById(7, 4);
    // The award type decides where the amount goes: "b" adds to the diamonds, "c" to the pieces
    // with id 7, where 4 + 5 gives 9.
    dialog->roleListCallBack(2, 10, "b");
    dialog->roleListCallBack(3, 5, "c");
    EXPECT_EQ(user()->m_diamond, 10);
    EXPECT_EQ(user()->m_pieces->getPieceById(7), 9) << "the fragments come on top of those held";
    // Claimed rows move behind those in progress.
    engine::NotificationCenter::getInstance()->postNotification("410013", nullptr);
    order.clear();
    for (const role_info& row : dialog->m_rows) order.push_back(row.id);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    // A list from the server that still says claimable grants nothing again.
    user()->m_achievements->updateById(2, 1);
    dialog->roleListCallBack(2, 10, "b");
    EXPECT_EQ(user()->m_diamond, 10);
    engine::NotificationCenter::getInstance()->postNotification("410013", nullptr);
    // Row 1 is achievement 2 again. Its earlier claim wins over the status 1 just stored; had the
    // 1 stood, the row would have moved to the front as claimable.
    EXPECT_EQ(dialog->m_rows[1].state, 2);
}
