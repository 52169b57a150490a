/*
 * Turns stored user data into the hub's top bar and lets passing time add stamina points. init
 * builds the nodes once through buildBar, which first credits points due since the saved due time
 * and then starts the countdown; when that runs out, timeEndCallBack adds a point, saves a new due
 * time and starts it again. Stamina lives in the user data and must be written there before
 * setCurrentTili, because the display methods read it back to choose between the full and the
 * filling look. A refill goes from purchaseTili through a confirmation to purchaseCallBack, which
 * charges diamonds. The mask moves on only while tick is called.
 */
#include "home/MainSceneUI.h"

#include <algorithm>
#include <cstdio>

#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/RoleModel.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqCountDown.h"
#include "Base/ZelqData.h"
#include "Base/ZelqSprite.h"
#include "Base/Button.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {

const char* const kSheet = "ui/main/tili.plist";
const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
// Size of the bar while stamina is below full and the countdown is shown; when full,
// resetTileDisplay goes back to m_fullBarSize.
const engine::Size kShortBar(285, 69);
// Room kept between the end of the name and the right edge of its plate.
constexpr float kNameMargin = 8;
const int kShopDialog = 30003;
const int kRechargeDialog = 30006;
const int kReNameDlg = 40004;
const int kMessageBox = 20006;
// Five frames at 0.19 s give a mask cycle of at least 0.95 s; tick starts again from zero after
// each change, so real cycles run slightly longer.
const float kMaskFrameTime = 0.19f;
const int kMaskFrames = 5;

std::string frameName(const char* format, int i) {
    char name[64];
    std::snprintf(name, sizeof(name), format, i);
    return name;
}

// The icon's frames once after a 1.5 s pause, for ever.
void blink(engine::Sprite* icon, const char* format, int last) {
    engine::Animation* animation = Tools::animationOfFrames(format, 1, last, 0.15f);
    // Without frames there is nothing to play, so the icon keeps its still picture and no endless
    // action is started.
    if (animation->getFrameCount() == 0) return;
    icon->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(1.5f), engine::Animate::create(animation))));
}

// The dialog is hung on the scene that is current at the time of the call, not on the bar. A
// param1 of -1 stands for no parameter given; the shop passes 0, which is a real value.
void openDialog(int id, int param1 = -1) {
    EventData* data = EventData::create();
    data->m_dialogId = id;
    data->m_param1 = param1;
    data->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(data);
}

// May be null, so callers check it or go through strength(), which then reports 0.
GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

}  // namespace

// Gives back what init and initiliAnimate took: the observers, the two retained objects and the
// sprite sheet. The null checks matter when init failed before the glow was made.
MainSceneUI::~MainSceneUI() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (m_glow) {
        m_glow->stopAllActions();
        m_glow->release();
    }
    if (m_glowAnimation) m_glowAnimation->release();
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

bool MainSceneUI::init() {
    if (!engine::Layer::init()) return false;
    setContentSize(engine::Size(1280, 720));
    // The sheet goes in before buildBar, which makes its sprites by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // These three stay registered until the destructor, so name and role changes reach the bar
    // even while it is off the stage. The stamina and money messages are heard only between
    // onEnter and onExit.
    center->addObserver(this, &MainSceneUI::dealLevelChange, "41011");
    center->addObserver(this, &MainSceneUI::dealNameChange, "1007");
    center->addObserver(this, &MainSceneUI::dealRoleChange, "CHANGE_ROLE_EVENT");
    buildBar();
    return true;
}

void MainSceneUI::onEnter() {
    engine::Layer::onEnter();
    observeStage(true);
}

void MainSceneUI::onExit() {
    observeStage(false);
    engine::Layer::onExit();
}

