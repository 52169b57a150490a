#pragma once
// The head-up display of one run. It owns every on-screen control of the run (the full-screen jump
// control, the pet-skill button, the pause button) and turns touches into the run mode's commands;
// it pauses and resumes the run, opens the pause dialog, offers the player's owned props a few
// seconds after the start and shows lives, score, coins, combo, prop timers and the pet-skill state.
//
// The run scene creates it on entry and keeps it as its child (z 100, tag 1001) for the whole run;
// the actors and the run mode reach it through the scene's m_roomUiLayer. Nothing here has a
// per-frame update: every animation is an engine action on the node concerned, so pausing or
// removing that node pauses or drops it.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"

namespace engine {
class Animation;
class Label;
class ProgressTimer;
class Sprite;
}  // namespace engine

class Button;
class ControlButton;
class RushRunScene;
class RushRun;
class Player;
class Thunder;
class BossBarUI;

class RoomUiLayer : public engine::Layer {
public:
    // Tags and z orders others look for.
    static constexpr int HUD_Z = 100;
    static constexpr int HUD_TAG = 1001;
    static constexpr int JUMP_BTN_TAG = 101;
    static constexpr int TEST_BTN_TAG = 12345;
    static constexpr int CATCH_PET_OVERLAY_TAG = 30000;
    static constexpr int SWITCH_EFFECT_TAG = 1000;
    static constexpr int OLD_HEAD_TAG = 1001;
    static constexpr int NEW_HEAD_TAG = 1002;
    // Kinds of showProsIcon.
    static constexpr int PROP_ICON_MAGNET = 0;
    static constexpr int PROP_ICON_SHIELD = 1;
    static constexpr int PROP_ICON_DOUBLE_GOLD = 2;
    static constexpr int PROP_ICON_GLIDE = 3;
    static constexpr int PROP_ICON_DASH = 4;
    static constexpr int PROP_ICON_CDTIME = 5;

    // Clears every field, stores the scene and runs init(). Starts with a count of one, like any
    // new object; create() hands that reference to the pool.
    explicit RoomUiLayer(RushRunScene* scene);
    // The same, autoreleased (null scene allowed: the controls then do nothing).
    static RoomUiLayer* create(RushRunScene* scene);
    ~RoomUiLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The HUD's twelve sprite sheets into (out of) the frame cache.
    static void loadResource();
    static void removeResource();
    // The pictures the HUD shows from its first frames (its sheets' pictures, the loose ones and
    // its bitmap fonts'), and those the run's actors and dialogs show first during the run, for
    // the run's loading batch to decode in the background.
    static std::vector<std::string> preloadPictures();

    // Pause and resume.
    void Pause();
    void resumeHandler();
    // The pause dialog's "continue": a 3-2-1 count, then resumeHandler().
    void Resume();
    void doCount();
    void gameResumeOnly(engine::Ref* sender);
    void gamePause(engine::Ref* sender);
    void showPauseDlg();
    void Restart();

    // Owned-prop offers.
    void displayUserProp();
    void userPorpsHandle(engine::Ref* data);

    // Teleport transition.
    void switchPerspective(int kind);

    // Building steps of init().
    void addBlood();
    void addJumpBtn();
    void addPetBtn();
    void addPauseBtn();
    void addNumUI();
    void addPetFontEF();
    void addProsIcon();
    void addTigerShadow();
    void addGutouShow();
    void addThunder();

    // Hearts.
    void updateLifeDisplay();
    void ReviveLifeDisplay();

    // Score, coins, combo.
    void changeCoinNum(int n);
    void comboShow(int n);
    void comboCount();
    void comboCountOver();
    void changeBoneNum(int n);

    // Prop indicators.
    void showProsIcon(int kind, float value);
    void hideProsIcon0();
    void hideProsIcon1();
    void hideProsIcon2();
    // The shield indicator's count label shows "x" + n.
    void setShieldCount(int n);

    // Pet-skill button.
    Button* getPetSkillsBtn() const { return m_petSkillsBtn; }
    void setPetSkillBtn(bool show);
    void hidePetCover();
    void switchPetHead(int pet);
    void addSwitchSkillEffect(std::string oldPicture);
    void headMoveBack();
    void skillEffectPlayEnd();

    // Pet-skill effects.
    void showPetPushWords();
    void HidePetPushWords();
    void showTigerShadow(bool atRight);
    void hideTigerShadow();
    void hideInOutSprite();

    // Sky cloud sweeps.
    void showFlyCloudUp();
    void showFlyCloudDown();
    void hindFlyCloud();

    // Kept for completeness; nothing in a run calls them.
    void showCaitaCoin(int n, engine::Vec2 p);
    void comboAdditionShow(int n, int a, int b);
    void onTouchEf(engine::Vec2 p);
    void showTestInfo(std::string text);
    void gamefailShow();

    // Boss fight.
    void addBossBattleStartEffect(int kind);
    void doBossCount();
    void startEffectEndCallBack();
    void addBossBar();
    void updatePlayerHP(int hp);
    void updateBossHp(int hp);
    void hideBossBar();
    void showBossResult(bool win);
    void showBossresultCallBack();
    void showBossReward(engine::Ref* sender);

