// The older home dialog's technology cards: which technologies get a card, the cup lock, the
// upgrade's three conditions, and the flip that shows the back with one tap at a time.
#include <gtest/gtest.h>

#include "Base/GameTechData.h"
#include "Base/TechModel.h"
#include "Base/ZelqSprite.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "home/HomeProsTableCell.h"
#include "home/HomeProsTableData.h"

using namespace home_test;

namespace {

// Checks the technology cards against the shipped configuration tables: which ids become cards,
// when the cup lock shows, what an upgrade costs and how the flip runs. HomeEnv prepares the
// profile and tables, then the fixture replaces the technology list with 5001 at level 1. Tests
// set the profile's numbers first, build a cell with card(), call its handlers directly, and read
// the result from the cell's fields, the profile and the recorded sounds.
class HomeProsTest : public HomeEnv {
protected:
    void SetUp() override {
        HomeEnv::SetUp();
        user()->m_techs->m_list = Json::Value(Json::arrayValue);
        user()->m_techs->updateById(5001, 1);
        m_opened.clear();
        watch(20007, &m_opened);
    }
    HomeProsTableCell* card(const std::string& id) {
        HomeProsTableCell* cell = HomeProsTableCell::create();
        cell->setData(id);
        m_scene->addChild(cell);
        return cell;
    }
    std::vector<Opened> m_opened;
};

TEST_F(HomeProsTest, TechnologiesBeginningWith500Or600GetOneCardEach) {
    // The repeated 5001 collapses into one card and the empty object is skipped. 6003 gets a card
    // although its level is 0, so the id decides and not the level.
    user()->m_techs->m_list = https_test::parse(R"([{"id":5001,"level":1},{},{"id":5001,"level":1},{"id":6003,"level":0},{"id":7001,"level":0}])");
    engine::RefPtr<HomeProsTableData> data(HomeProsTableData::create());
    EXPECT_EQ(data->m_items, (std::vector<std::string>{"5001", "6003"}));
}

TEST_F(HomeProsTest, TheUpgradeNeedsTheCupLevelTechPointsAndDiamonds) {
    TechModel model(5001);
    // The needs are read from the table for level 2, the step after the level 1 set for each case,
    // so the cases follow the table's numbers.
    const int points = model.getneedTechPoint(5001, 2);
    const int diamonds = model.getneedDiamond(5001, 2);
    const int cup = model.getNeedCupLvl(5001, 2);
    // The short case uses cup - 1, which is a real shortage only when the table asks for a cup
    // level above 0.
    ASSERT_GT(cup, 0);
    struct Case {
        const char* what;
        int cupLevel, techPoints, diamond;
        bool upgraded;
    };
    const Case cases[] = {
        {"everything there", cup, points, diamonds, true},
        {"cup level short", cup - 1, points, diamonds, false},
        {"tech points short", cup, points - 1, diamonds, false},
        {"diamonds short", cup, points, diamonds - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves 5001 at level 2, so the level is put back before the next one.
        user()->m_techs->updateById(5001, 1);
        user()->m_cupLevel = c.cupLevel;
        user()->m_techPoint = c.techPoints;
        user()->m_diamond = c.diamond;
        HomeProsTableCell* front = card("5001");
        // Below the cup level the lock stands where the button was.
        EXPECT_EQ(front->m_cupLock->isVisible(), c.cupLevel < cup);
        EXPECT_EQ(front->m_upgradeButton->isVisible(), c.cupLevel >= cup);
        m_audio->clearCalls();
        // Calling the handler directly reaches it even when the button is hidden, so the cup level
        // must be refused here too.
        front->upLevelHandler();
        EXPECT_EQ(user()->m_techs->getLVById(5001), c.upgraded ? 2 : 1);
        // The profile holds exactly the price, so a success leaves 0 of both, and a refusal must
        // leave both amounts untouched.
        EXPECT_EQ(user()->m_techPoint, c.upgraded ? 0 : c.techPoints);
        EXPECT_EQ(user()->m_diamond, c.upgraded ? 0 : c.diamond);
        EXPECT_EQ(effectsPlayed(c.upgraded ? "sound/31.ogg" : "sound/62.ogg"), 1);
        front->removeFromParentAndCleanup(true);
    }
}

TEST_F(HomeProsTest, ATapFlipsTheCardAndASecondTapWaitsForTheFlip) {
    user()->m_cupLevel = 0;
    HomeProsTableCell* flip = card("5001");
    flip->doOribit();
    flip->doOribit();  // ignored: the flip is running
    harness().stepSeconds(0.3f);
    EXPECT_TRUE(flip->m_showingBack);
    EXPECT_FALSE(flip->m_front->isVisible());
    EXPECT_TRUE(flip->m_back->isVisible());
    EXPECT_FALSE(flip->m_description->isVisible()) << "the texts come with the end of the flip";
    // 0.3 + 0.4 = 0.7 seconds covers the whole flip. Had the second tap counted, the back would
    // not be resting here.
    harness().stepSeconds(0.4f);
    EXPECT_TRUE(flip->m_clickable);
    EXPECT_TRUE(flip->m_description->isVisible());
    EXPECT_NEAR(flip->m_back->getScaleX(), -1.0f, 1e-4) << "the back face shows, mirrored";

    flip->doOribit();
    harness().stepSeconds(0.7f);
    EXPECT_FALSE(flip->m_showingBack);
    EXPECT_TRUE(flip->m_front->isVisible());
    EXPECT_NEAR(flip->m_front->getScaleX(), 1.0f, 1e-4);
    EXPECT_TRUE(flip->m_cupLock->isVisible()) << "cup level 0: the lock is back";
}

}  // namespace