void MainSceneUI::observeStage(bool on) {
    // A repeated call with the same value does nothing, so a handler cannot be registered twice
    // and the removal matches the adding.
    if (on == m_observingStage) return;
    m_observingStage = on;
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    if (on) {
        center->addObserver(this, &MainSceneUI::onPurchaseTili, "PURCHASE_TILI");
        center->addObserver(this, &MainSceneUI::onTiliUpdate, "TILI_UPDATE");
        center->addObserver(this, &MainSceneUI::onMoneyChanged, "41012");
        center->addObserver(this, &MainSceneUI::onStartCountDown, "START_TILI_COUNTDOWN");
    } else {
        // Removed by name rather than all at once, because the observers from init must survive
        // leaving the stage. A name added above has to be listed here too.
        for (const char* name : {"PURCHASE_TILI", "TILI_UPDATE", "41012", "START_TILI_COUNTDOWN"})
            center->removeObserver(this, name);
    }
}

int MainSceneUI::strength() const {
    GameUserData* user = profile();
    return user ? user->m_strength : 0;
}

// Order matters here: nodes come first, then the time catch-up, which may raise stamina, then the
// mask and glow, and last setCurrentTili, which corrects the count and the layout set up
// provisionally on the way.
void MainSceneUI::buildBar() {
    GameUserData* user = profile();
    Tools* tools = Tools::getInstance();

    m_head = tools->getCurrentHeadSprite();
    // An empty sprite takes the place of a missing head, so that dealRoleChange still finds a
    // sprite under TAG_HEAD to put a picture on.
    if (!m_head) m_head = engine::Sprite::create();
    m_head->setAnchorPoint(kCentre);
    m_head->setScale(1.05f);
    m_head->setPosition(engine::Vec2(49, 1));
    addChild(m_head, 2, TAG_HEAD);

    engine::Sprite* plate = Tools::spriteOfFrame("ui_gonggong_zhukuang_1_new.png");
    plate->setAnchorPoint(kCentre);
    plate->setPosition(engine::Vec2(145, 0));
    addChild(plate, 2);
    m_nameLabel = engine::Label::createWithTTF("", "fonts/blackfont.ttf", 26);
    m_nameLabel->setColor(engine::Color3B::WHITE);
    m_nameLabel->enableOutline(engine::Color4B(20, 20, 20, 255), 1);
    m_nameLabel->setAnchorPoint(kLeftMiddle);
    m_nameLabel->setPosition(engine::Vec2(100, 58));
    plate->addChild(m_nameLabel, 3);
    // Called after the label was added to the plate, since showName measures the room from the
    // label's parent.
    showName(user ? user->m_roleName : "");

    m_bar = Tools::nineSliceOfFrame("ui_gonggong_zhukuang_2.png");
    m_bar->setAnchorPoint(kLeftMiddle);
    m_bar->setPosition(engine::Vec2(290, 8));
    // Taken before anything resizes the bar; resetTileDisplay needs this natural size to restore
    // the full look.
    m_fullBarSize = m_bar->getContentSize();
    addChild(m_bar, 2, TAG_BAR);
    const float barY = m_bar->getPositionY();

    Button* plus = Button::create("ui_gonggong_+.png");
    plus->setAnchorPoint(kCentre);
    plus->setPosition(engine::Vec2(432, barY));
    plus->setOnClicked([this]() { onPlusClicked(); });
    addChild(plus, 10, TAG_PLUS);
    m_plus = plus;

    m_count = engine::Label::createWithBMFont("fonts/yellowFont.fnt", std::to_string(strength()));
    m_count->setScale(0.67f);
    m_count->setAnchorPoint(kLeftMiddle);
    m_count->setPosition(engine::Vec2(360, barY + 6));
    addChild(m_count, 5, TAG_COUNT);

    const float plateY = plate->getPositionY();
    struct Box {
        const char* frame;
        float x;
        const char* icon;
        float iconScale;
        engine::Vec2 iconOffset;  // x, and y below half the box height
        const char* iconFormat;
        int iconFrames;
        engine::Label** label;
        int value;
        void (MainSceneUI::*click)();
    };
    // One row for each money box, so gold and diamonds share the loop below. The label member is
    // passed by address and filled in there, which lets onMoneyChanged reach the label later.
    const Box boxes[] = {
        {"ui_gonggong_zhukuang_3.png", 918, "gold1.png", 0.53f, engine::Vec2(-84, 34), "gold%d.png", 8, &m_goldLabel,
         user ? user->m_gold : 0, &MainSceneUI::onGoldClicked},
        {"ui_gonggong_zhukuang_4.png", 1155, "diamod1.png", 0.57f, engine::Vec2(-89, 31), "diamod%d.png", 6,
         &m_diamondLabel, user ? user->m_diamond : 0, &MainSceneUI::onDiamondClicked},
    };
    for (const Box& item : boxes) {
        ZelqSprite* frame = ZelqSprite::createScale9Sprite(item.frame, false);
        const engine::Size size = frame->getContentSize();
        // Left middle at (x, plate y + 10); the box node is centred on its picture.
        frame->setPosition(engine::Vec2(item.x + size.width / 2, plateY + 10));
        // The handler is copied into a local and captured by value, because the table is gone once
        // buildBar returns while clicks come much later.
        void (MainSceneUI::*click)() = item.click;
        frame->setOnClickListener([this, click]() { (this->*click)(); });
        addChild(frame, 10);

        engine::Sprite* icon = Tools::spriteOfFrame(item.icon);
        icon->setScale(item.iconScale);
        icon->setAnchorPoint(kCentre);
        // The vertical offset is taken off half the height: in a box 80 high, the gold icon with
        // offset 34 sits at y = 40 - 34 = 6.
        icon->setPosition(engine::Vec2(item.iconOffset.x, size.height / 2 - item.iconOffset.y));
        frame->addChild(icon);
        blink(icon, item.iconFormat, item.iconFrames);

        engine::Label* label = engine::Label::createWithBMFont("fonts/bonenum.fnt", std::to_string(item.value));
        label->setScale(0.57f);
        label->setAnchorPoint(kCentre);
        label->setPosition(engine::Vec2(-100, -29) + engine::Vec2(size.width / 2, size.height / 2));
        frame->addChild(label);
        *item.label = label;
    }

    // The countdown to the next point.
    m_countDown = ZelqCountDown::create();
    m_countDown->setPosition(engine::Vec2(460, barY));
    addChild(m_countDown, 5, TAG_COUNTDOWN);
    // Not added as a child here; it is handed to the countdown below, and its position is
    // therefore zero.
    m_countLabel = engine::Label::createWithBMFont("fonts/bonenum.fnt", "00:00");
    m_countLabel->setScale(0.57f);
    m_countLabel->setAnchorPoint(kLeftMiddle);
    m_countLabel->setPosition(engine::Vec2::ZERO);

    ZelqData* data = ZelqData::getInstance();
    // Both times are widened to signed 64 bits before subtracting, so a due time in the past gives
    // a negative number rather than a huge unsigned one: due 1000 and now 1700 give -700.
    const long long due = static_cast<long long>(data->getTiliTime());
    int left = manageTiliTime(due - static_cast<long long>(engine::Clock::unixTime()));
    left = std::min(left, static_cast<int>(data->getTiliDuration()));
    // Stamina is read again at this point because manageTiliTime may just have filled it, and a
    // full bar has nothing to count down to.
    if (strength() >= MAX_TILI) left = 0;
    // A real division: the hours mode takes hours, and a whole-number division would give 0.
    m_countDown->setZelqCountDown(ZelqCountDown::MODE_HOURS, static_cast<float>(left) / 3600.0f, m_countLabel,
                                  false);
    m_countDown->setEndCallBack(&MainSceneUI::timeEndCallBack, this);
    // The minute callback holds a weak reference, so a call that comes after the bar is gone does
    // nothing.
    engine::WeakRef<MainSceneUI> self(this);
    m_countDown->setMinEndCallBack([self](int minutes) {
        if (MainSceneUI* bar = self.get()) bar->minCallback(minutes);
    });

    // Has to come before setCurrentTili: checkTiliState skips a missing mask or glow, and the glow
    // would then stay visible even with stamina below full.
    initiliAnimate();
    setCurrentTili(strength());
}

