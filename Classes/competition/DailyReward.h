#pragma once
// The seven-day login reward (dialog 30007): seven day cards (claimed, today, later) and a claim
// button that grants today's prize once, shows it and closes, which lets the hub's entry chain
// go on ("41010"). The claim is the only way out.
#include <string>
#include <vector>

#include <json/json.h>

#include "Base/BaseDialog.h"

class Button;
class DailyRewardItem;

namespace engine {
class Event;
class Touch;
}  // namespace engine

class DailyReward : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30007;
    static constexpr int CARD_COUNT = 7;
    // Store key of the last claim on this device: {"uid", "day"} (the server's local day), so a
    // claim the server never heard of is not granted again after the next login.
    static const char* const CLAIM_KEY;

    static DailyReward* create();
    static void registerFactory();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    void initUI();
    void addBg();
    void addDailyView();
    void initData();
    void setDailyData();
    void onRewardGetClick();
    void onClose();
    void addKuang(int kind);

    // The card state of card i (0-based) on login day d with today's reward taken or not.
    static int cardState(int card, int day, bool taken);
    // The server's local day of the profile's clock.
    static long long serverDay();
    static bool claimedToday();

    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_panelLayer = nullptr;
    engine::Layer* m_cardLayer = nullptr;
    std::vector<DailyRewardItem*> m_cards;
    Button* m_claimButton = nullptr;
    Json::Value m_rewards = Json::Value(Json::objectValue);
    bool m_closed = false;

    DailyReward() = default;
};
