/*
 * Runs the daily login reward from its seven cards to the granted prize. init builds the layers
 * and cards first, and initData then reads the reward table into the cards and into m_rewards,
 * which is keyed by the row's id. The claim button decides by the profile's flag and by a claim
 * record stored on the device whether today's prize is still due. A due prize is marked as taken
 * before it is granted and shown. Both outcomes end in onClose, which hides the dialog and posts
 * "41010" once.
 */
#include "competition/DailyReward.h"

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/PropModel.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "competition/DailyRewardItem.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/KeyValueStore.h"

const char* const DailyReward::CLAIM_KEY = "LOGIN_REWARD_CLAIM";

namespace {

const int kPropShowDlg = 30010;
const int kCommonDialog = 20006;
// The server counts its days in China time.
const long long kLocalOffsetSeconds = 8 * 3600;

// May be null; the callers test it or fall back to a default.
GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

// The position is set without touching the anchor, and the size is the stretched size, not that of
// the picture.
engine::NineSliceSprite* nineSlice(const char* frame, const engine::Vec2& at, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    sprite->setPosition(at);
    return sprite;
}

}  // namespace

DailyReward* DailyReward::create() { return engine::createWithInit<DailyReward>(); }

void DailyReward::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return DailyReward::create(); });
}

bool DailyReward::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    // Must come before initData, which writes into m_cards by index, and these cards are made in
    // addDailyView.
    initUI();
    initData();
    return true;
}

void DailyReward::initUI() {
    m_content->setPosition(engine::Vec2(10, -20));
    m_bgLayer = engine::Layer::create();
    m_panelLayer = engine::Layer::create();
    m_cardLayer = engine::Layer::create();
    // The layers share one z order, so the order of adding decides what covers what: background,
    // then panel, then cards and claim button.
    m_content->addChild(m_bgLayer);
    m_content->addChild(m_panelLayer);
    m_content->addChild(m_cardLayer);
    addBg();
    addDailyView();
    // Added after the cards but still drawn behind them, because it goes into the panel layer.
    m_panelLayer->addChild(
        nineSlice("ui_gonggong_candankuang1_9s.png", engine::Vec2(640, 350), engine::Size(1012, 413)));
    engine::Sprite* title = Tools::spriteOfFrame("ui_wenzi_jiangli.png");
    const engine::Size size = title->getContentSize();
    // The numbers name the top left corner, here (580, 685), and half the picture's size turns it
    // into the centre. A title of 120 x 50 would be centred at (640, 660). The close and claim
    // buttons are placed the same way.
    title->setPosition(engine::Vec2(580 + size.width / 2, 685 - size.height / 2));
    m_panelLayer->addChild(title);
}

void DailyReward::addBg() {
    m_bgLayer->addChild(
        nineSlice("ui_gonggong_datankuang_di_9s.png", engine::Vec2(638, 351), engine::Size(1088, 610)));
    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    m_bgLayer->addChild(frame);
    // The claim is the only way out: the close button is shown but never reacts.
    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size size = close->getContentSize();
    close->setPosition(engine::Vec2(1142 + size.width / 2, 679 - size.height / 2));
    // No click handler is set either, so closing runs through onRewardGetClick alone.
    close->setEnabled(false);
    m_bgLayer->addChild(close);
}

