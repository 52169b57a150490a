/*
 * Puts a RangeTableView on a test stage and checks which rows it asks its owner to draw, and when.
 * The owner is a small board that the layer calls back with a cell and a row index; it notes the
 * index and hangs a tagged child in the cell, so reading the tag later tells which row was drawn
 * and in which version. The callback has to be set before the table is built, because building
 * already fills the visible rows. The tests then scroll, rebuild, refresh and tap, and read the
 * outcome from the board's lists and the cells' children.
 */
#include "Base/RangeTableView.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "engine/nodes/Node.h"

using controls_test::Stage;
using engine::Size;
using engine::Vec2;

namespace {

// The screen that owns the list: each row gets one child tagged row * 100 + `version`.
class Board : public engine::Ref {
public:
    static Board* make() { return new Board(); }
    // The cell is not cleared here, so a cell handed over with its old content would end up with
    // two children, which markOf reports as -1.
    void fill(engine::Node* cell, long* index) {
        filled.push_back(*index);
        engine::Node* mark = engine::Node::create();
        cell->addChild(mark, 0, static_cast<int>(*index * 100 + version));
    }
    void onClick(int row) { clicked.push_back(row); }

    std::vector<long> filled;
    std::vector<int> clicked;
    int version = 0;
};

class RangeTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        board = engine::RefPtr<Board>(Board::make());
        // The RefPtr holds a reference of its own, so giving back the one from new leaves it as
        // the sole owner. Resetting it later therefore destroys the board.
        board->release();
        layer = RangeTableView::create();
        layer->setPosition(100, 100);
        stage.scene->addChild(layer);
    }

    // 700 x 300 view of 500 x 80 rows: rows 0-3 show at the top.
    void fillRows(long count) { layer->setTableView(Size(700, 300), Size(500, 80), count, 0); }

    // The one child of the shown row's cell.
    int markOf(ssize_t row) const {
        engine::TableViewCell* cell = layer->getTableView()->cellAtIndex(row);
        // -1 covers a row without a cell as well as a cell with no child or several.
        if (!cell || cell->getChildrenCount() != 1) return -1;
        return cell->getChildren()[0]->getTag();
    }

    Stage stage;
    engine::RefPtr<Board> board;
    RangeTableView* layer = nullptr;
};

TEST_F(RangeTableViewTest, StartsAsAnEmptyScreenSizedLayer) {
    EXPECT_EQ(layer->getContentSize(), Size(1280, 720));
    EXPECT_EQ(layer->getCellSize(), Size(1, 1));
    EXPECT_EQ(layer->getCount(), 0);
    EXPECT_EQ(layer->getTableView(), nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    stage.harness.tap(Vec2(640, 360));
    EXPECT_EQ(stage.catcher->began, 1);  // the layer itself claims nothing
}

TEST_F(RangeTableViewTest, TheOwnerFillsEachShownRowFromTheTop) {
    layer->setTableCellCallBack(&Board::fill, board.get());
    fillRows(10);
    engine::TableView* table = layer->getTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getParent(), layer);
    EXPECT_EQ(table->getLocalZOrder(), RangeTableView::kTableZ);
    EXPECT_EQ(table->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(table->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(table->getDirection(), engine::ScrollView::Direction::VERTICAL);
    EXPECT_EQ(table->getVerticalFillOrder(), engine::TableView::VerticalFillOrder::TOP_DOWN);
    // The width is the view's 700, not the row's 500; the height is 10 rows x 80.
    EXPECT_EQ(table->getContentSize(), Size(700, 800));
    // 300 / 80 = 3.75, so three whole rows and part of a fourth are drawn.
    EXPECT_EQ(board->filled, (std::vector<long>{0, 1, 2, 3}));
    for (ssize_t row = 0; row < 4; ++row) EXPECT_EQ(markOf(row), row * 100);

    // Scrolling down reuses the cells that left the view: each is emptied before it is filled.
    table->setContentOffset(Vec2(0, table->minContainerOffset().y + 400));
    // 400 px down is 400 / 80 = 5 rows, so the view now spans 400 to 700 of the list: rows 5 to 8.
    for (ssize_t row = 5; row < 9; ++row) EXPECT_EQ(markOf(row), row * 100) << row;
}

TEST_F(RangeTableViewTest, ANewListReplacesTheOldOneAndACountOfZeroRemovesIt) {
    layer->setTableCellCallBack(&Board::fill, board.get());
    fillRows(10);
    engine::WeakRef<engine::TableView> first(layer->getTableView());
    // The top of the list lies at 300 - 800 = -500, so -100 is far down. A new table that took
    // over this offset would fail the check below.
    layer->getTableView()->setContentOffset(Vec2(0, -100));

    fillRows(6);
    engine::TableView* second = layer->getTableView();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(layer->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(second->getContentOffset().y, second->minContainerOffset().y);  // back at the top
    EXPECT_EQ(second->getContentSize(), Size(700, 480));

    fillRows(0);
    EXPECT_EQ(layer->getTableView(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    // A negative count acts like zero.
    fillRows(-3);
    EXPECT_EQ(layer->getTableView(), nullptr);
    stage.harness.step(2);
    EXPECT_TRUE(first.expired());
}

TEST_F(RangeTableViewTest, WithoutALivingOwnerEveryRowIsAnEmptyCell) {
    fillRows(3);
    engine::TableView* table = layer->getTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getCellsUsed().size(), 3u);
    for (engine::TableViewCell* cell : table->getCellsUsed()) EXPECT_EQ(cell->getChildrenCount(), 0u);
    EXPECT_EQ(table->getContentSize(), Size(700, 240));

    layer->setTableCellCallBack(&Board::fill, board.get());
    // This drops the last strong reference while the layer still has its callback set, so the next
    // fill must notice that the board is gone.
    board = engine::RefPtr<Board>();  // the owner goes
    fillRows(3);
    for (engine::TableViewCell* cell : layer->getTableView()->getCellsUsed()) EXPECT_EQ(cell->getChildrenCount(), 0u);
}

TEST_F(RangeTableViewTest, RefreshingARowRedrawsItOnScreen) {
    layer->setTableCellCallBack(&Board::fill, board.get());
    fillRows(10);
    board->version = 7;
    layer->updateItemHeadVive(2);
    EXPECT_EQ(markOf(2), 207);
    EXPECT_EQ(markOf(1), 100);
    // Forgets the earlier draws, so an empty list at the end means that none of the three calls
    // below reached the owner.
    board->filled.clear();
    layer->updateItemHeadVive(8);   // not on screen: drawn when it scrolls in
    layer->updateItemHeadVive(10);  // past the end
    layer->updateItemHeadVive(-1);
    EXPECT_TRUE(board->filled.empty());
}

TEST_F(RangeTableViewTest, ATapOnARowCallsNobody) {
    layer->setTableCellCallBack(&Board::fill, board.get());
    layer->setClickCallBack(&Board::onClick, board.get());
    EXPECT_TRUE(layer->hasClickCallBack());
    fillRows(10);
    // The layer stands at (100, 100) with a 300 high view, so the top row spans y 320 to 400 and
    // the tap hits its middle.
    stage.harness.tap(Vec2(300, 360));  // row 0
    EXPECT_TRUE(board->clicked.empty());
}

}  // namespace
