// The age medicine list and popups and the older pet list: which rows they list, the selection,
// drinking (with its stock check and daily limit, also for the card's own drink) and the choices.
#include <gtest/gtest.h>

#include "Base/GamePropsData.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "home/HomeBuyDrug.h"
#include "home/HomeBuyDrugDlg.h"
#include "home/HomeBuyDrugTableCell.h"
#include "home/HomePetTableCell.h"
#include "home/HomePetTableData.h"
#include "home/homeBuyDrugTableData.h"

using namespace home_test;

namespace {

// Every test starts with medicine 3001 selected, no drinks counted for the day, the shipped
// experience table loaded, and each opening of dialog 30003 recorded.
class MedicineTest : public HomeEnv {
protected:
    void SetUp() override {
        HomeEnv::SetUp();
        ZelqData* data = ZelqData::getInstance();
        data->setHomeSelMedId(3001);
        data->setNativeInteger(StoreKey::USE_MED_COUNT, 0);
        // The table's text has to be in the store before initConfig runs, since that call reads
        // the tables from it.
        engine::KeyValueStore::getInstance()->setStringForKey("explevel.txt", profile_test::shippedTable("explevel.txt"));
        data->m_gameConfigs->initConfig();
        m_opened.clear();
        watch(30003, &m_opened);
    }
    template <typename Cell>
    Cell* cell(const std::string& id) {
        // The card is filled before it joins the scene. The scene then keeps it alive, so the
        // returned pointer is good for as long as the card stays there. Medicine and pet cards
        // both go through here.
        Cell* made = Cell::create();
        made->setData(id);
        m_scene->addChild(made);
        return made;
    }
    std::vector<Opened> m_opened;
};

TEST_F(MedicineTest, TheListTakesThePropsBeginningWithThreeInTableOrder) {
    // Ids are matched as text by their first character: "30" is listed although it is short and
    // adds no age, while "1001" and "5002" are left out. The configuration is loaded again because
    // the table was replaced after the set-up.
    engine::KeyValueStore::getInstance()->setStringForKey(
        "props.txt", profile_test::tableText({"id", "addAge"}, {{"1001", "0"}, {"3001", "1"}, {"3002", "2"}, {"5002", "0"}, {"30", "0"}}));
    ZelqData::getInstance()->m_gameConfigs->initConfig();
    engine::RefPtr<homeBuyDrugTableData> data(homeBuyDrugTableData::create());
    EXPECT_EQ(data->m_items, (std::vector<std::string>{"3001", "3002", "30"}));
}

// The first card starts enlarged because the set-up selected 3001. Only the second is handed to
// the touch handler, so the first has to find out for itself that it lost the selection.
TEST_F(MedicineTest, SelectingACardEnlargesItAndShrinksTheOther) {
    HomeBuyDrugTableCell* first = cell<HomeBuyDrugTableCell>("3001");
    HomeBuyDrugTableCell* second = cell<HomeBuyDrugTableCell>("3002");
    EXPECT_FLOAT_EQ(first->m_layer->getScale(), 1.05f);
    engine::RefPtr<homeBuyDrugTableData> data(homeBuyDrugTableData::create());
    data->tableCellTouched(nullptr, second);
    EXPECT_EQ(ZelqData::getInstance()->getHomeSelMedId(), 3002);
    EXPECT_FLOAT_EQ(first->m_layer->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(second->m_layer->getScale(), 1.05f);
    EXPECT_TRUE(second->m_selectedFrame->isVisible());
    // Stock bought elsewhere shows on the next "41002".
    user()->m_props->updateById(3002, 4);
    engine::NotificationCenter::getInstance()->postNotification("41002", nullptr);
    EXPECT_EQ(second->m_count->getString(), "4");
}

TEST_F(MedicineTest, DrinkingNeedsStockAndStopsAtThreeADay) {
    user()->m_age = 5;
    user()->m_exp = 2800;
    // updateById adds to the stock and does not set it: 5 minus three drinks leaves 2, and the -2
    // further down brings it to 0.
    user()->m_props->updateById(3001, 5);
    HomeBuyDrugTableCell* card = cell<HomeBuyDrugTableCell>("3001");
    // The card's own drink keeps to the same rules as the use button.
    for (int i = 0; i < 3; ++i) card->payClicked();
    EXPECT_EQ(user()->m_props->getNumById(3001), 2);
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::USE_MED_COUNT), 3);
    EXPECT_EQ(user()->m_age, 8) << "three years older";
    // Earlier sounds are cleared so that the one counted below can only come from the refused
    // drink.
    m_audio->clearCalls();
    card->payClicked();
    EXPECT_EQ(user()->m_props->getNumById(3001), 2) << "the fourth of the day is refused";
    EXPECT_EQ(user()->m_age, 8);
    EXPECT_EQ(effectsPlayed("sound/62.ogg"), 1);

