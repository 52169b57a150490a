// The friends tab of the ranking board: the cached friend ranking of the stage, adding friends by
// id or from the server's recommendations, deleting ticked friends and the race counter.
#include <algorithm>

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/RangeTableView.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqEditBox.h"
#include "Base/ZelqLoad.h"
#include "Base/ZelqRichText.h"
#include "Base/ZelqSprite.h"
#include "Base/ZelqTab.h"
#include "competition/BoardParts.h"
#include "competition/RangeBoard.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/widgets/Menu.h"

namespace {

// The tab works on m_rows, and both the ticked rows and the row of a single delete are positions
// in it, turned into uids just before GameUserData::manageFriend() is called. buildFriendTab()
// builds the panel and the two bars once and afterwards only refreshes them. Adding passes
// mayAddFriend() first and then goes either by a typed number or through a picker box of
// recommended players, which addFriend() opens or refills. A new ranking comes in through
// refreshFriend(), which stores it for the stage, ends delete mode and has the tab shown again.
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
const engine::Size kFriendView(733, 250);
// The view for the first build of the panel; later reloads use kFriendView, which is 6 units
// taller.
const engine::Size kFriendViewFirst(733, 244);
const char* const kPlate = "ui_gonggong_heidi_2.png";
const char* const kBar = "ui_gonggong_paihangkuang_2.png";
const char* const kAddedTip = "ui_gonggong_fuchuang_tianjiahaoyouchengong.png";
// Both the recommendation picker and the single-delete question open under this id, so the picker
// is found by its tag TAG_PICKER_BOX instead.
const int kBoxDialog = 20006;
// Sits on the race plate, which has tag 15 on the bar tagged TAG_RACE_BAR; updateFriendCount()
// walks down that chain, so the three tags must stay in step.
const int kRaceLabelTag = 16;
const int kCountPlateTag = 37;

// May be null; each caller below tests for that and then shows 0 or leaves the step out.
GameUserData* profile() { return ZelqData::getInstance()->m_userData; }
// Takes a key of the language texts, not the text itself.
void textTip(const char* id) {
    ZelqData* data = ZelqData::getInstance();
    data->showUITips(data->getLanguageText(id), ZelqData::TIP_TEXT, 0);
}

using boardParts::addAt;
using boardParts::nineSlice;


Button* bigButton(const char* frame, const char* surface, float scale) {
    Button* button = Button::create(frame);
    button->setScale(scale, true);
    button->setSurfacePng(surface);
    return button;
}

// A friend id as the player typed it: decimal digits only, at most nine; -1 for anything else.
int typedId(const std::string& text) {
    // Nine digits give at most 999999999, which fits a 32-bit int, so the conversion cannot
    // overflow. A sign counts as a non-digit, so "-5" is refused and -1 cannot be mistaken for an
    // id that was typed.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    return Tools::getInstance()->stringToInt(text);
}

}  // namespace

// May run any number of times. A panel that has its list is reloaded, a panel whose list is not
// there yet is left to finish loading, and only a missing panel is added.
void RangeBoard::buildFriendTab() {
    if (engine::Node* panel = m_friendLayer->getChildByTag(TAG_LIST_PANEL)) {
        if (panel->getChildByTag(TAG_LIST)) reloadList(m_friendLayer, kFriendView);
    } else {
        addListPanel(m_friendLayer, 92, kFriendViewFirst, true);
    }
    // The id bar stands for everything built below: once it exists, only the numbers and the
    // buttons are brought up to date. Without this return a second set of bars would lie over the
    // first and the member pointers would move to it.
    if (m_friendLayer->getChildByTag(TAG_ID_BAR)) {
        updateFriendCount();
        showFriendButtons(false);
        return;
    }
    buildIdBar(m_friendLayer);
    buildFriendBottomBar(m_friendLayer);
    addAt(m_friendLayer, Tools::spriteOfFrame("ui_gonggong_jieshao_3.png"), engine::Vec2(110, 90), 5, -1, kLeftMiddle);
}