int MainSceneUI::manageTiliTime(long long d) {
    ZelqData* data = ZelqData::getInstance();
    const long long period = data->getTiliDuration();
    // A due time further off than one period, as after the device clock was set back, counts as
    // one period: 5000 s with a period of 300 gives 300.
    if (d > 0) return static_cast<int>(std::min(d, period));
    const long long elapsed = -d;
    // The period is a divisor here and must not be zero.
    const long long points = elapsed / period;
    GameUserData* user = profile();
    if (points > 0 && user && user->m_strength < MAX_TILI) {
        // The sum is made in 64 bits and capped before it is narrowed, so a very long absence
        // cannot overflow: 4 points plus 1000 more gives 5.
        const long long stamina = std::min<long long>(static_cast<long long>(user->m_strength) + points, MAX_TILI);
        user->setStrength(static_cast<int>(stamina));
    }
    // The remainder runs from 0 to period - 1, so the result lies between 1 and a whole period and
    // is never 0. With 700 s elapsed and a period of 300 it is 300 - 100 = 200.
    const long long left = period - elapsed % period;
    // The points counted here are spent from the due time, so a second build of the bar (the
    // hub entered again) does not count the same absence twice.
    if (points > 0) data->setTiliTime(static_cast<unsigned>(engine::Clock::unixTime() + left));
    return static_cast<int>(left);
}

