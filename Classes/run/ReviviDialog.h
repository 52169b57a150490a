#pragma once
// The revive offer (20001) after the hero's death: a bobbing revive button carrying the price and
// a countdown bar that empties in 3 s. It never charges or revives by itself: it reports the
// choice through the opener's callbacks (m_callBack1 decline or time-out, m_callBack2 accept),
// freezes and restarts its countdown with the HUD's pause and resume, and declines when a
// purchase attempt fails. Once it has declined, or accepted and closed, it answers nothing more;
// an accept without enough diamonds leaves it waiting (paused) for the purchase.
#include "Base/BaseDialog.h"

class Button;

namespace engine {
class Event;
class ProgressTimer;
class Ref;
class Touch;
}  // namespace engine

class ReviviDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20001;
    // Seconds of the first count, and of a whole bar once the count is resumed.
    static constexpr float COUNTDOWN_SECONDS = 3.0f;
    static constexpr float RESUMED_FULL_SECONDS = 8.0f;
    // The countdown starts this long after the dialog is built.
    static constexpr float COUNTDOWN_DELAY = 0.2f;
    static constexpr int BAR_ACTION_TAG = 4601;

    static ReviviDialog* create();
    // Gives DialogManager the builder of dialog 20001; called once at start-up.
    static void registerFactory();

    ReviviDialog() = default;
    ~ReviviDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // setReviveDiamod(m_param1), then the base show.
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // The price badge on the revive button.
    void setReviveDiamod(int price);
    // The revive button's click.
    void sure();
    // Decline: the decline callback, then close().
    void removeReviviBtn();
    // Leaves the parent at once, without the hide animation.
    void close();

    // "410022": the HUD froze the run; "410021": it resumed it.
    void pauseTimer(engine::Ref* sender);
    void resumeTimer(engine::Ref* sender);
    // "410020": a purchase succeeded (the next click revives); "410019": it failed, or the
    // recharge dialog closed (declines).
    void rechargeSuccess(engine::Ref* sender);
    void rechargeFailed(engine::Ref* sender);

    Button* m_reviveButton = nullptr;
    // Absent until the countdown starts.
    engine::ProgressTimer* m_countdownBar = nullptr;
    // The bar's percentage at the last pause; negative while no pause has happened.
    float m_pausedPercent = -1.0f;
    // Set by the first decline or accept that closes the dialog; every later answer is ignored.
    bool m_answered = false;
    // A short accept came before the countdown started: it starts held.
    bool m_holdCountdown = false;

private:
    void startCountdown();
    // Runs the bar from `percent` down to 0 in `seconds`, then declines.
    void runBar(float percent, float seconds);
};