void RangeBoard::buildIdBar(engine::Layer* layer) {
    engine::NineSliceSprite* bar = nineSlice(kBar, engine::Size(726, 82));
    addAt(layer, bar, engine::Vec2(475, 487), 3, TAG_ID_BAR);
    const float h = bar->getContentSize().height;
    ZelqSprite* input = ZelqSprite::createScale9Sprite(kPlate, false);
    input->setPreferredSize(engine::Size(190, 45));
    // 153 of 255 is 60 percent, set on the inner picture rather than on the sprite that carries
    // the hint.
    input->getInnerNode()->setOpacity(153);
    addAt(bar, input, engine::Vec2(110, h / 2 + 3), 0, -1, engine::Vec2::ZERO);  // its picture is centred on it
    m_idHint = Tools::spriteOfFrame("ui_gonggong_IDshuru.png");
    addAt(input, m_idHint, engine::Vec2::ZERO);
    // Narrower than the plate it lies on, so typed digits never run under the add button.
    m_idField = ZelqEditBox::create(engine::Size(170, 45), nullptr);
    m_idField->setPlaceHolder("");
    m_idField->setFont("Arail", 26);
    m_idField->setFontColor(engine::Color3B(200, 200, 200));
    m_idField->setInputMode(ZelqEditBox::InputMode::NUMERIC);
    m_idField->setDelegate(this);
    m_idField->setTextPos(engine::Vec2(85, 22.5f));
    // Anchored at its left middle, the field covers x 30 to 200 of the bar.
    addAt(bar, m_idField, engine::Vec2(30, h / 2 + 3), 1, -1, kLeftMiddle);
    // A tap on the plate is handed to the field as a finished touch, so the entry also opens from
    // the part of the plate that the narrower field leaves free.
    input->setOnClickListener([this]() {
        if (!m_idField) return;
        m_idField->touchDownAction(m_idField, engine::Control::EventType::TOUCH_UP_INSIDE);
    });

    Button* add = Button::create("ui_gonggong_daanniu_huangse.png");
    add->setScale(0.8f, true);
    addAt(add, Tools::spriteOfFrame("ui_wenzi_quedingtianjia.png"),
          engine::Vec2(add->getContentSize().width / 2, add->getContentSize().height / 2), 1);
    add->setOnClicked([this]() { onAddById(); });
    addAt(bar, add, engine::Vec2(295, h / 2 + 3), 2);
    Button* recommend = bigButton("ui_gonggong_daanniu_lvse.png", "ui_gonggong_wenzi_suijihaoyou.png", 0.8f);
    recommend->setOnClicked([this]() { onRecommend(); });
    addAt(bar, recommend, engine::Vec2(620, h / 2 + 3), 2);
}

void RangeBoard::editBoxEditingDidBegin(ZelqEditBox* box) {
    if (m_idHint) m_idHint->setVisible(false);
    if (box) box->setText("");
}

// Closing the entry sends nothing; the number is read only when the add button calls onAddById().
void RangeBoard::editBoxReturn(ZelqEditBox*) {}

