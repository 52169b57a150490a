// The hub's arrival, message centre, rename and honour board against korvel-server: a guest
// logged in through the game's path gets the notice, the login reward and the rank reward in
// turn, each granted once; the message centre lists the server's messages, claims the welcome
// gift and deletes it on the server; a rename reaches the server and the top bar; the honour
// board lists the server's rows with the player's own row and opens the cup tiers from a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Button.h"
#include "Base/GameConfigs.h"
#include "Base/RangeTableView.h"
#include "Base/StoreKey.h"
#include "Base/UpdateNoticeDlg.h"
#include "Base/ZelqEditBox.h"
#include "ServerClientFixture.h"
#include "competition/DailyReward.h"
#include "competition/HonorRank.h"
#include "competition/HonorRankItem.h"
#include "competition/HonorRankList.h"
#include "competition/HonorReward.h"
#include "competition/RangeInfoDialog.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/widgets/TableView.h"
#include "home/MainScene.h"
#include "home/MainSceneUI.h"
#include "home/MessageDlg.h"
#include "home/PropShowDlg.h"
#include "home/ReNameDlg.h"

using namespace engine;
using https_test::parse;

namespace {

constexpr int64_t kHourMs = 3600LL * 1000;

class HubDialogsServer : public server_client::KorvelServerTest {
protected:
    void SetUp() override {
        KorvelServerTest::SetUp();
        for (const char* sheet : {"ui/sceneRange/scenerange.plist", "props/prop.plist", "ui/public/public.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        UpdateNoticeDlg::registerFactory();
        DailyReward::registerFactory();
        HonorReward::registerFactory();
        PropShowDlg::registerFactory();
        MessageDlg::registerFactory();
        ReNameDlg::registerFactory();
        HonorRank::registerFactory();
        RangeInfoDialog::registerFactory();
        ZelqData::getInstance()->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_PLAYED);
        // The configuration tables, as the loading scene fetches them.
        ZelqData::getInstance()->setConfigVersion(0);
        ASSERT_TRUE(postAndWait("1001", param(0), "1003"));
        ZelqData::getInstance()->m_gameConfigs->initConfig();
    }

    template <typename T>
    std::vector<T*> onScene() const {
        std::vector<T*> out;
        for (Node* child : m_scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) out.push_back(found);
        return out;
    }
    // Lets a dialog finish its pop-in, then taps the button.
    void tapButton(Node* button) {
        harness().stepSeconds(1.2f);
        const Size size = button->getContentSize();
        harness().tap(button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
        harness().step();
    }
    // Every reply to what was posted before has been handled once this returns.
    ::testing::AssertionResult settle() { return postAndWait("1010", param(0), "1011"); }
    // The server's view of the profile, through a new login as the game does it.
    ::testing::AssertionResult relogin() { return postAndWait("1004", param(1), "1005"); }
};

}  // namespace

TEST_F(HubDialogsServer, TheArrivalChainGrantsTheLoginRewardAndTheRankRewardOnceEach) {
    ASSERT_TRUE(loginNewGuest());
    // A run good enough for the first place, then the night's settlement and a new login day.
    ZelqData::getInstance()->setCurrentStage(0);
    ZelqData::getInstance()->setPlayerDistance(900.0f);
    user()->syncRunResult(50000, 20, 100, 0, 0);
    ASSERT_TRUE(pump([&] { return m_recorder->count("1009") >= 1; }));
    m_nowMs += 14 * kHourMs;
    ASSERT_TRUE(relogin());
    ASSERT_EQ(user()->m_dayNum, 2);
    ASSERT_FALSE(user()->m_isAward);
    ASSERT_EQ(user()->m_rank, 1);
    ZelqData::getInstance()->setNativeBool(StoreKey::PET_GIFT, true);

    // The hub's chain on its own, without the hub's own arrival running it as well.
    RefPtr<MainScene> keep(MainScene::create());
    MainScene* hub = keep.get();
    hub->showRewardDlg(nullptr);
    ASSERT_EQ(onScene<UpdateNoticeDlg>().size(), 1u);
    EXPECT_TRUE(onScene<DailyReward>().empty()) << "the login reward waits for the notice";

    // Closing the notice brings the login reward: day 2 pays 1000 gold.
    onScene<UpdateNoticeDlg>()[0]->onClose();
    harness().stepSeconds(0.2f);
    ASSERT_EQ(onScene<DailyReward>().size(), 1u);
    EXPECT_TRUE(onScene<HonorReward>().empty());
    const int gold = user()->m_gold;
    tapButton(onScene<DailyReward>()[0]->m_claimButton);
    EXPECT_EQ(user()->m_gold, gold + 1000);
    ASSERT_EQ(onScene<PropShowDlg>().size(), 1u);
    harness().stepSeconds(0.2f);
    EXPECT_TRUE(onScene<DailyReward>().empty()) << "the claim closes the login reward";
    onScene<PropShowDlg>()[0]->onClose();
    harness().stepSeconds(0.2f);

    // Then the rank reward: the first place's award row.
    ASSERT_EQ(onScene<HonorReward>().size(), 1u);
    const int beforeAward = user()->m_gold;
    HonorReward* popup = onScene<HonorReward>()[0];
    popup->onRewardGetClick();
    harness().stepSeconds(0.2f);
    EXPECT_EQ(user()->m_gold, beforeAward + 20000);
    EXPECT_EQ(user()->m_rank, 0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(refused().empty()) << refused()[0];

    // The server keeps both claims: the next arrival opens neither again.
    for (PropShowDlg* shown : onScene<PropShowDlg>()) shown->removeFromParent();
    ASSERT_TRUE(relogin());
    EXPECT_TRUE(user()->m_isAward);
    EXPECT_EQ(user()->m_rank, 0);
    hub->showRewardDlg(nullptr);
    harness().step();
    EXPECT_TRUE(onScene<DailyReward>().empty());
    EXPECT_TRUE(onScene<HonorReward>().empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(HubDialogsServer, TheMessageCentreClaimsTheWelcomeGiftOnceAndDeletesItOnTheServer) {
    ASSERT_TRUE(loginNewGuest());
    MessageDlg* centre = openDialog<MessageDlg>(MessageDlg::DIALOG_ID);
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(pump([&] { return m_recorder->count("1031") >= 1; }));
    ASSERT_EQ(centre->m_messages.size(), 1u);
    const Json::Value gift = centre->m_messages[0u];
    EXPECT_EQ(gift["type"].asInt(), MessageDlg::RANK_REWARD);
    EXPECT_FALSE(centre->m_empty->isVisible());
    ASSERT_NE(centre->m_list->getTableView(), nullptr);

    const int gold = user()->m_gold;
    centre->getReward(gift["id"].asInt(), gift["from_uid"].asInt(), gift["scenerank"].asInt());
    EXPECT_EQ(user()->m_gold, gold + 200);  // row 0 of the rank-reward table
    EXPECT_TRUE(centre->m_messages.empty());
    EXPECT_TRUE(centre->m_empty->isVisible());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(refused().empty()) << refused()[0];
    EXPECT_TRUE(ask("getUserMessageList", parse("{\"uid\":" + user()->m_uid + ",\"type\":0}"))
                    ["getUserMessageListResponse"]["userMessageList"]
                        .empty());

    // Should the message come back (a delete that never arrived), it grants nothing again.
    centre->m_messages.append(gift);
    centre->getReward(gift["id"].asInt(), gift["from_uid"].asInt(), gift["scenerank"].asInt());
    EXPECT_EQ(user()->m_gold, gold + 200);
}

TEST_F(HubDialogsServer, ARenameReachesTheServerAndTheTopBarAndARefusalShowsTheServersError) {
    ASSERT_TRUE(loginNewGuest());
    MainSceneUI* bar = MainSceneUI::create();
    m_scene->addChild(bar);
    struct Case {
        std::string name;
        bool accepted;
    };
    for (const Case& c : {Case{"Swift Runner", true}, Case{"a name far too long to take", false}}) {
        SCOPED_TRACE(c.name);
        const std::string before = user()->m_roleName;
        ReNameDlg* box = openDialog<ReNameDlg>(ReNameDlg::DIALOG_ID);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_nameField->getPlaceHolder(), before);
        box->m_nameField->setText(c.name);
        box->changeNameHandle();
        ASSERT_TRUE(settle());
        if (c.accepted) {
            EXPECT_EQ(user()->m_roleName, c.name);
            EXPECT_EQ(bar->m_nameLabel->getString(), c.name);
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_EQ(user()->m_roleName, before);
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(errorText(boxes()[0]), "a name has 1 to 12 characters");
        }
    }
}

TEST_F(HubDialogsServer, TheHonourBoardListsTheServersRowsAndOpensTheCupTiersFromARow) {
    ASSERT_TRUE(loginNewGuest());
    user()->m_rankCountdown = 86400 + 3600 + 60 + 1;
    HonorRank* board = openDialog<HonorRank>(HonorRank::DIALOG_ID);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(pump([&] { return m_recorder->count("1011") >= 1; }));
    harness().step();
    // The seeded rivals; the new player has no run yet and is not ranked.
    EXPECT_EQ(board->m_list->m_count, 12);
    EXPECT_EQ(board->m_ownPlace, 0);
    ASSERT_NE(board->m_ownItem, nullptr);
    EXPECT_TRUE(board->m_ownItem->m_notRanked->isVisible());
    EXPECT_EQ(parse(board->m_list->m_rows[0])["rank"].asInt(), 1);
    EXPECT_EQ(board->m_countdownLabel->getString(), HonorRank::countdownText(86400 + 3600 + 60 + 1));

    // A row's cup button opens the cup tiers with the player's own cups.
    harness().stepSeconds(1.2f);
    TableViewCell* first = board->m_list->getTableView()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    HonorRankItem* row = nullptr;
    for (Node* child : first->getChildren())
        if (auto* item = dynamic_cast<HonorRankItem*>(child)) row = item;
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->m_cupButton, nullptr);
    row->onCupClick();
    ASSERT_EQ(onScene<RangeInfoDialog>().size(), 1u);
    EXPECT_EQ(onScene<RangeInfoDialog>()[0]->m_cupLabel->getString(), "x" + std::to_string(user()->m_cup));
}
