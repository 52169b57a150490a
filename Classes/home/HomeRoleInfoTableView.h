#pragma once
// The achievements list: a full-screen layer that is its own table data source and delegate and
// draws one `role_info` row per cell (icon, progress bar with the name, reward, claim button or
// the claimed mark). The table view is child tag 101.
#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/Layer.h"
#include "engine/widgets/TableView.h"

// One achievement row.
struct role_info {
    std::string icon;
    std::string name;
    int award = 0;
    std::string awardType;
    int progress = 0;
    int target = -1;
    int state = -1;
    int id = 0;
};

class HomeRoleInfoTableView : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int TABLE_TAG = 101;
    static constexpr int FRAME_TAG = 11;
    using ClickCallback = std::function<void(int id, int amount, const std::string& awardType)>;

    static HomeRoleInfoTableView* create();
    bool init() override;
    void setPosition(const engine::Vec2& position) override;
    void show();
    void hide();

    void setTableView(const engine::Size& viewSize, const engine::Size& cellSize, const std::vector<role_info>& rows,
                      int mode);
    void setClickCallBack(ClickCallback callback) { m_click = std::move(callback); }
    void setTableCellData(const role_info& row, engine::TableViewCell* cell, int index);
    engine::TableView* getTableView() const;

    // The bar's fill: progress / target in percent, 0 for a target of 0 or less.
    static float percentOf(int progress, int target);

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
    engine::Size tableCellSizeForIndex(engine::TableView*, ssize_t) override { return m_cellSize; }
    engine::Size cellSizeForTable(engine::TableView*) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override { return static_cast<ssize_t>(m_rows.size()); }

    engine::Size m_cellSize = engine::Size(1, 1);
    std::vector<role_info> m_rows;
    ClickCallback m_click;
    engine::Vec2 m_savedPosition;

    HomeRoleInfoTableView() = default;
};
