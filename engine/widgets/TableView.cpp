/*
 * Shows a long list with cells for just the rows that overlap the view. The data source's row
 * sizes are summed into start positions, which give the content size and translate between row
 * numbers and container coordinates in both directions. When the content moves, the rows in view
 * are worked out again, cells outside them go to the pool, and the data source is asked for the
 * missing ones. The used list stays sorted by row and the index set mirrors it, so code that
 * renumbers cells must rebuild both before looking one up. Touches pass through the scroll view,
 * with one candidate cell tracked for a tap.
 */
#include "engine/widgets/TableView.h"

#include <algorithm>

#include "engine/events/Touch.h"

namespace engine {

TableViewCell* TableViewCell::create() { return createWithInit<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* table = new TableView();
    table->m_dataSource = dataSource;
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    // Positions come first, because the content size is read from their last entry.
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

// A cell is in one of the two lists at a time and that list holds one reference, so each is
// released once here.
TableView::~TableView() {
    for (TableViewCell* cell : m_cellsUsed) cell->release();
    for (TableViewCell* cell : m_cellsFreed) cell->release();
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    // Positions are summed along the axis in force at the time, so a later setDirection needs
    // reloadData to measure the rows again.
    m_direction = Direction::VERTICAL;
    return true;
}

// Both pointers must name the same object: cell callbacks go through m_tableDelegate, scroll and
// zoom callbacks through the base class.
void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == m_fillOrder) return;
    m_fillOrder = order;
    if (!m_cellsUsed.empty()) reloadData();
}

ssize_t TableView::cellCount() const {
    return m_dataSource ? m_dataSource->numberOfCellsInTableView(const_cast<TableView*>(this)) : 0;
}

// ---- geometry ----

void TableView::updateCellPositions() {
    const ssize_t count = cellCount();
    // One entry more than there are rows, so that a row's size is the next start minus its own.
    // Heights 40, 60 and 50 give 0, 40, 100, 150.
    m_cellsPositions.assign(static_cast<size_t>(std::max<ssize_t>(count, 0)) + 1, 0.0f);
    float at = 0;
    for (ssize_t i = 0; i < count; ++i) {
        m_cellsPositions[i] = at;
        const Size size = m_dataSource->tableCellSizeForIndex(this, i);
        at += isHorizontal() ? size.width : size.height;
    }
    m_cellsPositions.back() = at;
}

void TableView::updateContentSize() {
    const float extent = m_cellsPositions.empty() ? 0.0f : m_cellsPositions.back();
    const Size& view = getViewSize();
    setContentSize(isHorizontal() ? Size(extent, view.height) : Size(view.width, extent));
}

// Returns the cell's lower left corner, with y growing upwards. For heights 40, 60, 50 (content
// height 150), row 1 sits at y = 150 - 40 - 60 = 50 top-down, and at y = 40 bottom-up. A row out
// of range gives zero, which is also a valid position.
Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx + 1 >= static_cast<ssize_t>(m_cellsPositions.size())) return Vec2::ZERO;
    const float start = m_cellsPositions[idx];
    if (isHorizontal()) return Vec2(start, 0);
    if (m_fillOrder == VerticalFillOrder::BOTTOM_UP) return Vec2(0, start);
    const float height = m_cellsPositions[idx + 1] - start;
    return Vec2(0, getContentSize().height - start - height);
}

ssize_t TableView::indexFromOffset(const Vec2& offset) const {
    const ssize_t count = static_cast<ssize_t>(m_cellsPositions.size()) - 1;
    if (count <= 0) return -1;
    float along = offset.x;
    if (!isHorizontal())
        along = m_fillOrder == VerticalFillOrder::TOP_DOWN ? getContentSize().height - offset.y : offset.y;
    if (along > m_cellsPositions.back()) return -1;
    // The search leaves out the end entry, so a point exactly on the end belongs to the last row.
    // A point on a border belongs to the row that starts there: with starts 0, 40, 100, a distance
    // of 40 gives row 1. A negative distance is clamped to row 0.
    const auto it = std::upper_bound(m_cellsPositions.begin(), m_cellsPositions.begin() + count, along);
    return std::max<ssize_t>(0, (it - m_cellsPositions.begin()) - 1);
}

