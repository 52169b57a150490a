#pragma once
// A scrolling list of ranking rows: its own table data source and delegate, one HonorRankItem per
// visible row, rebuilt every time the table asks for a cell. The table view is child tag 100.
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"
#include "engine/widgets/TableView.h"

class HonorRankItem;

class HonorRankList : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int TABLE_TAG = 100;

    static HonorRankList* create();
    ~HonorRankList() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Keeps the rows; for a non-empty list makes the table on first use and reloads it. With no
    // rows nothing changes on screen. The mode is not used.
    void setTableView(const engine::Size& viewSize, const engine::Size& cellSize, const std::vector<std::string>& rows,
                      int mode);
    void reLoadData();
    // Adds a new item filled with the row to the cell.
    HonorRankItem* setTableCellData(const std::string& row, engine::Node* cell);
    engine::TableView* getTableView() const;

    // Delegate and data source.
    void scrollViewDidScroll(engine::ScrollView* view) override {}
    void scrollViewDidZoom(engine::ScrollView* view) override {}
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override {}
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override { return m_cellSize; }
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override { return m_count; }

    engine::Size m_cellSize = engine::Size(1, 1);
    int m_count = 0;
    std::vector<std::string> m_rows;

    HonorRankList() = default;
};