void RangeBoard::buildFriendBottomBar(engine::Layer* layer) {
    engine::NineSliceSprite* bar = nineSlice(kBar, engine::Size(726, 82));
    addAt(layer, bar, engine::Vec2(475, 157), 4, TAG_RACE_BAR);
    const float h = bar->getContentSize().height;
    engine::NineSliceSprite* races = nineSlice(kPlate, engine::Size(370, 45));
    // updateFriendCount() looks the plate up by this 15.
    addAt(bar, races, engine::Vec2(196, h / 2 + 3), 5, 15);
    engine::Sprite* raceCaption = Tools::spriteOfFrame("ui_gonggong_hehaoyoujinji.png");
    raceCaption->setScale(0.9f);
    addAt(races, raceCaption, engine::Vec2(5, 22.5f), 1, -1, kLeftMiddle);
    GameUserData* user = profile();
    const int raced = user ? user->getFrinedJingjiTimes(static_cast<int>(m_scene)) : 0;
    if (engine::Label* label = engine::Label::createWithBMFont(
            "fonts/whiteFont.fnt", std::to_string(raced) + "/" + std::to_string(MAX_FRIEND_RACES))) {
        label->setScale(0.75f);
        addAt(races, label, engine::Vec2(320, 22.5f), 2, kRaceLabelTag);
    }
    engine::NineSliceSprite* count = nineSlice(kPlate, engine::Size(190, 45));
    addAt(bar, count, engine::Vec2(480, h / 2 + 3), 3, kCountPlateTag);
    engine::Sprite* countCaption = Tools::spriteOfFrame("ui_gonggong_haoyouzhongshu.png");
    countCaption->setScale(0.9f);
    addAt(count, countCaption, engine::Vec2(5, 22.5f), 1, 38, kLeftMiddle);
    // A placeholder: updateFriendCount() below writes the real count over it.
    m_friendCountLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "0/25");
    if (m_friendCountLabel) {
        m_friendCountLabel->setScale(0.75f);
        addAt(count, m_friendCountLabel, engine::Vec2(148, 22.5f), 2);
    }
    // Has to come after the label is made and the bar is on the layer, because it reaches both.
    updateFriendCount();

    m_tidyButton = bigButton("ui_gonggong_daanniu_lvse.png", "ui_gonggong_wenzi_zhengli.png", 0.72f);
    m_tidyButton->setOnClicked([this]() { onTidy(); });
    addAt(bar, m_tidyButton, engine::Vec2(644, h / 2 + 3), 5);
    m_deleteButton = bigButton("ui_gonggong_daanniu_huangse.png", "ui_gonggong_wenzi_shanchu.PNG", 0.72f);
    m_deleteButton->setOnClicked([this]() { onDelFriend(); });
    // Same place as the tidy button, so one of the two must be hidden at any time;
    // showFriendButtons() sees to that.
    addAt(bar, m_deleteButton, engine::Vec2(644, h / 2 + 3), 5);
    showFriendButtons(false);
}

void RangeBoard::updateFriendCount() {
    // Null rows are counted too, since they keep their place in m_rows. This number is also the
    // one mayAddFriend() holds against the limit, so it must be renewed whenever the rows change.
    m_friendCount = static_cast<unsigned>(m_rows.size());
    if (m_friendCountLabel)
        m_friendCountLabel->setString(std::to_string(m_friendCount) + "/" + std::to_string(MAX_FRIENDS));
    // The races of the day too: a race started and then declined has been counted.
    engine::Node* bar = m_friendLayer ? m_friendLayer->getChildByTag(TAG_RACE_BAR) : nullptr;
    engine::Node* plate = bar ? bar->getChildByTag(15) : nullptr;
    GameUserData* user = profile();
    // The bar, the plate or the label may be missing, for instance before the tab is built; the
    // race text is then skipped.
    if (auto* races = plate ? dynamic_cast<engine::Label*>(plate->getChildByTag(kRaceLabelTag)) : nullptr)
        races->setString(std::to_string(user ? user->getFrinedJingjiTimes(static_cast<int>(m_scene)) : 0) + "/" +
                         std::to_string(MAX_FRIEND_RACES));
}

// The button that is out of use is disabled as well as hidden, so it cannot take a tap meant for
// the one at the same spot.
void RangeBoard::showFriendButtons(bool deleteMode) {
    if (m_tidyButton) {
        m_tidyButton->setVisible(!deleteMode);
        m_tidyButton->setEnabled(!deleteMode);
    }
    if (m_deleteButton) {
        m_deleteButton->setVisible(deleteMode);
        m_deleteButton->setEnabled(deleteMode);
    }
}

