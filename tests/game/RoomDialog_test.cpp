// The secret room: which technologies get a card, a card's price, bar and button by level, the
// gold upgrade (exact balance, short by one, at the top), the egg cards, and the tabs.
#include <gtest/gtest.h>

#include "Base/GameTechData.h"
#include "Base/TechModel.h"
#include "Base/ZelqTab.h"
#include "Base/ZelqTableView.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "home/RoomCollectTableCell.h"
#include "home/RoomCollectTableData.h"
#include "home/RoomDialog.h"
#include "home/RoomPropTableCell.h"
#include "home/RoomPropTableData.h"

using namespace home_test;

namespace {

// Opens the room dialog for a test user, works its cards and tabs, and checks the user's gold and
// levels, the recorded posts, the sounds and the widgets. SetUp registers the dialog factory,
// starts a recorder for posts 41006 and 41009 and gives the user six technologies at level 0. A
// test that needs other technologies or eggs must set them before it creates the table data or
// opens the dialog, since the cards are built from the user's state.
class RoomDialogTest : public HomeEnv {
protected:
    void SetUp() override {
        HomeEnv::SetUp();
        RoomDialog::registerFactory();
        m_posts = std::make_unique<https_test::Recorder>(std::vector<std::string>{"41006", "41009"});
        setTechs({{5002, 0}, {5005, 0}, {5007, 0}, {5008, 0}, {5009, 0}, {5010, 0}});
    }
    // Undoes SetUp in reverse: first the recorder, then the dialog factory, and the home
    // environment last.
    void TearDown() override {
        m_posts.reset();
        DialogManager::registerDialog(RoomDialog::DIALOG_ID, nullptr);
        HomeEnv::TearDown();
    }
    // Empties the list first, so nothing from SetUp or an earlier case remains. The order given
    // here becomes the order of the cards.
    void setTechs(const std::vector<std::pair<int, int>>& levels) {
        user()->m_techs->m_list = Json::Value(Json::arrayValue);
        for (auto [id, level] : levels) user()->m_techs->updateById(id, level);
    }
    // Gives null when the cell is missing or of another type, so callers assert on the result
    // before using it.
    RoomPropTableCell* card(RoomDialog* room, int index) {
        return dynamic_cast<RoomPropTableCell*>(room->m_propList->cellAtIndex(index));
    }
    std::unique_ptr<https_test::Recorder> m_posts;
};

// In the second case 6004 comes before 5002, which shows that cards keep the store's order and are
// not sorted by id.
TEST_F(RoomDialogTest, OnlyPropTechnologiesGetACardOnceEach) {
    struct Case {
        std::vector<std::pair<int, int>> store;
        std::vector<std::string> cards;
    };
    const Case cases[] = {
        {{{5002, 0}, {5005, 0}, {5007, 0}, {5008, 0}, {5009, 0}, {5010, 0}}, {"5002", "5005", "5007", "5008"}},
        {{{5004, 0}, {6004, 1}, {5002, 0}, {6001, 0}, {7001, 0}}, {"6004", "5002"}},
    };
    for (const Case& c : cases) {
        setTechs(c.store);
        // A repeated id is one card.
        user()->m_techs->m_list.append(user()->m_techs->m_list[0]);
        // The items are gathered during creation, so the repeated entry has to be in the list by
        // now.
        engine::RefPtr<RoomPropTableData> data(RoomPropTableData::create());
        EXPECT_EQ(data->m_items, c.cards);
    }
}

TEST_F(RoomDialogTest, AnUpgradeTakesTheGoldOfTheNextLevelOrSaysWhatIsShort) {
    TechModel model(5002);
    // Maximum and price come from the technology data, so the cases follow it when it changes. A
    // maximum above 1 keeps the first case, from level 0 to 1, from also landing on the top level.
    const int max = model.getMaxLevel(5002);
    ASSERT_GT(max, 1);
    // The level passed is the one being bought: 1 is the price of leaving level 0.
    const int price = model.getneedDiamond(5002, 1);
    struct Case {
        const char* what;
        int level, gold;
        int levelAfter, goldAfter;
        const char* sound;
    };
    const Case cases[] = {
        {"exactly the price", 0, price, 1, 0, "sound/31.ogg"},
        {"short by one", 0, price - 1, 0, price - 1, "sound/62.ogg"},
        {"at the top", max, 999999, max, 999999, "sound/62.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 5002 goes first so that card 0 is the one under test.
        setTechs({{5002, c.level}, {5005, 0}});
        user()->m_gold = c.gold;
        auto* room = dynamic_cast<RoomDialog*>(open(RoomDialog::DIALOG_ID));
        ASSERT_NE(room, nullptr);
        RoomPropTableCell* first = card(room, 0);
        ASSERT_NE(first, nullptr);
        // Drops whatever opening the dialog played or posted, so the counts below belong to the
        // upgrade alone.
        m_audio->clearCalls();
        m_posts->clear();
        // Called directly because the button is disabled at the top level, and the handler must
        // refuse there by itself, leaving the 999999 gold untouched.
        first->upLevelHandler();
        EXPECT_EQ(user()->m_techs->getLVById(5002), c.levelAfter);
        EXPECT_EQ(user()->m_gold, c.goldAfter);
        EXPECT_EQ(effectsPlayed(c.sound), 1);
        // A changed level is the sign of a purchase. Only then does each post go out, once; a
        // refusal sends neither.
        const bool paid = c.levelAfter != c.level;
        EXPECT_EQ(m_posts->count("41006"), paid ? 1u : 0u);
        EXPECT_EQ(m_posts->count("41009"), paid ? 1u : 0u);
        // The card shows the level it has now.
        EXPECT_FLOAT_EQ(first->m_bar->getPercentage(), 100.0f * c.levelAfter / max);
        EXPECT_EQ(first->m_button->isEnabled(), c.levelAfter != max);
        // The card quotes the next level, held at the maximum. After the paid case it shows the
        // price of level 2, after the short one still that of level 1.
        const int shownLevel = c.levelAfter >= max ? max : c.levelAfter + 1;
        EXPECT_EQ(first->m_price->getString(), std::to_string(model.getneedDiamond(5002, shownLevel)));
        // The old dialog is taken down and one step is run before the next case opens its own.
        room->removeFromParentAndCleanup(true);
        harness().step();
    }
}

// A maximum of 0 must not reach the division, even with a level of 3. In the normal case 2 of 4
// gives 50.
TEST_F(RoomDialogTest, ALevelBarWithoutAMaximumShowsNothing) {
    EXPECT_FLOAT_EQ(RoomPropTableCell::barPercent(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(RoomPropTableCell::barPercent(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(RoomPropTableCell::barPercent(2, 4), 50.0f);
}

TEST_F(RoomDialogTest, EggCardsPairTheEggsAndGreyThoseNotCollected) {
    // 1 and 3 appear in this list, so those eggs count as collected. Egg 2 meets a null and egg 4
    // is absent, and both read as not collected.
    user()->m_collects = "[0, 1, null, 3]";
    engine::RefPtr<RoomCollectTableData> data(RoomCollectTableData::create());
    // Forty eggs at two per card make 20 items. Item i holds eggs 2i + 1 and 2i + 2, so item 19
    // ends with egg 40.
    ASSERT_EQ(data->m_items.size(), 20u);
    EXPECT_EQ(https_test::parse(data->m_items[0]), https_test::parse(R"([{"id":1,"get":true},{"id":2,"get":false}])"));
    EXPECT_EQ(https_test::parse(data->m_items[19])[1]["id"].asInt(), 40);

    auto* room = dynamic_cast<RoomDialog*>(open(RoomDialog::DIALOG_ID));
    ASSERT_NE(room, nullptr);
    tapNode(room->m_tabs->getButton(1));
    EXPECT_TRUE(room->m_collectLayer->isVisible());
    EXPECT_FALSE(room->m_propsLayer->isVisible());
    // Cell 1 holds eggs 3 and 4, one of each state.
    auto* eggs = dynamic_cast<RoomCollectTableCell*>(room->m_collectList->cellAtIndex(1));
    ASSERT_NE(eggs, nullptr);
    EXPECT_EQ(eggs->m_eggs[0]->getRenderState(), engine::RenderState::Normal) << "egg 3 collected";
    EXPECT_EQ(eggs->m_eggs[1]->getRenderState(), engine::RenderState::Gray) << "egg 4 not";
    // A touch on any card refreshes the technology cards.
    m_posts->clear();
    room->m_collectData->tableCellTouched(room->m_collectList, eggs);
    EXPECT_EQ(m_posts->count("41006"), 1u);

    std::vector<std::string> blank;
    blankPictures(room, "room", blank);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(blank.empty()) << blank.front() << " and " << blank.size() - 1 << " more";
}

}  // namespace
