#pragma once
// The older task-map list: eight map pieces of three task nodes each (tasks 1 to 24).
#include "Base/TableData.h"

class TaskTableData : public TableData {
public:
    static TaskTableData* create();

    // Items "0" to "7", the task records loaded once.
    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    // A row touch hands the row number to the blackboard (nothing reads it), then the empty handler.
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellClickedHandler(ssize_t index) {}

    TaskTableData();
};
