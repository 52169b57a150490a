#pragma once
// The result dialog (20002) that closes every run. It reads the run's result (a JSON text in
// the record's m_json), rolls the score, gold and diamonds up one after the other, marks a new
// best score and offers sharing. While open it preloads the hub's skeletal animations; its back
// button, effective once they are in, tears the run down and goes to the hub. It changes no gold,
// diamond, experience or cup value: it only shows them. It does the task-mode bookkeeping of the
// finished run and counts finished runs in the profile.
#include <string>
#include <vector>

#include "Base/BaseDialog.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class Button;

namespace engine {
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace engine

class GameResultDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20002;
    static constexpr int PANEL_TAG = 1001;
    static constexpr int TITLE_TAG = 100;
    static constexpr int ROLLING_TAG = 1003;
    // Number labels: 1004 + column (1004 the pacing label, 1005 score, 1007 gold, 1009 diamonds).
    static constexpr int LABEL_TAG = 1004;
    static constexpr int BADGE_TAG = 1010;
    static constexpr int TUTORIAL_STAGE = 3;

    static GameResultDialog* create();
    // Gives DialogManager the builder of dialog 20002; called once at start-up.
    static void registerFactory();
    // The skeletal-animation packages preloaded for the way back to the hub, in order.
    static const std::vector<std::string>& hubPackages();

    GameResultDialog() = default;
    bool init() override;
    void onExit() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void showTitle();
    void showNext();
    void showNewRecoedIcon();
    // End of each rolling number.
    void autoEndCallBack();
    // The back button.
    void showEnd();
    void doShare();
    // The hub preload's progress.
    void onHubLoad(int percent, bool done);
    // A fragment picture by stage (nothing calls it).
    std::string getFragmentRes();

    int m_bestScore = 0;
    int m_score = 0;
    int m_distance = 0;
    int m_gold = 0;
    int m_diamond = 0;
    int m_cup = 0;
    int m_bone = 0;
    int m_fragment = 0;
    int m_expPlus = 0;
    int m_expNow = 0;
    int m_type = 0;
    int m_step = 0;
    bool m_skipRolling = false;
    bool m_hubLoaded = false;
    // Set once back has asked for the hub; later taps do nothing.
    bool m_leaving = false;
    engine::Sprite* m_frame = nullptr;
    Button* m_backButton = nullptr;
    Button* m_shareButton = nullptr;
    // The label being rolled up and its final value, so a skip can show it at once.
    engine::WeakRef<engine::Label> m_rollingLabel;
    int m_rollingValue = 0;

private:
    // The panel (tag 1001) on the content node, or null.
    engine::Node* panel() const;
    void placeNumber(int column, int value, const std::string& font, const engine::Vec2& at, bool centred,
                     float scale);
};
