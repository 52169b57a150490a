#include "Base/RangeTableView.h"

#include "Base/Tools.h"

namespace {
const engine::Size kScreenSize(1280, 720);
}  // namespace

RangeTableView::~RangeTableView() {
    // The table view may outlive us for a moment (a dispatch or the pool holding it).
    if (engine::TableView* table = getTableView()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

bool RangeTableView::init() {
    if (!Layer::init()) return false;
    m_cellSize = engine::Size(1, 1);
    m_count = 0;
    m_click = nullptr;
    m_clickTarget = engine::WeakRef<engine::Ref>();
    m_fill = nullptr;
    m_fillTarget = engine::WeakRef<engine::Ref>();
    setContentSize(kScreenSize);
    // The layer's own handler claims nothing, so touches go on to the list and below.
    setTouchEnabled(true);
    return true;
}

engine::TableView* RangeTableView::getTableView() const {
    return dynamic_cast<engine::TableView*>(getChildByTag(kTableTag));
}

void RangeTableView::dropTableView() {
    engine::TableView* table = getTableView();
    if (!table) return;
    engine::RefPtr<engine::TableView> keep(table);
    removeChild(table, true);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

void RangeTableView::setTableView(const engine::Size& viewSize, const engine::Size& cellSize, long count,
                                  unsigned int) {
    dropTableView();
    m_cellSize = cellSize;
    // A negative count is no list at all.
    m_count = count > 0 ? count : 0;
    if (m_count == 0) return;

    engine::TableView* table = Tools::listTableView(this, this, viewSize);
    if (!table) return;
    addChild(table, kTableZ, kTableTag);
    table->reloadData();
}

engine::TableViewCell* RangeTableView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) cell = engine::TableViewCell::create();
    cell->removeAllChildren();
    if (m_fill && m_fillTarget.get()) {
        long index = static_cast<long>(idx);
        // The owner may reset its callbacks while drawing.
        std::function<void(engine::TableViewCell*, long*)> fill = m_fill;
        fill(cell, &index);
    }
    return cell;
}

void RangeTableView::updateItemHeadVive(long index) {
    engine::TableView* table = getTableView();
    if (!table || index < 0 || index >= m_count) return;
    table->updateCellAtIndex(static_cast<ssize_t>(index));
}
