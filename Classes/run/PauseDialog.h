#pragma once
// The pause dialog (20000) over a frozen run: continue, restart and back to the hub (the last
// two behind a confirmation box), the help text and the two sound switches. Back to the hub goes
// through the result dialog with a result built from the blackboard's run counters; nothing is
// added to the profile on that way. The opener's m_callBack1 restarts, m_callBack2 resumes.
#include <string>

#include "Base/BaseDialog.h"

class Button;
class MenuButton;

namespace engine {
class Event;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class PauseDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20000;
    static constexpr int RESULT_DIALOG_ID = 20002;
    static constexpr int HELP_DIALOG_ID = 20004;
    static constexpr int HELP_CONTENT = 40014;

    static PauseDialog* create();
    // Gives DialogManager the builder of dialog 20000; called once at start-up.
    static void registerFactory();

    PauseDialog() = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void showOverCallback(engine::Node* node) override;

    // Builds the buttons.
    void addCommonLayer();
    // The opener's restart (the dialog stays: the restart replaces the run).
    void Restart();
    // The opener's resume, then hide.
    void Resume();
    // Hide, then the result dialog.
    void onMain();
    void resultData();
    void showResultDlg(int& score, int& distance, int& gold, int type, int cup, int bone, int fragment, int exp_now,
                       int exp_plus);
    // The gold of a run quit from here.
    static int goldFor(float distance, int stars, int agePlus, int petPlus);
    void onVolCallBack(bool on);
    void onEffCallBack(bool on);
    void onHelp();

    Button* m_restartButton = nullptr;
    Button* m_mainButton = nullptr;
    Button* m_continueButton = nullptr;
    Button* m_helpButton = nullptr;
    engine::Sprite* m_glow = nullptr;
    MenuButton* m_musicToggle = nullptr;
    MenuButton* m_effectToggle = nullptr;

private:
    // The buttons that confirm first.
    void askRestart();
    void askMain();
    // The main menu leaves once.
    bool m_leaving = false;
};
