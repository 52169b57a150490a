#pragma once
// A scroll view of cells in one column (vertical) or row (horizontal). Only the cells that show in
// the view exist: the data source makes them on demand, and a cell scrolled out goes into a pool
// that the data source takes from again (dequeueCell), so a long list costs a screenful of nodes.
#include <set>
#include <sys/types.h>
#include <vector>

#include "engine/widgets/ScrollView.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr ssize_t INVALID_INDEX = -1;

    static TableViewCell* create();
    ssize_t getIdx() const { return m_idx; }
    void setIdx(ssize_t idx) { m_idx = idx; }
    // Called when the cell goes into the pool; subclasses clear what they showed.
    virtual void reset() { m_idx = INVALID_INDEX; }

    TableViewCell() = default;

private:
    ssize_t m_idx = INVALID_INDEX;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one cell; by default every cell has cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
    // A cell for the row: table->dequeueCell() when the pool has one, else a new cell.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap on the cell.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
    // A finger went down on the cell / left it (lifted, moved away or turned into a drag).
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    // The cell is about to go into the pool.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // A touch that travels further than this (points) is a drag, not a tap.
    static constexpr float kTapSlop = 10.0f;

    // Vertical, filled top-down. Neither the data source nor the delegate is owned.
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);
    ~TableView() override;

    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Recycles every shown cell, asks the data source again and shows the first cells.
    void reloadData();
    // A cell from the pool (autoreleased), or null when the pool is empty.
    TableViewCell* dequeueCell();
    // The shown cell of the row, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // The row at a point of the container's space (clamped to the rows), or -1 past the end.
    ssize_t indexFromOffset(const Vec2& offset) const;
    // Where a row's cell sits in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;

    // Asks the data source for the row's cell again, when it is shown.
    void updateCellAtIndex(ssize_t idx);
    // Call after the data source has changed: the rows after the inserted (removed) one move.
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);

    // Shown cells in row order, and the pool.
    const std::vector<TableViewCell*>& getCellsUsed() const { return m_cellsUsed; }
    size_t getFreeCellCount() const { return m_cellsFreed.size(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    TableView() = default;

protected:
    void onContentMoved() override;
    // Shows the rows that intersect the view and recycles the others.
    void layoutCells();
    void updateCellPositions();
    void updateContentSize();
    void moveCellOutOfSight(TableViewCell* cell);
    // Asks the data source for the row's cell and shows it.
    void showCell(ssize_t idx);
    void placeCell(ssize_t idx, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void rebuildIndices();
    // After rows were inserted or removed: new positions and size, the rows above the change kept
    // where they were on screen.
    void applyRowChange();
    // The row under a point of the container's space, or -1 where there is none.
    ssize_t rowAtPoint(const Vec2& point) const;
    bool isHorizontal() const { return m_direction == Direction::HORIZONTAL; }
    // Rows [first, last] intersecting the view; false when none does.
    bool visibleRange(ssize_t* first, ssize_t* last) const;
    // Unhighlights the cell under the finger and forgets it.
    void releaseTouchedCell();
    void clearTouches() override;
    ssize_t cellCount() const;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    VerticalFillOrder m_fillOrder = VerticalFillOrder::TOP_DOWN;
    std::vector<float> m_cellsPositions;     // start of each row along the fill, plus the end
    std::vector<TableViewCell*> m_cellsUsed;  // retained, sorted by index
    std::vector<TableViewCell*> m_cellsFreed; // retained
    std::set<ssize_t> m_indices;              // rows shown
    TableViewCell* m_touchedCell = nullptr;
    Touch* m_tapTouch = nullptr;              // the touch that may become a tap (not retained: in m_touches)
    bool m_laying = false;
};

}  // namespace engine