    // Catch-pet flow.
    void startCatchPet(engine::Ref* sender);
    void endCatchPet(unsigned result);
    // The event is over: catch-pet flag off, distance counting on, the pet-skill button back.
    void endCatchPetEvent();
    void showCatchPetResultDialog(int n);
    void showCatchPetFailedEffect();
    void givePieceEffect(int n);
    void addFragmenttoServer(int n);

    // Challenge bar.
    void showChallengeInfo();
    void updateChallengeDistance(int score);
    // The rival's uid named by the blackboard's challenge uid (row << 2 | list) in the profile's
    // cached opponent or friend lists; 0 when the lists lack that row.
    static int challengeRivalUid();

    // Task panel.
    void addTaskUI();
    void updateTaskInfo(std::string text);
    void showTaskWin(bool show);
    void taskresultCallBack();
    void showTaskReward(engine::Ref* sender);
    void updateMapInfo(std::string text);

    // Accessors for the members other classes drive directly.
    ControlButton* getJumpBtn() const { return m_jumpBtn; }
    Thunder* getThunder() const { return m_thunder; }
    engine::Label* getScoreLabel() const { return m_scoreLabel; }
    engine::Label* getCoinLabel() const { return m_coinLabel; }
    engine::Sprite* getCoinIcon() const { return m_coinIcon; }
    RushRunScene* getScene() const { return m_scene; }

    // Fields, in the documented order. Node fields are null until built.
    Button* m_petSkillsBtn = nullptr;           // extra reference
    engine::Sprite* m_comboSprite = nullptr;     // extra reference
    engine::Sprite* m_comboGlow = nullptr;       // extra reference
    engine::Sprite* m_comboNumHolder = nullptr;  // extra reference
    engine::Label* m_scoreLabel = nullptr;
    engine::Sprite* m_scorePanel = nullptr;
    engine::Label* m_coinLabel = nullptr;
    engine::Label* m_comboLabel = nullptr;
    unsigned int m_comboNum = 0;
    std::vector<engine::Sprite*> m_flyClouds;
    std::vector<engine::RefPtr<engine::Sprite>> m_hearts;
    ControlButton* m_jumpBtn = nullptr;
    Thunder* m_thunder = nullptr;                       // owned
    engine::Sprite* m_petWordsSprite = nullptr;         // extra reference
    engine::Animation* m_petWordsAnimation = nullptr;   // extra reference
    engine::ProgressTimer* m_petCover = nullptr;        // extra reference
    engine::Sprite* m_magnetIcon = nullptr;             // extra reference
    engine::Sprite* m_shieldIcon = nullptr;             // extra reference
    engine::Sprite* m_doubleGoldIcon = nullptr;         // extra reference
    engine::Sprite* m_glideIcon = nullptr;              // extra reference
    engine::Sprite* m_dashIcon = nullptr;               // extra reference
    engine::Label* m_shieldNumLabel = nullptr;
    engine::Sprite* m_tigerShadow = nullptr;            // extra reference
    engine::Sprite* m_inOutSprite = nullptr;            // extra reference
    engine::Animation* m_inOutAnimation = nullptr;      // extra reference
    engine::Sprite* m_challengeBar = nullptr;
    int m_challengeDis = 0;
    engine::Label* m_taskLabel = nullptr;
    engine::Label* m_taskNumLabel = nullptr;
    engine::Sprite* m_taskWinStamp = nullptr;
    engine::Label* m_mapInfoLabel = nullptr;
    engine::Sprite* m_countSprite = nullptr;  // on the current scene while the count runs
    int m_countNum = 0;
    BossBarUI* m_bossBar = nullptr;
    Button* m_pauseBtn = nullptr;
    int m_bossCountNum = 0;
    bool m_bossWin = false;
    engine::Sprite* m_coinIcon = nullptr;
    bool m_challengeReached = false;
    RushRunScene* m_scene = nullptr;
    std::string m_taskText;
    int m_catchPieceNum = 0;
    bool m_isSwitching = false;
    engine::Sprite* m_switchCloudA = nullptr;
    engine::Sprite* m_switchCloudB = nullptr;
    engine::ColorLayer* m_flashLayer = nullptr;

protected:
    // The run mode of the scene's stage loader, or null.
    RushRun* rushRun() const;
    // The hero of the scene's stage loader, or null.
    Player* player() const;

    // Where the jump control's press, hold, release and drag go: the run mode's commands, or
    // nothing while the scene has no run mode.
    virtual void relayJumpBegin(const engine::Vec2& location);
    virtual void relayJumpUpdate(float heldSeconds);
    virtual void relayJumpEnd();
    virtual void relayMove(const engine::Vec2& location);

private:
    void pauseClicked();
    // A pause dialog is up, or on its way after a background pause.
    bool pauseDialogOpen();
    void removeCount();
    void onPetSkillClicked();
    void openTestDialog();
    // A running bar on an indicator: empties over `seconds`, then runs the kind's end step.
    void addRunningBar(engine::Sprite* icon, float seconds, int kind);
    void propIconEnd(int kind);
    void pauseNode(engine::Node* node);
    void resumeNode(engine::Node* node);
    engine::Node* catchPetOverlay() const;
    engine::Vec2 heroPoint() const;
    void finishPerspectiveSwitch();
    void resetPerspectiveSwitch();

    bool m_observing = false;
};
