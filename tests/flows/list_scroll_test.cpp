// A 50-row list driven frame by frame: a drag scrolls it, the lift lets it coast, the rows that
// scroll out are reused for the rows that scroll in, and a tap reports the row under the finger.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "../game/ControlsTestSupport.h"
#include "../game/ListTestSupport.h"
#include "Base/ZelqCell.h"
#include "Base/ZelqTableView.h"

using controls_test::Stage;
using engine::Size;
using engine::Vec2;
using list_test::Rows;

namespace {

constexpr float kRowHeight = 60;
constexpr float kContentHeight = 50 * kRowHeight;

class ListScrollFlow : public ::testing::Test {
protected:
    void SetUp() override {
        rows = engine::RefPtr<Rows>(Rows::create(50, Size(400, kRowHeight)));
        list = ZelqTableView::create(rows.get(), Size(400, 300));
        list->setDelegate(rows.get());
        list->setPosition(100, 100);
        stage.scene->addChild(list);
        list->reloadData();
        // Rows drawn by a frame, to learn how many different rows the few cells have shown.
        stage.harness.step();
    }
    void TearDown() override {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }

    // The row a screen height shows, worked out from the list's offset.
    int rowAt(float screenY) const {
        const float inContainer = screenY - 100 - list->getContentOffset().y;
        return static_cast<int>(std::floor((kContentHeight - inContainer) / kRowHeight));
    }

    // Every shown cell holds its own row's text, and the shown rows follow one another.
    void expectCellsMatchTheirRows() {
        ssize_t previous = -1;
        for (engine::TableViewCell* cell : list->getCellsUsed()) {
            EXPECT_EQ(static_cast<ZelqCell*>(cell)->m_data, "row" + std::to_string(cell->getIdx()));
            if (previous >= 0) {
                EXPECT_EQ(cell->getIdx(), previous + 1);
            }
            previous = cell->getIdx();
        }
    }

    void noteShownRows() {
        for (engine::TableViewCell* cell : list->getCellsUsed()) seen.insert(cell->getIdx());
    }

    Stage stage;
    engine::RefPtr<Rows> rows;
    ZelqTableView* list = nullptr;
    std::set<ssize_t> seen;
};

TEST_F(ListScrollFlow, ADragScrollsCoastsAndReusesCellsThenATapReportsTheRowUnderTheFinger) {
    const float top = list->getContentOffset().y;
    Vec2 finger(300, 150);
    stage.harness.press(finger);
    for (int i = 0; i < 16; ++i) {  // 15 px a frame, upwards
        finger.y += 15;
        stage.harness.move(finger);
        stage.harness.step();
        noteShownRows();
    }
    EXPECT_FLOAT_EQ(list->getContentOffset().y - top, 240.0f);
    stage.harness.release(finger);

    // After the lift the list coasts on, slowing down, and stops within its bounds.
    float last = list->getContentOffset().y;
    stage.harness.step();
    EXPECT_GT(list->getContentOffset().y, last);
    for (int frame = 0; frame < 180; ++frame) {
        stage.harness.step();
        noteShownRows();
    }
    last = list->getContentOffset().y;
    stage.harness.step(10);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, last);
    EXPECT_GT(last - top, 240.0f);
    EXPECT_LE(last, list->maxContainerOffset().y);
    expectCellsMatchTheirRows();
    EXPECT_TRUE(rows->touched.empty());

    // A handful of cells showed many more rows.
    EXPECT_LE(rows->cellsMade, 7);
    EXPECT_GT(static_cast<int>(seen.size()), rows->cellsMade + 3);

    const int expected = rowAt(250);
    stage.harness.tap(Vec2(300, 250));
    ASSERT_EQ(rows->touched.size(), 1u);
    EXPECT_EQ(rows->touched[0], "row" + std::to_string(expected));
}

TEST_F(ListScrollFlow, ALongDragStopsAtTheLastRow) {
    Vec2 finger(300, 110);
    for (int pass = 0; pass < 12; ++pass) {  // 12 strokes of 280 px cover the 2700 px to scroll
        finger = Vec2(300, 110);
        stage.harness.press(finger);
        for (int i = 0; i < 14; ++i) {
            finger.y += 20;
            stage.harness.move(finger);
            stage.harness.step();
        }
        stage.harness.release(finger);
        stage.harness.step(30);
    }
    stage.harness.step(60);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, list->maxContainerOffset().y);
    expectCellsMatchTheirRows();
    EXPECT_EQ(list->getCellsUsed().back()->getIdx(), 49);

    stage.harness.tap(Vec2(300, 120));  // the bottom row of the view
    EXPECT_EQ(rows->touched, std::vector<std::string>{"row49"});
}

}  // namespace
