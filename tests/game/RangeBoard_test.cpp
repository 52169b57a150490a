// The ranking board: its stage header, the refresh time of the arena list, the paid refresh (charged
// once, after the new list, never below 0), the arena clock leaving the stamina's stored countdown
// alone, and the friends tab's limits, picker, delete mode and friend races.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Base/StoreKey.h"
#include "Base/ZelqCountDown.h"
#include "Base/ZelqEditBox.h"
#include "BoardTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/widgets/Menu.h"

using namespace board_test;

namespace {

class RangeBoardTest : public BoardEnv {
protected:
    void SetUp() override {
        BoardEnv::SetUp();
        // The friend requests reach the test alone too.
        for (const char* name : {"1018", "1034"}) engine::NotificationCenter::getInstance()->removeObserver(https(), name);
        m_requests = std::make_unique<https_test::Recorder>(
            std::vector<std::string>{"1010", "1016", "1018", "1019", "1024", "1034", "TILI_UPDATE"});
        user()->m_matchLists = {"[]", "[]", "[]"};
        user()->m_friendRankLists = {R"({"score":0,"ranklist":[]})", R"({"score":0,"ranklist":[]})",
                                     R"({"score":0,"ranklist":[]})"};
    }
    void TearDown() override {
        m_requests.reset();
        BoardEnv::TearDown();
    }

    RangeBoard* open(int stage) {
        RangeBoard* board = openRangeBoard(stage);
        harness().stepSeconds(1.2f);
        return board;
    }
    // Switches tabs through the tab group and lets the list appear.
    void showTab(RangeBoard* board, int index) {
        board->m_tab->setTab(index);
        harness().stepSeconds(0.9f);
    }
    static std::string friends(int n, int firstUid = 100) {
        Json::Value rows(Json::arrayValue);
        for (int i = 0; i < n; ++i) rows.append(rival(firstUid + i, "f" + std::to_string(i), 1000 - i));
        Json::Value reply(Json::objectValue);
        reply["score"] = 500;
        reply["ranklist"] = rows;
        return jsonText(reply);
    }
    // The friend sync entries of every "1018" sent, as "mark:uid".
    std::vector<std::vector<std::string>> friendSyncs() const {
        std::vector<std::vector<std::string>> out;
        for (const https_test::Heard& heard : m_requests->of("1018")) {
            if (heard.text != "friend") continue;
            std::vector<std::string> entries;
            for (const Json::Value& e : https_test::parse(heard.json))
                entries.push_back(e["mark"].asString() + ":" + std::to_string(e["fuid"].asInt()));
            out.push_back(entries);
        }
        return out;
    }
    static RangeTableView* list(engine::Layer* layer) {
        engine::Node* panel = layer->getChildByTag(RangeBoard::TAG_LIST_PANEL);
        return panel ? dynamic_cast<RangeTableView*>(panel->getChildByTag(RangeBoard::TAG_LIST)) : nullptr;
    }

    std::unique_ptr<https_test::Recorder> m_requests;
};

TEST_F(RangeBoardTest, TheHeaderShowsTheStageAndAsksForItsRanking) {
    RangeBoard* board = open(1);
    auto* title = dynamic_cast<engine::Sprite*>(board->m_contentLayer->getChildByTag(RangeBoard::TAG_TITLE));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_wenzi_nanshandongxue_da.png"));
    ASSERT_EQ(m_requests->count("1010"), 1u);
    EXPECT_EQ(m_requests->of("1010")[0].param1, 2);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentStage(), 1);
    EXPECT_EQ(board->m_rangeType, RangeBoard::RANGE_HONOUR);
}

TEST_F(RangeBoardTest, TheArenaListRenewsAtSixTwelveEighteenAndMidnightUtcPlusEight) {
    struct Case {
        int serverSeconds;
        unsigned left;
    };
    const int day = 86400 * 20000;
    for (const Case& c : {Case{day + 15 * 3600 + 59 * 60, 60}, Case{day + 16 * 3600, 6 * 3600},
                          Case{day + 21 * 3600 + 59 * 60 + 59, 1}, Case{day + 22 * 3600, 6 * 3600},
                          Case{day + 3 * 3600 + 30 * 60, 30 * 60}, Case{0, 4 * 3600}}) {
        SCOPED_TRACE(c.serverSeconds);
        EXPECT_EQ(RangeBoard::secondsToNextRefresh(c.serverSeconds), c.left);
    }
}

