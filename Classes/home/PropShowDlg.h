#pragma once
// The congratulation popup (dialog 30010) that every screen opens to show what the player has
// just received. The default view only shows the PropShowData items (the opener has granted them);
// the honour view (m_param1 10086) shows the prizes of the player's place and grants them itself.
// A touch anywhere closes it, once.
#include <string>

#include "Base/BaseDialog.h"
#include "engine/base/Types.h"

class EventData;

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

class PropShowDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30010;
    static constexpr int HONOUR_REWARD_VIEW = 10086;
    static constexpr int NOTIFY_ON_CLOSE = 999;
    static constexpr int TITLE_TAG = 1001;
    // Store key of the honour claim made on this device: the place and the server day of the
    // claim, so a reopened reward view never grants the same place twice.
    static const char* const HONOUR_CLAIM_KEY;

    static PropShowDlg* create();
    // Gives DialogManager the builder of dialog 30010; called once at start-up.
    static void registerFactory();

    PropShowDlg() = default;
    ~PropShowDlg() override;
    bool init() override;
    void show(EventData* data) override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void initUI();
    void initDefaultView();
    void initRewardView();
    // One prize of the honour view: two halos, the picture and its "name x count" label.
    void createNewGetObj(const std::string& picture, const engine::Vec2& position, float scale, int count,
                         const std::string& name);
    void showRain();
    void onClose();

    // Whether this device already claimed the honour reward of the current ranking period.
    bool isHonourClaimed() const;
    // Records the claim (place, period end, uid) and spends the place in the profile.
    void markHonourClaimed(int place);

    // The node everything the dialog shows is drawn on (a child of the content node).
    engine::Node* m_inner = nullptr;
    bool m_notify = false;
    bool m_closing = false;
    // Whether the honour view granted on this opening (false when the claim was already made).
    bool m_granted = false;

private:
    // One item of the default view at (x, 360).
    void addShowItem(float x, engine::Node* picture, const std::string& label);
};
