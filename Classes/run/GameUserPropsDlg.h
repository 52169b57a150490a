#pragma once
// The owned-prop offer (40007) a few seconds into a run: the offer of RewardEfDlg with a bar
// that empties in 3 s; an untouched offer goes away when the bar is empty, without spending the
// prop. Several offers stand side by side, each on its own.
#include "run/RewardEfDlg.h"

namespace engine {
class ProgressTimer;
}  // namespace engine

class GameUserPropsDlg : public RewardEfDlg {
public:
    static constexpr int DIALOG_ID = 40007;
    static constexpr float COUNTDOWN_SECONDS = 3.0f;

    static GameUserPropsDlg* create();
    // Gives DialogManager the builder of dialog 40007; called once at start-up.
    static void registerFactory();

    void onExit() override;
    // The offer, then its countdown bar.
    void show(EventData* data) override;

    engine::ProgressTimer* m_countdownBar = nullptr;
};
