/*
 * Shows a ranking list with the player's own row below it, filled from one server reply. The
 * constructor subscribes to "1011"; each entry rebuilds the content, empties the list, shows the
 * spinner and posts "1010", and onDataBack then numbers the entries and hands them as JSON text to
 * the list and the own row. Child pointers are valid only between onEnter and onExit, which is why
 * the callbacks test them. The mascot is the exception: it is retained once and moved onto each
 * new board.
 */
#include "competition/HonorRank.h"

#include <json/json.h>

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "competition/HonorRankItem.h"
#include "competition/HonorRankList.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {

// View and cell size are shared by clearListData and onDataBack, so the empty and the filled list
// have the same geometry.
const engine::Size kListView(750, 328);
const engine::Size kListCell(716, 83);
// Written into the own row's "figureurl_qq" in place of a picture address. HonorRankItem compares
// against its own constant of the same text, so the two must change together.
const char* const kOwnHeadMark = "10086";

// Turns a left and top edge into the position of a node anchored at its centre. A node of 200 by
// 100 at left 90, top 738 gets (190, 688). The size is taken before scaling, so a scaled node does
// not land exactly on those edges.
engine::Vec2 topLeftCentred(engine::Node* node, float left, float top) {
    const engine::Size size = node->getContentSize();
    return engine::Vec2(left + size.width / 2, top - size.height / 2);
}

}  // namespace

HonorRank* HonorRank::create() { return engine::createWithInit<HonorRank>(); }

void HonorRank::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return HonorRank::create(); });
}

// Subscribed here rather than in onEnter, so the observer is in place before initUI posts the
// request. It stays until the destructor, so a reply can also arrive while the dialog has no
// content.
HonorRank::HonorRank() { engine::NotificationCenter::getInstance()->addObserver(this, &HonorRank::onDataBack, "1011"); }

// Leaves the notification centre so that it keeps no pointer to a dead dialog, and gives back the
// reference that initUI took on the mascot.
HonorRank::~HonorRank() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (m_mascot) m_mascot->release();
}

bool HonorRank::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    return true;
}

void HonorRank::onEnter() {
    BaseDialog::onEnter();
    // The content is emptied when the dialog leaves; it is built on every entry.
    addBg();
    // Runs after addBg because both add their root to the content at the same order, and the later
    // one is drawn on top.
    initUI();
}

// The pointers are cleared because their nodes go away with the content. onDataBack, clearListData
// and countdownBack check for null and then skip the drawing. m_mascot is left alone, since the
// dialog holds its own reference to it.
void HonorRank::onExit() {
    BaseDialog::onExit();
    m_holder = nullptr;
    m_board = nullptr;
    m_list = nullptr;
    m_ownItem = nullptr;
    m_countdownLabel = nullptr;
}

void HonorRank::addBg() {
    m_holder = engine::Sprite::create();
    m_content->addChild(m_holder);
    engine::NineSliceSprite* back = Tools::nineSliceOfFrame("ui_gonggong_datankuang_di_9s.png");
    back->setPreferredSize(engine::Size(1088, 610));
    back->setOpacity(191);
    back->setPosition(engine::Vec2(638, 351));
    m_holder->addChild(back);
    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    m_holder->addChild(frame);
    engine::Sprite* header = engine::Sprite::create("ui/sceneRange/ui_gonggong_datankuang_taitou.png");
    header->setPosition(topLeftCentred(header, 90, 738));
    m_holder->addChild(header);
    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    close->setPosition(topLeftCentred(close, 1142, 679));
    close->setOnClicked([this]() { onClose(); });
    m_holder->addChild(close);
}

