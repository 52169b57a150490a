/*
 * Drives table, scroll, button, text box, menu and particle widgets with scripted fingers and
 * counted frames, then checks what they show and report. Apart from the desktop text host test, a
 * fixture builds a scene, passes it to its Harness through runScene and keeps plain pointers to
 * nodes the scene holds. Touches are given in world points with y pointing up, while work that
 * takes time, such as coasting, dialog answers and particle life, is run by stepping frames.
 * Delegates and scratch folders held as fixture members are declared before the Harness, so they
 * are destroyed after it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/KeyboardNotifier.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/ControlButton.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TextEntryHost.h"

using namespace engine;
using Harness = engine::testing::Harness;

namespace {

// Collects log lines while alive.
class LogLines {
public:
    // The sink captures this object's address, so the object has to stay where it was built until
    // its destructor takes the sink out. Later log calls append to the list in the order they
    // arrive.
    LogLines() {
        setLogSink([this](LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    }
    // An empty function replaces the capturing one. Without this, the next log call would run a
    // lambda pointing at a dead object.
    ~LogLines() { setLogSink({}); }
    // Adds one per line that contains the text, however often it occurs within that line, because
    // the comparison yields 0 or 1.
    int count(const std::string& needle) const {
        int n = 0;
        for (const auto& line : lines) n += line.find(needle) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// Callback in the shape nftw expects. It passes on the result of remove, and a nonzero result
// makes nftw stop the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Owns one temporary folder: the constructor makes it, and the destructor deletes it with whatever
// the test wrote inside. Paths returned by its methods are usable only while the object lives.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the trailing X characters with a unique suffix, so the pattern has to
        // be a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/korvel-widgets-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) m_path = made;
    }
    ~ScratchDir() {
        // FTW_DEPTH visits a folder's contents before the folder, which is needed because remove
        // fails on a folder that still has entries. FTW_PHYS keeps the walk from following
        // symbolic links out of the scratch folder. The empty-path check skips the walk when no
        // folder was made.
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // content is therefore on disk before the path is handed back.
        std::ofstream(file(name)) << content;
        return file(name);
    }
    // A one-colour image file of the given size.
    std::string image(const std::string& name, int w, int h) const {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // The colour has to be packed with the surface's own pixel format, and a null rectangle
        // means the whole surface is filled.
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
        SDL_SaveBMP(surface, file(name).c_str());
        SDL_FreeSurface(surface);
        return file(name);
    }

private:
    std::string m_path;
};

// Presses at `from`, moves to `to` in steps of `step` points, and leaves the finger down.
void drag(Harness& harness, const Vec2& from, const Vec2& to, float step, int id = 0) {
    harness.press(from, id);
    const Vec2 delta = to - from;
    // Rounding up keeps each move no longer than the requested step, and the lower limit of 1
    // still sends a move when both points are equal. A 600-point drag in steps of 10 sends 60
    // moves, whereas 95 points would send 10 moves of 9.5.
    const int steps = std::max(1, static_cast<int>(std::ceil(delta.length() / step)));
    // Each position is computed from the start and not from the previous position, so rounding
    // does not build up over the drag. The last pass uses a fraction of exactly 1.
    for (int i = 1; i <= steps; ++i) harness.move(from + delta * (static_cast<float>(i) / steps), id);
}

// Compares each axis on its own, so a failure names the coordinate that is off. The default
// tolerance leaves room for float error in coordinate conversions.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A layer under everything that counts the touches reaching it.
class TouchProbe : public Layer {
public:
    static TouchProbe* create() { return createWithInit<TouchProbe>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        // Claims the touch without looking at position or visibility, so the count rises for a
        // press anywhere, even while the parent is hidden.
        return true;
    }
    int began = 0;
};

// ---------------------------------------------------------------- TableView

// 60-point rows of a 400-wide table; records what the table asks and tells.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return Size(400, 60); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
        ++requests;
        // The pool is asked first and a cell is made only when it has none to give. That makes the
        // two counters differ: requests grows with each row the table asks for, created only when
        // reuse was not possible.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            cell->setContentSize(Size(400, 60));
            ++created;
        }
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    // Highlights and unhighlights share one log with a letter prefix, so a test can check their
    // order as well as their number. Pressing and lifting on row 2 gives "h2", "u2".
    void tableCellHighlight(TableView*, TableViewCell* cell) override { log.push_back("h" + std::to_string(cell->getIdx())); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        log.push_back("u" + std::to_string(cell->getIdx()));
    }
    void tableCellWillRecycle(TableView*, TableViewCell*) override { ++recycled; }

    ssize_t count = 50;
    int requests = 0;
    int created = 0;
    int recycled = 0;
    std::vector<ssize_t> touched;
    std::vector<std::string> log;
};

// A 400 x 300 table at (100, 100): its top row's centre is at y 370, the next at 310, ...
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        table = TableView::create(&rows, Size(400, 300));
        table->setPosition(Vec2(100, 100));
        table->setDelegate(&rows);
        scene->addChild(table);
        harness.runScene(scene);
        // Loads the rows once the table is in the running scene and its delegate is set, so each
        // test begins with rows 0 to 4 in place and 5 requests already counted.
        table->reloadData();
    }
    std::vector<ssize_t> shown() const {
        std::vector<ssize_t> indices;
        for (TableViewCell* cell : table->getCellsUsed()) indices.push_back(cell->getIdx());
        return indices;
    }
    static std::vector<ssize_t> range(ssize_t first, ssize_t last) {
        std::vector<ssize_t> r;
        for (ssize_t i = first; i <= last; ++i) r.push_back(i);
        return r;
    }
    // World point at the middle of a visible row slot, counted from the top of the view. Slot 2 is
    // at y 370 - 120 = 250. The slot stays put when the table scrolls, so the row found there
    // depends on the offset.
    static Vec2 slot(int fromTop) { return Vec2(300, 370 - 60.0f * fromTop); }
    // The top edge of the view shows this many points of content below the top.
    void scrollTo(float fromTop) { table->setContentOffset(Vec2(0, table->minContainerOffset().y + fromTop)); }
    float worldTop(ssize_t idx) const {
        TableViewCell* cell = table->cellAtIndex(idx);
        // y 60 in the cell's own space is its top edge, since cells are 60 points high. A row
        // without a live cell gives -1, a value that none of the expected positions uses.
        return cell ? cell->convertToWorldSpace(Vec2(0, 60)).y : -1;
    }

    Rows rows;  // outlives the harness, whose teardown ends the table
    Harness harness;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, CreatesOnlyTheRowsInTheView) {
    // The view is 300 points high and a row 60, so exactly five rows fit. Row 4 has its top four
    // rows below the view's top, at 400 - 240 = 160.
    EXPECT_EQ(shown(), range(0, 4));
    EXPECT_EQ(rows.requests, 5);
    EXPECT_EQ(rows.created, 5);
    EXPECT_FLOAT_EQ(worldTop(0), 400) << "row 0 sits at the top of the view";
    EXPECT_FLOAT_EQ(worldTop(4), 160);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    EXPECT_EQ(table->getContentSize(), Size(400, 3000));
}

TEST_F(TableViewTest, DraggingRecyclesRowsThroughThePool) {
    // The finger starts 10 points above the view's bottom edge and ends far over its top, so the
    // drag has to keep following a finger that has left the view. The offset is checked before the
    // release, while no coasting can add to it.
    drag(harness, Vec2(300, 110), Vec2(300, 710), 10);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y + 600);
    EXPECT_EQ(shown(), range(10, 14));
    EXPECT_FLOAT_EQ(worldTop(10), 400);
    // Ten rows came into view and ten went out; only one extra cell was ever made, for the row
    // that straddles an edge while the others are still in view.
    EXPECT_EQ(rows.requests, 15);
    EXPECT_EQ(rows.recycled, 10);
    EXPECT_EQ(rows.created, 6);
    // Six cells were made and five are in use, which leaves one waiting in the pool.
    EXPECT_EQ(table->getFreeCellCount(), 1u);
    for (TableViewCell* cell : table->getCellsUsed()) EXPECT_EQ(cell->getParent(), table->getContainer());
    harness.release(Vec2(300, 710));
}

TEST_F(TableViewTest, TapReportsTheRowUnderTheFinger) {
    harness.tap(slot(2));
    EXPECT_EQ(rows.touched, std::vector<ssize_t>{2});
    EXPECT_EQ(rows.log, (std::vector<std::string>{"h2", "u2"}));

    // Scrolling by 600 points moves ten rows past the top, so slots 0 and 4 now hold rows 10 and
    // 14. The tap has to report the row's index and not the slot's.
    scrollTo(600);
    harness.tap(slot(0));
    harness.tap(slot(4));
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{2, 10, 14}));

    rows.touched.clear();
    harness.tap(Vec2(300, 90));  // below the view: not the table's touch
    // Three rows fill only the top 180 points of the view, down to y 220. Slot 4 is at y 130,
    // within the view but under the last row, so there is no row to report.
    rows.count = 3;
    table->reloadData();
    harness.tap(slot(4));  // inside the view, under the last row
    EXPECT_TRUE(rows.touched.empty());
}

// A tap needs the finger to have stayed near its press point for the whole touch, not just to end
// there. The last case lifts exactly where it pressed, yet the 50-point trip in between rules the
// tap out.
TEST_F(TableViewTest, OnlyAFingerThatStaysPutTaps) {
    struct Case {
        const char* name;
        Vec2 liftAt;
        bool tap;
    };
    const Case cases[] = {
        {"still", slot(1), true},
        {"jitter within the slop", slot(1) + Vec2(3, 6), true},
        {"drag", slot(1) + Vec2(0, 40), false},
        {"drag out and back", slot(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.step(120);  // the last case's coasting ends
        // Puts row 1 back under slot 1, since an earlier case may have left the table scrolled and
        // the log checks below expect index 1.
        scrollTo(0);
        rows.touched.clear();
        rows.log.clear();
        harness.press(slot(1));
        // The extra move is chosen by comparing the case's name, so changing that text in the
        // table above without changing it here would turn the case into a plain tap.
        if (std::string(c.name) == "drag out and back") harness.move(slot(1) + Vec2(0, 50));
        harness.move(c.liftAt);
        harness.release(c.liftAt);
        EXPECT_EQ(rows.touched.size(), c.tap ? 1u : 0u);
        // The count is asserted, not just expected, because the next two lines index into the log.
        // Both entries are due even when the finger dragged, since a drag has to take the
        // highlight away again.
        ASSERT_EQ(rows.log.size(), 2u) << "highlighted once and unhighlighted once";
        EXPECT_EQ(rows.log[0], "h1");
        EXPECT_EQ(rows.log[1], "u1");
    }
}

TEST_F(TableViewTest, ReloadDataAsksAgainAndShowsTheFirstRows) {
    // Scrolling away first makes the reload prove that it resets the offset. Starting from the
    // top, a table that kept its old offset could pass.
    scrollTo(600);
    const int made = rows.created;
    rows.count = 3;
    table->reloadData();
    EXPECT_EQ(shown(), range(0, 2));
    EXPECT_EQ(rows.created, made) << "reloaded rows come from the pool";
    EXPECT_FLOAT_EQ(worldTop(0), 400) << "a short table still starts at the top";

    // With no rows at all, the table shows nothing and a tap inside the view finds no cell to
    // report.
    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(shown().empty());
    harness.tap(slot(0));
    EXPECT_TRUE(rows.touched.empty());
}

TEST_F(TableViewTest, InsertAndRemoveShiftTheRowsBelow) {
    TableViewCell* second = table->cellAtIndex(1);
    // The source's count is changed before the table is told, so that it already includes the new
    // row if the table asks during the insert. The removal below keeps the same order.
    rows.count = 51;
    table->insertCellAtIndex(1);
    EXPECT_EQ(shown(), range(0, 4));
    // Comparing the pointer shows that the live cell was given a new index and moved, not replaced
    // by a fresh one. Its top goes from 340 to 400 - 120 = 280, and the removal brings it back to
    // 340.
    EXPECT_EQ(table->cellAtIndex(2), second) << "the old row 1 moved down";
    EXPECT_FLOAT_EQ(worldTop(0), 400) << "rows above the change stay put";
    EXPECT_FLOAT_EQ(worldTop(2), 280);

    rows.count = 50;
    table->removeCellAtIndex(1);
    EXPECT_EQ(table->cellAtIndex(1), second);
    EXPECT_FLOAT_EQ(worldTop(1), 340);
    EXPECT_EQ(shown(), range(0, 4));
    EXPECT_EQ(table->getContentSize().height, 3000);
}

TEST_F(TableViewTest, IndexFromOffsetFollowsTheFillOrder) {
    const float height = table->getContentSize().height;
    // Offsets are measured from the bottom of the 3000-point content, so with the default order
    // row 0 takes the highest y values: 2999 falls in row 0, 2939 in row 1 and 1 in row 49.
    EXPECT_EQ(table->indexFromOffset(Vec2(10, height - 1)), 0);
    EXPECT_EQ(table->indexFromOffset(Vec2(10, height - 61)), 1);
    EXPECT_EQ(table->indexFromOffset(Vec2(10, 1)), 49);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
    EXPECT_EQ(table->indexFromOffset(Vec2(10, 1)), 0);
    EXPECT_EQ(table->indexFromOffset(Vec2(10, 61)), 1);
    // A point beyond the last row gives -1 and not the nearest row, so callers have to check the
    // result before using it as an index.
    EXPECT_EQ(table->indexFromOffset(Vec2(10, height + 1)), -1);
    EXPECT_EQ(shown(), range(0, 4)) << "the new order shows the first rows";
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2::ZERO).y, 100) << "row 0 at the bottom";
}

// ---------------------------------------------------------------- ScrollView

struct ZoomLog : ScrollViewDelegate {
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int zooms = 0;
    int scrolls = 0;
};

// An 800 x 600 content in a 400 x 300 view at (100, 100).
class ScrollViewTest : public ::testing::Test {
protected:
    // Every call builds and runs a new scene. Without an argument the view is created around the
    // content; a view passed in gets the same content through setContainer, which lets a subclass
    // share this setup.
    ScrollView* makeView(ScrollView* view = nullptr) {
        Scene* scene = Scene::create();
        Node* content = Node::create();
        content->setContentSize(Size(800, 600));
        if (!view) view = ScrollView::create(Size(400, 300), content);
        else view->setContainer(content);
        view->setPosition(Vec2(100, 100));
        view->setDelegate(&log);
        scene->addChild(view);
        harness.runScene(scene);
        return view;
    }
    ZoomLog log;
    Harness harness;
};

TEST_F(ScrollViewTest, PinchZoomStaysWithinTheLimits) {
    ScrollView* view = makeView();
    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    struct Case {
        float secondFingerX;  // the first stays at x 200, the second starts at 300
        float scale;
    };
    // The scale is the distance between the fingers divided by the 100 points they started with,
    // kept within 0.5 to 2. At x 350 it is 150 / 100 = 1.5, at 500 it would be 3 and is held to 2,
    // at 240 it would be 0.4 and is raised to 0.5. The final 300 has to give exactly 1, so clamped
    // moves leave nothing behind.
    const Case cases[] = {{350, 1.5f}, {500, 2.0f}, {700, 2.0f}, {240, 0.5f}, {210, 0.5f}, {300, 1.0f}};
    harness.press(Vec2(200, 250), 0);
    harness.press(Vec2(300, 250), 1);
    // Remembers which content point lies midway between the fingers at the start. It has to stay
    // at (250, 250) for every scale, even though the real midpoint shifts: with the second finger
    // at 350 that midpoint is 275.
    const Vec2 contentUnderMidpoint = view->getContainer()->convertToNodeSpace(Vec2(250, 250));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondFingerX);
        harness.move(Vec2(c.secondFingerX, 250), 1);
        EXPECT_FLOAT_EQ(view->getZoomScale(), c.scale);
        expectNear(view->getContainer()->convertToWorldSpace(contentUnderMidpoint), Vec2(250, 250), 1e-2f);
    }
    EXPECT_GT(log.zooms, 0);
    harness.release(Vec2(300, 250), 1);
    harness.release(Vec2(200, 250), 0);
}

// With no limits set, the scale stays at 1 whether the change comes from a pinch, here from 100 to
// 300 points, or from a direct setZoomScale call. The delegate is not told of a zoom either.
TEST_F(ScrollViewTest, DoesNotZoomUntilLimitsAreSet) {
    ScrollView* view = makeView();
    harness.press(Vec2(200, 250), 0);
    harness.press(Vec2(300, 250), 1);
    harness.move(Vec2(500, 250), 1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
    view->setZoomScale(3.0f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(log.zooms, 0);
}

TEST_F(ScrollViewTest, CoastsAfterTheFingerLiftsSlowingEveryFrame) {
    ScrollView* view = makeView();
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->getContainer()->setContentSize(Size(400, 3000));
    // Starts at the lower end of a range 2700 points long and drags away from it, so neither the
    // drag nor the coasting reaches an edge that would cut the distance short.
    view->setContentOffset(view->minContainerOffset());
    drag(harness, Vec2(300, 150), Vec2(300, 250), 20);
    harness.release(Vec2(300, 250));
    // Read after the release but before a frame is stepped, so the difference below holds the
    // coasting alone and not the 100 dragged points.
    const float released = view->getContentOffset().y;
    EXPECT_FALSE(view->isDragging());
    harness.step(120);
    // 20 points the first frame, 5% less each next, until a frame's step is under one point.
    float expected = 0;
    // Repeats the frame-by-frame slowdown with the view's own constants, so the expectation
    // follows if they are tuned. With a 5% loss and a stop at one point, this adds up about 59
    // steps to roughly 381 points, well within the 120 frames stepped above.
    for (float step = 20; step > ScrollView::kDecelerationStop; step *= ScrollView::kDecelerationRate) expected += step;
    EXPECT_NEAR(view->getContentOffset().y - released, expected, 0.5f);
    const float stopped = view->getContentOffset().y;
    harness.step(5);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, stopped);
}

TEST_F(ScrollViewTest, BoundsHoldOrBounceBack) {
    struct Case {
        bool bounceable;
        float fingerDy;  // down: shows what is below the bottom edge
    };
    // A finger going down starts at the minimum offset and one going up at the maximum, so the
    // first move already pushes past an edge. With this content the vertical range is -300 to 0:
    // the bounceable view reaches -380 or 80 while held, and the fixed one stays at -300.
    for (const Case& c : {Case{false, -80}, Case{true, -80}, Case{true, 80}}) {
        SCOPED_TRACE(std::string(c.bounceable ? "bounceable" : "fixed") + " dy " + std::to_string(c.fingerDy));
        ScrollView* view = makeView();
        view->setBounceable(c.bounceable);
        // At the edge the finger pulls away from.
        const Vec2 start = c.fingerDy < 0 ? view->minContainerOffset() : view->maxContainerOffset();
        view->setContentOffset(start);
        drag(harness, Vec2(300, 250), Vec2(300, 250 + c.fingerDy), 4);
        if (c.bounceable)
            EXPECT_FLOAT_EQ(view->getContentOffset().y, start.y + c.fingerDy) << "a bounceable view follows past the edge";
        else
            EXPECT_FLOAT_EQ(view->getContentOffset().y, start.y);
        harness.release(Vec2(300, 250 + c.fingerDy));
        // Sixty frames give the return to the edge time to finish. The fixed view must not drift
        // in that time either.
        harness.step(60);
        expectNear(view->getContentOffset(), start);
    }
}

// A paging view: replaces the end of a drag (no coasting, snap to whole pages) and watches the
// base class's drag state.
class PagingView : public ScrollView {
public:
    static PagingView* create() {
        auto* view = new PagingView();
        view->initWithViewSize(Size(400, 300));
        // Hands the new view to the autorelease pool, so the caller has to get it attached to a
        // parent, or retain it, to keep it alive.
        view->autorelease();
        view->setDirection(Direction::HORIZONTAL);
        return view;
    }
    void onTouchMoved(Touch* touch, Event* event) override {
        // These three are read before the base class runs, because it may update them while
        // handling the move. The two after the call record what it decided about this move.
        heldBefore = m_touches.size();
        draggingBefore = m_dragging;
        pointBefore = m_touchPoint;
        ScrollView::onTouchMoved(touch, event);
        movedAfter = m_touchMoved;
        stepAfter = m_scrollDistance;
    }
    void onTouchEnded(Touch* touch, Event* event) override {
        // The base version is not called here, so this override has to do its bookkeeping. A
        // lifted touch left in the list would still count as held when the next finger comes down,
        // and the flags would still report a drag.
        m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), touch), m_touches.end());
        m_dragging = m_touchMoved = false;
        // Rounds to the nearest page, and a tie goes away from zero because std::round does that.
        // An offset of -250 gives -0.625, so page -1 at -400; -600 gives -1.5, so page -2 at -800.
        const float page = std::round(getContentOffset().x / 400) * 400;
        setContentOffset(Vec2(page, 0));
        relocateContainer(false);
    }
    size_t heldBefore = 0;
    bool draggingBefore = false;
    bool movedAfter = false;
    Vec2 pointBefore, stepAfter;
};

TEST_F(ScrollViewTest, SubclassReplacesTouchHandlingWithTheProtectedState) {
    auto* view = static_cast<PagingView*>(makeView(PagingView::create()));
    view->getContainer()->setContentSize(Size(1600, 300));
    harness.press(Vec2(400, 200));
    harness.move(Vec2(390, 205));
    EXPECT_EQ(view->heldBefore, 1u);
    EXPECT_TRUE(view->draggingBefore);
    expectNear(view->pointBefore, Vec2(300, 100));  // the press point in the view's space
    EXPECT_TRUE(view->movedAfter);
    expectNear(view->stepAfter, Vec2(-10, 0));  // a horizontal view drops the vertical part
    // Together with the first move, this carries the finger 250 points left, past the middle of
    // the first page, so the release goes on to page 1 and not back to page 0.
    for (float x = 380; x >= 150; x -= 10) harness.move(Vec2(x, 205));
    harness.release(Vec2(150, 205));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -400);
    EXPECT_FALSE(view->isDragging());

    // The default began still works after the replaced end.
    drag(harness, Vec2(400, 200), Vec2(200, 200), 10);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -600);
    // The drag took the view from -400 to -600, exactly halfway between two pages, and the tie
    // goes on to -800.
    harness.release(Vec2(200, 200));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -800);
    harness.press(Vec2(400, 200));
    harness.move(Vec2(-200, 200));  // snaps to a page past the last one
    harness.release(Vec2(-200, 200));
    // A further 600 points lead to -1400, which rounds to -1600, a fifth page that does not exist.
    // The content is 1600 wide in a 400-wide view, so the lowest allowed offset is -1200.
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -1200) << "relocateContainer brings it back in bounds";
}

TEST_F(ScrollViewTest, IgnoresTouchesOutsideTheViewOrWhileHidden) {
    ScrollView* view = makeView();
    TouchProbe* below = TouchProbe::create();
    // The lower z-order places the probe behind the view, so it is offered only the touches that
    // the view lets through.
    view->getParent()->addChild(below, -1);
    harness.press(Vec2(90, 200));  // left of the view
    harness.release(Vec2(90, 200));
    // Hides the parent and not the view itself, so the view has to look up its ancestors to know
    // that it is not on screen.
    view->getParent()->setVisible(false);
    harness.press(Vec2(300, 200));
    harness.release(Vec2(300, 200));
    EXPECT_EQ(below->began, 2);
    view->getParent()->setVisible(true);
    harness.press(Vec2(300, 200));
    EXPECT_TRUE(view->isDragging());
    harness.release(Vec2(300, 200));
    EXPECT_EQ(below->began, 2) << "a touch the view claims is swallowed";
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndDrawingIsClipped) {
    ScrollView* view = makeView();
    Node* child = Node::create();
    view->addChild(child);
    // The view passes addChild and removeChild on to its container, so a child scrolls with the
    // content. Its parent is therefore the container, which matters to code that walks up from it.
    EXPECT_EQ(child->getParent(), view->getContainer());
    view->removeChild(child);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 0u);

    // Notes the clip in force at the moment a rectangle is drawn, since it is gone again once the
    // visit returns.
    struct ClipProbe : NullRenderer {
        void drawSolidRect(const AffineTransform& t, const Rect& r, const Color4B& c) override {
            clipping = isClipping();
            if (clipping) clip = getClipRect();
        }
        bool clipping = false;
        Rect clip;
    } renderer;
    view->addChild(ColorLayer::create(Color4B(255, 0, 0, 255), 800, 600));
    view->getParent()->visit(&renderer, AffineTransform::IDENTITY);
    ASSERT_TRUE(renderer.clipping);
    EXPECT_EQ(renderer.clip, Rect(100, 100, 400, 300));
    // A depth of zero shows that each clip pushed during the visit was also popped. One left over
    // would cut off whatever is drawn next.
    EXPECT_EQ(renderer.getClipDepth(), 0u);
}

// ---------------------------------------------------------------- ControlButton

const char* eventName(Control::EventType e) {
    switch (e) {
        case Control::EventType::TOUCH_DOWN: return "down";
        case Control::EventType::DRAG_INSIDE: return "drag-inside";
        case Control::EventType::DRAG_OUTSIDE: return "drag-outside";
        case Control::EventType::DRAG_ENTER: return "enter";
        case Control::EventType::DRAG_EXIT: return "exit";
        case Control::EventType::TOUCH_UP_INSIDE: return "up-inside";
        case Control::EventType::TOUCH_UP_OUTSIDE: return "up-outside";
        case Control::EventType::TOUCH_CANCEL: return "cancel";
        case Control::EventType::VALUE_CHANGED: return "changed";
    }
    return "?";
}

// A 200 x 80 button centred at (640, 360) over a layer that counts what reaches it.
class ControlButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        below = TouchProbe::create();
        scene->addChild(below);
        normal = NineSliceSprite::create();
        pressed = NineSliceSprite::create();
        disabled = NineSliceSprite::create();
        button = ControlButton::create(Label::createWithSystemFont("Play", "Arial", 24), normal);
        button->setBackgroundSpriteForState(pressed, Control::State::HIGHLIGHTED);
        button->setBackgroundSpriteForState(disabled, Control::State::DISABLED);
        button->setPreferredSize(Size(200, 80));
        button->setPosition(Vec2(640, 360));
        // The event values are bit flags, so a single action can be registered for a whole set.
        // VALUE_CHANGED is left out, as these tests follow touches only.
        const auto all = Control::EventType::TOUCH_DOWN | Control::EventType::DRAG_INSIDE |
                         Control::EventType::DRAG_OUTSIDE | Control::EventType::DRAG_ENTER |
                         Control::EventType::DRAG_EXIT | Control::EventType::TOUCH_UP_INSIDE |
                         Control::EventType::TOUCH_UP_OUTSIDE | Control::EventType::TOUCH_CANCEL;
        button->addTargetWithActionForControlEvents(
            [this](Ref* sender, Control::EventType e) {
                EXPECT_EQ(sender, button);
                events.push_back(eventName(e));
            },
            all);
        scene->addChild(button);
        harness.runScene(scene);
    }
    Harness harness;
    TouchProbe* below = nullptr;
    ControlButton* button = nullptr;
    NineSliceSprite *normal = nullptr, *pressed = nullptr, *disabled = nullptr;
    std::vector<std::string> events;
};

TEST_F(ControlButtonTest, ReportsWhatTheFingerDoes) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // press at the first point, move through the rest, lift at the last
        std::vector<std::string> events;
    };
    // The button covers x 540 to 740 and y 320 to 400, so the edge point lies one point inside its
    // top right corner.
    const Vec2 in(640, 360), edge(739, 399), out(900, 360);
    const Case cases[] = {
        {"tap", {in}, {"down", "up-inside"}},
        {"tap at the edge", {edge}, {"down", "up-inside"}},
        {"lift outside", {in, out}, {"down", "exit", "up-outside"}},
        {"out and back", {in, out, in}, {"down", "exit", "enter", "up-inside"}},
        {"wiggle inside", {in, in + Vec2(20, 5)}, {"down", "drag-inside", "up-inside"}},
        {"wander outside", {in, out, out + Vec2(0, 50)}, {"down", "exit", "drag-outside", "up-outside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        harness.press(c.path.front());
        // A path with a single point skips this loop, which makes it a plain tap. Crossing the
        // border is reported as exit or enter in place of a drag event, so drag-outside appears
        // only from the second move outside.
        for (size_t i = 1; i < c.path.size(); ++i) harness.move(c.path[i]);
        harness.release(c.path.back());
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(button->isHighlighted());
        harness.step(10);  // the touch-down zoom settles
    }
    EXPECT_EQ(below->began, 0) << "the button swallows its touches";
}

TEST_F(ControlButtonTest, HighlightsWhileHeldAndIgnoresOutsideOrDisabled) {
    harness.press(Vec2(640, 360));
    EXPECT_TRUE(button->isHighlighted());
    // The button swaps whole background sprites by state: the one for the current state is shown,
    // the previous one is hidden, and the new one has to have the button's preferred size.
    EXPECT_EQ(button->getBackgroundSprite(), pressed);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_EQ(pressed->getPreferredSize(), Size(200, 80));
    // A cancelled touch ends the highlight as a lift does, but reports neither of the up events,
    // so an action tied to up-inside does not run.
    harness.cancel(Vec2(640, 360));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_EQ(button->getBackgroundSprite(), normal);

    events.clear();
    // The box ends at x 740, so this press misses it by 5 points. Together with the tap on the
    // disabled button it makes the two touches counted underneath.
    harness.tap(Vec2(745, 360));  // just right of the box
    button->setEnabled(false);
    EXPECT_EQ(button->getBackgroundSprite(), disabled);
    harness.tap(Vec2(640, 360));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(below->began, 2) << "touches the button does not take go on to what is below";
}

// ---------------------------------------------------------------- TextEntryHost / EditBox

class EditLog : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox* box) override { calls.push_back("begin:" + box->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void editBoxEditingDidEnd(EditBox* box) override { calls.push_back("end:" + box->getText()); }
    void editBoxReturn(EditBox* box) override { calls.push_back("return:" + box->getText()); }
    std::vector<std::string> calls;
};

// Records how far it is asked to move for the keyboard.
class ShiftingEditBox : public EditBox {
public:
    static ShiftingEditBox* create(const Size& size) {
        auto* box = new ShiftingEditBox();
        box->initWithSizeAndBackgroundSprite(size, NineSliceSprite::create());
        box->autorelease();
        return box;
    }
    std::vector<float> moves;

protected:
    // Takes the place of the real animation and keeps only the distance. The box therefore stays
    // where it is, and later keyboard notices are worked out from the same position.
    void doAnimationWhenKeyboardMove(float, float distance) override { moves.push_back(distance); }
};

// A 300 x 60 box centred at (640, 360), edited through the scripted host.
class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops a host that was set earlier, so the boxes here are served by the scripted one that
        // the tests question.
        TextEntryHost::setHost(nullptr);
        Scene* scene = Scene::create();
        box = ShiftingEditBox::create(Size(300, 60));
        box->setPosition(Vec2(640, 360));
        box->setDelegate(&log);
        box->setPlaceHolder("Your name");
        scene->addChild(box);
        harness.runScene(scene);
    }
    // The scripted host is one shared instance, so a preset text left in it would answer the
    // dialogs of later tests.
    void TearDown() override { ScriptedTextEntryHost::getInstance()->clearPresetText(); }
    ScriptedTextEntryHost* host() { return ScriptedTextEntryHost::getInstance(); }

    EditLog log;
    Harness harness;
    ShiftingEditBox* box = nullptr;
};

TEST_F(EditBoxTest, TapEditsThroughTheHostCutByCharacters) {
    box->setText("old");
    box->setMaxLength(4);
    box->setInputMode(EditBox::InputMode::NUMERIC);
    // Eight characters of three bytes each in UTF-8 meet a limit of 4. The result has to be the
    // first four characters, 12 bytes, and not a cut after byte 4 in the middle of the second one.
    // They also come through in numeric mode, so the scripted answer is not filtered by digit.
    host()->setPresetText("東京タワー展望台");
    // The count belongs to the shared host and may include dialogs from earlier tests, so only its
    // growth is compared.
    const int shows = host()->getShowCount();
    harness.tap(Vec2(640, 360));
    ASSERT_EQ(host()->getShowCount(), shows + 1);
    EXPECT_EQ(host()->getLastTitle(), "Your name");
    EXPECT_EQ(host()->getLastText(), "old");
    EXPECT_EQ(host()->getLastMaxLength(), 4);
    EXPECT_EQ(host()->getLastInputMode(), static_cast<int>(EditBox::InputMode::NUMERIC));
    EXPECT_EQ(log.calls, std::vector<std::string>{"begin:old"});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), "old") << "the dialog answers on the next frame";

    harness.tap(Vec2(640, 360));  // a second tap while open opens nothing
    EXPECT_EQ(host()->getShowCount(), shows + 1);
    harness.step();
    EXPECT_EQ(box->getText(), "東京タワ");
    // One answer produces changed, end and return in that order, and the box already holds the new
    // text when the first of them is checked against it.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin:old", "changed:東京タワ", "end:東京タワ", "return:東京タワ"}));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->getTextLabel()->getString(), "東京タワ");
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
}

TEST_F(EditBoxTest, ScriptedTextComesFromTheSettingElseStaysTheSame) {
    ::unsetenv("KORVEL_TEXT_ENTRY");
    // With no preset text and no environment variable, the host answers with the text it was
    // given, so the edit finishes without a change.
    box->setText("kept");
    harness.tap(Vec2(640, 360));
    harness.step();
    EXPECT_EQ(box->getText(), "kept");

    ::setenv("KORVEL_TEXT_ENTRY", "from the setting", 1);
    harness.tap(Vec2(640, 360));
    harness.step();
    ::unsetenv("KORVEL_TEXT_ENTRY");
    EXPECT_EQ(box->getText(), "from the setting");
}

TEST_F(EditBoxTest, PasswordShowsOneStarPerCharacter) {
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // Two characters of three bytes and two of one byte make 8 bytes but 4 characters, hence four
    // stars. Only the label is masked; getText still returns the real text.
    box->setText("東京ab");
    EXPECT_EQ(box->getTextLabel()->getString(), "****");
    EXPECT_EQ(box->getText(), "東京ab");
    box->setText("");
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "Your name");
}

TEST_F(EditBoxTest, ABoxGoneBeforeTheDialogAnswersIsLeftAlone) {
    host()->setPresetText("late");
    harness.tap(Vec2(640, 360));
    // The dialog is still open and its answer pending when the box is destroyed. The answer on the
    // next frame has to find that out and call neither the box nor its delegate, so the log keeps
    // its single begin entry.
    box->removeFromParent();  // the scene held the only reference
    box = nullptr;
    harness.step();
    EXPECT_EQ(log.calls, std::vector<std::string>{"begin:"});
}

TEST_F(EditBoxTest, KeyboardOverTheBoxAsksToMoveTheView) {
    LogLines lines;
    KeyboardInfo info;
    info.duration = 0.25f;
    info.end = Rect(0, 0, 1280, 200);  // the box's bottom edge is at 330
    KeyboardNotifier::getInstance()->notifyWillShow(info);
    // The keyboard's top at 200 is below the box's bottom at 330, so nothing is covered. The box
    // only logs that, and the hide that follows has no shift to undo.
    EXPECT_EQ(lines.count("needn't to adjust view layout."), 1);
    EXPECT_TRUE(box->moves.empty());
    KeyboardNotifier::getInstance()->notifyWillHide(info);
    EXPECT_TRUE(box->moves.empty());

    info.end = Rect(0, 0, 1280, 350);
    KeyboardNotifier::getInstance()->notifyWillShow(info);
    KeyboardNotifier::getInstance()->notifyWillHide(info);
    // The top of the keyboard is now at 350, which gives 350 - 330 + 4 = 24. Hiding has to give
    // back the same distance with its sign turned, or the view would creep with each showing.
    EXPECT_EQ(box->moves, (std::vector<float>{24, -24})) << "up past the keyboard's top with a 4-point margin, then back";
    EXPECT_EQ(lines.count("needn't to adjust view layout."), 1);

    box->removeFromParent();
    box = nullptr;
    KeyboardNotifier::getInstance()->notifyWillShow(info);  // a box out of the scene hears nothing
}

TEST(DesktopTextEntryHost, CollectsTypedTextUntilReturnOrEscape) {
    int started = 0, stopped = 0;
    // Both callbacks only count, which lets the test follow when the host turns text input on and
    // off without opening a window.
    DesktopTextEntryHost host([&] { ++started; }, [&] { ++stopped; });
    std::vector<std::string> results;
    auto collect = [&](const std::string& text) { results.push_back(text); };

    host.show("Name", "", static_cast<int>(EditBox::InputMode::ANY), 0, 0, 3, collect);
    EXPECT_TRUE(host.isActive());
    EXPECT_EQ(started, 1);
    host.onTextInput("日本語です");
    EXPECT_EQ(host.getText(), "日本語") << "cut at three characters, not bytes";
    // Removes one whole character, three bytes here, so what is left is still valid UTF-8.
    host.onBackspace();
    EXPECT_EQ(host.getText(), "日本");
    host.onReturn();
    EXPECT_EQ(results, std::vector<std::string>{"日本"});
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(host.isActive());
    // After closing, both typed text and return are ignored. Without that, the old callback would
    // be called a second time.
    host.onTextInput("x");
    host.onReturn();
    EXPECT_EQ(results.size(), 1u) << "nothing after the dialog closed";

    // The limit of 0 means no limit, since the text grows to three characters here. Typed digits
    // go after the text the dialog opened with: 7 plus the 4 and 2 of "4a-2" gives 742.
    host.show("Score", "7", static_cast<int>(EditBox::InputMode::NUMERIC), 0, 0, 0, collect);
    host.onTextInput("4a-2");
    EXPECT_EQ(host.getText(), "742") << "a numeric dialog takes digits only";
    host.onEscape();
    EXPECT_EQ(results.back(), "7") << "escape keeps the text it opened with";

    host.show("First", "one", 0, 0, 0, 0, collect);
    host.onTextInput("!");
    // The open dialog is answered with its opening text, so the typed "!" is dropped, and only
    // then does the new one take over.
    host.show("Second", "two", 0, 0, 0, 0, collect);
    EXPECT_EQ(results.back(), "one") << "a replaced dialog ends as if cancelled";
    EXPECT_EQ(host.getTitle(), "Second");
    host.onReturn();
    EXPECT_EQ(results.back(), "two");
    // Four dialogs were shown but input was started and stopped three times. Replacing an open
    // dialog keeps text input running and does not switch it off and on again.
    EXPECT_EQ(started, 3);
    EXPECT_EQ(stopped, 3);
}

// ---------------------------------------------------------------- Menu

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        below = TouchProbe::create();
        scene->addChild(below);
        // The image files have to exist before the item is created, because its size comes from
        // them: 80 x 40, so it covers x 160 to 240 and y 180 to 220.
        item = MenuItemImage::create(dir.image("play.bmp", 80, 40), dir.image("play-down.bmp", 80, 40),
                                     [this](Ref* sender) { taps.push_back(static_cast<Node*>(sender)->getTag()); });
        item->setTag(7);
        item->setPosition(Vec2(200, 200));
        Menu* menu = Menu::create(item);
        // With the menu at the origin, the item's position is also its world position, which lets
        // the tests use plain coordinates for their touches.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);
        harness.runScene(scene);
    }
    ScratchDir dir;
    Harness harness;
    TouchProbe* below = nullptr;
    MenuItemImage* item = nullptr;
    std::vector<int> taps;
};

TEST_F(MenuTest, ItemShowsSelectedWhileHeldAndCallsBackOnReleaseInside) {
    ASSERT_EQ(item->getContentSize(), Size(80, 40));
    harness.press(Vec2(230, 210));
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(taps.empty());
    harness.release(Vec2(230, 210));
    EXPECT_EQ(taps, std::vector<int>{7}) << "the callback gets the item";
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());

    harness.press(Vec2(200, 200));
    harness.move(Vec2(300, 200));
    EXPECT_TRUE(item->getNormalImage()->isVisible()) << "a finger that leaves the item unselects it";
    // Lifting outside gives no callback, yet the probe still sees nothing, because the menu
    // claimed this touch at the press and keeps it until the end.
    harness.release(Vec2(300, 200));
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_EQ(below->began, 0);
}

TEST_F(MenuTest, TouchesMissingOrOnADisabledOrHiddenItemPassThrough) {
    // The item ends at x 240, so this is 5 points beside it. This tap, the one on the disabled
    // item and the one on the hidden item are the three the probe counts.
    harness.tap(Vec2(245, 200));  // right of the item
    item->setEnabled(false);
    harness.tap(Vec2(200, 200));
    item->setEnabled(true);
    item->setVisible(false);
    harness.tap(Vec2(200, 200));
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(below->began, 3);
}

// ---------------------------------------------------------------- ParticleSystem

class ParticleSystemTest : public ::testing::Test {
protected:
    Scene* run() {
        Scene* scene = Scene::create();
        harness.runScene(scene);
        return scene;
    }
    Harness harness;
};

// Positions of a seeded run of `frames` frames with random life and spread.
std::vector<Vec2> seededRun(Harness& harness, Scene* scene, long seed, int frames, int* count) {
    // The generator is shared, so it has to be seeded before the system draws its first number.
    // Anything else drawing from it during the run would shift the sequence and change the
    // positions.
    Random::seed(seed);
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(200);
    system->setEmissionRate(40);
    system->setLife(1.0f);
    system->setLifeVar(0.5f);
    system->setSpeed(100);
    system->setAngleVar(180);
    system->setPosVar(Vec2(20, 5));
    system->setGravity(Vec2(0, -98));
    scene->addChild(system);
    harness.step(frames);
    *count = system->getParticleCount();
    std::vector<Vec2> positions;
    // Count and positions are copied before the system is removed, since the scene may hold the
    // last reference to it. Removing it also keeps it from drawing random numbers during the next
    // run.
    for (const auto& p : system->getParticles()) positions.push_back(p.position);
    system->removeFromParent();
    return positions;
}

TEST_F(ParticleSystemTest, EmitsAtItsRateAndRepeatsWithTheSameSeed) {
    Scene* scene = run();
    ParticleSystem* steady = ParticleSystem::createWithTotalParticles(100);
    steady->setEmissionRate(30);
    // A life of 5 seconds is longer than both stretches of stepping, so no particle dies and the
    // count shows the emission alone. The second stretch would bring it to 60, but the new total
    // stops it at 40.
    steady->setLife(5);
    scene->addChild(steady);
    harness.step(60);
    EXPECT_EQ(steady->getParticleCount(), 30) << "30 a second for one second";
    steady->setTotalParticles(40);
    harness.step(60);
    EXPECT_EQ(steady->getParticleCount(), 40) << "never more than the total";
    EXPECT_TRUE(steady->isFull());
    steady->removeFromParent();

    int first = 0, second = 0;
    const std::vector<Vec2> a = seededRun(harness, scene, 42, 90, &first);
    const std::vector<Vec2> b = seededRun(harness, scene, 42, 90, &second);
    EXPECT_EQ(first, second);
    EXPECT_GT(first, 0);
    // 90 frames are 1.5 seconds, which at 40 a second emits about 60 particles. Lives range from
    // 0.5 to 1.5 seconds, so some have ended by then and the count has to be lower.
    EXPECT_LT(first, 60) << "some particles died young";
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    int other = 0;
    EXPECT_NE(seededRun(harness, scene, 7, 90, &other), a);
}

TEST_F(ParticleSystemTest, RemovesItselfOnceFinishedAndEmpty) {
    Scene* scene = run();
    ParticleSystem* burst = ParticleSystem::createWithTotalParticles(50);
    burst->setDuration(0.5f);
    burst->setEmissionRate(20);
    burst->setLife(0.25f);
    burst->setAutoRemoveOnFinish(true);
    scene->addChild(burst);
    // Holds a reference of its own, because the scene lets go of the system when it removes itself
    // and the checks below still read it.
    RefPtr<ParticleSystem> keep(burst);
    // Half a second is 30 frames, so emission has just ended at 31. Particles live for 15 frames,
    // so the last ones are still there now and gone after the next 20.
    harness.step(31);
    EXPECT_FALSE(burst->isActive()) << "half a second is up";
    EXPECT_EQ(burst->getParent(), scene) << "its last particles are still alive";
    EXPECT_GT(burst->getParticleCount(), 0);
    harness.step(20);
    EXPECT_EQ(burst->getParticleCount(), 0);
    EXPECT_EQ(burst->getParent(), nullptr);

    ParticleSystem* forever = ParticleSystem::createWithTotalParticles(50);
    forever->setEmissionRate(20);
    forever->setLife(0.1f);
    forever->setAutoRemoveOnFinish(true);
    scene->addChild(forever);
    harness.step(120);
    EXPECT_EQ(forever->getParent(), scene) << "an endless system is never finished";
    forever->stopSystem();
    // Particles live 0.1 seconds, or 6 frames, so ten frames after the stop are enough for the
    // last to end. From here only the scene is asked, since the system may already be destroyed.
    harness.step(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, ReadsParticleFiles) {
    ScratchDir dir;
    dir.image("spark.bmp", 8, 8);
    const std::string file = dir.write("sparks.json", R"({
        "maxParticles": 50, "duration": -1, "life": 0.5, "lifeVar": 0.1,
        "speed": 120, "speedVar": 20, "angle": 90, "angleVar": 30,
        "startSize": 12, "endSize": 2, "startColor": [1, 0.5, 0, 1], "endColor": [1, 0, 0, 0],
        "gravity": [0, -200], "posVar": [4, 0], "texture": "spark.bmp", "blendAdditive": true
    })");
    Scene* scene = run();
    ParticleSystem* system = ParticleSystem::create(file);
    scene->addChild(system);
    EXPECT_EQ(system->getTotalParticles(), 50);
    // The file gives no rate, so it is worked out as 50 / 0.5 = 100 a second, which keeps the
    // system about full.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 100) << "maxParticles / life without a rate";
    EXPECT_FLOAT_EQ(system->getStartColor().g, 0.5f);
    EXPECT_EQ(system->getGravity(), Vec2(0, -200));
    EXPECT_EQ(system->getPosVar(), Vec2(4, 0));
    EXPECT_TRUE(system->isBlendAdditive());
    ASSERT_NE(system->getTexture(), nullptr) << "found beside the particle file";

    harness.step(10);
    struct Quads : NullRenderer {
        void drawTexture(const TextureQuad& quad) override {
            ++textured;
            EXPECT_EQ(quad.blend, BlendFunc::ADDITIVE);
        }
        void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&) override { ++solid; }
        int textured = 0, solid = 0;
    } quads;
    scene->visit(&quads, AffineTransform::IDENTITY);
    // One textured quad per living particle and no plain rectangles, so the texture was really
    // used for drawing. The check that the count is above zero keeps two empty results from
    // passing.
    EXPECT_EQ(quads.textured, system->getParticleCount());
    EXPECT_GT(quads.textured, 0);
    EXPECT_EQ(quads.solid, 0);

    // The file is read once: the next effect made from it (every coin taken) needs no disk.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    LogLines lines;
    ParticleSystem* again = ParticleSystem::create(file);
    EXPECT_EQ(again->getTotalParticles(), 50);
    EXPECT_TRUE(again->isBlendAdditive());
    // An attempt to read the deleted file would show up here as a log line, so the empty list
    // confirms that the settings came from memory.
    EXPECT_TRUE(lines.lines.empty());
}

// Reading is all or nothing: several cases contain a valid maxParticles of 5, yet the total has to
// be 0 because something else in the file is wrong. The caller still gets a system that can be
// added to a scene and stepped, not null.
TEST_F(ParticleSystemTest, UnreadableFileGivesAnEmptySystemAndOneLogLine) {
    ScratchDir dir;
    struct Case {
        const char* name;
        const char* content;  // null: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"not json", "{ maxParticles: 5 }"},
        {"truncated", R"({"maxParticles": 5, "life": )"},
        {"wrong type", R"({"maxParticles": 5, "life": "long"})"},
        {"no particles", R"({"life": 1})"},
        {"not an object", "[1, 2]"},
        {"trailing text", R"({"maxParticles": 5} x)"},
        {"nested too deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"},
    };
    Scene* scene = run();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file name of its own, so what was remembered for one path cannot answer
        // for another, and the log line can be matched to the case by its path.
        const std::string file = c.content ? dir.write(std::string(c.name) + ".json", c.content) : dir.file("none.json");
        // Created anew for each case, after the file is written and before it is read, so the
        // count of one line covers this load alone.
        LogLines lines;
        ParticleSystem* system = ParticleSystem::create(file);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(lines.lines.size(), 1u);
        EXPECT_EQ(lines.count(file), 1);
        EXPECT_EQ(system->getTotalParticles(), 0);
        EXPECT_FALSE(system->isActive());
        scene->addChild(system);
        harness.step(5);
        EXPECT_EQ(system->getParticleCount(), 0);
        system->removeFromParent();
    }
}

}  // namespace
