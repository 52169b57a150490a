/*
 * Feeds ranking row texts to a scrolling table and builds a fresh item for a cell each time the
 * table asks for one. setTableView stores the cell size, rows and count before it reloads, because
 * the table asks back for those values while it fills itself. The table is made only for a
 * non-empty list and is later found by its child tag, so no pointer to it is kept.
 */
#include "competition/HonorRankList.h"

#include "Base/Tools.h"
#include "competition/HonorRankItem.h"

HonorRankList* HonorRankList::create() { return engine::createWithInit<HonorRankList>(); }

HonorRankList::~HonorRankList() {
    // The table view may outlive us for a moment (a dispatch or the pool holding it).
    if (engine::TableView* table = getTableView()) {
        // The base destructor runs after this body, so the table is still a child here and the
        // lookup by tag can find it.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

bool HonorRankList::init() {
    if (!engine::Layer::init()) return false;
    m_count = 0;
    m_cellSize = engine::Size(1, 1);
    m_rows.clear();
    setContentSize(engine::Size(1280, 720));
    // The layer's own handler claims nothing, so touches go on to the table.
    setTouchEnabled(true);
    return true;
}

void HonorRankList::onEnter() { engine::Layer::onEnter(); }

void HonorRankList::onExit() { engine::Layer::onExit(); }

engine::TableView* HonorRankList::getTableView() const {
    return dynamic_cast<engine::TableView*>(getChildByTag(TABLE_TAG));
}

void HonorRankList::setTableView(const engine::Size& viewSize, const engine::Size& cellSize,
                                 const std::vector<std::string>& rows, int) {
    m_cellSize = cellSize;
    m_rows = rows;
    m_count = static_cast<int>(rows.size());
    if (m_count == 0) return;
    engine::TableView* table = getTableView();
    // The view size counts only when the table is made; a later call reloads the existing table at
    // its first size.
    if (!table) {
        table = Tools::listTableView(this, this, viewSize);
        if (!table) return;
        addChild(table, 1, TABLE_TAG);
    }
    table->reloadData();
}

void HonorRankList::reLoadData() {
    if (engine::TableView* table = getTableView()) table->reloadData();
}

HonorRankItem* HonorRankList::setTableCellData(const std::string& row, engine::Node* cell) {
    if (!cell) return nullptr;
    HonorRankItem* item = HonorRankItem::create();
    if (!item) return nullptr;
    item->setData(row);
    item->setPosition(engine::Vec2(23, -230));
    cell->addChild(item);
    return item;
}

engine::TableViewCell* HonorRankList::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds the item of its earlier row, which would lie under the new one.
    cell->removeAllChildren();
    // An index outside the rows yields an empty cell, not null: with 3 rows, 0 to 2 are filled and
    // 3 stays blank.
    if (idx >= 0 && idx < static_cast<ssize_t>(m_rows.size()) && idx < m_count)
        setTableCellData(m_rows[static_cast<size_t>(idx)], cell);
    return cell;
}