void RangeBoard::refreshFriend(engine::Ref* object) {
    EventData* data = dynamic_cast<EventData*>(object);
    if (!data) return;  // nothing new to show
    GameUserData* user = profile();
    // Stored before the tab is shown, so that the rebuild can draw on the new reply. A stage
    // without a slot in the cache stores nothing.
    if (user && m_scene < user->m_friendRankLists.size()) user->m_friendRankLists[m_scene] = data->m_json;
    m_deleteMode = false;
    // The friends tab is shown, with its tab button selected.
    if (m_rangeType != RANGE_FRIEND && m_tab && m_tab->getButtonCount() == 3) {
        // Tab positions differ from range types: friends are at position 2 but RANGE_FRIEND is 1.
        // The test for three buttons makes sure that position 2 exists. Going through the tab
        // control also moves the selected button, which setRangeType() below is not relied on to
        // do.
        m_tab->setTab(2);
        return;
    }
    setRangeType(RANGE_FRIEND);
    setButtonState();
}

// ---- adding ----

bool RangeBoard::mayAddFriend() {
    if (m_deleteMode) {
        textTip("friend_del_state");
        return false;
    }
    // Compares the count taken at the last updateFriendCount(): with 24 friends adding goes on,
    // with 25 it is refused.
    if (m_friendCount >= static_cast<unsigned>(MAX_FRIENDS)) {
        textTip("friend_full");
        return false;
    }
    return true;
}

void RangeBoard::onAddById() {
    if (!mayAddFriend()) return;
    const std::string typed = m_idField ? m_idField->getText() : std::string();
    // Tested ahead of typedId(), which also gives -1 for an empty text; the player would otherwise
    // be told that the add failed instead of that nothing was entered.
    if (typed.empty()) {
        textTip("friend_add_none");
        return;
    }
    // Only a number can name a player; anything else is refused here, before any request.
    const int id = typedId(typed);
    if (id < 0) {
        textTip("friend_add_fail");
        return;
    }
    onAddLoading();
    EventData* request = EventData::create();
    request->m_param1 = id;
    GameHttps::getInstance()->postNotification("1034", request);
}

void RangeBoard::onRecommend() {
    if (!mayAddFriend()) return;
    GameUserData* user = profile();
    // Recommendations already held are shown without a request. The null argument tells
    // addFriend() that there is no reply to store.
    if (user && !user->m_recommendFriends.empty())
        addFriend(nullptr);
    else
        GameHttps::getInstance()->postNotification("1024", nullptr);
}

// A box confirmed in addFriendComfirm() has lost its tag, so it is not found here even while it is
// still closing.
engine::Node* RangeBoard::pickerHolder() {
    auto* box = dynamic_cast<CommonDialog*>(getChildByTag(TAG_PICKER_BOX));
    return box ? box->m_holder : nullptr;
}

// Serves a fresh reply as well as a call with null, which shows the recommendations already
// stored.
void RangeBoard::addFriend(engine::Ref* object) {
    GameUserData* user = profile();
    if (!user) return;
    if (auto* data = dynamic_cast<EventData*>(object)) user->upDateFriendRecommendData(data->m_json);
    // The box is made only when none is open; otherwise the rows are exchanged inside it, which is
    // how another batch appears without a second box.
    if (!pickerHolder()) {
        CommonDialog* box = CommonDialog::create();
        if (!box) return;
        box->setBGContentSize(engine::Size(776, 500));
        box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
        box->setContentColor(engine::Color3B::RED);
        // Above the rows' plate, which would hide it.
        box->setContentPos(engine::Vec2(388, 466));
        box->setContentFontSize(25.0f * 0.7f);
        box->setContent(ZelqData::getInstance()->getLanguageText("friendAdd"));
        box->setButtonColorAndText(CommonDialog::COLOR_GREEN, engine::Sprite::createWithSpriteFrameName("ui_wenzi_quedingtianjia.png"),
                                   CommonDialog::POS_YES, false);
        box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, engine::Sprite::createWithSpriteFrameName("ui_wenzi_huanyipi.png"),
                                   CommonDialog::POS_NO, false);
        box->setYesNoCallBack(&RangeBoard::addFriendComfirm, &RangeBoard::changeRecommendData, this);
        EventData* record = EventData::create();
        record->m_dialogId = kBoxDialog;
        record->m_parent = this;
        record->m_showType = 1;
        box->show(record);
        // refreshPickerRows() finds the box through this tag, so it must be set before that call.
        box->setTag(TAG_PICKER_BOX);
    }
    refreshPickerRows();
}

