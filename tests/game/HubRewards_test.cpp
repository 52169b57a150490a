// The arrival's dialogs on their own: the seven-day login reward (card states, one grant a day,
// also when the server never heard of the claim), the rank reward's award row, the level-up
// texts, and how the unlock tip and the pet gift close.
#include <gtest/gtest.h>

#include <vector>

#include "Base/Button.h"
#include "Base/GameConfigs.h"
#include "Base/JsonReader.h"
#include "Base/ZelqRichText.h"
#include "HttpsTestSupport.h"
#include "competition/DailyReward.h"
#include "competition/DailyRewardItem.h"
#include "competition/HonorReward.h"
#include "engine/platform/KeyValueStore.h"
#include "home/LevelUpDlg.h"
#include "home/LockSceneTip.h"
#include "home/PetGiftDlg.h"
#include "home/PropShowDlg.h"

using https_test::Opened;
using https_test::ProbeDialog;

namespace {

// Small tables: day 2 pays gold (prop 2001), day 3 diamonds (prop 1001); level 20's bonuses.
const std::pair<const char*, const char*> kTables[] = {
    {"LoginReward.txt", R"({"columns": ["id", "propId", "num"], "data": [["1", "2001", "500"], ["2", "2001", "1000"],
        ["3", "1001", "5"], ["4", "2002", "2000"], ["5", "1001", "10"], ["6", "2003", "3000"], ["7", "1002", "20"],
        ["8", "1002", "99"]]})"},
    {"props.txt", R"({"columns": ["id", "type", "name"], "data": [["1001", "1", "diamonds"], ["1002", "1", "diamonds"],
        ["2001", "2", "gold"], ["2002", "2", "gold"], ["2003", "2", "gold"]]})"},
    {"explevel.txt", R"({"columns": ["id", "exp", "moneyPlusPer", "scorePlusPer"], "data": [["0", "0", "0", "0"],
        ["20", "8000", "1050", "840"]]})"},
    {"honourAward.txt", R"({"columns": ["id", "reward"], "data": [["1", "{\"gold\":20000}"],
        ["10", "{\"gold\":6000}"], ["999", "{\"gold\":300}"]]})"},
};

// Fixture for the dialogs shown on arrival. The real configuration reader runs on the small tables
// above, while the prop dialog is replaced by a probe, so a test can tap a real button and then
// check the balances, what would have been shown and which requests were posted.
class HubRewards : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
        for (const auto& table : kTables) store->setStringForKey(table.first, table.second);
        store->flush();
        // initConfig reads the tables from the store, so it has to follow the loop that writes
        // them.
        ZelqData::getInstance()->m_gameConfigs->initConfig();
        for (const char* sheet : {"ui/sceneRange/scenerange.plist", "props/prop.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // Each opening of the prop dialog is noted in m_shown instead of being drawn. The factory
        // captures this fixture, which is why TearDown has to unregister it.
        DialogManager::registerDialog(PropShowDlg::DIALOG_ID, [this] { return ProbeDialog::make(&m_shown); });
        m_recorder = std::make_unique<https_test::Recorder>(std::vector<std::string>{"41010"});
        // Profile syncs reach no server here: their failure boxes would cover the dialogs.
        engine::NotificationCenter::getInstance()->removeObserver(https(), "1018");
    }
    void TearDown() override {
        // A factory left registered would keep writing through a pointer to a fixture that no
        // longer exists.
        DialogManager::registerDialog(PropShowDlg::DIALOG_ID, nullptr);
        m_recorder.reset();
        ClientEnv::TearDown();
    }
    template <typename T>
    size_t onScene() const {
        // Only direct children of the scene are counted, so a dialog placed deeper in the tree
        // would not be found.
        size_t n = 0;
        for (engine::Node* child : m_scene->getChildren())
            if (dynamic_cast<T*>(child)) ++n;
        return n;
    }
    // Waits 1.2 seconds to let an opening animation finish, then taps the middle of the button.
    // The point is computed in the button's own coordinates and converted to world space, so it
    // holds wherever the button's parents are placed.
    void tapButton(Button* button) {
        harness().stepSeconds(1.2f);
        const engine::Size size = button->getContentSize();
        harness().tap(button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        harness().step();
    }

    std::vector<Opened> m_shown;
    std::unique_ptr<https_test::Recorder> m_recorder;
};

}  // namespace

