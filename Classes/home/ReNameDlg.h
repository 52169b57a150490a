#pragma once
// The rename box (dialog 40004): a field showing the current role name as its placeholder and an
// OK button that sends the typed name to the server ("1006"); the server's answer ("1007")
// reaches the top bar, a refusal shows the server's error.
#include "Base/BaseDialog.h"

class ZelqEditBox;

namespace engine {
class NineSliceSprite;
}  // namespace engine

class ReNameDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40004;

    static ReNameDlg* create();
    static void registerFactory();

    ~ReNameDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void show(EventData* data) override;

    void addCommonLayer();
    void changeNameClick();
    void changeNameHandle();
    void close();
    void udpateNameOK(engine::Ref* object);

    engine::NineSliceSprite* m_box = nullptr;
    ZelqEditBox* m_nameField = nullptr;

    ReNameDlg() = default;
};