void RangeBoard::refreshPickerRows() {
    engine::Node* holder = pickerHolder();
    if (!holder) return;
    // The rows are rebuilt from nothing on each refill; without this the new ones would be drawn
    // over the old.
    holder->removeAllChildrenWithCleanup(true);
    // Picks already made stay; missing ones are added unpicked, extra ones dropped.
    m_recommendPicks.resize(RECOMMEND_ROWS, -1);
    addAt(holder, nineSlice(kPlate, engine::Size(653, 328)), engine::Vec2(391, 268));
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2::ZERO);
    for (int i = 0; i < RECOMMEND_ROWS; ++i) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(710, 45));
        engine::Sprite* tickBox = Tools::spriteOfFrame("ui_gonggong_haoyou_xx_diban.png");
        tickBox->setScale(0.8f);
        const float boxWidth = tickBox->getContentSize().width;
        addAt(item, tickBox, engine::Vec2(boxWidth / 2, 30), 999, 9999);
        engine::Sprite* tick = Tools::spriteOfFrame("ui_gonggong_haoyouxuanze.png");
        // Entry i of m_recommendPicks holds i when row i is picked and -1 when it is not, so ticks
        // survive a rebuild of the rows.
        tick->setVisible(m_recommendPicks[static_cast<size_t>(i)] == i);
        addAt(item, tick, engine::Vec2(boxWidth / 2, 30), 1000, 10000);
        showCell(1, item, i, engine::Vec2(boxWidth, 0));
        // The item owns this callback and the tick is its child.
        item->setCallback([this, i, tick](engine::Ref*) {
            const bool pick = !tick->isVisible();
            tick->setVisible(pick);
            // addFriendComfirm() empties the picks before the box is hidden, so a late tap on a
            // row could otherwise write past the end.
            if (static_cast<size_t>(i) >= m_recommendPicks.size()) return;
            m_recommendPicks[static_cast<size_t>(i)] = pick ? i : -1;
            if (pick) Tools::getInstance()->playEffect("sound/54.ogg", false, 0.8f);
        });
        // Rows run downwards 62 apart, from y 355 for the first to 107 for the fifth.
        addAt(menu, item, engine::Vec2(72, 355.0f - 62 * i), 0, i + 1, engine::Vec2::ZERO);
    }
    holder->addChild(menu);
}

void RangeBoard::addFriendComfirm() {
    std::vector<int> uids;
    for (size_t i = 0; i < m_recommendPicks.size(); ++i) {
        // The slot's position is the row number. With picks {-1, 1, -1, 3, -1}, rows 1 and 3 are
        // looked up, and one without a player behind it is passed over.
        if (m_recommendPicks[i] == -1) continue;
        const Json::Value row = recommendedRow(static_cast<long>(i));
        if (row.isObject()) uids.push_back(safeJson::memberInt(row, "uid"));
    }
    // The box stays open here, so the player can still tick someone.
    if (uids.empty()) {
        textTip("add_friend_tips");
        return;
    }
    ZelqData::getInstance()->showUITips(kAddedTip, ZelqData::TIP_PICTURE, 0);
    if (GameUserData* user = profile()) user->manageFriend("insert", uids);
    // The next box then starts with nothing ticked, as refreshPickerRows() fills the emptied list
    // with -1.
    m_recommendPicks.clear();
    if (auto* box = dynamic_cast<CommonDialog*>(getChildByTag(TAG_PICKER_BOX))) {
        box->setTag(-1);  // a box on its way out is not refilled
        box->hide();
    }
    onAddLoading();
}