// indexFromOffset clamps negative distances to row 0 and ignores the cross axis, so points outside
// the content must be turned away first.
ssize_t TableView::rowAtPoint(const Vec2& point) const {
    const Size& size = getContentSize();
    const float along = isHorizontal() ? point.x : point.y;
    const float across = isHorizontal() ? point.y : point.x;
    const float length = isHorizontal() ? size.width : size.height;
    const float breadth = isHorizontal() ? size.height : size.width;
    if (along < 0 || along > length || across < 0 || across > breadth) return -1;
    return indexFromOffset(point);
}

// Turns the view's edges into distances along the fill; dividing by the scale undoes the zoom.
// With view height 100, content height 150, scale 1 and offset y -50, the edges are 50 and 150,
// which top-down become lo 0 and hi 100. For starts 0, 40, 100 that gives rows 0 and 1; row 2
// starts exactly at hi and is left out.
bool TableView::visibleRange(ssize_t* first, ssize_t* last) const {
    const ssize_t count = static_cast<ssize_t>(m_cellsPositions.size()) - 1;
    if (count <= 0 || !m_container) return false;
    const Vec2 offset = getContentOffset();
    const Size& view = getViewSize();
    float lo, hi;
    if (isHorizontal()) {
        const float scale = m_container->getScaleX();
        lo = -offset.x / scale;
        hi = (view.width - offset.x) / scale;
    } else {
        const float scale = m_container->getScaleY();
        const float bottom = -offset.y / scale, top = (view.height - offset.y) / scale;
        if (m_fillOrder == VerticalFillOrder::TOP_DOWN) {
            const float height = getContentSize().height;
            lo = height - top;
            hi = height - bottom;
        } else {
            lo = bottom;
            hi = top;
        }
    }
    const float end = m_cellsPositions.back();
    if (hi <= 0 || lo >= end || hi <= lo) return false;
    // A row [start, next start) shows when it overlaps (lo, hi).
    const auto begin = m_cellsPositions.begin(), stop = m_cellsPositions.begin() + count;
    *first = std::max<ssize_t>(0, (std::upper_bound(begin, stop, lo) - begin) - 1);
    *last = std::min<ssize_t>(count - 1, (std::lower_bound(begin, stop, hi) - begin) - 1);
    return *first <= *last;
}

// ---- cells ----

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    if (m_indices.find(idx) == m_indices.end()) return nullptr;
    // The binary search depends on m_cellsUsed being sorted by index.
    const auto it = std::lower_bound(m_cellsUsed.begin(), m_cellsUsed.end(), idx,
                                     [](const TableViewCell* cell, ssize_t i) { return cell->getIdx() < i; });
    return it != m_cellsUsed.end() && (*it)->getIdx() == idx ? *it : nullptr;
}

// Hands out the cell that has waited longest. The caller must retain it or have it shown to keep
// it beyond the autorelease; showCell does so through addCellIfNecessary.
TableViewCell* TableView::dequeueCell() {
    if (m_cellsFreed.empty()) return nullptr;
    TableViewCell* cell = m_cellsFreed.front();
    m_cellsFreed.erase(m_cellsFreed.begin());
    cell->autorelease();  // the pool's reference
    return cell;
}

// The order matters. The delegate hears while the cell still has its row and content, and the
// index is erased before reset() sets it to INVALID_INDEX. The pool's reference keeps the cell
// alive when the container drops it.
void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (cell == m_touchedCell) releaseTouchedCell();
    if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
    m_cellsFreed.push_back(cell);  // takes over the used list's reference
    m_cellsUsed.erase(std::remove(m_cellsUsed.begin(), m_cellsUsed.end(), cell), m_cellsUsed.end());
    m_indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == m_container) m_container->removeChild(cell, true);
}

