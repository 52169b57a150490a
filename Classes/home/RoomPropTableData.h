#pragma once
// The secret room's technology list: one card per prop technology of the tech store.
#include "Base/TableData.h"

class RoomPropTableData : public TableData {
public:
    static RoomPropTableData* create();

    // The store's ids in stored order, once each: those beginning with "50" but 5004, 5009 and
    // 5010, and those beginning with "6004".
    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    // Any touch refreshes every technology card.
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    RoomPropTableData();
};