void MainSceneUI::timeEndCallBack() {
    GameUserData* user = profile();
    // Stamina may have been filled by other means while the clock ran; then no point is added.
    if (!user || user->m_strength >= MAX_TILI) return;
    user->setStrength(user->m_strength + 1);
    setCurrentTili(user->m_strength);
    if (user->m_strength < MAX_TILI) {
        ZelqData* data = ZelqData::getInstance();
        // The next due time is saved as an absolute time, so a bar built later can work out what
        // came due in between. Going from 4 to 5 takes the other branch and stops the clock
        // instead.
        data->setTiliTime(static_cast<unsigned>(engine::Clock::unixTime() + data->getTiliDuration()));
        startTiliCountDown();
    } else if (m_countDown) {
        m_countDown->stopCountDown();
    }
}

void MainSceneUI::startTiliCountDown() {
    if (!m_countDown || getChildByTag(TAG_COUNTDOWN) != m_countDown) return;
    const int stored = ZelqData::getInstance()->getNativeInteger(StoreKey::COUNTTIME, StoreKey::DEFAULT_COUNTTIME);
    // A stored value from 1 to 299 is taken as the seconds to run, so 120 starts at 120; anything
    // else, such as 0 or 300, starts a whole period.
    const int seconds = stored >= 1 && stored <= 299 ? stored : static_cast<int>(ZelqData::getInstance()->getTiliDuration());
    // Seconds are passed here, unlike the hours that buildBar gives to setZelqCountDown.
    m_countDown->restartCountDown(static_cast<float>(seconds));
}

void MainSceneUI::minCallback(int minutes) {
    if (strength() >= MAX_TILI || !m_mask) return;
    const float height = m_mask->getContentSize().height;
    // The mask slides off the fill as the minutes drop: 15 puts it at 0, 3 at 0.8 of its height
    // and 0 at the whole height, the same place checkTiliState uses for full stamina.
    m_mask->setPosition(engine::Vec2(0, (15.0f - static_cast<float>(minutes)) / 15.0f * height));
}

// Changes the display and not the stored stamina. The number shown is n, but the layout follows
// the user data, so callers store the new value first.
void MainSceneUI::setCurrentTili(int n) {
    if (m_count) m_count->setString(std::to_string(n));
    resetTileDisplay();
}

void MainSceneUI::checkTiliState() {
    const bool full = strength() >= MAX_TILI;
    if (full) {
        if (m_mask) m_mask->setPosition(engine::Vec2(0, m_mask->getContentSize().height));
        // Stops tick from changing mask frames; the last frame stays on the mask, which is now
        // moved clear of the fill.
        m_maskAnimating = false;
        if (m_glow) {
            m_glow->setVisible(true);
            // This runs on every display update, so the glow is started only when nothing plays on
            // it; otherwise endless actions would pile up on the sprite.
            if (m_glow->getNumberOfRunningActions() == 0 && m_glowAnimation && m_glowAnimation->getFrameCount() > 0)
                m_glow->runAction(engine::RepeatForever::create(engine::Animate::create(m_glowAnimation)));
        }
    } else {
        if (m_glow) {
            // Stopping the action as well as hiding the glow brings the running count to zero,
            // which is what lets the next full state start it again.
            m_glow->stopAllActions();
            m_glow->setVisible(false);
        }
        m_maskAnimating = true;
    }
}

