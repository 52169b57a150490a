#pragma once
// The honour leaderboard (dialog 30004): the ranking of all stages from the server ("1010"
// chapter 0), the player's own row below it, the countdown to the next settlement of the rank
// award, a share button and the nodding mascot.
#include <string>
#include <vector>

#include "Base/BaseDialog.h"

class ArmaturePlayer;
class HonorRankItem;
class HonorRankList;

namespace engine {
class Event;
class Label;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class HonorRank : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30004;
    static constexpr int COUNTDOWN_TAG = 100;

    static HonorRank* create();
    static void registerFactory();

    HonorRank();
    ~HonorRank() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    void addBg();
    void initUI();
    void onDataBack(engine::Ref* object);
    void onClose();
    void onShareClick();
    void doShare();
    void onShuomingClick();
    void addTips();
    void clearListData();
    void countdownBack();
    void playCallback(engine::Ref* event);

    // The countdown text of a number of seconds.
    static std::string countdownText(int seconds);

    engine::Sprite* m_holder = nullptr;
    engine::Sprite* m_board = nullptr;
    HonorRankList* m_list = nullptr;
    HonorRankItem* m_ownItem = nullptr;
    ArmaturePlayer* m_mascot = nullptr;
    int m_blinkCount = 0;
    engine::Label* m_countdownLabel = nullptr;
    // The rows of the last reply, numbered.
    std::vector<std::string> m_rows;
    int m_ownPlace = 0;
};
