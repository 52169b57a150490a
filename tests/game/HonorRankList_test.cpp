// The ranking list: one item per visible row at (23, -230) in its cell; an empty list keeps what
// is on screen.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "competition/HonorRankItem.h"
#include "competition/HonorRankList.h"
#include "engine/nodes/Label.h"

using namespace board_test;

namespace {

// Feeds row texts to the ranking list and inspects the table's cells through itemOf(). The table
// does not exist until the first setTableView() call, and later calls fill the same table again.
// An empty list changes nothing, while a shorter one drops the surplus rows.
class HonorRankListTest : public BoardEnv {};

// Gives null for a missing table, a missing cell, or a cell without exactly one child, so items
// stacked in a reused cell also fail the callers' checks.
HonorRankItem* itemOf(engine::TableView* table, int i) {
    engine::TableViewCell* cell = table ? table->cellAtIndex(i) : nullptr;
    if (!cell || cell->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<HonorRankItem*>(cell->getChildren().front());
}

TEST_F(HonorRankListTest, RowsBecomeItemsAndAnEmptyListKeepsTheShownRows) {
    HonorRankList* list = HonorRankList::create();
    m_scene->addChild(list);
    EXPECT_EQ(list->getTableView(), nullptr);
    list->setTableView(engine::Size(600, 300), engine::Size(580, 90),
                       {R"({"rank":1,"rolename":"A"})", "garbage", R"({"rank":3,"rolename":"C"})"}, 0);
    engine::TableView* table = list->getTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getTag(), HonorRankList::TABLE_TAG);
    EXPECT_EQ(list->numberOfCellsInTableView(table), 3);
    for (int i = 0; i < 3; ++i) {
        HonorRankItem* item = itemOf(table, i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->getPosition(), engine::Vec2(23, -230));
    }
    EXPECT_EQ(itemOf(table, 0)->m_nameLabel->getString(), "A");
    // The unreadable text still takes up its own row, so the entries after it keep their index.
    EXPECT_EQ(itemOf(table, 1)->m_nameLabel->getString(), "null");

    list->setTableView(engine::Size(600, 300), engine::Size(580, 90), {}, 0);
    EXPECT_EQ(list->getTableView(), table);
    ASSERT_NE(itemOf(table, 2), nullptr);
    EXPECT_EQ(itemOf(table, 2)->m_nameLabel->getString(), "C");

    // A later list reuses the table.
    list->setTableView(engine::Size(600, 300), engine::Size(580, 90), {R"({"rank":1,"rolename":"Z"})"}, 0);
    EXPECT_EQ(list->getTableView(), table);
    EXPECT_EQ(itemOf(table, 0)->m_nameLabel->getString(), "Z");
    // The new list has one entry, so the cells of the earlier three-row list must not linger.
    EXPECT_EQ(itemOf(table, 1), nullptr);
}

}  // namespace