TEST_F(RangeBoardTest, TheArenaClockLeavesTheStaminasStoredCountdownAlone) {
    ZelqData::getInstance()->setNativeInteger(StoreKey::COUNTTIME, 123);
    user()->m_serverSeconds = 15 * 3600 + 59 * 60;  // 60 s before a refresh
    RangeBoard* board = open(0);
    showTab(board, 1);
    engine::Node* bar = board->m_arenaLayer->getChildByTag(RangeBoard::TAG_COUNTDOWN_BAR);
    ASSERT_NE(bar, nullptr);
    auto* clock = dynamic_cast<ZelqCountDown*>(bar->getChildByTag(RangeBoard::TAG_COUNTDOWN));
    ASSERT_NE(clock, nullptr);
    const unsigned before = clock->getRemainingSeconds();
    EXPECT_LE(before, 60u);
    EXPECT_GE(before, 55u);
    harness().stepSeconds(3.0f);
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::COUNTTIME, 0), 123);

    // At its end the list is asked for again and the clock counts to the next refresh.
    m_requests->clear();
    user()->m_serverSeconds = 16 * 3600;
    board->timeEndCallBack();
    ASSERT_EQ(m_requests->count("1016"), 1u);
    EXPECT_EQ(m_requests->of("1016")[0].param1, 1);
    harness().step();
    EXPECT_GE(clock->getRemainingSeconds(), 6u * 3600 - 2);
}

TEST_F(RangeBoardTest, TheRefreshIsChargedOnceAfterTheNewListAndNeverBelowZero) {
    RangeBoard* board = open(2);
    showTab(board, 1);
    const std::string fresh = "[" + jsonText(rival(7, "New", 10)) + "]";

    // Nine diamonds: the shortage box, no request.
    user()->m_diamond = 9;
    board->onRefreshChallengeClicked();
    EXPECT_EQ(m_requests->count("1019"), 0u);
    EXPECT_EQ(user()->m_diamond, 9);
    for (CommonDialog* box : boxes()) box->removeFromParentAndCleanup(true);

    // Ten: the request goes out, nothing is charged until the list comes back.
    user()->m_diamond = 10;
    board->onRefreshChallengeClicked();
    board->notifyRefresh();  // the box's OK
    ASSERT_EQ(m_requests->count("1019"), 1u);
    EXPECT_EQ(m_requests->of("1019")[0].param1, 3);
    EXPECT_EQ(user()->m_diamond, 10);
    // A plain reload of the list is free, also while the paid one is on its way.
    post("REFRESH_CHALLENGE_LIST", json(fresh));
    EXPECT_EQ(user()->m_diamond, 10);
    post("REFRESH_CHALLENGE_LIST", json(fresh, GameHttps::REFRESHED_LIST));
    EXPECT_EQ(user()->m_diamond, 0);
    EXPECT_EQ(user()->m_matchLists[2], fresh);
    EXPECT_EQ(board->rows().size(), 1u);
    // A second answer for the one request is not charged again.
    user()->m_diamond = 30;
    post("REFRESH_CHALLENGE_LIST", json(fresh, GameHttps::REFRESHED_LIST));
    EXPECT_EQ(user()->m_diamond, 30);

    // Diamonds spent while the request was on its way: the charge stops at 0.
    user()->m_diamond = 10;
    board->notifyRefresh();
    user()->m_diamond = 4;
    post("REFRESH_CHALLENGE_LIST", json(fresh, GameHttps::REFRESHED_LIST));
    EXPECT_EQ(user()->m_diamond, 0);
}

