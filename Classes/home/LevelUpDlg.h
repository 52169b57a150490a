#pragma once
// The level-up popup (dialog 30009): congratulates the player on the new level (m_param1) and
// tells the gold and score bonuses of that level from the level table. A tap anywhere closes it.
#include <string>

#include "Base/BaseDialog.h"

class ZelqRichText;

namespace engine {
class Event;
class Label;
class Touch;
}  // namespace engine

class LevelUpDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30009;
    static constexpr size_t MESSAGE_BYTES = 511;

    static LevelUpDlg* create();
    static void registerFactory();

    bool init() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onClose();

    // The language id of the age title of a level.
    static const char* ageTitle(int level);

    engine::Layer* m_inner = nullptr;
    engine::Label* m_title = nullptr;
    ZelqRichText* m_message = nullptr;

    LevelUpDlg() = default;
};