void MainSceneUI::resetTileDisplay() {
    checkTiliState();
    const bool full = strength() >= MAX_TILI;
    if (full) {
        if (m_count) m_count->setPositionX(367);
        if (m_plus) m_plus->setPositionX(432);
        if (m_bar) m_bar->setPreferredSize(m_fullBarSize);
        if (m_countDown) m_countDown->setVisible(false);
    } else {
        // Moving the plus from 432 to 540 makes room for the countdown, which starts at 460.
        if (m_plus) m_plus->setPositionX(540);
        if (m_bar) m_bar->setPreferredSize(kShortBar);
        if (m_count) m_count->setPositionX(360);
        if (m_countDown) m_countDown->setVisible(true);
    }
}

void MainSceneUI::initiliAnimate() {
    m_mask = Tools::spriteOfFrame("zhezhao0.png");
    m_mask->setPosition(engine::Vec2::ZERO);
    // The mask is the stencil and not a child, so moving or changing it alters what shows.
    // Inverted, the node draws the fill where the mask does not cover it.
    m_fill = engine::ClippingNode::create(m_mask);
    m_fill->setInverted(true);
    m_fill->setAlphaThreshold(0.5f);
    m_fill->setPosition(engine::Vec2(317, 9));
    m_fill->addChild(Tools::spriteOfFrame("ui_gonggong_tiliwu.png"), -1);
    addChild(m_fill, 1000);

    m_glow = Tools::spriteOfFrame("tilihuxi0.png");
    m_glow->retain();
    m_glow->setPosition(engine::Vec2(317, 9));
    addChild(m_glow, 1001);
    m_glowAnimation = Tools::animationOfFrames("tilihuxi%d.png", 0, 4, 0.1f);
    // While stamina is below full no action holds the animation, so this retain keeps it alive
    // until checkTiliState needs it. The destructor releases it.
    m_glowAnimation->retain();
}

void MainSceneUI::tick(float dt) {
    if (!m_maskAnimating || !m_mask) return;
    m_maskTime += dt;
    // At 60 frames a second the limit is passed on the twelfth call, at 0.2 s. A long dt still
    // moves on by one frame, since the time is reset rather than reduced.
    if (m_maskTime <= kMaskFrameTime) return;
    m_mask->setSpriteFrame(frameName("zhezhao%d.png", m_maskIndex));
    // Wraps after the last picture: 0, 1, 2, 3, 4, then 0 again.
    m_maskIndex = (m_maskIndex + 1) % kMaskFrames;
    m_maskTime = 0.0f;
}

void MainSceneUI::purchaseTili(int kind) {
    ZelqData* data = ZelqData::getInstance();
    if (kind == 1) {
        data->showUITips(data->getLanguageText("tilipurchasesuccess"), ZelqData::TIP_TEXT);
        return;
    }
    if (kind != 0) return;
    const int stamina = strength();
    if (stamina >= MAX_TILI) {
        data->showUITips("ui_gonggong_fuchuang_jinglichongpei.png");
        return;
    }
    // The price depends on the stamina left. Nothing is charged here; purchaseCallBack is handed
    // over to do that.
    data->showPaySecondCon(ZelqData::getTiliRefillPrice(stamina), &MainSceneUI::purchaseCallBack, this, "erciqueren");
}