TEST_F(RangeBoardTest, OnlyAnAcceptedRefreshReplyIsMarkedAsTheRefreshedList) {
    std::vector<std::string> texts;
    engine::NotificationCenter::getInstance()->addObserver(
        this,
        [&texts](engine::Ref* object) {
            if (auto* data = dynamic_cast<EventData*>(object)) texts.push_back(data->m_text);
        },
        "REFRESH_CHALLENGE_LIST");
    deliver(&GameHttps::onSendReqRefreshList, R"({"reGenerateMatchUserListResponse":{"code":0,"error":"no"}})");
    deliver(&GameHttps::onSendReqRefreshList, "", false);
    for (CommonDialog* box : boxes()) box->removeFromParentAndCleanup(true);
    EXPECT_TRUE(texts.empty());
    deliver(&GameHttps::onSendReqRefreshList, R"({"reGenerateMatchUserListResponse":[{"uid":3,"score":9}]})");
    EXPECT_EQ(texts, std::vector<std::string>{GameHttps::REFRESHED_LIST});
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(RangeBoardTest, AFullFriendListRefusesBothAddsAndAnEmptyOrNonNumericIdSendsNothing) {
    struct Case {
        int friends;
        const char* typed;
        const char* tip;  // null: the request goes out
    };
    for (const Case& c : {Case{25, "12", "friend_full"}, Case{24, "", "friend_add_none"},
                          Case{24, "12; DROP", "friend_add_fail"}, Case{24, "12", nullptr}}) {
        SCOPED_TRACE(std::to_string(c.friends) + " " + c.typed);
        user()->m_friendRankLists[0] = friends(c.friends);
        user()->m_recommendFriends = R"([{"uid":5,"rolename":"R","totalscore":3}])";
        m_requests->clear();
        RangeBoard* board = open(0);
        showTab(board, 2);
        EXPECT_EQ(board->m_friendCount, static_cast<unsigned>(c.friends));
        board->m_idField->setText(c.typed);
        board->onAddById();
        if (c.tip) {
            EXPECT_TRUE(sceneShowsText(language(c.tip)));
            EXPECT_EQ(m_requests->count("1034"), 0u);
        } else {
            ASSERT_EQ(m_requests->count("1034"), 1u);
            EXPECT_EQ(m_requests->of("1034")[0].param1, 12);
        }
        board->onRecommend();
        EXPECT_EQ(board->getChildByTag(RangeBoard::TAG_PICKER_BOX) != nullptr, c.friends < 25);
        board->removeFromParentAndCleanup(true);
        harness().stepSeconds(2.0f);  // the tips go
    }
}

TEST_F(RangeBoardTest, PickingRecommendedRowsSendsOneInsertPerPickInRowOrder) {
    Json::Value rows(Json::arrayValue);
    for (int i = 0; i < 5; ++i) rows.append(rival(200 + i, "r" + std::to_string(i), 10 * i));
    RangeBoard* board = open(0);
    showTab(board, 2);
    // Asked for once; the answer opens the picker.
    board->onRecommend();
    EXPECT_EQ(m_requests->count("1024"), 1u);
    post("1025", json(jsonText(rows)));
    auto* box = dynamic_cast<CommonDialog*>(board->getChildByTag(RangeBoard::TAG_PICKER_BOX));
    ASSERT_NE(box, nullptr);
    harness().stepSeconds(1.2f);

    // Nothing picked: the tip, the box stays.
    board->addFriendComfirm();
    EXPECT_TRUE(sceneShowsText(language("add_friend_tips")));
    EXPECT_NE(board->getChildByTag(RangeBoard::TAG_PICKER_BOX), nullptr);

    std::vector<engine::Menu*> menus;
    for (engine::Node* child : box->m_holder->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) menus.push_back(menu);
    ASSERT_EQ(menus.size(), 1u);
    auto row = [&](int i) { return dynamic_cast<engine::MenuItem*>(menus[0]->getChildByTag(i + 1)); };
    for (int i : {3, 1, 4, 4}) row(i)->activate();  // row 4 picked and unpicked
    EXPECT_EQ(board->m_recommendPicks, (std::vector<int>{-1, 1, -1, 3, -1}));
    board->addFriendComfirm();
    EXPECT_EQ(friendSyncs(), (std::vector<std::vector<std::string>>{{"insert:201", "insert:203"}}));
    EXPECT_TRUE(board->m_recommendPicks.empty());
    EXPECT_EQ(board->getChildByTag(RangeBoard::TAG_PICKER_BOX), nullptr);

    // Cached recommendations open the picker again without a request.
    board->onRecommend();
    EXPECT_EQ(m_requests->count("1024"), 1u);
    EXPECT_NE(board->getChildByTag(RangeBoard::TAG_PICKER_BOX), nullptr);
}

TEST_F(RangeBoardTest, DeleteModeTicksRowsAndDeletesTheTickedOnes) {
    user()->m_friendRankLists[0] = friends(3);
    RangeBoard* board = open(0);
    showTab(board, 2);
    ASSERT_NE(list(board->m_friendLayer), nullptr);

    // Into delete mode and out with nothing ticked: the plain list, nothing sent.
    board->onTidy();
    EXPECT_TRUE(board->m_deleteMode);
    EXPECT_TRUE(board->m_deleteButton->isVisible());
    EXPECT_FALSE(board->m_tidyButton->isVisible());
    board->onDelFriend();
    EXPECT_FALSE(board->m_deleteMode);
    EXPECT_TRUE(friendSyncs().empty());

    board->onTidy();
    engine::TableView* table = list(board->m_friendLayer)->getTableView();
    auto tick = [&](int i) {
        engine::Node* plate = table->cellAtIndex(i)->getChildByTag(RangeBoard::TAG_ROW);
        return plate->getChildByTag(RangeBoard::TAG_ROW_TICK);
    };
    for (int i : {2, 0, 2}) board->onRowClick(i, nullptr, tick(i));
    EXPECT_EQ(board->m_tickedRows, std::vector<int>{0});
    EXPECT_TRUE(tick(0)->isVisible());
    EXPECT_FALSE(tick(2)->isVisible());
    board->onDelFriend();
    EXPECT_EQ(friendSyncs(), (std::vector<std::vector<std::string>>{{"delete:100"}}));
    EXPECT_FALSE(board->m_deleteMode);

    // The new friend list shows the friends tab; a notice without a list changes nothing.
    showTab(board, 0);
    post("REFRESH_FRIEND_LIST", nullptr);
    EXPECT_EQ(board->m_rangeType, RangeBoard::RANGE_HONOUR);
    post("REFRESH_FRIEND_LIST", json(friends(2, 101)));
    EXPECT_EQ(board->m_rangeType, RangeBoard::RANGE_FRIEND);
    EXPECT_EQ(board->m_tab->getTab(), 2);
    EXPECT_EQ(board->m_friendCount, 2u);

    // The single-friend delete asks first, then deletes that friend only.
    board->deleteFriend(1);
    ASSERT_EQ(childrenOf<CommonDialog>(board).size(), 1u);
    EXPECT_EQ(friendSyncs().size(), 1u);
    board->deleteFriendCallBack();
    EXPECT_EQ(friendSyncs().back(), std::vector<std::string>{"delete:102"});
}

TEST_F(RangeBoardTest, AFriendRaceIsCountedAtTheStartAndRefusedAtTen) {
    user()->m_friendRankLists[1] = friends(2);
    user()->saveFrinedJingjiTimes(1, 9);
    std::vector<https_test::Opened> cards;
    watch(20008, &cards);
    RangeBoard* board = open(1);
    showTab(board, 2);
    // Nothing chosen: the tip.
    board->onBtnClick();
    EXPECT_TRUE(sceneShowsText(language("friend_tips")));
    board->onRowClick(1, nullptr, nullptr);
    board->onBtnClick();
    EXPECT_EQ(user()->getFrinedJingjiTimes(1), 10);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(https_test::parse(cards[0].json)["uid"].asInt(), 101);
    EXPECT_EQ(cards[0].param1, 500);  // the player's best on the stage
    EXPECT_TRUE(ZelqData::getInstance()->getIsChallangeFriend());
    EXPECT_TRUE(sceneShowsText("10/10"));
    harness().stepSeconds(2.0f);
    board->onBtnClick();
    EXPECT_TRUE(sceneShowsText(language("friend_times_full")));
    EXPECT_EQ(cards.size(), 1u);

    // The accepted race is run type 2 against the friend's place and score.
    board->notifyChallenge();
    harness().stepSeconds(0.6f);
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(data->getRunType(), 2);
    EXPECT_EQ(data->getChallengeUid(), (1 << 2) | 1);
    EXPECT_EQ(data->getChallengeDis(), 999);
    EXPECT_EQ(user()->m_strength, 4);
}

}  // namespace
