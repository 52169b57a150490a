#pragma once
// The hub's top bar: head and name, the stamina bar with its count, the countdown to the next
// point and a "+" refill for diamonds, and the gold and diamond boxes that open the shop and the
// recharge dialog. While it exists it owns the stamina clock: a point returns every 300 s up to 5.
#include <string>

#include "engine/nodes/Layer.h"

class ZelqCountDown;

namespace engine {
class Animation;
class ClippingNode;
class Label;
class NineSliceSprite;
class Ref;
class Sprite;
}  // namespace engine

class MainSceneUI : public engine::Layer {
public:
    // Child tags.
    static constexpr int TAG_HEAD = 10;
    static constexpr int TAG_COUNTDOWN = 12;
    static constexpr int TAG_PLUS = 13;
    static constexpr int TAG_COUNT = 24;
    static constexpr int TAG_BAR = 25;
    static constexpr int MAX_TILI = 5;

    ENGINE_CREATE_FUNC(MainSceneUI)
    MainSceneUI() = default;
    ~MainSceneUI() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Time left to the next point from d = due time - now: catches up the points due while the
    // bar did not exist (saving them) and returns the seconds left, 0..300.
    int manageTiliTime(long long d);
    // The countdown ran out: one point back.
    void timeEndCallBack();
    void startTiliCountDown();
    void minCallback(int minutes);
    void setCurrentTili(int n);
    void resetTileDisplay();
    void checkTiliState();
    void initiliAnimate();
    // Kind 0 the "+" refill; kind 1 only the "bought" text tip.
    void purchaseTili(int kind);
    void purchaseCallBack();
    // Per frame, from the hub's update: the mask animation.
    void tick(float dt);

    // Notification handlers.
    void onPurchaseTili(engine::Ref* sender);
    void onTiliUpdate(engine::Ref* sender);
    void onMoneyChanged(engine::Ref* sender);
    void onStartCountDown(engine::Ref* sender);
    void dealNameChange(engine::Ref* sender);
    // The name label shows `name`, scaled down when it would not fit on its plate.
    void showName(const std::string& name);
    void dealRoleChange(engine::Ref* sender);
    void dealLevelChange(engine::Ref* sender);

    void onGoldClicked();
    void onDiamondClicked();
    void onPlusClicked();
    // The payTips box's OK: the recharge dialog.
    void openRecharge();
    // Opens the rename box (40004).
    void changeNameDlg();


    engine::Sprite* m_head = nullptr;
    engine::Label* m_nameLabel = nullptr;
    engine::NineSliceSprite* m_bar = nullptr;
    engine::Size m_fullBarSize;
    engine::Node* m_plus = nullptr;
    engine::Label* m_count = nullptr;
    ZelqCountDown* m_countDown = nullptr;
    engine::Label* m_countLabel = nullptr;
    engine::Label* m_goldLabel = nullptr;
    engine::Label* m_diamondLabel = nullptr;
    engine::ClippingNode* m_fill = nullptr;
    engine::Sprite* m_mask = nullptr;
    engine::Sprite* m_glow = nullptr;          // retained
    engine::Animation* m_glowAnimation = nullptr;  // retained
    bool m_maskAnimating = false;
    float m_maskTime = 0.0f;
    int m_maskIndex = 0;
    bool m_observingStage = false;

private:
    void buildBar();
    void observeStage(bool on);
    int strength() const;
};
