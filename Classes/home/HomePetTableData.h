#pragma once
// The older pet list: one card per owned pet; a tap makes that pet the shown pet and, by its kind,
// the pet of land or of water runs.
#include "Base/TableData.h"

class HomePetTableData : public TableData {
public:
    static HomePetTableData* create();

    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellClickedHandler(ssize_t index);

    HomePetTableData();
};