void TableView::placeCell(ssize_t idx, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    // Must be set before addCellIfNecessary, which sorts the cell in by this index.
    cell->setIdx(idx);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != m_container) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        m_container->addChild(cell);
    }
    // A cell already in the list must not be entered or retained twice. The search is linear
    // because placeCell may just have changed the cell's index.
    if (std::find(m_cellsUsed.begin(), m_cellsUsed.end(), cell) == m_cellsUsed.end()) {
        cell->retain();
        const auto at = std::lower_bound(m_cellsUsed.begin(), m_cellsUsed.end(), cell->getIdx(),
                                         [](const TableViewCell* c, ssize_t i) { return c->getIdx() < i; });
        m_cellsUsed.insert(at, cell);
    }
    m_indices.insert(cell->getIdx());
}

void TableView::rebuildIndices() {
    std::sort(m_cellsUsed.begin(), m_cellsUsed.end(),
              [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    m_indices.clear();
    for (const TableViewCell* cell : m_cellsUsed) m_indices.insert(cell->getIdx());
}

void TableView::showCell(ssize_t idx) {
    if (!m_dataSource || !m_container) return;
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
    // A row without a cell stays out of m_indices, so the next layout asks for it again.
    if (!cell) return;
    placeCell(idx, cell);
    addCellIfNecessary(cell);
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0 || idx >= cellCount()) return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    // Recycling first puts the old cell in the pool before the data source is asked, so
    // dequeueCell has something to give.
    moveCellOutOfSight(cell);
    showCell(idx);
}

void TableView::layoutCells() {
    // Delegate and data source callbacks made below can move the content and lead back here;
    // m_laying makes such a nested call return at once.
    if (m_laying || !m_dataSource || !m_container) return;
    m_laying = true;
    ssize_t first = 0, last = -1;
    const bool any = visibleRange(&first, &last);
    // A copy, because moveCellOutOfSight erases from m_cellsUsed during the loop.
    const std::vector<TableViewCell*> used = m_cellsUsed;
    for (TableViewCell* cell : used)
        if (!any || cell->getIdx() < first || cell->getIdx() > last) moveCellOutOfSight(cell);
    // Missing rows are filled after the recycling, so cells that just left the view can be reused
    // for those entering it.
    if (any)
        for (ssize_t i = first; i <= last; ++i)
            if (m_indices.find(i) == m_indices.end()) showCell(i);
    m_laying = false;
}

void TableView::onContentMoved() { layoutCells(); }

void TableView::reloadData() {
    releaseTouchedCell();
    stopDeceleration();
    const std::vector<TableViewCell*> used = m_cellsUsed;
    for (TableViewCell* cell : used) moveCellOutOfSight(cell);
    m_cellsUsed.clear();
    m_indices.clear();
    updateCellPositions();
    updateContentSize();
    // Back to the first row.
    Vec2 start = maxContainerOffset();
    // With y growing upwards, the top of the content shows at the lowest offset: view height 100
    // and content height 150 give y = -50.
    if (!isHorizontal() && m_fillOrder == VerticalFillOrder::TOP_DOWN) start.y = minContainerOffset().y;
    setContentOffset(start);
    // Fills the view even if the offset did not change; rows already shown are skipped.
    layoutCells();
}

// Expects the shown cells to be renumbered already. Inserting a row of height 60 top-down takes
// the content from 150 to 210 and the container from y = -50 to -110. A first row of height 40
// moves from y = 110 to 170 inside it, so it stays at 60 on screen.
void TableView::applyRowChange() {
    const float oldHeight = getContentSize().height;
    updateCellPositions();
    updateContentSize();
    if (!isHorizontal() && m_fillOrder == VerticalFillOrder::TOP_DOWN && m_container) {
        // Top-down rows are measured from the top: keep the top where it was on screen.
        m_container->setPosition(m_container->getPosition() - Vec2(0, getContentSize().height - oldHeight));
    }
    // Top-down, a new content height changes the position of rows before the change too, so every
    // shown cell is placed again.
    for (TableViewCell* cell : m_cellsUsed) placeCell(cell->getIdx(), cell);
    // Removing rows can leave the offset beyond the shorter content.
    setContentOffset(clampOffset(getContentOffset(), minContainerOffset(), maxContainerOffset()));
    layoutCells();
}

void TableView::insertCellAtIndex(ssize_t idx) {
    if (!m_dataSource || idx < 0 || idx >= cellCount()) return;
    // Opens a gap at the new row: shown rows 3, 4, 5 with an insertion at 4 become 3, 5, 6, and
    // the layout then asks for row 4 if it is in view.
    for (TableViewCell* cell : m_cellsUsed)
        if (cell->getIdx() >= idx) cell->setIdx(cell->getIdx() + 1);
    rebuildIndices();
    applyRowChange();
}

void TableView::removeCellAtIndex(ssize_t idx) {
    // The data source has already shrunk, so idx may equal the count: removing the last of three
    // rows passes 2 with a count of 2.
    if (!m_dataSource || idx < 0 || idx > cellCount()) return;
    // Recycled before the renumbering, or the next row's cell would take the same index.
    if (TableViewCell* cell = cellAtIndex(idx)) moveCellOutOfSight(cell);
    for (TableViewCell* cell : m_cellsUsed)
        if (cell->getIdx() > idx) cell->setIdx(cell->getIdx() - 1);
    rebuildIndices();
    applyRowChange();
}

// ---- touches ----

void TableView::releaseTouchedCell() {
    TableViewCell* cell = m_touchedCell;
    // Cleared before the delegate is called, so a callback that comes back here finds nothing to
    // unhighlight again.
    m_touchedCell = nullptr;
    m_tapTouch = nullptr;
    if (cell && m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, cell);
}

// Forgets the cell without telling the delegate; use releaseTouchedCell where an unhighlight is
// due.
void TableView::clearTouches() {
    m_touchedCell = nullptr;
    m_tapTouch = nullptr;
    ScrollView::clearTouches();
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    if (m_touches.size() == 1) {
        // Converting to the container's space accounts for scrolling and zoom, so the point can be
        // compared with row positions.
        const ssize_t idx = rowAtPoint(m_container->convertToNodeSpace(touch->getLocation()));
        if (TableViewCell* cell = idx >= 0 ? cellAtIndex(idx) : nullptr) {
            m_touchedCell = cell;
            m_tapTouch = touch;
            if (m_tableDelegate) m_tableDelegate->tableCellHighlight(this, cell);
        }
    } else {
        releaseTouchedCell();  // a second finger makes it a pinch
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // Measured from where the touch began. Once past the slop the cell is forgotten, so moving the
    // finger back does not make it a tap again.
    if (m_touchedCell && touch == m_tapTouch && touch->getLocation().distance(touch->getStartLocation()) > kTapSlop)
        releaseTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (m_touchedCell && touch == m_tapTouch) {
        // The delegate may drop the table or reload it from its callbacks; these references keep
        // both objects alive until the end of the block.
        RefPtr<TableView> self(this);
        RefPtr<TableViewCell> cell(m_touchedCell);
        m_touchedCell = nullptr;
        m_tapTouch = nullptr;
        // A tap must end within the slop, a distance of exactly 10 included, and inside the view
        // rectangle.
        const bool tap = touch->getLocation().distance(touch->getStartLocation()) <= kTapSlop &&
                         getViewRect().containsPoint(touch->getLocation());
        if (m_tableDelegate) {
            m_tableDelegate->tableCellUnhighlight(this, cell.get());
            // The delegate is tested again because the unhighlight callback may have cleared it.
            if (tap && m_tableDelegate) m_tableDelegate->tableCellTouched(this, cell.get());
        }
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    // A cancelled touch unhighlights its cell but never counts as a tap.
    if (touch == m_tapTouch) releaseTouchedCell();
    ScrollView::onTouchCancelled(touch, event);
}

void TableView::onExit() {
    // Done first, while the cell is still known, so the delegate gets its unhighlight.
    releaseTouchedCell();
    ScrollView::onExit();
}

}  // namespace engine