// Builds everything above the background and starts the request. Moving the content by (10, -20)
// also moves what addBg placed, as both roots are its children.
void HonorRank::initUI() {
    m_content->setPosition(engine::Vec2(10, -20));
    m_board = engine::Sprite::create();
    m_content->addChild(m_board);

    engine::NineSliceSprite* listBack = Tools::nineSliceOfFrame("paihangbg.png");
    listBack->setPreferredSize(engine::Size(602, 360));
    listBack->setPosition(engine::Vec2(734, 413));
    m_board->addChild(listBack);
    engine::Sprite* caption = Tools::spriteOfFrame("ui_gonggong_shuomingwenzi_1.png");
    caption->setAnchorPoint(engine::Vec2::ZERO);
    caption->setPosition(engine::Vec2(434, 570));
    m_board->addChild(caption, 100);

    m_list = HonorRankList::create();
    m_list->setPosition(engine::Vec2(388, 238));
    m_board->addChild(m_list);
    // Shows an empty list until the reply arrives.
    clearListData();
    ZelqLoad* spinner = ZelqLoad::getInstance();
    // Shown before the request goes out; onDataBack hides it again.
    spinner->show();
    spinner->setPos(engine::Vec2(767, 378));
    EventData* request = EventData::create();
    request->m_param1 = 0;
    GameHttps::getInstance()->postNotification("1010", request);

    Button* rules = Button::create("ui_gonggong_zuixiaoanniu_huangse.png");
    engine::Sprite* mark = Tools::spriteOfFrame("ui_gonggong_wenhaotubiao.png");
    mark->setPosition(engine::Vec2(25, 25));
    rules->addChild(mark);
    rules->setPosition(topLeftCentred(rules, 910, 620));
    rules->setOnClicked([this]() { onShuomingClick(); });
    m_board->addChild(rules);

    engine::Sprite* clock = Tools::spriteOfFrame("ui_gonggong_jinxiandaojishi.png");
    clock->setAnchorPoint(engine::Vec2::ZERO);
    clock->setPosition(engine::Vec2(136, 522));
    m_board->addChild(clock);
    m_countdownLabel = engine::Label::createWithSystemFont("", "DroidSansFallback", 24);
    m_countdownLabel->setColor(engine::Color3B(132, 253, 57));
    m_countdownLabel->enableShadow(engine::Color4B(10, 60, 0, 255), engine::Size(2, -2));
    m_countdownLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_countdownLabel->setPosition(engine::Vec2(110, 22));
    clock->addChild(m_countdownLabel, 1, COUNTDOWN_TAG);
    // Fills the label at once instead of leaving it blank until the action first runs.
    countdownBack();
    // Each round writes the text and then waits one second. The action belongs to the label, so it
    // ends together with it. It only displays the user's m_rankCountdown and does not count it
    // down.
    m_countdownLabel->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::CallFunc::create(this, &HonorRank::countdownBack), engine::DelayTime::create(1.0f))));

    // Covers the upper and lower edge of the list, so that rows scroll out under a strip. The list
    // spans y 238 to 238 + 328 = 566; the strips start at 236 and 548. The second value of each
    // pair turns the picture upside down for the top edge, and order 100 keeps both above the
    // rows.
    for (const auto& mask : {std::make_pair(engine::Vec2(445, 236), false), std::make_pair(engine::Vec2(447, 548), true)}) {
        engine::Sprite* strip = Tools::spriteOfFrame("ui_gonggong_rongyaobangdan_zhedangtiao.png");
        strip->setScaleX(0.8f);
        strip->setAnchorPoint(engine::Vec2::ZERO);
        strip->setPosition(mask.first);
        strip->setFlippedY(mask.second);
        m_board->addChild(strip, 100);
    }

    Button* share = Button::create("ui_gonggong_zuixiaoanniu_lvse.png");
    engine::Sprite* shareIcon = Tools::spriteOfFrame("ui_gonggong_fenxiangtubiao.png");
    shareIcon->setPosition(engine::Vec2(26, 24));
    share->addChild(shareIcon);
    share->setPosition(topLeftCentred(share, 568, 225));
    share->setOnClicked([this]() { onShareClick(); });
    m_board->addChild(share);

    // Created on the first entry only. The callback holds a weak reference, so an animation event
    // that comes after the dialog has died is dropped.
    if (!m_mascot) {
        engine::WeakRef<HonorRank> self(this);
        m_mascot = ArmaturePlayer::create("npv_sdn", [self](engine::Ref* event) {
            if (HonorRank* board = self.get()) board->playCallback(event);
        });
        // This reference keeps the mascot alive when the content is emptied; the destructor
        // releases it.
        m_mascot->retain();
        // playCallback compares against these two animation names, so a change here has to be made
        // there as well.
        m_mascot->setIdleStr("sdn_zhayan");
        m_mascot->setReadyStr("sdn_diantou");
        m_mascot->setScaleX(-1.0f);
    }
    // A node can have only one parent, so it has to leave the board of an earlier entry before it
    // joins the new one.
    m_mascot->removeFromParent();
    m_mascot->setPosition(topLeftCentred(m_mascot, 50, 497));
    m_mascot->idle();
    m_board->addChild(m_mascot, 100);

    engine::NineSliceSprite* ownBack = Tools::nineSliceOfFrame("paihangbg.png");
    ownBack->setPreferredSize(engine::Size(602, 118));
    ownBack->setPosition(topLeftCentred(ownBack, 434, 202));
    m_board->addChild(ownBack);
    engine::Sprite* ownCaption = Tools::spriteOfFrame("ui_gonggong_shuomingwenzi_2.png");
    ownCaption->setPosition(topLeftCentred(ownCaption, 434, 210));
    m_board->addChild(ownCaption);
    m_ownItem = HonorRankItem::create();
    const engine::Size item = m_ownItem->getContentSize();
    // With the row's content size of 1280 by 720 this gives (640 - 228, 360 - 492) = (412, -132).
    // The negative y is intended, because the row draws its parts well above its own lower edge.
    m_ownItem->setPosition(engine::Vec2(item.width / 2 - 228, item.height / 2 - 492));
    m_board->addChild(m_ownItem);
    rules->setVisible(false);
    rules->setEnabled(false);
}

void HonorRank::clearListData() {
    if (m_list) m_list->setTableView(kListView, kListCell, {}, 0);
}

