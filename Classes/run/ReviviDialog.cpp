/*
 * Offers a revive for diamonds while a bar counts down, and reports the outcome through the
 * callbacks of the opener's record. init builds the button and schedules startCountdown, which
 * creates the bar and lets runBar drain it. A press goes to sure and m_callBack2; an empty bar or
 * the "410019" notification goes to removeReviviBtn and m_callBack1. m_answered lets only one of
 * these end the offer. While a payment is pending, m_holdCountdown covers the time before the bar
 * exists and m_pausedPercent the time after.
 */
#include "run/ReviviDialog.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {

const engine::Vec2 kCentre(640, 380);
const char* const kReviveFrame = "ui_gonggong_youxiing_fuhuo.png";
// Must list the same names as onEnter, because onExit unregisters from this list.
const char* const kObserved[] = {"410019", "410020", "410021", "410022"};

// A sprite at the centre turning or pulsing for ever; a missing picture leaves an empty sprite.
engine::Sprite* addHalo(engine::Node* content, const char* file, float scale, int z) {
    engine::Sprite* halo = engine::Sprite::create(file);
    halo->setScale(scale);
    halo->setPosition(kCentre);
    content->addChild(halo, z);
    return halo;
}

}  // namespace

ReviviDialog* ReviviDialog::create() { return engine::createWithInit<ReviviDialog>(); }

void ReviviDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return ReviviDialog::create(); });
}

ReviviDialog::~ReviviDialog() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool ReviviDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kReviveFrame)) {
        ELOG_WARN("dialog", "revive button picture %s missing; no revive offer", kReviveFrame);
        return false;
    }
    m_reviveButton = Button::create(kReviveFrame);
    if (!m_reviveButton) return false;
    m_reviveButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_reviveButton->setPosition(engine::Vec2(640, 360));
    // The button is our grandchild, so it never outlives this dialog.
    m_reviveButton->setOnClicked([this]() { sure(); });
    m_content->addChild(m_reviveButton, 5);
    // The first move rises from y 360 to 395; after that the button bobs between 380 and 395.
    m_reviveButton->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(1.2f, kCentre + engine::Vec2(0, 15)),
                                 engine::MoveTo::create(1.2f, kCentre))));

    addHalo(m_content, "dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png", 1.25f, 1)
        ->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360)));
    addHalo(m_content, "dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png", 1.3f, 2)
        ->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.5f, 360)));
    addHalo(m_content, "dialog/ui_gonggong_youxiing_fuhuoguangquan_3.png", 1.25f, 3)
        ->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(1.35f, 1.35f), engine::ScaleTo::create(1.2f, 1.2f))));

    // On the dialog itself, so removing the dialog drops it.
    engine::WeakRef<ReviviDialog> self(this);
    // The action belongs to the dialog, so a strong reference in its callback would form a cycle
    // and keep the dialog alive.
    runAction(engine::Sequence::create(engine::DelayTime::create(COUNTDOWN_DELAY), engine::CallFunc::create([self]() {
                                           if (ReviviDialog* dialog = self.get()) dialog->startCountdown();
                                       })));
    return true;
}

void ReviviDialog::startCountdown() {
    // The player may have accepted during the delay, or the dialog may have been taken off its
    // parent; no bar is built then.
    if (m_answered || !getParent()) return;
    engine::Sprite* glow = Tools::spriteOfFrame("ui_gonggong_youxiing_fuhuoguanghuan.png");
    glow->setPosition(engine::Vec2(640, 460));
    m_content->addChild(glow, 6);
    glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(1.2f, engine::Vec2(640, 475)), engine::MoveTo::create(1.2f, engine::Vec2(640, 460)))));

    engine::Sprite* base = Tools::spriteOfFrame("ui_gonggong_youxiing_fuhuoditiao.png");
    base->setPosition(engine::Vec2(640, 260));
    m_content->addChild(base, 1);

    m_countdownBar = engine::ProgressTimer::create(Tools::spriteOfFrame("ui_gonggong_youxiing_fuhuoshangtiao.png"));
    m_countdownBar->setType(engine::ProgressTimer::Type::Bar);
    // The midpoint on the left edge and a change rate in x only make the bar shrink towards the
    // left at full height.
    m_countdownBar->setMidpoint(engine::Vec2(0, 0.5f));
    m_countdownBar->setBarChangeRate(engine::Vec2(1, 0));
    m_countdownBar->setPosition(base->getPosition());
    m_countdownBar->setPercentage(100);
    m_content->addChild(m_countdownBar, 8);
    if (m_holdCountdown) {
        // A pay prompt opened before the count began: the bar waits full, as if paused there.
        m_pausedPercent = 100.0f;
        return;
    }
    runBar(100, COUNTDOWN_SECONDS);
}

// Starts a count from the given percentage down to 0 over the given seconds; reaching 0 counts as
// a refusal. Both the first start and each resume come through here.
void ReviviDialog::runBar(float percent, float seconds) {
    if (!m_countdownBar) return;
    // A count still running would otherwise go on beside the new one and end the offer early.
    m_countdownBar->stopAllActions();
    m_countdownBar->setPercentage(percent);
    engine::WeakRef<ReviviDialog> self(this);
    engine::Action* count = engine::Sequence::create(engine::ProgressFromTo::create(seconds, percent, 0),
                                                     engine::CallFunc::create([self]() {
                                                         if (ReviviDialog* dialog = self.get()) dialog->removeReviviBtn();
                                                     }));
    count->setTag(BAR_ACTION_TAG);
    m_countdownBar->runAction(count);
}

