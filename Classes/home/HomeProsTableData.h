#pragma once
// The technology cards of the older home dialog's props tab: one card per technology whose id
// begins with "500" or "600"; a tap turns the card over.
#include "Base/TableData.h"

class HomeProsTableData : public TableData {
public:
    static HomeProsTableData* create();

    // The tech store's ids in stored order, once each, beginning with "500" or "600".
    bool init() override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    HomeProsTableData();
};
