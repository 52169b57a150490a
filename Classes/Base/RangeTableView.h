#pragma once
// A full-screen list layer whose rows its owner draws: it is the data source and delegate of one
// vertical table view (child tag 100), knows only the row count and the row size, and hands each
// row's emptied cell to the owner's fill member with a pointer to the row index. The owner is held
// weakly: once it is freed the rows stay empty. Taps on rows do nothing here.
#include <functional>
#include <sys/types.h>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"
#include "engine/widgets/TableView.h"

class RangeTableView : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kTableTag = 100;
    static constexpr int kTableZ = 1;

    static RangeTableView* create() { return engine::createWithInit<RangeTableView>(); }
    ~RangeTableView() override;
    bool init() override;

    // The owner's member that draws a row into its cell: (cell, pointer to the row index). The
    // cell parameter may be any node type a table cell converts to.
    template <typename T, typename M, typename C>
    void setTableCellCallBack(void (M::*method)(C*, long*), T* target) {
        static_assert(std::is_base_of<engine::Ref, T>::value, "a callback target is a reference-counted object");
        static_assert(std::is_base_of<M, T>::value, "the member must belong to the target's class");
        static_assert(std::is_convertible<engine::TableViewCell*, C*>::value, "the member takes the cell node");
        m_fillTarget = engine::WeakRef<engine::Ref>();
        m_fill = nullptr;
        if (!method || !target) return;
        m_fillTarget = engine::WeakRef<engine::Ref>(static_cast<engine::Ref*>(target));
        m_fill = [target, method](engine::TableViewCell* cell, long* index) { (target->*method)(cell, index); };
    }

    // Kept only: a tap on a row does nothing.
    template <typename T, typename M>
    void setClickCallBack(void (M::*method)(int), T* target) {
        static_assert(std::is_base_of<engine::Ref, T>::value, "a callback target is a reference-counted object");
        static_assert(std::is_base_of<M, T>::value, "the member must belong to the target's class");
        m_clickTarget = engine::WeakRef<engine::Ref>();
        m_click = nullptr;
        if (!method || !target) return;
        m_clickTarget = engine::WeakRef<engine::Ref>(static_cast<engine::Ref*>(target));
        m_click = [target, method](int index) { (target->*method)(index); };
    }

    // Replaces the list: the old table view goes, and for a positive count a new one shows the
    // rows from the top. The last argument has no effect.
    void setTableView(const engine::Size& viewSize, const engine::Size& cellSize, long count, unsigned int flag);
    // Draws the row again when it is on screen.
    void updateItemHeadVive(long index);

    engine::TableView* getTableView() const;
    const engine::Size& getCellSize() const { return m_cellSize; }
    long getCount() const { return m_count; }
    bool hasClickCallBack() const { return static_cast<bool>(m_click); }

    // Data source and delegate.
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override { return m_cellSize; }
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override { return m_count; }
    void scrollViewDidScroll(engine::ScrollView* view) override {}
    void scrollViewDidZoom(engine::ScrollView* view) override {}
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override {}

    RangeTableView() = default;

private:
    // Detaches the table view (and its pointers back to us) from the layer.
    void dropTableView();

    engine::Size m_cellSize;
    long m_count = 0;
    engine::WeakRef<engine::Ref> m_clickTarget;
    std::function<void(int)> m_click;
    engine::WeakRef<engine::Ref> m_fillTarget;
    std::function<void(engine::TableViewCell*, long*)> m_fill;
};
