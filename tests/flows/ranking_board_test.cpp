// The ranking board against a real korvel-server process, frame by frame: each tab lists what the
// server sends (the stage's ranking with the seeded players, the arena opponents, the friends); a
// recommended player and a player added by id become friends on the server and show in the
// friends tab; delete mode deletes one of them there; the paid refresh charges its ten diamonds
// once, after the new list, and nothing when the server cannot be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../game/BoardTestSupport.h"
#include "Base/CommonDialog.h"
#include "Base/ZelqEditBox.h"
#include "ServerProcess.h"
#include "competition/HonorRankList.h"
#include "engine/widgets/Menu.h"

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif

using namespace board_test;

namespace {

class RankingBoardFlow : public BoardEnv {
protected:
    void SetUp() override {
        BoardEnv::SetUp();
        if (HasFatalFailure()) return;
        https()->addHttpObservers();  // here every request goes to the server
        m_server = std::make_unique<ServerProcess>(KORVEL_SERVER_EXECUTABLE, m_dir + "/server");
        ASSERT_TRUE(m_server->ready()) << "korvel-server did not start";
        https()->m_baseUrl = m_server->url();
        post("1004", param(2));
        ASSERT_TRUE(pump([&] { return m_recorder->count("1005") >= 1; })) << "no login answer";
        // What the loading scene asks for after the login: each stage's friends and opponents.
        for (int chapter = 1; chapter <= 3; ++chapter) {
            post("1012", param(chapter));
            post("1016", param(chapter));
        }
        ASSERT_TRUE(pump([&] { return user()->m_friendRankLists.size() == 3 && user()->m_matchLists.size() == 3; }));
    }
    void TearDown() override {
        engine::HttpClient::destroyInstance();
        m_server.reset();
        BoardEnv::TearDown();
    }

