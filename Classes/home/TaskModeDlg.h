#pragma once
// The task map (dialog 30014): the 40 tasks along a horizontally scrolling map, the detail and
// prize panels of the chosen task, the role on a stand with its head (opens the home screen), the
// carried land pet with a small switcher, and the start, which spends one stamina point and hands
// a task-mode run to the loading scene. Back from a run that completed its task, the map stamps the
// finished task and unveils the next.
#include <string>
#include <vector>

#include "Base/BaseDialog.h"

class Button;
class EventData;

namespace engine {
class Event;
class Label;
class Layer;
class NineSliceSprite;
class Node;
class ProgressTimer;
class Ref;
class ScrollView;
class Sprite;
class Touch;
}  // namespace engine

class TaskModeDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30014;
    static constexpr float SEGMENT_WIDTH = 617.3f;
    static constexpr float SCROLL_STEP = 618.0f;
    static constexpr int TAG_PICKER_ICON = 4000;  // + k for the k-th icon of the open switcher

    static TaskModeDlg* create();
    static void registerFactory();

    TaskModeDlg();
    ~TaskModeDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    void addView();
    void setAllLine(int limit, bool reveal);
    // "410016" and every selection: the panels of the blackboard's task id.
    void setData(engine::Ref* sender);
    void taskDoneHanler(engine::Ref* sender);
    // The map's offset for task n, and the scroll there.
    static float scrollOffsetFor(int n);
    void scrollTo(int n);
    void selectTask(int n);

    void onPetClick();
    void clickPet(int index, const engine::Vec2& position);
    void removeSwitchPet(const std::string& name);
    void movePetIcon();

    void startGameBtnHandler();
    void useTiliEffect();
    void startGame();
    void notifyTiliNotEnough();
    void purchaseTili();
    void payCallBack();
    // The refill price the last stamina box showed.
    int m_refillPrice = 0;
    void onHeadClick();
    void close();
    // No screen calls it.
    void getContinuePride();

    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_mapLayer = nullptr;
    engine::Layer* m_panelLayer = nullptr;
    engine::Layer* m_frameLayer = nullptr;
    engine::ScrollView* m_mapView = nullptr;
    engine::Node* m_mapContainer = nullptr;
    // Per task 1-40 (index task - 1): base picture and ring button.
    std::vector<engine::Sprite*> m_bases;
    std::vector<Button*> m_rings;
    engine::Label* m_taskNumLabel = nullptr;
    engine::Label* m_taskText = nullptr;
    engine::Sprite* m_taskPicture = nullptr;
    engine::Sprite* m_taskIcon = nullptr;
    engine::Label* m_targetLabel = nullptr;
    engine::Sprite* m_stateSprite = nullptr;
    engine::Sprite* m_prizeIcon = nullptr;
    engine::Label* m_prizeLabel = nullptr;
    Button* m_startButton = nullptr;
    engine::Sprite* m_startStars = nullptr;
    engine::Sprite* m_roleFigure = nullptr;
    Button* m_headButton = nullptr;
    Button* m_petButton = nullptr;
    engine::Sprite* m_petArrow = nullptr;
    engine::NineSliceSprite* m_petPlate = nullptr;
    engine::Sprite* m_stamp = nullptr;
    engine::Sprite* m_flyIcon = nullptr;
    int m_switcherState = -1;
    bool m_switcherEnabled = true;
    int m_pickerCount = 0;

private:
    void addBgLayer();
    void addUpLayer();
    void addMidLayer();
    void addFrameLayer();
    void playRoleIdle();
};
