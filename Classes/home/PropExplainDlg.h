#pragma once
// The upgrade explanation (dialog 40009): a speech-bubble box with one explanation picture; a tap
// outside the box closes it.
#include "Base/BaseDialog.h"

class EventData;

namespace engine {
class NineSliceSprite;
}  // namespace engine

class PropExplainDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40009;

    static PropExplainDlg* create();
    static void registerFactory();

    bool init() override;
    void onEnter() override;
    void show(EventData* data) override;
    void addCommonLayer();
    // No control calls it.
    void close();

    engine::NineSliceSprite* m_box = nullptr;
};