    void tapTab(RangeBoard* board, int index) {
        tapNode(board->m_tab->getButton(index));
        harness().step();
    }
    // Waits for the next friend list the server client passes on.
    ::testing::AssertionResult nextFriendList() {
        const size_t before = m_recorder->count("REFRESH_FRIEND_LIST");
        if (pump([&] { return m_recorder->count("REFRESH_FRIEND_LIST") > before; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no friend list came back";
    }
    void tapLowestButton(CommonDialog* box) {
        harness().stepSeconds(1.2f);
        Button* lowest = nullptr;
        for (Button* button : buttons(box))
            if (!lowest || button->getPosition().y < lowest->getPosition().y) lowest = button;
        ASSERT_NE(lowest, nullptr);
        tapNode(lowest);
        harness().step();
    }
    std::vector<int> shownUids(RangeBoard* board) const {
        std::vector<int> out;
        for (const Json::Value& row : board->rows()) out.push_back(safeJson::memberInt(row, "uid"));
        return out;
    }

    std::unique_ptr<ServerProcess> m_server;
};

TEST_F(RankingBoardFlow, EachTabListsTheServersRowsAndFriendsAreAddedAndDeletedThere) {
    RangeBoard* board = openRangeBoard(0);
    ASSERT_TRUE(pump([&] { return m_recorder->count("1011") >= 1; }));
    harness().stepSeconds(1.2f);
    // The honour tab: the seeded players of the stage, strongest first, then the unranked player.
    auto* honour = dynamic_cast<HonorRankList*>(board->m_honourLayer->getChildByTag(RangeBoard::TAG_HONOUR_LIST));
    ASSERT_NE(honour, nullptr);
    ASSERT_GE(honour->m_rows.size(), 13u);
    EXPECT_EQ(https_test::parse(honour->m_rows.front())["rolename"].asString(), "Phoenix Li");
    EXPECT_EQ(https_test::parse(honour->m_rows.back())["rank"].asInt(), 0);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);

    // The arena tab: the server's opponents, drawn in the list.
    const size_t lists = m_recorder->count("REFRESH_CHALLENGE_LIST");
    tapTab(board, 1);
    ASSERT_TRUE(pump([&] { return m_recorder->count("REFRESH_CHALLENGE_LIST") > lists; }));
    harness().step();
    EXPECT_FALSE(board->rows().empty());
    EXPECT_EQ(board->rows().size(), https_test::parse(user()->m_matchLists[0]).size());
    for (const Json::Value& row : board->rows()) EXPECT_TRUE(row.isMember("score") && row.isMember("rolename"));

    // The friends tab of a new player is empty; the server recommends seeded players.
    tapTab(board, 2);
    harness().stepSeconds(0.9f);
    EXPECT_TRUE(board->rows().empty());
    EXPECT_EQ(board->m_friendCount, 0u);
    board->onRecommend();
    ASSERT_TRUE(pump([&] { return board->getChildByTag(RangeBoard::TAG_PICKER_BOX) != nullptr; }));
    const Json::Value recommended = https_test::parse(user()->m_recommendFriends);
    ASSERT_EQ(recommended.size(), 5u);
    for (const Json::Value& row : recommended) EXPECT_TRUE(row.isMember("totalscore"));
    harness().stepSeconds(1.2f);
    auto* box = dynamic_cast<CommonDialog*>(board->getChildByTag(RangeBoard::TAG_PICKER_BOX));
    engine::Menu* menu = childrenOf<engine::Menu>(box->m_holder).at(0);
    tapNode(menu->getChildByTag(2));  // the second recommended player
    ASSERT_EQ(board->m_recommendPicks.at(1), 1);
    board->addFriendComfirm();
    ASSERT_TRUE(nextFriendList());
    harness().step();
    const int picked = recommended[1]["uid"].asInt();
    EXPECT_EQ(shownUids(board), std::vector<int>{picked});
    EXPECT_EQ(board->m_friendCount, 1u);

    // Another seeded player by id.
    const int typed = recommended[3]["uid"].asInt();
    board->m_idField->setText(std::to_string(typed));
    board->onAddById();
    ASSERT_TRUE(nextFriendList());
    harness().stepSeconds(0.2f);
    std::vector<int> both = shownUids(board);
    std::sort(both.begin(), both.end());
    std::vector<int> expected{picked, typed};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(both, expected);

    // Delete mode: tick the first row, delete it on the server.
    board->onTidy();
    harness().step();
    engine::Node* panel = board->m_friendLayer->getChildByTag(RangeBoard::TAG_LIST_PANEL);
    auto* list = dynamic_cast<RangeTableView*>(panel->getChildByTag(RangeBoard::TAG_LIST));
    ASSERT_NE(list, nullptr);
    engine::Node* first = list->getTableView()->cellAtIndex(0)->getChildByTag(RangeBoard::TAG_ROW);
    tapNode(first);
    ASSERT_EQ(board->m_tickedRows, std::vector<int>{0});
    const int gone = shownUids(board)[0];
    tapNode(board->m_deleteButton);
    ASSERT_TRUE(nextFriendList());
    harness().step();
    ASSERT_EQ(board->rows().size(), 1u);
    EXPECT_NE(shownUids(board)[0], gone);
    EXPECT_FALSE(board->m_deleteMode);

    // The server keeps the one friend left: a fresh friend ranking says so.
    post("1012", param(1));
    ASSERT_TRUE(nextFriendList());
    EXPECT_EQ(https_test::parse(user()->m_friendRankLists[0])["ranklist"].size(), 1u);
}

TEST_F(RankingBoardFlow, ThePaidRefreshChargesTenDiamondsOnceAfterTheReplyAndNothingWithoutOne) {
    user()->m_diamond = 25;
    RangeBoard* board = openRangeBoard(1);
    ASSERT_TRUE(pump([&] { return m_recorder->count("1011") >= 1; }));  // the spinner goes
    harness().stepSeconds(1.2f);
    tapTab(board, 1);
    harness().stepSeconds(0.9f);
    ASSERT_TRUE(pump([&] { return !board->rows().empty(); }));

    auto refreshed = [&] {
        size_t n = 0;
        for (const https_test::Heard& heard : m_recorder->of("REFRESH_CHALLENGE_LIST"))
            if (heard.text == GameHttps::REFRESHED_LIST) ++n;
        return n;
    };
    tapNode(board->m_arenaLayer->getChildByTag(RangeBoard::TAG_REFRESH));
    ASSERT_EQ(boxes().size(), 1u);
    m_server->hold();  // the reply waits while the balance before it is looked at
    tapLowestButton(boxes()[0]);  // its OK, below the text (the close cross is at the top)
    harness().stepSeconds(0.3f);
    EXPECT_EQ(user()->m_diamond, 25) << "nothing is charged before the reply";
    m_server->go();
    ASSERT_TRUE(pump([&] { return refreshed() == 1; }));
    EXPECT_EQ(user()->m_diamond, 15);
    pump([] { return false; }, 0.5);
    EXPECT_EQ(user()->m_diamond, 15);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);

    // Without a server the request fails: the network box, nothing charged.
    engine::HttpClient::destroyInstance();
    m_server.reset();
    board->notifyRefresh();
    ASSERT_TRUE(pump([&] { return !boxes().empty(); }));
    pump([] { return false; }, 0.3);
    EXPECT_EQ(user()->m_diamond, 15);
}

}  // namespace
