#include "Base/ZelqTableView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ListTestSupport.h"

using controls_test::Stage;
using engine::Size;
using engine::Vec2;
using list_test::Rows;

namespace {

// A vertical list of 50 rows of 400 x 60 in a 400 x 300 view at (100, 100), filled top-down:
// row k shows between y = 340 - 60k and 400 - 60k while the list is at its top.
class ZelqTableViewTest : public ::testing::Test {
protected:
    void SetUp() override { makeList(engine::ScrollView::Direction::VERTICAL); }
    void TearDown() override { dropList(); }

    // The list does not own its data source: detach it before the rows go.
    void dropList() {
        if (!list) return;
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
        list->removeFromParent();
        list = nullptr;
    }

    void makeList(engine::ScrollView::Direction direction) {
        dropList();
        const bool horizontal = direction == engine::ScrollView::Direction::HORIZONTAL;
        rows = engine::RefPtr<Rows>(Rows::create(50, horizontal ? Size(100, 300) : Size(400, 60)));
        list = ZelqTableView::create(rows.get(), Size(400, 300));
        list->setDelegate(rows.get());
        list->setDirection(direction);
        list->setPosition(100, 100);
        list->setMinScale(0.5f);
        list->setMaxScale(2.0f);
        stage.scene->addChild(list);
        list->reloadData();
        top = list->getContentOffset();
    }

    Vec2 scrolled() const { return list->getContentOffset() - top; }

    Stage stage;
    engine::RefPtr<Rows> rows;
    ZelqTableView* list = nullptr;
    Vec2 top;
};

TEST_F(ZelqTableViewTest, AFingerTapsUntilItHasMovedTenPixelsOnEitherAxis) {
    struct Case {
        Vec2 by;
        bool taps;
        float scrollsY;  // how far the list moves up
    };
    const std::vector<Case> cases = {
        {Vec2(0, 9), true, 0},    {Vec2(9, -9), true, 0},   {Vec2(-9.9f, 9.9f), true, 0},
        {Vec2(0, 10), false, 10}, {Vec2(10, 0), false, 0},  // sideways: counts as a drag, moves nothing
        {Vec2(0, -10), false, 0},                           // down at the top: held at the bound
        {Vec2(0, 40), false, 40},
    };
    for (const Case& c : cases) {
        makeList(engine::ScrollView::Direction::VERTICAL);
        const Vec2 start(300, 250);  // row 2
        stage.harness.press(start);
        stage.harness.move(start + c.by);
        EXPECT_FLOAT_EQ(scrolled().y, c.scrollsY) << "moved by " << c.by.x << "," << c.by.y;
        EXPECT_FLOAT_EQ(scrolled().x, 0.0f);
        stage.harness.release(start + c.by);
        EXPECT_EQ(rows->touched, c.taps ? std::vector<std::string>{"row2"} : std::vector<std::string>{})
            << "moved by " << c.by.x << "," << c.by.y;
    }
}

TEST_F(ZelqTableViewTest, TheListFollowsInStepsMeasuredFromThePointThatLastMovedIt) {
    stage.harness.press(Vec2(300, 200));
    stage.harness.move(Vec2(300, 205));
    EXPECT_FLOAT_EQ(scrolled().y, 0.0f);
    stage.harness.move(Vec2(300, 212));
    EXPECT_FLOAT_EQ(scrolled().y, 12.0f);
    stage.harness.move(Vec2(300, 221));  // 9 from 212
    EXPECT_FLOAT_EQ(scrolled().y, 12.0f);
    stage.harness.move(Vec2(300, 222));
    EXPECT_FLOAT_EQ(scrolled().y, 22.0f);
    // Back under the start: the drag has moved, so the release taps nothing.
    stage.harness.move(Vec2(300, 200));
    stage.harness.release(Vec2(300, 200));
    EXPECT_TRUE(rows->touched.empty());
}

TEST_F(ZelqTableViewTest, AHorizontalListMovesAlongXOnlyAndStaysWithinItsBounds) {
    makeList(engine::ScrollView::Direction::HORIZONTAL);
    stage.harness.press(Vec2(300, 200));
    stage.harness.move(Vec2(260, 230));
    EXPECT_FLOAT_EQ(scrolled().x, -40.0f);
    EXPECT_FLOAT_EQ(scrolled().y, 0.0f);
    stage.harness.move(Vec2(400, 230));  // past the first column: held at the bound
    EXPECT_FLOAT_EQ(list->getContentOffset().x, list->maxContainerOffset().x);
    stage.harness.release(Vec2(400, 230));
}

TEST_F(ZelqTableViewTest, AMoveThatEndsOutsideTheViewMovesNothingButStillCountsAsADrag) {
    stage.harness.press(Vec2(300, 380));
    stage.harness.move(Vec2(300, 450));  // above the view's top edge (400)
    EXPECT_FLOAT_EQ(scrolled().y, 0.0f);
    stage.harness.move(Vec2(300, 380));
    EXPECT_FLOAT_EQ(scrolled().y, 0.0f);  // down at the top: held at the bound
    stage.harness.release(Vec2(300, 380));
    EXPECT_TRUE(rows->touched.empty());
}

TEST_F(ZelqTableViewTest, ThreeFingersAreTakenAndAFourthIsRefused) {
    stage.harness.press(Vec2(150, 150), 1);
    stage.harness.press(Vec2(250, 150), 2);
    stage.harness.press(Vec2(350, 150), 3);
    EXPECT_EQ(list->getTouchCount(), 3u);
    EXPECT_EQ(stage.catcher->began, 0);  // all three claimed and swallowed
    stage.harness.press(Vec2(350, 350), 4);
    EXPECT_EQ(list->getTouchCount(), 3u);
    EXPECT_EQ(stage.catcher->began, 1);  // the fourth went on to the layer below

    // With three fingers down nothing scrolls or zooms.
    stage.harness.move(Vec2(150, 250), 1);
    stage.harness.move(Vec2(450, 150), 3);
    EXPECT_FLOAT_EQ(scrolled().y, 0.0f);
    EXPECT_FLOAT_EQ(list->getZoomScale(), 1.0f);
    for (int id = 1; id <= 4; ++id) stage.harness.release(Vec2(300, 300), id);
    EXPECT_EQ(list->getTouchCount(), 0u);
}

TEST_F(ZelqTableViewTest, TwoFingersZoomByTheirSpreadWithinTheScaleLimits) {
    stage.harness.press(Vec2(200, 250), 1);
    stage.harness.press(Vec2(300, 250), 2);
    stage.harness.move(Vec2(350, 250), 2);  // 100 -> 150 apart
    EXPECT_NEAR(list->getZoomScale(), 1.5f, 1e-4f);
    stage.harness.move(Vec2(500, 250), 2);  // 300 apart: 3x, held at the maximum
    EXPECT_NEAR(list->getZoomScale(), 2.0f, 1e-4f);
    stage.harness.move(Vec2(350, 250), 2);  // the spread counts from where the pinch began
    EXPECT_NEAR(list->getZoomScale(), 1.5f, 1e-4f);
    stage.harness.move(Vec2(210, 250), 2);  // 10 apart: held at the minimum
    EXPECT_NEAR(list->getZoomScale(), 0.5f, 1e-4f);
    stage.harness.release(Vec2(210, 250), 2);
    stage.harness.release(Vec2(200, 250), 1);
}

TEST_F(ZelqTableViewTest, HideParksTheListAndShowBringsBackThePositionSetLast) {
    list->setPosition(120, 90);
    list->hide();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->getPosition(), ZelqTableView::kParkPosition);
    stage.harness.tap(Vec2(300, 250));
    EXPECT_EQ(stage.catcher->began, 1);  // a hidden list takes no touch
    EXPECT_TRUE(rows->touched.empty());

