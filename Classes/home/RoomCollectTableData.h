#pragma once
// The secret room's egg list: 20 cards of two eggs each, eggs (1, 2) to (39, 40).
#include "Base/TableData.h"

class RoomCollectTableData : public TableData {
public:
    static RoomCollectTableData* create();

    // One JSON array per card: [{"id": n, "get": collected}, {"id": n + 1, "get": ...}].
    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    // Any touch refreshes every technology card.
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    RoomCollectTableData();
};
