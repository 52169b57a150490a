#pragma once
// The vertical list of the activities dialog: one row per activity with its icon, banner, progress
// and, by its result, a claim button (claimable), a grey button (open) or the done stamp
// (claimed). A claim calls the owner back with the activity's number and stamps the row at once.
#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/Layer.h"
#include "engine/widgets/TableView.h"

// One activity row of the server's list.
struct onsale_info {
    std::string m_icon;
    std::string m_banner;
    int m_current = 0;
    int m_target = 0;
    int m_result = 0;  // 0 open, 1 claimable, 2 claimed
    int m_index = 0;   // activity number, from 1
};

class OnSaleDlgTableView : public engine::Layer,
                           public engine::TableViewDataSource,
                           public engine::TableViewDelegate {
public:
    static constexpr int TAG_TABLE = 105;
    static constexpr int TAG_STAMP = 901;
    static constexpr int TAG_CLAIM = 902;
    static constexpr int TAG_PROGRESS = 903;

    static OnSaleDlgTableView* create();
    bool init() override;

    void setTableView(const engine::Size& viewSize, const engine::Size& cellSize, const std::vector<onsale_info>& rows);
    template <typename T>
    void setClickCallBack(void (T::*member)(int), T* target) {
        engine::WeakRef<engine::Ref> weak(target);
        m_click = [weak, target, member](int number) {
            if (weak.get()) (target->*member)(number);
        };
    }
    using engine::Layer::setPosition;
    void setPosition(const engine::Vec2& position) override;
    void show();
    void hide();
    void setInfo() {}

    engine::TableView* getTable() const;
    const std::vector<onsale_info>& getRows() const { return m_rows; }

    // Table slots.
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override { return m_cellCount; }

    OnSaleDlgTableView() = default;

private:
    void setTableCellData(const onsale_info& row, engine::TableViewCell* cell, ssize_t index);
    void claim(size_t index, engine::TableViewCell* cell);

    std::vector<onsale_info> m_rows;
    ssize_t m_cellCount = 0;
    engine::Size m_cellSize = engine::Size(1, 1);
    std::function<void(int)> m_click;
    engine::Vec2 m_savedPos;
};
