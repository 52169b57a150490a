/*
 * Answers a list view's questions from m_items and passes cell sizes and highlight or recycle
 * events on to the engine's own behaviour. addHorizontalList connects a view to this object and
 * loads it at once, so m_items and m_tableSize must be filled before it is called.
 */
#include "Base/TableData.h"

#include "Base/ZelqTableView.h"

engine::Size TableData::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    return engine::TableViewDataSource::tableCellSizeForIndex(table, idx);
}

engine::Size TableData::cellSizeForTable(engine::TableView* table) {
    return engine::TableViewDataSource::cellSizeForTable(table);
}

ssize_t TableData::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(m_items.size()); }

bool TableData::init() { return true; }

void TableData::tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) {
    engine::TableViewDelegate::tableCellHighlight(table, cell);
}

void TableData::tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) {
    engine::TableViewDelegate::tableCellUnhighlight(table, cell);
}

void TableData::tableCellWillRecycle(engine::TableView* table, engine::TableViewCell* cell) {
    engine::TableViewDelegate::tableCellWillRecycle(table, cell);
}

const std::string& TableData::itemAt(ssize_t idx) const {
    // The result is a reference, so the empty text must be static to outlive the call. A reference
    // to a real row stays valid only until m_items changes.
    static const std::string kNone;
    if (idx < 0 || static_cast<size_t>(idx) >= m_items.size()) return kNone;
    return m_items[static_cast<size_t>(idx)];
}

ZelqTableView* TableData::addHorizontalList(engine::Node* parent, const engine::Vec2& at) {
    ZelqTableView* list = ZelqTableView::create(this, m_tableSize);
    list->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    list->setDelegate(this);
    // Loading comes after the direction and delegate are set, so the cells are laid out along the
    // horizontal axis.
    list->reloadData();
    list->setPosition(at);
    // With a null parent the list is returned unattached, and the caller has to add it somewhere.
    if (parent) parent->addChild(list);
    return list;
}
