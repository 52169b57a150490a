/*
 * Lists the player's messages in a bubble and carries out their buttons: ignore, add a friend,
 * claim a reward. show builds the nodes and posts "1030"; the "1031" notification then makes
 * onDataBack parse the text kept in the user data into m_messages, from which the table draws its
 * cells. A handled message leaves through huLue, which drops it from the list and the user data
 * and posts "1032". Claims are also logged by message id, so that a message seen again pays
 * nothing more.
 */
#include "home/MessageDlg.h"

#include "Base/Button.h"
#include "Base/ClaimLog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/RangeTableView.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqHead.h"
#include "Base/ZelqLoad.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/widgets/TableView.h"

// Claims are looked up under this key, so changing it would hide the ones already logged and let
// their messages pay again.
const char* const MessageDlg::CLAIMS_KEY = "MESSAGE_REWARD_CLAIMS";

namespace {

const engine::Size kBubble(458, 521);
const engine::Size kListView(410, 470);
const engine::Size kCell(410, 150);
const engine::Vec2 kSpinnerAt(940, 380);
// Used as a key in the key-value store, which holds the table's text, and not opened as a path
// here.
const char* const kRewardTable = "chapterRankReward.txt";

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

Button* captionButton(const char* frame, const char* caption, const engine::Vec2& at) {
    Button* button = Button::create(frame);
    button->setSurfacePng(caption, false);
    button->setScale(0.7f, true);
    button->setPosition(at);
    return button;
}

}  // namespace

MessageDlg* MessageDlg::create() { return engine::createWithInit<MessageDlg>(); }

// Has to run before a dialog with this id is asked for, since the manager creates it through this
// function.
void MessageDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return MessageDlg::create(); });
}

MessageDlg::MessageDlg() {
    // Listening starts with the object, before show can post its request, and lasts until the
    // destructor. An answer may therefore arrive when the bubble is not there.
    engine::NotificationCenter::getInstance()->addObserver(this, &MessageDlg::onDataBack, "1031");
}

MessageDlg::~MessageDlg() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool MessageDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(true);
    return true;
}

// The pointers are cleared because a late "1031" can still reach this object; showList then finds
// no list and returns.
void MessageDlg::onExit() {
    BaseDialog::onExit();
    m_bubble = nullptr;
    m_empty = nullptr;
    m_list = nullptr;
}

void MessageDlg::show(EventData* data) {
    BaseDialog::show(data);
    if (!data) return;
    buildBubble();
    // Needs the bubble that buildBubble has just made.
    setClickBg(m_bubble);
    EventData* request = EventData::create();
    request->m_param1 = 0;
    GameHttps::getInstance()->postNotification("1030", request);
    showSpinner();
}

void MessageDlg::buildBubble() {
    m_bubble = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    m_bubble->setPreferredSize(kBubble);
    m_bubble->setAnchorPoint(engine::Vec2::ZERO);
    m_bubble->setPosition(engine::Vec2(702, 121));
    m_content->addChild(m_bubble);
    engine::Sprite* pointer = Tools::spriteOfFrame("ui_gonggong_tankuang1_jiantou_2.png");
    pointer->setPosition(engine::Vec2(466, 71));
    m_bubble->addChild(pointer);
    m_empty = engine::Sprite::create("ui/new_res/ui_gonggong_wuyoujian.png");
    m_empty->setPosition(engine::Vec2(230, 280));
    // Hidden at first, because before the answer comes it is not known whether there are messages;
    // showList decides.
    m_empty->setVisible(false);
    m_bubble->addChild(m_empty);
    m_list = RangeTableView::create();
    m_list->setPosition(engine::Vec2(30, 30));
    m_list->setTableCellCallBack(&MessageDlg::tableCellAtIndexCallBack, this);
    m_bubble->addChild(m_list);
}

void MessageDlg::showSpinner() {
    ZelqLoad* spinner = ZelqLoad::getInstance();
    spinner->show();
    spinner->setPos(kSpinnerAt);
}

