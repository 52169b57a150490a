#pragma once
// The age medicine list: one card per prop of "props.txt" whose id begins with 3; a tap selects
// that medicine for the older home dialog.
#include "Base/TableData.h"

class homeBuyDrugTableData : public TableData {
public:
    static homeBuyDrugTableData* create();

    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    homeBuyDrugTableData();
};
