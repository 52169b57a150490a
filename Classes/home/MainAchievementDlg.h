#pragma once
// The achievements (dialog 40008): the rows of "achievement.txt" with the player's progress,
// claimable ones first, and the claim of a finished one's reward (gold, diamonds, pet fragments
// or a prop), granted once per achievement on this device.
#include <string>
#include <vector>

#include "Base/BaseDialog.h"
#include "home/HomeRoleInfoTableView.h"

namespace engine {
class Event;
class Ref;
class Touch;
}  // namespace engine

class MainAchievementDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40008;
    // Store key of the achievement rewards claimed on this device.
    static const char* const CLAIMS_KEY;

    static MainAchievementDlg* create();
    static void registerFactory();

    ~MainAchievementDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    void initData();
    void addBgLayer();
    void addTabLayer();
    void close();
    void roleListCallBack(int id, int amount, const std::string& awardType);
    void refreshList(engine::Ref* object);

    // Claimable rows first, then those in progress, then the claimed ones, each in id order.
    static std::vector<role_info> sortedRows(const std::vector<role_info>& rows);

    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_contentLayer = nullptr;
    HomeRoleInfoTableView* m_list = nullptr;
    std::vector<role_info> m_rows;

    MainAchievementDlg() = default;

private:
    void addList();
};