void DailyReward::addDailyView() {
    // The vector only points at cards that m_cardLayer owns, so clearing it frees nothing.
    m_cards.clear();
    for (int i = 0; i < CARD_COUNT; ++i) {
        DailyRewardItem* card = DailyRewardItem::create();
        // Four cards on the upper row at x 205, 453, 701 and 949, and three on the lower at x 325,
        // 573 and 821; for i = 4 that is 248 * 4 - 667 = 325.
        card->setPosition(i < 4 ? engine::Vec2(205 + 248 * i, 470) : engine::Vec2(248 * i - 667, 280));
        // The starting state of each card. It stays when there is no profile, since setDailyData
        // then returns early.
        card->setState(DailyRewardItem::STATE_LATER);
        m_cardLayer->addChild(card);
        m_cards.push_back(card);
    }
    m_claimButton = Button::create("ui_gonggong_daanniu_lvse.png");
    const engine::Size size = m_claimButton->getContentSize();
    m_claimButton->setPosition(engine::Vec2(540 + size.width / 2, 140 - size.height / 2));
    engine::Sprite* caption = Tools::spriteOfFrame("ui_wenzi_lingqujiangli.png");
    caption->setPosition(engine::Vec2(90, 35));
    m_claimButton->addChild(caption);
    m_claimButton->setOnClicked([this]() { onRewardGetClick(); });
    m_cardLayer->addChild(m_claimButton);
}

void DailyReward::initData() {
    ZelqData* data = ZelqData::getInstance();
    // Without a table the row count is 0: the cards keep their empty look, m_rewards stays empty,
    // and a claim finds no prize to grant.
    JsonReader* table = data->m_gameConfigs ? data->m_gameConfigs->m_loginReward : nullptr;
    const int rows = table ? table->getRowCount() : 0;
    // Rows beyond the seventh have no card.
    for (int i = 0; i < rows && i < CARD_COUNT; ++i) {
        // Table rows are asked for from 1 while the cards count from 0, so card 0 shows row 1 and
        // card 6 shows row 7.
        const int id = table->getIntByIDAndKey(i + 1, "id");
        Json::Value record(Json::objectValue);
        record["id"] = id;
        record["propId"] = table->getIntByIDAndKey(i + 1, "propId");
        record["num"] = table->getIntByIDAndKey(i + 1, "num");
        // The card takes its row as text and parses it again, so the record is turned into a
        // string here.
        m_cards[i]->setData(Tools::getInstance()->JsonToString(record));
        // Stored under the row's own id. onRewardGetClick looks the prize up by the login day, so
        // the ids in the table have to be the day numbers.
        m_rewards[std::to_string(id)] = record;
    }
    // Last, so the cards already hold their data when the states are set from the profile's day.
    setDailyData();
}

int DailyReward::cardState(int card, int day, bool taken) {
    // Login day 3, not yet taken: cards 0 and 1 are claimed, card 2 is today's, cards 3 to 6 come
    // later. Once taken, card 2 turns to claimed as well. From day 8 on all seven are claimed, and
    // on day 0 all are still to come.
    if (card < day - 1) return DailyRewardItem::STATE_CLAIMED;
    if (card == day - 1) return taken ? DailyRewardItem::STATE_CLAIMED : DailyRewardItem::STATE_TODAY;
    return DailyRewardItem::STATE_LATER;
}

void DailyReward::setDailyData() {
    GameUserData* user = profile();
    // Also runs right after a claim, to turn today's card over to the claimed look.
    if (!user) return;
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setState(cardState(static_cast<int>(i), user->m_dayNum, user->m_isAward));
}

long long DailyReward::serverDay() {
    GameUserData* user = profile();
    const long long seconds = user ? user->m_serverSeconds : 0;
    // Whole days since the epoch, shifted by 28800 seconds before dividing. With a clock of 57600
    // the result is 86400 / 86400 = 1, and one second earlier it is still 0. Without a profile the
    // seconds are 0 and so is the day.
    return (seconds + kLocalOffsetSeconds) / 86400;
}

bool DailyReward::claimedToday() {
    GameUserData* user = profile();
    Json::Value claim;
    // A missing or unreadable record counts as not claimed.
    if (!user || !safeJson::parse(engine::KeyValueStore::getInstance()->getStringForKey(CLAIM_KEY), claim))
        return false;
    // Both the player and the day must match, so a record left by another account, or from
    // yesterday, does not block today's claim. A record without a day reads as -1, which no day
    // from a clock at or after the epoch equals.
    return safeJson::memberText(claim, "uid") == user->m_uid &&
           static_cast<long long>(safeJson::toDouble(safeJson::member(claim, "day"), -1)) == serverDay();
}

