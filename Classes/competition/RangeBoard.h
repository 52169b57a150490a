#pragma once
// The ranking board of one stage, opened by a caller through show() (it has no dialog id): an
// honour tab (the stage's ranking, started as a solo run), an arena tab (opponents from the match
// cache, a countdown to the next list refresh and a refresh paid in diamonds) and a friends tab
// (the cached friend ranking, adding friends by id or from the server's recommendations, deleting
// them and racing one of them). Above the tabs: the stage's title, the current role on its stand,
// the stage's land pet with its picker, the player's best score and cup.
#include <string>
#include <vector>

#include <json/json.h>

#include "Base/BaseDialog.h"
#include "Base/ZelqEditBoxDelegate.h"
#include "engine/base/Types.h"

class Button;
class EventData;
class ZelqEditBox;
class ZelqTab;

namespace engine {
class Event;
class Label;
class Layer;
class NineSliceSprite;
class Node;
class Ref;
class Sprite;
class TableViewCell;
class Touch;
}  // namespace engine

class RangeBoard : public BaseDialog, public ZelqEditBoxDelegate {
public:
    // `RangeType`: the tab shown.
    static constexpr unsigned RANGE_ARENA = 0;
    static constexpr unsigned RANGE_FRIEND = 1;
    static constexpr unsigned RANGE_HONOUR = 2;
    // Tags on the content layer.
    static constexpr int TAG_HOT = 9;
    static constexpr int TAG_TITLE = 10;
    static constexpr int TAG_PET = 20;
    static constexpr int TAG_CUP_PLATE = 21;
    static constexpr int TAG_BEST_PLATE = 26;
    static constexpr int TAG_START = 32;
    static constexpr int TAG_PET_ARROW = 3003;
    static constexpr int TAG_PICKER_ICON = 4000;
    static constexpr int TAG_PICKER_BOX = 10000;  // the recommended-friend picker on the board
    // Tags inside the tab layers.
    static constexpr int TAG_LIST_PANEL = 12;  // arena and friends layers
    static constexpr int TAG_LIST = 13;        // inside the panel
    static constexpr int TAG_COUNTDOWN_BAR = 28;
    static constexpr int TAG_COUNTDOWN = 29;
    static constexpr int TAG_HELP = 30;
    static constexpr int TAG_REFRESH = 31;
    static constexpr int TAG_ID_BAR = 34;
    static constexpr int TAG_RACE_BAR = 35;
    static constexpr int TAG_HONOUR_LIST = 39;
    // Tags inside a row.
    static constexpr int TAG_ROW = 100;
    static constexpr int TAG_ROW_MARK = 101;
    static constexpr int TAG_ROW_TICK = 102;
    static constexpr float PARKED = 9999.0f;
    // Prices and limits.
    static constexpr int REFRESH_PRICE = 10;
    static constexpr int MAX_FRIENDS = 25;
    static constexpr int MAX_FRIEND_RACES = 10;
    static constexpr int RECOMMEND_ROWS = 5;

    static RangeBoard* create();
    RangeBoard();
    ~RangeBoard() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Closes an open pet picker when the touch begins outside it; always takes the touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // m_param1 the start mode (1 run, 0 hub), m_param2 the stage 0-2.
    void show(EventData* data) override;

    void setRangeScene(unsigned scene);
    void setRangeType(unsigned type);
    void onTabHander(int index);
    void setButtonState();
    void getTableViewData();
    void onBtnClick();
    // The cup tiers (20007) over the board.
    void openCupTiers();

    // Replies.
    void onDataBack(engine::Ref* object);
    void refreshChallenge(engine::Ref* object);
    void refreshFriend(engine::Ref* object);
    void addFriend(engine::Ref* object);

    // Rows: style 0 a row of m_listText, style 1 a recommended player.
    void tableCellAtIndexCallBack(engine::TableViewCell* cell, long* index);
    void showCell(int style, engine::Node* cell, long index, const engine::Vec2& offset);
    void onRowClick(int row, engine::Node* mark, engine::Node* tick);

    // Starts.
    void challengeCallBack(int row);
    void notifyChallenge();
    void useTiliEffect();
    void setGameData();
    void notifyTiliNotEnough();
    void purchaseTili();
    void setSelecetedPetDefault(int scene, int, int);