// Turns the ranking reply into rows. The spinner is hidden before any check, so an unusable reply
// does not leave it turning; without event data or a user, the rows shown before stay as they are.
void HonorRank::onDataBack(engine::Ref* object) {
    auto* data = dynamic_cast<EventData*>(object);
    ZelqLoad::getInstance()->hide();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (!data || !user) return;
    const Json::Value reply = safeJson::objectFromText(data->m_json);
    const int uid = Tools::getInstance()->stringToInt(user->m_uid);
    m_rows.clear();
    // Zero stands for "not in the list"; HonorRankItem then shows its unranked picture instead of
    // a number.
    m_ownPlace = 0;
    const Json::Value& list = safeJson::member(reply, "ranklist");
    int place = 0;
    for (const Json::Value& entry : list) {
        if (!entry.isObject()) continue;
        Json::Value row = entry;
        // The place is the position among the entries that are objects, so a skipped element uses
        // up no number: [A, 7, B] gives A place 1 and B place 2. A "rank" sent by the server is
        // overwritten.
        row["rank"] = ++place;
        if (safeJson::memberInt(row, "uid") == uid) m_ownPlace = place;
        m_rows.push_back(Tools::getInstance()->JsonToString(row));
    }
    // The own row is put together with the same keys as a list row, so that one setData can read
    // both. The score comes from the reply, the rest from the local user and the place found
    // above.
    Json::Value own(Json::objectValue);
    own["score"] = safeJson::memberInt(reply, "score");
    own["uid"] = uid;
    own["rank"] = m_ownPlace;
    own["rolename"] = user->m_roleName;
    own["age"] = user->m_age;
    own["cup"] = user->m_cup;
    own["cuplevel"] = user->m_cupLevel;
    own["figureurl_qq"] = ZelqData::getInstance()->getIsLoginbyQQ() ? kOwnHeadMark : "";
    if (m_ownItem) m_ownItem->setData(Tools::getInstance()->JsonToString(own));
    if (m_list) m_list->setTableView(kListView, kListCell, m_rows, 0);
}

// Splits seconds into days, hours, minutes and seconds, treating a negative number as zero. For
// 93784: one day leaves 7384, which is 2 hours, then 184 / 60 = 3 minutes, and 93784 % 60 = 4
// seconds. The seconds can be taken from the whole number because days and hours are multiples of
// 60.
std::string HonorRank::countdownText(int seconds) {
    const int t = seconds > 0 ? seconds : 0;
    const int d = t / 86400;
    const int r = t - 86400 * d;
    const int h = r / 3600;
    const int m = (r - 3600 * h) / 60;
    const int s = t % 60;
    return ZelqData::getInstance()->formatLanguageText("rank_time_fomat", {d, h, m, s});
}

void HonorRank::countdownBack() {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (m_countdownLabel && user) m_countdownLabel->setString(countdownText(user->m_rankCountdown));
}

// Alternates the mascot's two animations: the matching event of "sdn_diantou" returns it to idle,
// and every third matching event of "sdn_zhayan" makes it nod again. Other events are ignored.
void HonorRank::playCallback(engine::Ref* event) {
    auto* data = dynamic_cast<ArmatureEventData*>(event);
    if (!data || data->m_type != ArmatureEventData::EVENT_MOVEMENT || !m_mascot) return;
    if (data->m_movementID == "sdn_diantou" && data->m_movementType == 1) {
        m_mascot->idle();
    } else if (data->m_movementID == "sdn_zhayan" && data->m_movementType == 2) {
        // The count is raised before the test, so events one and two pass and the third resets it
        // and calls ready.
        if (++m_blinkCount > 2) {
            m_blinkCount = 0;
            m_mascot->ready();
        }
    }
}

void HonorRank::onClose() { hide(); }

// Does not share by itself; doShare is handed over as the callback.
void HonorRank::onShareClick() {
    ZelqData::getInstance()->showPaySecondConTxt(0, &HonorRank::doShare, this, "isSharetoWeixin");
}

void HonorRank::doShare() { JaveNativeInterface::getInstance()->doShare(); }

void HonorRank::onShuomingClick() { addTips(); }

void HonorRank::addTips() {
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    box->setAutoClose(true);
    box->setBGContentSize(engine::Size(980, 430));
    box->setBgPosition(engine::Vec2(0, -43));
    box->setPngContent("ui/wenzi/rongyaowenzi.png", engine::Vec2(5, 10), 0);
    // The tag 10086 serves to fetch this arrow back from the box just below, where it is mirrored.
    // It has nothing to do with the head mark of the same digits.
    box->setPngContent("ui_gonggong_tankuang1_jiantou.png", engine::Vec2(283, 227), 10086);
    if (auto* arrow = dynamic_cast<engine::Sprite*>(box->getPngContentByTag(10086))) arrow->setFlippedX(true);
    EventData* record = EventData::create();
    record->m_dialogId = 20006;
    record->m_showType = 1;
    record->m_parent = this;
    box->show(record);
}
