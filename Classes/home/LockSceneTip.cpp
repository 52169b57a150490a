/*
 * Builds its bubble in show instead of init, because the text comes with the event data and the
 * content is emptied again on exit. The setters work on the nodes made by show, so they do nothing
 * before it or after onExit has cleared the pointers. Closing runs the opener's callback first and
 * then hides the dialog.
 */
#include "home/LockSceneTip.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "Base/ZelqRichText.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {
// The inner positions derive from this size: the main text is centred at (300, 160), the unlock
// text at (300, 130), and the warning starts at (85, 72).
const engine::Size kBubble(600, 260);
}  // namespace

LockSceneTip* LockSceneTip::create() { return engine::createWithInit<LockSceneTip>(); }

void LockSceneTip::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return LockSceneTip::create(); });
}

bool LockSceneTip::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(true);
    return true;
}

void LockSceneTip::onExit() {
    BaseDialog::onExit();
    // The content is emptied as the dialog leaves.
    m_bubble = nullptr;
    m_warning = nullptr;
    m_unlockText = nullptr;
}

void LockSceneTip::show(EventData* data) {
    BaseDialog::show(data);
    if (!data) return;
    m_bubble = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    m_bubble->setPreferredSize(kBubble);
    // The bubble's position is its lower-left corner: the tap-outside test reads it so.
    m_bubble->setAnchorPoint(engine::Vec2::ZERO);
    m_content->addChild(m_bubble);

    engine::Sprite* pointer = Tools::spriteOfFrame("ui_gonggong_tankuang1_jiantou.png");
    // The position is in the bubble's own coordinates. At y 272 the arrow's centre lies 12 above
    // the top edge at 260, so it sticks out of the bubble.
    pointer->setPosition(engine::Vec2(63, 272));
    pointer->setRotation(-5.0f);
    m_bubble->addChild(pointer);

    engine::Label* text = engine::Label::createWithSystemFont(data->m_text, "DroidSansFallback", 28);
    text->setColor(engine::Color3B(75, 54, 10));
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setPosition(engine::Vec2(kBubble.width / 2, kBubble.height / 2 + 30));
    m_bubble->addChild(text);

    // The warning starts empty and stays unseen until setWarningContent gives it words.
    m_warning = engine::Label::createWithSystemFont("", "DroidSansFallback", 32);
    m_warning->setColor(engine::Color3B(255, 0, 0));
    m_warning->setAnchorPoint(engine::Vec2::ZERO);
    m_warning->setPosition(engine::Vec2(85, kBubble.height / 2 - 58));
    m_bubble->addChild(m_warning);
    setClickBg(m_bubble);
}

void LockSceneTip::setContentPosition(const engine::Vec2& position) {
    if (m_bubble) m_bubble->setPosition(position);
}

// Each call drops the earlier rich text and builds a new one, so repeated calls replace the words
// instead of stacking them.
void LockSceneTip::setUnlockText(const std::string& text) {
    if (!m_bubble) return;
    if (m_unlockText) m_unlockText->removeFromParent();
    m_unlockText = ZelqRichText::create();
    m_unlockText->m_size = engine::Size(520, 54);
    m_unlockText->m_fontName = "DroidSansFallback";
    m_unlockText->m_fontSize = 28;
    // The rich text is centred on the layer's origin.
    m_unlockText->setPosition(engine::Vec2(kBubble.width / 2, kBubble.height / 2));
    m_unlockText->setString(text);
    m_bubble->addChild(m_unlockText);
}

void LockSceneTip::setWarningContent(const std::string& text) {
    if (m_warning) m_warning->setString(text);
}

// The callback runs while the dialog is still up. It is skipped when the dialog was given no event
// data.
void LockSceneTip::close() {
    if (m_data) m_data->m_callBack1.call();
    hide();
}