void MainSceneUI::purchaseCallBack() {
    GameUserData* user = profile();
    if (!user) return;
    ZelqData* data = ZelqData::getInstance();
    // Worked out before setStrength below, because the price follows from the stamina and filling
    // it first would change the charge.
    const int price = ZelqData::getTiliRefillPrice(user->m_strength);
    if (user->m_diamond < price) {
        EventData* request = EventData::create();
        request->m_dialogId = kMessageBox;
        request->m_showType = 1;
        request->m_parent = SceneManager::getInstance()->m_curScene;
        auto* box = dynamic_cast<CommonDialog*>(DialogManager::getInstance()->createDialog(request));
        // No dialog, or one of another type, ends the attempt with diamonds and stamina untouched.
        if (!box) return;
        box->setBGContentSize(engine::Size(670, 320));
        box->setContentColor(engine::Color3B(52, 47, 39));
        box->setContentPos(engine::Vec2(440, 90));
        box->setContent(data->getLanguageText("payTips"));
        box->setButtonColorAndText(CommonDialog::COLOR_GREEN,
                                   engine::Sprite::createWithSpriteFrameName("ui_wenzi_qianwangchongzhi.png"),
                                   CommonDialog::POS_OK, true);
        // OK leads to the recharge dialog; the refill is not tried again from there.
        box->setOKCallBack(&MainSceneUI::openRecharge, this);
        return;
    }
    if (price > 0) user->addDiamond(-price, "Mian_Buy_Strength", "Mian_Buy_Strength", 0, 0);
    if (user->m_strength != MAX_TILI) user->setStrength(MAX_TILI);
    if (m_countDown) m_countDown->stopCountDown();
    // Comes after setStrength, as the layout is chosen from the stored stamina.
    setCurrentTili(MAX_TILI);
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png");
}

void MainSceneUI::onPurchaseTili(engine::Ref* object) {
    // A shortage box names the price it showed: a refill that costs something else by now (a
    // point came back meanwhile) is asked for again rather than charged unseen.
    auto* request = dynamic_cast<EventData*>(object);
    GameUserData* user = profile();
    // A missing object or a negative m_param1 names no price and goes straight to the purchase. If
    // the box named 40 and the refill now costs 30, purchaseTili asks again, or says so if stamina
    // has become full.
    if (request && request->m_param1 >= 0 && user && request->m_param1 != ZelqData::getTiliRefillPrice(user->m_strength)) {
        purchaseTili(0);
        return;
    }
    purchaseCallBack();
}

void MainSceneUI::onTiliUpdate(engine::Ref*) { setCurrentTili(strength()); }

void MainSceneUI::onMoneyChanged(engine::Ref*) {
    GameUserData* user = profile();
    if (!user) return;
    if (m_goldLabel) m_goldLabel->setString(std::to_string(user->m_gold));
    if (m_diamondLabel) m_diamondLabel->setString(std::to_string(user->m_diamond));
}

void MainSceneUI::onStartCountDown(engine::Ref*) { startTiliCountDown(); }

void MainSceneUI::dealNameChange(engine::Ref*) {
    GameUserData* user = profile();
    if (user) showName(user->m_roleName);
}

void MainSceneUI::showName(const std::string& name) {
    if (!m_nameLabel) return;
    m_nameLabel->setString(name);
    // A long name shrinks to end inside its plate rather than run out over the bar.
    const engine::Node* plate = m_nameLabel->getParent();
    // Example: on a plate 200 wide the room is 200 - 100 - 8 = 92, so a name 115 wide is scaled to
    // 0.8.
    const float room = plate->getContentSize().width - m_nameLabel->getPositionX() - kNameMargin;
    // The content size leaves out the node's own scale, so a shrink made for an earlier name does
    // not distort this measurement.
    const float width = m_nameLabel->getContentSize().width;
    m_nameLabel->setScale(room > 0 && width > room ? room / width : 1.0f);
}

void MainSceneUI::dealRoleChange(engine::Ref*) {
    auto* head = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_HEAD));
    if (!head) return;
    // RoleModel is given the stored role plus one: role 0 asks for model 1.
    RoleModel role(ZelqData::getInstance()->getCurrentRole() + 1);
    head->setSpriteFrame(role.getHeadRes());
}

// The bar shows no level; the level change needs nothing here.
void MainSceneUI::dealLevelChange(engine::Ref*) {}

void MainSceneUI::onGoldClicked() { openDialog(kShopDialog, 0); }

void MainSceneUI::onDiamondClicked() { openDialog(kRechargeDialog); }

void MainSceneUI::onPlusClicked() {
    Tools::getInstance()->playEffect("sound/55.ogg", false, 0.8f, false);
    purchaseTili(0);
}

// A method of its own because setOKCallBack takes a member function.
void MainSceneUI::openRecharge() { openDialog(kRechargeDialog); }

void MainSceneUI::changeNameDlg() { openDialog(kReNameDlg); }