void DailyReward::onRewardGetClick() {
    GameUserData* user = profile();
    // m_closed stops a second tap on the button while the dialog is on its way out.
    if (!user || m_closed) return;
    if (user->m_isAward || claimedToday()) {
        // Taken already, here or in an earlier session whose report the server never got.
        if (!user->m_isAward) user->setHasGetReward(true);
        addKuang(1);
        onClose();
        return;
    }
    Tools::getInstance()->playEffect("sound/56.ogg", false, 0.8f);
    Json::Value claim(Json::objectValue);
    claim["uid"] = user->m_uid;
    claim["day"] = static_cast<Json::Int64>(serverDay());
    // The claim is stored and the flag set before anything is granted. If the game stops in
    // between, the next try finds the record and does not grant the prize again.
    ZelqData::getInstance()->setNativeString(CLAIM_KEY, Tools::getInstance()->JsonToString(claim));
    user->setHasGetReward(true);
    setDailyData();

    // The key is the login day as text, so day 3 looks up "3". A day without a table row gives no
    // object and ends in the warning below.
    const Json::Value& reward = safeJson::member(m_rewards, std::to_string(user->m_dayNum).c_str());
    if (reward.isObject()) {
        const int propId = safeJson::memberInt(reward, "propId");
        const int num = safeJson::memberInt(reward, "num");
        const int type = PropModel(propId).type();
        // The prize's type picks the balance: type 1 goes to the diamonds, type 2 to the gold.
        if (type == 1) user->addDiamond(num, "Daily_Reward", "Daily_Reward", propId, 1);
        else if (type == 2) user->addGold(num, "Daily Reward");
        EventData* show = EventData::create();
        show->m_dialogId = kPropShowDlg;
        show->m_showType = 1;
        show->m_param2 = 0;
        Json::Value prop(Json::objectValue);
        prop["prop"]["id"] = propId;
        prop["prop"]["num"] = num;
        show->m_json = Tools::getInstance()->JsonToString(prop);
        // The prize dialog hangs on the scene and not on this dialog, so it stays when onClose
        // hides this one a moment later.
        show->m_parent = SceneManager::getInstance()->m_curScene;
        DialogManager::getInstance()->createDialog(show);
    } else {
        ELOG_WARN("reward", "no login reward for day %d; nothing granted", user->m_dayNum);
    }
    onClose();
}

void DailyReward::onClose() {
    if (m_closed) return;
    m_closed = true;
    // Keeps the object alive through hide, because the notification below still hands out this
    // pointer.
    engine::RefPtr<DailyReward> keep(this);
    hide();
    // Sent after hiding, and only once thanks to m_closed, so the listeners do not move on twice
    // for one dialog.
    engine::NotificationCenter::getInstance()->postNotification("41010", this);
}

void DailyReward::addKuang(int kind) {
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    ZelqData* data = ZelqData::getInstance();
    box->setBGContentSize(engine::Size(520, 250));
    box->setButtonColorAndText(1, nullptr, 3, true);
    box->setContentFontSize(32);
    box->setContentColor(engine::Color3B(94, 72, 8));
    // Kind 1 is the notice that the reward was already taken, the one onRewardGetClick asks for.
    if (kind == 1) {
        box->setContentPos(engine::Vec2(400, 15));
        box->setContent(data->getLanguageText("reward_has_get"));
    } else {
        const Json::Value& today = safeJson::member(m_rewards, std::to_string(profile() ? profile()->m_dayNum : 0).c_str());
        box->setContentPos(engine::Vec2(370, 15));
        box->setContent(data->formatLanguageText("reward_get_sucess", {safeJson::memberInt(today, "gold")}));
    }
    EventData* record = EventData::create();
    record->m_dialogId = kCommonDialog;
    record->m_showType = 1;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    // The box is shown directly instead of through DialogManager::createDialog, because its size,
    // text and button were set on this very object.
    box->show(record);
}