// Asks the server even when recommendations are stored, unlike onRecommend(), and leaves the box
// open to be refilled.
void RangeBoard::changeRecommendData() {
    onAddLoading();
    GameHttps::getInstance()->postNotification("1024", nullptr);
}

// ---- deleting ----

void RangeBoard::onTidy() {
    if (m_deleteMode) return;
    m_deleteMode = true;
    showFriendButtons(true);
    // Selection and ticks belong to the list as it was drawn, so both are dropped before
    // reloadList() replaces it.
    m_selectedRow = -1;
    clearSelection();
    m_tickedRows.clear();
    reloadList(m_friendLayer, kFriendView);
    setButtonState();
}

void RangeBoard::onDelFriend() {
    // The mode ends at once below, so a second tap on the button does nothing.
    if (!m_deleteMode) return;
    m_deleteMode = false;
    // With nothing ticked there is nothing to send; the tab is simply shown again in its normal
    // state.
    if (m_tickedRows.empty()) {
        setRangeType(RANGE_FRIEND);
        setButtonState();
        return;
    }
    std::vector<int> uids;
    // Turns positions into the uids that manageFriend() takes. Positions outside the list and null
    // rows are dropped: ticks {0, 3} with three rows give only the uid of row 0.
    for (int row : m_tickedRows)
        if (row >= 0 && static_cast<size_t>(row) < m_rows.size() && m_rows[static_cast<size_t>(row)].isObject())
            uids.push_back(safeJson::memberInt(m_rows[static_cast<size_t>(row)], "uid"));
    m_tickedRows.clear();
    if (GameUserData* user = profile()) user->manageFriend("delete", uids);
    // The buttons are not switched back on this path; buildFriendTab() does that when the tab is
    // next rebuilt.
    onAddLoading();
}

void RangeBoard::deleteFriend(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || !m_rows[static_cast<size_t>(row)].isObject()) return;
    // The box's callback takes no arguments, so the row is handed to deleteFriendCallBack()
    // through this member.
    m_deleteRow = row;
    std::string name = safeJson::memberText(m_rows[static_cast<size_t>(row)], "rolename");
    ZelqData* data = ZelqData::getInstance();
    // A row without a name still gets a readable question.
    if (name.empty()) name = data->getLanguageText("noName");
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
    box->setButtonColorAndText(CommonDialog::COLOR_GREEN, engine::Sprite::createWithSpriteFrameName("ui_wenzi_quedin.png"),
                               CommonDialog::POS_OK, true);
    box->setOKCallBack(&RangeBoard::deleteFriendCallBack, this);
    box->setRichText(data->formatLanguageText("friendDelete", {name}), engine::Vec2(365, 178), engine::Size(480, 100),
                     30, "Arial", engine::Vec2::ZERO);
    EventData* record = EventData::create();
    record->m_dialogId = kBoxDialog;
    record->m_parent = this;
    record->m_showType = 1;
    box->show(record);
}

void RangeBoard::deleteFriendCallBack() {
    // The range is tested again because the list may have become shorter while the question was
    // open.
    if (m_deleteRow < 0 || static_cast<size_t>(m_deleteRow) >= m_rows.size()) return;
    const int uid = safeJson::memberInt(m_rows[static_cast<size_t>(m_deleteRow)], "uid");
    // Reset once the uid has been read, so a repeated callback stops at the test above and sends
    // no second delete.
    m_deleteRow = -1;
    if (GameUserData* user = profile()) user->manageFriend("delete", {uid});
}