    list->show();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->getPosition(), Vec2(120, 90));
    stage.harness.tap(Vec2(300, 250));
    EXPECT_EQ(stage.catcher->began, 1);
    EXPECT_EQ(rows->touched.size(), 1u);
}

TEST_F(ZelqTableViewTest, ATapOutsideTheViewOrBelowTheLastRowIsNotARow) {
    stage.harness.tap(Vec2(300, 450));  // outside: not claimed
    EXPECT_EQ(stage.catcher->began, 1);

    // A list shorter than its view: the rows sit at the top and the space below is empty.
    rows = engine::RefPtr<Rows>(Rows::create(2, Size(400, 60)));
    list->setDataSource(rows.get());
    list->setDelegate(rows.get());
    list->reloadData();
    stage.harness.tap(Vec2(300, 370));
    stage.harness.tap(Vec2(300, 150));
    EXPECT_EQ(rows->touched, std::vector<std::string>{"row0"});
}

TEST_F(ZelqTableViewTest, ATapMayFreeTheListFromInsideTheCallback) {
    // The owner drops the list as soon as it hears of the tap.
    class DropOnTap : public TableData {
    public:
        engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override {
            auto* cell = ZelqCell::create();
            cell->setData(itemAt(idx));
            return cell;
        }
        engine::Size cellSizeForTable(engine::TableView*) override { return Size(400, 60); }
        void tableCellTouched(engine::TableView* table, engine::TableViewCell*) override {
            table->removeFromParent();
            ++taps;
        }
        int taps = 0;
    };
    engine::RefPtr<DropOnTap> owner;
    {
        auto* made = new DropOnTap();
        made->m_items = {"a", "b", "c"};
        owner = engine::RefPtr<DropOnTap>(made);
        made->release();
    }
    dropList();
    list = ZelqTableView::create(owner.get(), Size(400, 300));
    list->setDelegate(owner.get());
    list->setPosition(100, 100);
    stage.scene->addChild(list);
    list->reloadData();
    engine::WeakRef<ZelqTableView> watch(list);
    list = nullptr;
    stage.harness.tap(Vec2(300, 370));
    EXPECT_EQ(owner->taps, 1);
    stage.harness.step(2);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