    // Without stock the shop opens on its potions and nothing is drunk.
    ZelqData::getInstance()->setNativeInteger(StoreKey::USE_MED_COUNT, 0);
    user()->m_props->updateById(3001, -2);
    EXPECT_FALSE(HomeBuyDrugTableCell::drink(3001));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].param1, 2);
    // A refused drink must not use up one of the day's three.
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::USE_MED_COUNT), 0);
}

TEST_F(MedicineTest, AnAgePastTheTableKeepsToItsLastRow) {
    user()->m_age = 60;
    user()->m_exp = 200000;
    user()->m_props->updateById(3003, 1);
    // The drink still succeeds at an age beyond the table, although the age cannot rise any
    // further.
    ASSERT_TRUE(HomeBuyDrugTableCell::drink(3003));
    EXPECT_GT(user()->m_exp, 0) << "the experience is never reset";
    EXPECT_EQ(user()->m_age, 60);
}

TEST_F(MedicineTest, ThePopupsListTheMedicinesAndRunTheirChoices) {
    HomeBuyDrugDlg::registerFactory();
    m_watched.push_back(HomeBuyDrugDlg::DIALOG_ID);
    auto* table = dynamic_cast<HomeBuyDrugDlg*>(open(HomeBuyDrugDlg::DIALOG_ID));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->m_tableData->m_items.empty());

    // The add-age choice with no callback only hides the popup.
    engine::RefPtr<HomeBuyDrug> choice(HomeBuyDrug::create());
    EventData* record = EventData::create();
    record->m_parent = m_scene;
    choice->show(record);
    harness().stepSeconds(1.2f);
    std::vector<Button*> buttons;
    for (engine::Node* child : choice->m_panel->getChildren())
        if (auto* button = dynamic_cast<Button*>(child)) buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 4u);
    // The buttons were gathered in child order, so index 0 is the first one added at the same
    // depth; reordering them in the panel changes which choice is tapped here.
    tapNode(buttons[0]);
    harness().stepSeconds(0.2f);
    EXPECT_EQ(choice->getParent(), nullptr);
}

TEST_F(MedicineTest, ThePetListTakesOwnedPetsAndATapSetsTheShownAndKindPet) {
    // The empty entry is skipped, so list positions and pet entries differ: row 1 is pet 4, the
    // third entry.
    user()->m_pets->m_list = https_test::parse(R"([{"id":1,"level":2},{},{"id":4,"level":1}])");
    engine::RefPtr<HomePetTableData> data(HomePetTableData::create());
    ASSERT_EQ(data->m_items, (std::vector<std::string>{"1", "4"}));
    ZelqData* board = ZelqData::getInstance();
    // The land pet starts as 2, which is neither listed pet, so both its staying put after the
    // first tap and its change to 1 after the second can be seen.
    board->setLandPetNo(2);
    board->setWaterPetNo(0);
    board->setShowPetNo(1);
    HomePetTableCell* tiger = cell<HomePetTableCell>("1");
    HomePetTableCell* turtle = cell<HomePetTableCell>("4");
    EXPECT_FLOAT_EQ(tiger->m_layer->getScale(), 1.05f);
    data->tableCellClickedHandler(1);
    EXPECT_EQ(board->getShowPetNo(), 4);
    EXPECT_EQ(board->getWaterPetNo(), 4);
    EXPECT_EQ(board->getLandPetNo(), 2) << "the water pet leaves the land pet";
    EXPECT_FLOAT_EQ(tiger->m_layer->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(turtle->m_layer->getScale(), 1.05f);
    data->tableCellClickedHandler(0);
    EXPECT_EQ(board->getLandPetNo(), 1);
    // The card shows the level from the pet's own entry, 2 for pet 1, put into the language text.
    EXPECT_EQ(tiger->m_level->getString(), board->formatLanguageText("age_sui", {2}));
}

}  // namespace
