#pragma once
// Data source and delegate of a list: one id text per row. A subclass fills m_items in init(),
// builds (or reuses) the cell of a row in tableCellAtIndex and reacts to taps in tableCellTouched.
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/widgets/TableView.h"

class ZelqTableView;

class TableData : public engine::TableViewDataSource, public engine::TableViewDelegate, public engine::Ref {
public:
    ~TableData() override = default;

    // Data source. The cell sizes keep the engine's defaults; subclasses that lay cells out give
    // their own.
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;
    // Builds or reuses the row's cell and hands it the row's text through setData.
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override = 0;
    // One row per text.
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    // Fills m_items; the base has nothing to fill.
    virtual bool init();
    void scrollViewDidScroll(engine::ScrollView* view) override {}
    void scrollViewDidZoom(engine::ScrollView* view) override {}

    // Delegate.
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override = 0;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellWillRecycle(engine::TableView* table, engine::TableViewCell* cell) override;

    // A horizontal list view over this data (of its table size, this as its delegate), loaded and
    // placed at `at` in `parent`. The view does not own the data: the caller keeps it alive.
    ZelqTableView* addHorizontalList(engine::Node* parent, const engine::Vec2& at);

    // The text of a row, or an empty text past the ends.
    const std::string& itemAt(ssize_t idx) const;

    std::vector<std::string> m_items;
    engine::Size m_tableSize;
    engine::Size m_cellSize;

protected:
    TableData() = default;
};