// State 0 is a day that is done, 1 is today's open prize and 2 a day still to come. Once today is
// taken no card has state 1: day 3 taken gives three cards with 0 and four with 2.
TEST_F(HubRewards, TheCardsShowClaimedTodayAndLaterDays) {
    struct Case {
        int day;
        bool taken;
        std::vector<int> states;
    };
    const Case cases[] = {
        {1, false, {1, 2, 2, 2, 2, 2, 2}},
        {7, false, {0, 0, 0, 0, 0, 0, 1}},
        {3, true, {0, 0, 0, 2, 2, 2, 2}},
    };
    DailyReward::registerFactory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        user()->m_dayNum = c.day;
        user()->m_isAward = c.taken;
        DailyReward* dialog = openDialog<DailyReward>(DailyReward::DIALOG_ID);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->m_cards.size(), 7u);
        std::vector<int> states;
        for (DailyRewardItem* card : dialog->m_cards) states.push_back(card->item_state);
        EXPECT_EQ(states, c.states);
        // Index 2 is day 3, whose table row pays 5. The eighth row of the table gets no card.
        EXPECT_EQ(dialog->m_cards[2]->m_amount->getString(), "x5");
        dialog->removeFromParent();
    }
}

TEST_F(HubRewards, TheLoginRewardGrantsTodaysPrizeOnceAndLetsTheChainGoOn) {
    struct Case {
        int day;
        int gold, diamonds;
    };
    DailyReward::registerFactory();
    // Day 2 pays 1000 gold (prop 2001), day 3 five diamonds (prop 1001).
    for (const Case& c : {Case{2, 1000, 0}, Case{3, 0, 5}}) {
        SCOPED_TRACE(c.day);
        // Both cases run on the same server day, so the claim noted by the first has to go before
        // the second can be granted.
        engine::KeyValueStore::getInstance()->setStringForKey(DailyReward::CLAIM_KEY, "");
        user()->m_dayNum = c.day;
        user()->m_isAward = false;
        user()->m_gold = 100;
        user()->m_diamond = 10;
        m_shown.clear();
        m_recorder->clear();
        DailyReward* dialog = openDialog<DailyReward>(DailyReward::DIALOG_ID);
        ASSERT_NE(dialog, nullptr);
        tapButton(dialog->m_claimButton);
        EXPECT_EQ(user()->m_gold, 100 + c.gold);
        EXPECT_EQ(user()->m_diamond, 10 + c.diamonds);
        EXPECT_TRUE(user()->m_isAward);
        ASSERT_EQ(m_shown.size(), 1u);
        // One of the two amounts is zero in each case, so this picks the one that was paid: 1000
        // for day 2 and 5 for day 3.
        EXPECT_EQ(https_test::parse(m_shown[0].json)["prop"]["num"].asInt(), c.gold ? c.gold : c.diamonds);
        EXPECT_EQ(m_recorder->count("41010"), 1u);
        harness().stepSeconds(0.2f);
        EXPECT_EQ(onScene<DailyReward>(), 0u);

        // The server never heard of it and offers the day again: shown, but nothing granted.
        user()->m_isAward = false;
        m_shown.clear();
        DailyReward* again = openDialog<DailyReward>(DailyReward::DIALOG_ID);
        tapButton(again->m_claimButton);
        EXPECT_EQ(user()->m_gold, 100 + c.gold);
        EXPECT_EQ(user()->m_diamond, 10 + c.diamonds);
        EXPECT_TRUE(user()->m_isAward);
        EXPECT_TRUE(m_shown.empty());
        EXPECT_EQ(boxText(boxes().back()), language("reward_has_get"));
        // The second tap is reported as well although it pays nothing, so a server that missed the
        // first report hears of the claim after all.
        EXPECT_EQ(m_recorder->count("41010"), 2u);
        // A box left open would lie over the next case's dialog and could catch its taps.
        for (CommonDialog* box : boxes()) box->removeFromParent();
    }
    // A new server day is a new claim.
    user()->m_serverSeconds += 86400;
    EXPECT_FALSE(DailyReward::claimedToday());
}

