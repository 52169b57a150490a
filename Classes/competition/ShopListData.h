#pragma once
// What the shop's lists share: a 730 x 330 list of 175 x 330 cards, each card of class `Cell`
// made or reused for its row and handed the row's id; a tap on a card itself does nothing. A list
// (`Self`) only chooses its rows, in init().
#include "Base/TableData.h"

template <class Self, class Cell>
class ShopListData : public TableData {
public:
    static Self* create() {
        auto* data = new Self();
        if (!data->init()) {
            delete data;
            return nullptr;
        }
        data->autorelease();
        return data;
    }

    engine::Size cellSizeForTable(engine::TableView*) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override {
        auto* cell = static_cast<Cell*>(table->dequeueCell());
        if (!cell) cell = Cell::create();
        cell->setData(itemAt(idx));
        return cell;
    }
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
    engine::Size getContentSize() const { return m_tableSize; }

protected:
    ShopListData() {
        m_tableSize = engine::Size(730, 330);
        m_cellSize = engine::Size(175, 330);
    }
};
