#pragma once
// The village hub (scene tag 1): sky, drifting clouds, river and the six buildings that open the
// hub's dialogs, the top bar, the settings menu, the message and gift buttons. It also runs the
// hub's clock: the message poll every 7200 frames, the badge every 60 and the blackboard's clock.
#include <string>
#include <vector>

#include "engine/events/EventListener.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

class ArmatureEventData;
class ArmaturePlayer;
class Button;
class GameUserData;
class MainSceneUI;
class MenuButton;

namespace engine {
class Event;
class Label;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

// The message button's red dot with the number of messages; hidden until set.
class messageNotify : public engine::Node {
public:
    ENGINE_CREATE_FUNC(messageNotify)
    bool init() override;
    void setMessageCount(int n);
    void hideMessage();

    engine::Sprite* m_dot = nullptr;
    engine::Label* m_label = nullptr;
};

class MainScene : public engine::Layer {
public:
    // Building numbers.
    enum TAG {
        TAG_HOME = 0,
        TAG_SHOP = 1,
        TAG_HONOR = 2,
        TAG_TRAINING = 3,
        TAG_CAVE = 4,
        TAG_TASK = 5,
    };
    static constexpr int TEST_BUTTON_TAG = 12345;
    static constexpr int KAICHANG_LAYER_TAG = 10086;
    static constexpr int MESSAGE_POLL_FRAMES = 7200;
    static constexpr int BADGE_FRAMES = 60;
    // Children of the opening's layer.
    static constexpr int KAICHANG_SUBTITLE_TAG = 0;
    static constexpr int KAICHANG_BLACK_TAG = 9999;
    static constexpr int FOOTPRINT_POINTS = 6;
    static constexpr int FOOTPRINT_BURST_TICKS = 60;

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(MainScene)
    // The pictures the hub shows when it opens, for the loading batches before it (the start-up
    // loading, the result dialog's way back) to decode in the background.
    static std::vector<std::string> preloadPictures();
    MainScene();
    ~MainScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // The back key quits at once.
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

    void enterMainScreen();
    void initMainInterface();
    void showTiliUI();
    void addSetButton();
    void addMessageBtn();
    void addGiftBtn();
    void showDlgs();

    // Buildings and controls.
    void onMianHander(int tag);
    void showGameStartUI(int mode, int stage);
    void onSetingClickListener(bool open);
    void menuActionCallback();
    void onEffCallBack(bool on);
    void onVolCallBack(bool on);
    void onFebCallBack();
    void onGuyCallBack();
    void onGameHelp();
    void onUpdCallBack();
    void exitgame();
    void showMessageDlg();
    // Hides the message badge and opens the achievements (40008).
    void showAchievementDlg();
    void moreGame();
    void onTestClicked();
    void onNewbieGift();
    // The newbie gift popup, straight onto the hub.
    void addNewbieGift();
    void onBigGift();

    // Which steps of the entry chain one call opens (each tested on its own, in this order).
    struct EntrySteps {
        bool notice = false;
        bool loginReward = false;
        bool petGift = false;
        bool rankReward = false;
    };
    static EntrySteps entrySteps(const GameUserData& user, bool petGiftShown);
    // A level-up or a scene unlock is waiting to be shown.
    static bool levelUpDue(const GameUserData& user);
    // Pack i was not bought and its prize is not owned yet.
    bool mayOfferPack(int index);

    // Notification handlers.
    void showRewardDlg(engine::Ref* sender);
    void showAllGiftDlg(engine::Ref* sender);
    void showLevelupDlg(engine::Ref* sender);
    void showBigGiftDlg(engine::Ref* sender);
    void refreshBtn(engine::Ref* sender);
    void resumeMusic(engine::Ref* sender);
    bool couldShowBigGift(int index);

    // Clouds wrap from the left edge to the right.
    void yun1CallBack();
    void yun2CallBack();
    void yun3CallBack();

    // Opening cutscene (a new player): six scenes advanced by taps or by their own end; the
    // sixth brings the footprints, the subtitle and the closing sounds, and its end hands over
    // to the tutorial run.
    void playKaiChang();
    void kpOnClicked();
    // Plays scene 1-6 of the opening with its face animation.
    void playKaiChangScene(int scene);
    void playCallBack(engine::Ref* event);
    void endKaiChang();
    // Footprint trail (every 0.1 s at the six points), then 0.3 s later the burst.
    void kPlayeJY1();
    // Footprint burst (every 0.03 s, 61 ticks), then the subtitle.
    void kPlayeJY2();
    // Footprints away, black layer and the subtitle fading in; 0.9 s later the closing.
    void kPlayeJY3();
    // Subtitle and black fade out, then the two closing sounds.
    void kPlayeJY4();
    engine::Layer* kaichangLayer();

    // The hub's first hint: the guide bubble pointing at the task building (dialog 30011).
    void showMainsceneGuide();

    // Badge from the stored message list: hidden when it is empty or not a JSON array.
    void refreshMessageBadge();

    engine::Layer* m_contentLayer = nullptr;
    MainSceneUI* m_sceneUI = nullptr;
    std::vector<engine::Node*> m_menuItems;
    std::vector<float> m_menuItemX;
    MenuButton* m_settingsButton = nullptr;
    MenuButton* m_effectToggle = nullptr;
    MenuButton* m_musicToggle = nullptr;
    Button* m_messageButton = nullptr;
    messageNotify* m_messageBadge = nullptr;  // retained
    Button* m_newbieGiftButton = nullptr;
    Button* m_bigGiftButton = nullptr;
    Button* m_testButton = nullptr;
    engine::Node* m_cloud1 = nullptr;
    engine::Node* m_cloud2 = nullptr;
    engine::Node* m_cloud3 = nullptr;
    int m_frameCounter = 0;
    bool m_interfaceBuilt = false;
    bool m_updating = false;
    // Opening cutscene.
    ArmaturePlayer* m_kaichang = nullptr;  // retained until the end
    std::vector<engine::Vec2> m_footprintPoints;
    // Every footprint shown, in the order added; held so the list never outlives its sprites.
    std::vector<engine::RefPtr<engine::Sprite>> m_footprints;
    int m_footprintStep = 0;
    bool m_footprintsStarted = false;
    // Lock markers over the locked scenes; nothing creates them yet.
    engine::Node* m_lockMarker2 = nullptr;
    engine::Node* m_lockMarker3 = nullptr;

private:
    void addBuilding(int tag, const char* armature, const engine::Vec2& at, int z, const char* caption,
                     const engine::Vec2& captionAt);
    void openDialog(int dialogId, int param1 = -1, int param2 = -1, int showType = 1);
    void startCloud(engine::Node* cloud, float firstTime, void (MainScene::*wrap)());
};
