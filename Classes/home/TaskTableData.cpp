/*
 * Feeds a table view with eight rows: init fills m_items with the texts "0" to "7", each cell
 * receives the text of its row, and a touch passes the row number on through ZelqData.
 */
#include "home/TaskTableData.h"

#include <string>

#include "Base/TaskModel.h"
#include "Base/ZelqData.h"
#include "home/TaskMapTableCell.h"

TaskTableData* TaskTableData::create() {
    auto* data = new TaskTableData();
    data->init();
    data->autorelease();
    return data;
}

TaskTableData::TaskTableData() {
    m_tableSize = engine::Size(1072, 460);
    m_cellSize = engine::Size(617.5f, 450);
}

bool TaskTableData::init() {
    m_items.clear();
    TaskModel(-1).initTaskData();
    for (int row = 0; row < 8; ++row) m_items.push_back(std::to_string(row));
    return true;
}

engine::TableViewCell* TaskTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // The cast gives null when there is no cell to reuse or it is of another type; a new one is
    // then built.
    auto* cell = dynamic_cast<TaskMapTableCell*>(table->dequeueCell());
    if (!cell) cell = TaskMapTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void TaskTableData::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (!cell) return;
    ZelqData::getInstance()->setShowPetNo(static_cast<int>(cell->getIdx()));
    tableCellClickedHandler(cell->getIdx());
}