void MessageDlg::onDataBack(engine::Ref*) {
    GameUserData* user = profile();
    Json::Value list;
    // No user, unreadable text or JSON that is not an array all become an empty array, so the code
    // below can count and index without further checks and the empty picture appears.
    m_messages = user && safeJson::parse(user->m_messageList, list) && list.isArray() ? list
                                                                                    : Json::Value(Json::arrayValue);
    showList();
    ZelqLoad::getInstance()->hide();
}

void MessageDlg::showList() {
    if (!m_list) return;
    const long count = static_cast<long>(m_messages.size());
    m_list->setTableView(kListView, kCell, count, 0);
    if (m_empty) m_empty->setVisible(count == 0);
}

void MessageDlg::tableCellAtIndexCallBack(engine::TableViewCell* cell, long* index) {
    // The table asks by index, and m_messages may have become shorter; an index outside it leaves
    // the cell blank.
    if (!cell || !index || *index < 0 || *index >= static_cast<long>(m_messages.size())) return;
    const Json::Value& message = m_messages[static_cast<Json::ArrayIndex>(*index)];
    // A message without a type gets -1. Types not handled below show their text without icon or
    // buttons.
    const int type = safeJson::memberInt(message, "type", -1);
    const int id = safeJson::memberInt(message, "id");
    const int from = safeJson::memberInt(message, "from_uid");
    const int place = safeJson::memberInt(message, "scenerank");

    engine::NineSliceSprite* back = Tools::nineSliceOfFrame("ui_gonggong_heidi_2.png");
    back->setPreferredSize(engine::Size(400, 112));
    back->setOpacity(128);
    // Hung from its top-right corner, so the row lies inside its cell.
    back->setAnchorPoint(engine::Vec2(1, 1));
    // With a cell of 410 by 150 the corner lies at (405, 151), so the 400 by 112 back covers x
    // from 5 to 405 and y from 39 to 151.
    back->setPosition(engine::Vec2(kCell.width / 2 + 200, kCell.height / 2 + 76));
    cell->addChild(back);
    // The buttons name the message by id: the list may change before they are tapped.
    engine::WeakRef<MessageDlg> self(this);
    // This helper and the next capture by reference, which is fine as they run only inside this
    // call. The click handlers outlive it and so copy the weak reference and the ids.
    auto ignore = [&]() {
        Button* button = captionButton("ui_gonggong_daanniu_huangse.png", "ui_wenzi_hulue.png", engine::Vec2(326, 30));
        button->setOnClicked([self, id]() {
            if (MessageDlg* dialog = self.get()) dialog->huLue(id);
        });
        back->addChild(button);
    };
    auto mailIcon = [&]() {
        engine::Sprite* icon = Tools::spriteOfFrame("ui_gonggong_xitongyoujian.png");
        icon->setPosition(engine::Vec2(50, 56));
        back->addChild(icon);
    };
    if (type == FRIEND_REQUEST) {
        ZelqHead* head = ZelqHead::create();
        head->setPosition(engine::Vec2(50, 56));
        back->addChild(head);
        engine::Sprite* frame = Tools::spriteOfFrame("ui_gonggong_touxiangkuang.png");
        frame->setPosition(engine::Vec2(50, 56));
        back->addChild(frame);
        Button* add = captionButton("ui_gonggong_daanniu_lvse.png", "ui_wenzi_tianjiata.png", engine::Vec2(170, 30));
        add->setOnClicked([self, from, id]() {
            if (MessageDlg* dialog = self.get()) dialog->addFriend(from, id);
        });
        back->addChild(add);
        ignore();
    } else if (type == 0 || type == 2) {
        mailIcon();
        ignore();
    } else if (type == RANK_REWARD) {
        mailIcon();
        Button* claim = captionButton("ui_gonggong_daanniu_lvse.png", "ui_wenzi_lingqu.png", engine::Vec2(326, 30));
        claim->setOnClicked([self, id, from, place]() {
            if (MessageDlg* dialog = self.get()) dialog->getReward(id, from, place);
        });
        back->addChild(claim);
    }
    engine::Label* text = engine::Label::createWithSystemFont(safeJson::memberText(message, "content"),
                                                             "DroidSansFallback", 20, engine::Size(310, 400));
    // Anchored at the top left, so the text keeps its upper edge and longer messages grow
    // downwards.
    text->setAnchorPoint(engine::Vec2(0, 1));
    text->setPosition(engine::Vec2(100, 110));
    text->setColor(engine::Color3B(87, 68, 23));
    back->addChild(text);
    // The dashed line separates rows, so the last one has none. Steps of 21 from 10 to 388 give 19
    // dashes.
    if (*index + 1 < static_cast<long>(m_messages.size())) {
        for (int x = 10; x <= 388; x += 21) {
            engine::Sprite* dash = Tools::spriteOfFrame("ui_gongong_xuxian.png");
            dash->setPosition(engine::Vec2(static_cast<float>(x), -20));
            back->addChild(dash);
        }
    }
}

