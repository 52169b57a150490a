#pragma once
// A list data source for the list-view tests: `count` rows named "row0", "row1", ... of a fixed
// cell size, cells reused through the table's pool, and a record of the rows tapped.
#include <string>
#include <vector>

#include "Base/TableData.h"
#include "Base/ZelqCell.h"

namespace list_test {

class Rows : public TableData {
public:
    static Rows* create(int count, const engine::Size& cellSize) {
        auto* rows = new Rows(count, cellSize);
        if (!rows->init()) {
            delete rows;
            return nullptr;
        }
        rows->autorelease();
        return rows;
    }

    bool init() override {
        m_items.clear();
        for (int i = 0; i < m_count; ++i) m_items.push_back("row" + std::to_string(i));
        return true;
    }
    engine::Size cellSizeForTable(engine::TableView*) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override {
        auto* cell = static_cast<ZelqCell*>(table->dequeueCell());
        if (!cell) {
            cell = ZelqCell::create();
            ++cellsMade;
        }
        cell->setData(itemAt(idx));
        return cell;
    }
    void tableCellTouched(engine::TableView*, engine::TableViewCell* cell) override {
        touched.push_back(static_cast<ZelqCell*>(cell)->m_data);
    }

    std::vector<std::string> touched;
    int cellsMade = 0;

private:
    Rows(int count, const engine::Size& cellSize) : m_count(count) { m_cellSize = cellSize; }
    int m_count;
};

}  // namespace list_test
