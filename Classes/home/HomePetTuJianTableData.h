#pragma once
// The pet handbook list: one card per row of "pet.txt", each the stored pet record "pet" + row.
#include <sys/types.h>

#include "Base/TableData.h"

class HomePetTuJianTableData : public TableData {
public:
    static HomePetTuJianTableData* create();

    // Reads the records "pet" + 0 ... for the rows of the pet table (none without the table).
    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    // Opens the pet detail for an owned pet or one of the four starter pets.
    void tableCellClickedHandler(ssize_t index);

    HomePetTuJianTableData();
};