    // Arena.
    void onRefreshChallengeClicked();
    void notifyRefresh();
    void notifyPay();
    void addJingjiTips();
    void timeEndCallBack();
    void onAddLoading();
    // Seconds from the server time to the next list refresh (06, 12, 18 and 24 o'clock UTC+8).
    static unsigned secondsToNextRefresh(int serverSeconds);

    // Friends.
    void onAddById();
    void onRecommend();
    void addFriendComfirm();
    void changeRecommendData();
    void onTidy();
    void onDelFriend();
    void deleteFriend(int row);
    void deleteFriendCallBack();
    // The id field: the hint goes and the field empties as the entry opens.
    void editBoxEditingDidBegin(ZelqEditBox* box) override;
    void editBoxReturn(ZelqEditBox* box) override;

    // The rows of m_listText (an element that is not an object is kept as null: it draws
    // nothing and cannot be chosen, and the others keep their array positions).
    const std::vector<Json::Value>& rows() const { return m_rows; }
    Json::Value recommendedRow(long index) const;

    unsigned m_scene = 0;
    unsigned m_rangeType = RANGE_HONOUR;
    int m_startMode = 1;
    int m_challengeRow = -1;
    int m_switchOpen = -1;
    unsigned m_friendCount = 0;
    std::vector<int> m_recommendPicks;
    std::string m_listText;
    engine::Layer* m_contentLayer = nullptr;
    engine::Sprite* m_flyIcon = nullptr;
    engine::NineSliceSprite* m_switchPanel = nullptr;
    engine::Label* m_friendCountLabel = nullptr;
    ZelqEditBox* m_idField = nullptr;
    engine::Sprite* m_idHint = nullptr;
    ZelqTab* m_tab = nullptr;
    engine::Layer* m_honourLayer = nullptr;
    engine::Layer* m_arenaLayer = nullptr;
    engine::Layer* m_friendLayer = nullptr;
    int m_selectedRow = -1;
    engine::Node* m_selectedMark = nullptr;
    engine::Sprite* m_startCaptions[3] = {nullptr, nullptr, nullptr};
    Button* m_startButton = nullptr;
    bool m_deleteMode = false;
    std::vector<int> m_tickedRows;
    Button* m_deleteButton = nullptr;
    Button* m_tidyButton = nullptr;
    // Refreshes asked for and not yet answered: each list the server sends back for one is paid.
    int m_refreshesAsked = 0;
    // The row the single-friend delete asks about.
    int m_deleteRow = -1;

private:
    void buildFrame();
    void buildHeader();
    void buildHonourTab();
    void buildArenaTab();
    void buildFriendTab();
    void buildIdBar(engine::Layer* layer);
    void buildFriendBottomBar(engine::Layer* layer);
    // The list panel of the arena or friends tab: a turning loading frame for 0.8 s, then its list
    // (filled at once with the rows when asked, and the arena's opponents asked for).
    void addListPanel(engine::Layer* layer, float listY, const engine::Size& view, bool fillAtOnce);
    // Rebuilds the list of the shown arena or friends tab for the rows of m_listText.
    void reloadList(engine::Layer* layer, const engine::Size& view);
    void updateFriendCount();
    // The add paths' refusals (delete mode, a full list) as their tips; true when adding may go on.
    bool mayAddFriend();
    void showFriendButtons(bool deleteMode);
    void clearSelection();
    void setMark(engine::Node* mark);
    void removeFlyIcon();
    // The stage's cached friend-rank reply (an empty object when there is none).
    Json::Value cachedFriendReply() const;
    // The picker of the stage's land pet.
    void onPetClick();
    void closePetPicker(int pet);
    // The box that the picker's rows live in (null while it is not on the board).
    engine::Node* pickerHolder();
    void refreshPickerRows();
    // The countdown bar's countdown (null when the arena tab has not been built).
    engine::Node* countDown();

    std::vector<Json::Value> m_rows;
    // Land pet of the stage shown on the pet button.
    int m_landPet = 1;
    // The player's best as the last ranking reply of the honour tab gave it.
    int m_bestScore = 0;
    // The rival of the open versus card, as its row's JSON text.
    std::string m_challengeText;
};