// The observers exist only between entering and leaving, so a dialog off the scene does not react
// to payment notifications.
void ReviviDialog::onEnter() {
    BaseDialog::onEnter();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, &ReviviDialog::rechargeFailed, "410019");
    centre->addObserver(this, &ReviviDialog::rechargeSuccess, "410020");
    centre->addObserver(this, &ReviviDialog::resumeTimer, "410021");
    centre->addObserver(this, &ReviviDialog::pauseTimer, "410022");
}

void ReviviDialog::onExit() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    for (const char* name : kObserved) centre->removeObserver(this, name);
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves.
    m_reviveButton = nullptr;
    // The null pointers make late calls to runBar, pauseTimer, resumeTimer and setReviveDiamod
    // return early instead of touching removed nodes.
    m_countdownBar = nullptr;
}

void ReviviDialog::show(EventData* data) {
    // m_param1 carries the price in diamonds; without data the button shows no price.
    if (data) setReviveDiamod(data->m_param1);
    BaseDialog::show(data);
}

// Claims every touch that reaches the dialog, wherever it lands.
bool ReviviDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// Adds a new diamond and label on each call and does not replace earlier ones, so call it once per
// dialog.
void ReviviDialog::setReviveDiamod(int price) {
    if (!m_reviveButton) return;
    engine::Sprite* diamond = engine::Sprite::createWithSpriteFrameName("ui_gonggong_zuanshi.png");
    // An empty sprite still carries the label, so the price shows even without the diamond
    // picture.
    if (!diamond) diamond = engine::Sprite::create();
    diamond->setScale(0.4f);
    engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x" + std::to_string(price));
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(engine::Vec2(50, 40));
    diamond->addChild(label);
    diamond->setPosition(engine::Vec2(165, 60));
    m_reviveButton->addChild(diamond);
    Tools::getInstance()->autoScaleButtonText(diamond, label);
}

// Runs m_callBack2 whether or not there are enough diamonds; the balance only decides if the offer
// closes first. With too few, m_answered stays false, so the button can be pressed again and a
// failed payment can still end the offer.
void ReviviDialog::sure() {
    if (m_answered) return;
    // Both the dialog and its record must outlive the accept, which may remove the dialog and
    // drop the opener's last hold on the record.
    engine::RefPtr<ReviviDialog> keep(this);
    engine::RefPtr<EventData> record(m_data);
    if (ZelqData::getInstance()->checkIfDiamondEnough()) {
        // Set before the close and the callback, so that a failure notification sent during either
        // finds the offer already answered.
        m_answered = true;
        close();
    } else {
        // The opener's pay prompt decides; the offer waits where it is.
        if (m_countdownBar) pauseTimer(nullptr);
        else m_holdCountdown = true;
    }
    if (record) record->m_callBack2.call();
}

// Refuses the offer, when the count runs out or a payment fails. Unlike sure, it calls the opener
// first and closes afterwards, so the dialog is still in place during m_callBack1 unless the
// callback removes it.
void ReviviDialog::removeReviviBtn() {
    if (m_answered) return;
    // Set first so that a callback leading back here returns at the check above and m_callBack1 is
    // not run twice.
    m_answered = true;
    engine::RefPtr<ReviviDialog> keep(this);
    engine::RefPtr<EventData> record(m_data);
    if (m_countdownBar) m_countdownBar->stopAllActions();
    if (record) record->m_callBack1.call();
    close();
}

void ReviviDialog::close() {
    // The parent may hold the last reference; this one keeps the dialog alive until the removal
    // has finished.
    engine::RefPtr<ReviviDialog> keep(this);
    removeFromParentAndCleanup(true);
}

void ReviviDialog::pauseTimer(engine::Ref*) {
    if (!m_countdownBar || m_answered) return;
    m_pausedPercent = m_countdownBar->getPercentage();
    // This also drops the callback at the end of the count, so the offer cannot expire while
    // paused. A second pause finds the bar standing still and stores the same percentage.
    m_countdownBar->stopAllActions();
}

void ReviviDialog::resumeTimer(engine::Ref*) {
    // Cleared before the check for a bar: if the payment ends before the count has begun,
    // startCountdown then runs normally.
    m_holdCountdown = false;
    if (!m_countdownBar || m_answered) return;
    // Without a pause before it, the count goes on from where the bar stands.
    const float percent = m_pausedPercent >= 0 ? m_pausedPercent : m_countdownBar->getPercentage();
    // Any negative value means that no pause is stored, so a further resume reads the bar itself.
    m_pausedPercent = -1.0f;
    // The time shrinks with the bar: at 40 percent the rest takes 0.4 of RESUMED_FULL_SECONDS.
    runBar(percent, percent * RESUMED_FULL_SECONDS / 100.0f);
}

// A paused or held count stays so after a successful payment until "410021" arrives.
void ReviviDialog::rechargeSuccess(engine::Ref*) {}

void ReviviDialog::rechargeFailed(engine::Ref*) { removeReviviBtn(); }