// Copies the messages to keep into a new array instead of erasing during the loop. The row goes at
// once, without waiting for an answer to the request.
void MessageDlg::huLue(int id) {
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& message : m_messages)
        if (safeJson::memberInt(message, "id") != id) kept.append(message);
    m_messages = kept;
    // The stored text is rewritten too, because onDataBack rebuilds the list from it and would
    // otherwise bring the message back.
    if (GameUserData* user = profile()) user->m_messageList = Tools::getInstance()->JsonToString(kept);
    showList();
    EventData* request = EventData::create();
    request->m_param1 = id;
    GameHttps::getInstance()->postNotification("1032", request);
    showSpinner();
}

void MessageDlg::addFriend(int uid, int id) {
    GameUserData* user = profile();
    if (!user) return;
    int friends = 0;
    if (!user->m_friendRankLists.empty()) {
        // The reply is kept in a named local because list is a reference that may point into it.
        const Json::Value reply = safeJson::objectFromText(user->m_friendRankLists.front());
        const Json::Value& list = safeJson::member(reply, "ranklist");
        // Without a list the count stays 0 and the limit does not apply.
        if (list.isArray()) friends = static_cast<int>(list.size());
    }
    ZelqData* data = ZelqData::getInstance();
    if (friends >= MAX_FRIENDS) {
        data->showUITips(data->getLanguageText("friend_full"), ZelqData::TIP_TEXT);
        // Returning before huLue leaves the request in the list, so it can be accepted once there
        // is room.
        return;
    }
    data->showUITips("ui_gonggong_fuchuang_tianjiahaoyouchengong.png");
    user->addFriendByid(uid);
    huLue(id);
}

// Places 0 to 10 have rows of their own; 11 or -1 goes to the shared row.
int MessageDlg::rewardRow(int place) { return place >= 0 && place <= 10 ? place : OTHER_PLACES_ROW; }

bool MessageDlg::isClaimed(int id) { return ClaimLog::has(CLAIMS_KEY, id); }

void MessageDlg::markClaimed(int id) { ClaimLog::add(CLAIMS_KEY, id); }

void MessageDlg::getReward(int id, int, int place) {
    GameUserData* user = profile();
    if (!user) return;
    ZelqData* data = ZelqData::getInstance();
    // A message that came back after its claim (a later poll, a failed delete) grants nothing again.
    if (!isClaimed(id)) {
        // Logged before anything is granted, so an interruption in between can lose a reward but
        // not pay it twice.
        markClaimed(id);
        JsonReader* table =
            JsonReader::createWithString(engine::KeyValueStore::getInstance()->getStringForKey(kRewardTable));
        const Json::Value reward =
            table ? safeJson::objectFromText(table->getStringByIDAndKey(rewardRow(place), "reward")) : Json::Value();
        if (reward.isMember("gold")) user->addGold(safeJson::memberInt(reward, "gold"), "System Message");
        // setCup takes the new total while addGold takes the amount to add: 10 cups and a reward
        // of 3 make setCup(13).
        if (reward.isMember("cup")) user->setCup(user->m_cup + safeJson::memberInt(reward, "cup"));
        data->showUITips("ui_gonggong_fuchuang_lingquchenggong.png");
    }
    // Also runs for a message claimed before, so one that came back is removed and its deletion
    // requested again.
    huLue(id);
}

void MessageDlg::close() {
    // The opener's callback runs before the dialog is hidden.
    if (m_data) m_data->m_callBack1.call();
    hide();
}
