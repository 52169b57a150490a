#pragma once
// The endless-run board of one stage (dialog 20003): the honour tab shows the stage's ranking and
// starts a solo run, the arena tab lists opponents from the profile's match cache and starts a
// challenge against the chosen one through the versus card (20008). Every start costs one stamina
// point, which flies from the top bar to the start button before the run is handed to the loading
// scene through the blackboard. The current role stands on a display stand (its head opens the
// home screen) and a pet button opens a small picker of the pets usable on the stage.
#include <string>
#include <vector>

#include <json/json.h>

#include "Base/BaseDialog.h"
#include "engine/base/Types.h"

class Button;
class EventData;
class ZelqTab;

namespace engine {
class Event;
class Layer;
class NineSliceSprite;
class Node;
class Ref;
class Sprite;
class TableViewCell;
class Touch;
}  // namespace engine

class EndlessDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20003;
    // `RangeType`: the tab of a pre-run board.
    static constexpr unsigned RANGE_ARENA = 0;
    static constexpr unsigned RANGE_FRIEND = 1;
    static constexpr unsigned RANGE_HONOUR = 2;
    // Tags on the content layer.
    static constexpr int TAG_TITLE = 10;
    static constexpr int TAG_HEAD = 19;
    static constexpr int TAG_PET = 20;
    static constexpr int TAG_START = 32;
    static constexpr int TAG_BACKDROP = 40;
    static constexpr int TAG_HEAD_ARROW = 3002;
    static constexpr int TAG_PET_ARROW = 3003;
    static constexpr int TAG_PICKER_ICON = 4000;  // + j for the j-th icon of the open picker
    // Tags inside the tab layers.
    static constexpr int TAG_RANK_LIST = 39;    // on the honour layer
    static constexpr int TAG_ARENA_FRAME = 12;  // on the arena layer
    static constexpr int TAG_ARENA_LIST = 13;   // inside the arena frame
    // Tags inside a row.
    static constexpr int TAG_ROW = 100;
    static constexpr int TAG_ROW_MARK = 101;
    // The spot a parked tab layer waits at.
    static constexpr float PARKED = 9999.0f;

    static EndlessDialog* create();
    // Gives DialogManager the builder of dialog 20003; called once at start-up.
    static void registerFactory();

    EndlessDialog();
    ~EndlessDialog() override;
    // Builds the static content; false when a picture the board cannot do without is missing.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Closes an open pet picker when the touch is outside it; always takes the touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // m_param1 the start mode (1 run, 0 hub), m_param2 the stage 0-2.
    void show(EventData* data) override;

    void setRangeScene(unsigned scene);
    void onTabHander(int tab);
    void setRangeType(unsigned type);
    void setButtonState();
    void onBtnClick();
    // "410016": the role in play changed.
    void setData(engine::Ref* sender);
    // "1011": the stage's ranking.
    void onDataBack(engine::Ref* object);
    // "REFRESH_CHALLENGE_LIST": the stage's opponents.
    void refreshChallenge(engine::Ref* object);
    // Fill member of both lists.
    void tableCellAtIndexCallBack(engine::TableViewCell* cell, long* index);
    void showCell(engine::Node* cell, long index, const engine::Vec2& offset);
    // A tap on an open arena row (list position), with that row's selection mark.
    void onRowClick(int row, engine::Node* mark);
    void onAddLoading();

    // Starts.
    void useTiliEffect();
    void challengeCallBack(int row);
    void notifyChallenge();
    void setGameData();
    void notifyTiliNotEnough();
    void purchaseTili();
    void payCallBack();
    // The refill price the last shortage box showed.
    int m_refillPrice = 0;

    // Buttons.
    void onClose();
    void onHeadClick();
    void onPetClick();

    // Pet picker.
    void clickPet(int slot, const engine::Vec2& position);
    void removeSwitchPet(const std::string& picture);
    void movePetIcon();

    // Operations no screen calls.
    void notifyRefresh();
    void changeRecommendData();
    void addJingjiTips();
    void notifyPay();
    void timeEndCallBack();

    // Rows of the shown list: honour rows, or the opponents that are JSON objects (a malformed
    // element of the cached array is left out).
    size_t shownRowCount() const;
    // Row i of the shown list as a JSON object; null past the end.
    Json::Value shownRow(long index) const;
    // The position in the cached opponent array of arena list row i (-1 past the end): the
    // challenge names its rival by this position.
    int opponentIndex(long index) const;

    unsigned m_scene = 0;
    unsigned m_rangeType = RANGE_HONOUR;
    int m_startMode = 1;
    int m_challengeRow = -1;
    int m_switchOpen = -1;
    std::string m_listText;
    engine::Layer* m_contentLayer = nullptr;
    engine::Sprite* m_flyIcon = nullptr;
    engine::NineSliceSprite* m_switchPanel = nullptr;
    ZelqTab* m_tab = nullptr;
    engine::Layer* m_rankLayer = nullptr;
    engine::Layer* m_arenaLayer = nullptr;
    int m_selectedRow = -1;
    engine::Node* m_selectedMark = nullptr;
    engine::Sprite* m_startCaptions[2] = {nullptr, nullptr};
    Button* m_startButton = nullptr;
    Button* m_headButton = nullptr;
    bool m_isArenaTab = false;
    std::vector<std::string> m_rankRows;
    bool m_switchReady = true;
    engine::Sprite* m_idleSprite = nullptr;

private:
    void buildStatic();
    void buildSceneParts();
    // The role's idle animation on the stand, restarted for the current role.
    void playIdle();
    // The opponent list of the stage from the match cache (empty when the cache has no entry).
    std::string cachedOpponents() const;
    // The player's best score on the stage from the friend-rank cache (0 when it has none).
    int cachedBestScore() const;
    // Hides and lets go of the selection mark; no row is selected afterwards.
    void clearSelection();
    void setMark(engine::Node* mark);
    void removeFlyIcon();
    // Re-reads m_listText into the opponent rows.
    void parseOpponents();
    // Opponent rows of m_listText that are objects, and their positions in the array.
    std::vector<Json::Value> m_opponents;
    std::vector<int> m_opponentIndexes;
    // Which list the fill member draws: the shown tab's, except while a hidden list reloads.
    bool m_drawArena = false;
    // The chosen rival's score, kept from the moment the versus card opens.
    int m_challengeScore = 0;
    // The player's best on this stage as the last ranking reply gave it (-1: no reply yet).
    int m_bestScore = -1;
    // Usable pets when the picker opened, and the slot it opened for (restored when it closes).
    int m_pickerCount = 0;
    int m_pickerSlot = -1;
};
