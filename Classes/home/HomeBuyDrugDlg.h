#pragma once
// The medicine table popup (dialog 40001): the age medicine list in a window; it claims every
// touch while open.
#include <string>

#include "Base/BaseDialog.h"
#include "engine/base/Types.h"

class ZelqTableView;
class homeBuyDrugTableData;

namespace engine {
class Event;
class Label;
class Layer;
class Touch;
}  // namespace engine

class HomeBuyDrugDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40001;

    static HomeBuyDrugDlg* create();
    static void registerFactory();

    ~HomeBuyDrugDlg() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }
    void close();
    // The popup's window on `layer`: the panel, the stretched texture, the title (a language text id)
    // and the close button, which hides `owner`. Answers the title.
    static engine::Label* addWindow(BaseDialog* owner, engine::Layer* layer, const engine::Size& panel,
                                    const engine::Vec2& panelAt, const std::string& titleId,
                                    const engine::Vec2& titleAt, const engine::Vec2& closeAt);

    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_listLayer = nullptr;
    homeBuyDrugTableData* m_tableData = nullptr;  // retained: the list does not own it
    ZelqTableView* m_list = nullptr;
};
