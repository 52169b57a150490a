/*
 * Runs the prompt as a small state machine. show() resets the flags and fills m_holder with the
 * look chosen by m_param2; a delay on that same node then calls onShowHand(), which arms
 * m_tapReady. The next touch disarms it and goes to onClose(), which hides the dialog and, if
 * asked, posts the notification. m_closed makes that last step happen once per showing.
 */
#include "run/GuideDescDlg.h"

#include <json/json.h>

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/ZelqRichText.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Vec2 kMiddle(640, 360);
const engine::Vec2 kCentreAnchor(0.5f, 0.5f);
const char* const kBubbleFrame = "ui/guide/ui_gonggong_yindaokuang.png";
const char* const kHand = "ui/guide/ui_gonggong_yindaoshou.png";
const char* const kTapSign = "ui/guide/ui_gonggong_dianjijixu.png";
const char* const kTextFont = "DroidSansFallback";
const unsigned kDimOpacity = 160;

// The bubble's JSON is read leniently: a member of the wrong kind counts as absent.
double numberMember(const Json::Value& object, const char* name) {
    const Json::Value& value = safeJson::member(object, name);
    return value.isNumeric() ? value.asDouble() : 0.0;
}

std::string textMember(const Json::Value& object, const char* name) {
    const Json::Value& value = safeJson::member(object, name);
    return value.isString() ? value.asString() : std::string();
}

engine::Sprite* centredSprite(engine::Node* parent, const std::string& file, const engine::Vec2& at) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setAnchorPoint(kCentreAnchor);
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}

}  // namespace

GuideDescDlg* GuideDescDlg::create() { return engine::createWithInit<GuideDescDlg>(); }

void GuideDescDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return GuideDescDlg::create(); });
}

bool GuideDescDlg::init() {
    if (!BaseDialog::init()) return false;
    setBgAlpha(kDimOpacity);
    // Only a tap on the prompt's own terms closes it.
    setAutoClose(false);
    // Needs the content node, so it must follow BaseDialog::init().
    initUI();
    return true;
}

void GuideDescDlg::initUI() {
    // One node carries both the pictures and the ready timer, so they leave together.
    m_holder = engine::Node::create();
    m_content->addChild(m_holder);
}

void GuideDescDlg::onEnter() { BaseDialog::onEnter(); }

void GuideDescDlg::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves.
    m_holder = nullptr;
}

void GuideDescDlg::show(EventData* data) {
    if (!data) return;
    BaseDialog::show(data);
    // m_param1 has two uses that exclude each other: 999 asks for the notification and leaves the
    // hand at its usual place, while 4 moves the hand and posts nothing.
    m_notifyOnClose = data->m_param1 == NOTIFY_ON_CLOSE;
    // Taps stay ignored until this showing's own timer has run, and m_closed is cleared so that
    // onClose() works again.
    m_tapReady = false;
    m_closed = false;
    // Null once the dialog has left the stage, as onExit() clears it; there is then nowhere to put
    // a look.
    if (!m_holder) return;
    if (data->m_param2 == LOOK_BUBBLE) {
        showNormal(data);
    } else if (data->m_param2 == LOOK_PICTURE) {
        showGUIDE(data);
    } else {
        // Nothing to read, yet the dim layer swallows every touch: it must still go on a tap.
        engine::WeakRef<GuideDescDlg> self(this);
        m_holder->runAction(engine::Sequence::create(engine::DelayTime::create(BUBBLE_READY_SECONDS),
                                                     engine::CallFunc::create([self]() {
                                                         if (GuideDescDlg* dialog = self.get()) dialog->onShowHand();
                                                     })));
    }
}

