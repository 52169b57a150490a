#pragma once
// The owned-prop offer (40007) a few seconds into a run: the prop's picture in the revive
// dialog's halos, with a bar that empties in 3 s. A tap on the picture spends one piece of the
// prop and hands its id to the opener's callback (the HUD applies it); an untouched offer goes
// away when the bar is empty. It has no dim background and holds no touch, so the run goes on
// under it; several offers stand side by side, each on its own.
#include "Base/BaseDialog.h"

class Button;

namespace engine {
class Event;
class ProgressTimer;
class Touch;
}  // namespace engine

class GameUserPropsDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40007;
    static constexpr float COUNTDOWN_SECONDS = 3.0f;

    static GameUserPropsDlg* create();
    // Gives DialogManager the builder of dialog 40007; called once at start-up.
    static void registerFactory();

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
    engine::ProgressTimer* m_countdownBar = nullptr;

private:
    int m_propId = -1;
    bool m_answered = false;
};
