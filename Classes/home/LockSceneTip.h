#pragma once
// The speech bubble (dialog 40005) that announces an unlocked scene. The opener places it and
// fills its text through the returned dialog; a tap outside the bubble closes it.
#include <string>

#include "Base/BaseDialog.h"

class ZelqRichText;

namespace engine {
class Event;
class Label;
class NineSliceSprite;
class Touch;
}  // namespace engine

class LockSceneTip : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40005;
    // The unlock text is formatted into at most this many bytes.
    static constexpr size_t UNLOCK_TEXT_BYTES = 127;

    static LockSceneTip* create();
    static void registerFactory();

    bool init() override;
    void onExit() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    void setContentPosition(const engine::Vec2& position);
    void setUnlockText(const std::string& text);
    void setWarningContent(const std::string& text);
    void close();

    engine::NineSliceSprite* m_bubble = nullptr;
    engine::Label* m_warning = nullptr;
    ZelqRichText* m_unlockText = nullptr;

    LockSceneTip() = default;
};