void GuideDescDlg::showNormal(EventData* data) {
    const Json::Value bubble = safeJson::objectFromText(data->m_text);
    const std::string content = textMember(bubble, "content");
    const float x = static_cast<float>(numberMember(bubble, "x"));
    const float y = static_cast<float>(numberMember(bubble, "y"));

    centredSprite(m_holder, kBubbleFrame, engine::Vec2(kMiddle.x, kMiddle.y + 150));

    ZelqRichText* text = ZelqRichText::create();
    if (text) {
        text->setAnchorPoint(kCentreAnchor);
        text->m_color = engine::Color3B(83, 56, 38);
        text->m_size = engine::Size(420, 100);
        text->m_fontName = kTextFont;
        text->m_fontSize = 28;
        text->setString(content);
        // x and y shift the text from its standard place: with both absent they are 0 and the text
        // is centred at (740, 420).
        text->setPosition(engine::Vec2(kMiddle.x + 100 + x, kMiddle.y + 60 + y));
        m_holder->addChild(text);
    }

    // Measured from the middle: the hand stands at x 640 + 420 = 1060, or at 1130 when m_param1 is
    // 4.
    const float h = data->m_param1 == HAND_FURTHER_RIGHT ? 490.0f : 420.0f;
    engine::Sprite* hand = engine::Sprite::create(kHand);
    hand->setAnchorPoint(kCentreAnchor);
    hand->setPosition(engine::Vec2(kMiddle.x + h, kMiddle.y));
    // Order 1 keeps the hand above the frame and the text, which are added at the default order.
    m_holder->addChild(hand, 1, HAND_TAG);
    // The first move ends where the hand already stands, so it rests for half a second, then
    // swings between (1060, 360) and (1066, 354), one second a round.
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(0.5f, engine::Vec2(kMiddle.x + h, kMiddle.y)),
                                 engine::MoveTo::create(0.5f, engine::Vec2(kMiddle.x + h + 6, kMiddle.y - 6)))));

    // The timer holds the dialog weakly, so a prompt that has gone before the delay ends is
    // neither kept alive nor called.
    engine::WeakRef<GuideDescDlg> self(this);
    m_holder->runAction(engine::Sequence::create(engine::DelayTime::create(BUBBLE_READY_SECONDS),
                                                 engine::CallFunc::create([self]() {
                                                     if (GuideDescDlg* dialog = self.get()) dialog->onShowHand();
                                                 })));
}

void GuideDescDlg::showGUIDE(EventData* data) {
    // Here m_text is used directly as a file name, not parsed as JSON as in the bubble.
    centredSprite(m_holder, data->m_text, kMiddle);
    centredSprite(m_holder, kTapSign, engine::Vec2(kMiddle.x, kMiddle.y - 230));
    engine::WeakRef<GuideDescDlg> self(this);
    // The picture waits 1.2 s against the bubble's 0.5 s before a tap counts.
    m_holder->runAction(engine::Sequence::create(engine::DelayTime::create(PICTURE_READY_SECONDS),
                                                 engine::CallFunc::create([self]() {
                                                     if (GuideDescDlg* dialog = self.get()) dialog->onShowHand();
                                                 })));
}

bool GuideDescDlg::onTouchBegan(engine::Touch*, engine::Event*) {
    if (m_tapReady) {
        // Disarmed before closing, so further taps while the dialog is leaving are swallowed
        // without effect.
        m_tapReady = false;
        onClose();
    }
    return true;
}

void GuideDescDlg::onClose() {
    // A dialog shown without animation leaves inside hide(); the post below still names it.
    engine::RefPtr<GuideDescDlg> keep(this);
    // Once: a second close must not resume the run twice.
    if (m_closed) return;
    // Set before hide(), so a close that comes back in from there stops at the check above.
    m_closed = true;
    m_tapReady = false;
    // Hiding comes before the post, so listeners react after the prompt has been told to leave.
    hide();
    if (m_notifyOnClose) engine::NotificationCenter::getInstance()->postNotification(CLOSED_NOTIFICATION, this);
}

// Shows nothing itself: it is the timers' callback and only lets the next touch through to
// onClose().
void GuideDescDlg::onShowHand() { m_tapReady = true; }