// Ranks 1 and 10 read the row of their own number, while 11 is the first to fall back on row 999.
// The tap has to pass that row's reward on and close the popup.
TEST_F(HubRewards, TheRankRewardOpensTheHonourViewWithThePlacesRow) {
    HonorReward::registerFactory();
    struct Case {
        int rank, row;
    };
    for (const Case& c : {Case{1, 1}, Case{10, 10}, Case{11, 999}}) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(HonorReward::rewardRow(c.rank), c.row);
        user()->m_rank = c.rank;
        m_shown.clear();
        HonorReward* popup = openDialog<HonorReward>(HonorReward::DIALOG_ID);
        ASSERT_NE(popup, nullptr);
        Button* award = nullptr;
        // The button is found by its type among the layer's direct children. If there were
        // several, the last one would be tapped.
        for (engine::Node* child : popup->m_layer->getChildren())
            if (auto* button = dynamic_cast<Button*>(child)) award = button;
        ASSERT_NE(award, nullptr);
        tapButton(award);
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_EQ(m_shown[0].param1, PropShowDlg::HONOUR_REWARD_VIEW);
        // The reward cell is handed over as the text it is in the table, without being parsed and
        // written anew; param1 tells the prop dialog which view to draw.
        EXPECT_EQ(m_shown[0].json,
                  ZelqData::getInstance()->m_gameConfigs->m_honourAward->getStringByIDAndKey(c.row, "reward"));
        harness().stepSeconds(0.2f);
        EXPECT_EQ(onScene<HonorReward>(), 0u);
    }
    // Without the award table the place is kept for a later arrival.
    engine::KeyValueStore::getInstance()->setStringForKey("honourAward.txt", "");
    engine::KeyValueStore::getInstance()->flush();
    ZelqData::getInstance()->m_gameConfigs->initConfig();
    m_shown.clear();
    HonorReward* popup = openDialog<HonorReward>(HonorReward::DIALOG_ID);
    // The handler is called directly, without a tap. The rank is still the 11 set by the last
    // case, and it must survive a click that could not show an award.
    popup->onRewardGetClick();
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(user()->m_rank, 11);
}

TEST_F(HubRewards, TheLevelUpDialogTellsTheTitleAndBonusesOfTheLevel) {
    LevelUpDlg::registerFactory();
    // The title changes at level 20, is age_oldman at both 40 and 60, and from 61 on the answer is
    // the same as below 20.
    EXPECT_STREQ(LevelUpDlg::ageTitle(19), "age_boy");
    EXPECT_STREQ(LevelUpDlg::ageTitle(20), "age_man");
    EXPECT_STREQ(LevelUpDlg::ageTitle(40), "age_oldman");
    EXPECT_STREQ(LevelUpDlg::ageTitle(60), "age_oldman");
    EXPECT_STREQ(LevelUpDlg::ageTitle(61), "age_boy");
    ZelqData* data = ZelqData::getInstance();
    // gold and score are the numbers expected in the text, not the table's cells. The cells are
    // divided by 100 and the fraction is dropped: level 20 has 1050 and 840, which read as 10 and
    // 8.
    struct Case {
        int level, gold, score;
    };
    // A level without a row tells 0 for both.
    for (const Case& c : {Case{20, 10, 8}, Case{500, 0, 0}}) {
        SCOPED_TRACE(c.level);
        LevelUpDlg* dialog = openDialog<LevelUpDlg>(LevelUpDlg::DIALOG_ID, c.level);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_title->getString(), data->getLanguageText(LevelUpDlg::ageTitle(c.level)));
        EXPECT_EQ(dialog->m_message->m_text, data->formatLanguageText("level_up_msg", {c.level, c.gold, c.score}));
        // A tap, even during the opening animation, closes it.
        harness().tap(engine::Vec2(100, 100));
        harness().stepSeconds(0.2f);
        EXPECT_EQ(onScene<LevelUpDlg>(), 0u);
    }
}

TEST_F(HubRewards, TheUnlockTipClosesOnATapOutsideItsBubbleAndThePetGiftOnAnyTap) {
    LockSceneTip::registerFactory();
    LockSceneTip* first = openDialog<LockSceneTip>(LockSceneTip::DIALOG_ID);
    LockSceneTip* second = openDialog<LockSceneTip>(LockSceneTip::DIALOG_ID);
    ASSERT_NE(first, nullptr);
    // The bubbles are set apart so that one tap can lie inside the upper tip and outside the lower
    // one. The tip opened last is the upper one.
    first->setContentPosition(engine::Vec2(530, 250));
    second->setContentPosition(engine::Vec2(100, 50));
    first->setUnlockText("unlocked");
    harness().stepSeconds(1.2f);
    // Inside the top tip's bubble: both stay.
    harness().tap(engine::Vec2(150, 100));
    harness().stepSeconds(0.2f);
    EXPECT_EQ(onScene<LockSceneTip>(), 2u);
    // Outside it: the top one goes, the other then goes on its own tap outside.
    harness().tap(engine::Vec2(1200, 700));
    harness().stepSeconds(0.2f);
    EXPECT_EQ(onScene<LockSceneTip>(), 1u);
    harness().tap(engine::Vec2(1200, 700));
    harness().stepSeconds(0.2f);
    EXPECT_EQ(onScene<LockSceneTip>(), 0u);

    PetGiftDlg::registerFactory();
    ASSERT_NE(openDialog<PetGiftDlg>(PetGiftDlg::DIALOG_ID), nullptr);
    // The gift has no inner area that keeps it open, so a tap in the middle of it closes it too.
    harness().tap(engine::Vec2(640, 360));
    harness().stepSeconds(0.2f);
    EXPECT_EQ(onScene<PetGiftDlg>(), 0u);
}
