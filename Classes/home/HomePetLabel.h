#pragma once
// The pet handbook popup (dialog 40002): a window with a title, a subtitle and the pet handbook
// list; it claims every touch while open.
#include "Base/BaseDialog.h"

class HomePetTuJianTableData;
class ZelqTableView;

namespace engine {
class Event;
class Layer;
class Touch;
}  // namespace engine

class HomePetLabel : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40002;

    static HomePetLabel* create();
    static void registerFactory();

    ~HomePetLabel() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }
    void close();

    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_listLayer = nullptr;
    HomePetTuJianTableData* m_tableData = nullptr;  // retained: the list does not own it
    ZelqTableView* m_list = nullptr;
};
