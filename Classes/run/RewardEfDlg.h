#pragma once
// The owned-prop offer without a countdown: the prop's picture in the revive dialog's halos over
// the bar's base. A tap on the picture spends one piece of the prop and hands its id to the
// opener's callback; until then it stays. It has no dim background and holds no touch, so what
// lies under it goes on. No dialog id opens it; GameUserPropsDlg is the same offer with a 3 s bar.
#include "Base/BaseDialog.h"

class Button;

namespace engine {
class Event;
class Touch;
}  // namespace engine

class RewardEfDlg : public BaseDialog {
public:
    static RewardEfDlg* create();

    bool init() override;
    void onExit() override;
    // The base show, then the offer of the prop m_param1, moved sideways by m_param2.
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // The tap: one piece spent, the callback told, the offer gone.
    void sure();
    // Leaves the parent at once, without the hide animation.
    void close();

    Button* m_propButton = nullptr;

protected:
    // Where the bar of the offer stands.
    static const engine::Vec2& barPosition();
    static constexpr float BAR_SCALE = 0.6f;

private:
    int m_propId = -1;
    bool m_answered = false;
};
