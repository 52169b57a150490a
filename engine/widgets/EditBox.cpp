/*
 * Shows either the text or the placeholder in one of two labels over the button's background, and
 * leaves the editing itself to the current text-entry host. A tap leads to openKeyboard, which
 * hands the text and settings to the host; the host's callback returns through onEntryFinished,
 * which stores the result and tells the delegate. The text and font setters store their value
 * first and touch the labels only if these exist. Between onEnter and onExit the box also measures
 * how far the keyboard covers it and passes that distance to a virtual hook.
 */
#include "engine/widgets/EditBox.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/widgets/TextEntryHost.h"

namespace engine {

EditBox* EditBox::create(const Size& size, NineSliceSprite* normal, NineSliceSprite* pressed, NineSliceSprite* disabled) {
    auto* box = new EditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, normal)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    if (pressed) box->setBackgroundSpriteForState(pressed, State::HIGHLIGHTED);
    if (disabled) box->setBackgroundSpriteForState(disabled, State::DISABLED);
    return box;
}

EditBox::~EditBox() = default;

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, NineSliceSprite* normal) {
    if (!ControlButton::initWithBackgroundSprite(normal)) return false;
    // The box holds the only lasting strong reference, so weak copies given to a dialog expire
    // when the box is destroyed.
    m_alive = std::make_shared<EditBox*>(this);
    setZoomOnTouchDown(false);
    m_label = Label::createWithSystemFont("", m_fontName, m_fontSize);
    m_label->setAnchorPoint(Vec2(0, 0.5f));
    m_label->setTextColor(m_fontColor);
    addChild(m_label, 2);
    m_placeholderLabel = Label::createWithSystemFont("", m_placeholderFontName, m_placeholderFontSize);
    m_placeholderLabel->setAnchorPoint(Vec2(0, 0.5f));
    m_placeholderLabel->setTextColor(m_placeholderColor);
    addChild(m_placeholderLabel, 2);
    setPreferredSize(size);
    refreshLabels();
    return true;
}

void EditBox::setContentSize(const Size& size) {
    // Layer::init sizes the node before the box is built.
    if (!m_ready) {
        ControlButton::setContentSize(size);
        return;
    }
    // Once initialised, a new size becomes the preferred size, so the background is fixed to it
    // instead of fitting the title.
    setPreferredSize(size);
}

void EditBox::needsLayout() {
    // The base layout goes first because the labels are placed from the content size it may
    // change.
    ControlButton::needsLayout();
    layoutLabels();
}

void EditBox::layoutLabels() {
    // The labels are made after the base initialisation, so a layout that runs before then finds
    // them null.
    if (!m_label || !m_placeholderLabel) return;
    const Size& size = getContentSize();
    // Both labels are anchored at the middle of their left edge: in a box 40 high they sit at (5,
    // 20).
    const Vec2 at(kPadding, size.height / 2);
    m_label->setPosition(at);
    m_placeholderLabel->setPosition(at);
}

void EditBox::refreshLabels() {
    if (!m_label || !m_placeholderLabel) return;
    // Stars are counted in characters, not bytes: "né" takes three bytes in UTF-8 but shows two
    // stars. m_text keeps the real text.
    if (m_inputFlag == InputFlag::PASSWORD)
        m_label->setString(std::string(utf8::length(m_text), '*'));
    else
        m_label->setString(m_text);
    m_placeholderLabel->setString(m_placeholder);
    m_label->setVisible(!m_text.empty());
    m_placeholderLabel->setVisible(m_text.empty());
    layoutLabels();
}

void EditBox::setText(const std::string& text) {
    m_text = text;
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& placeholder) {
    m_placeholder = placeholder;
    refreshLabels();
}

void EditBox::setInputFlag(InputFlag flag) {
    m_inputFlag = flag;
    refreshLabels();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    setFontName(fontName);
    setFontSize(fontSize);
}

void EditBox::setFontName(const std::string& fontName) {
    m_fontName = fontName;
    if (m_label) m_label->setSystemFontName(fontName);
}

void EditBox::setFontSize(float fontSize) {
    m_fontSize = fontSize;
    if (m_label) m_label->setSystemFontSize(fontSize);
}

void EditBox::setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }

void EditBox::setFontColor(const Color4B& color) {
    m_fontColor = color;
    if (m_label) m_label->setTextColor(color);
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    setPlaceholderFontName(fontName);
    setPlaceholderFontSize(fontSize);
}

void EditBox::setPlaceholderFontName(const std::string& fontName) {
    m_placeholderFontName = fontName;
    if (m_placeholderLabel) m_placeholderLabel->setSystemFontName(fontName);
}

void EditBox::setPlaceholderFontSize(float fontSize) {
    m_placeholderFontSize = fontSize;
    if (m_placeholderLabel) m_placeholderLabel->setSystemFontSize(fontSize);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    m_placeholderColor = color;
    if (m_placeholderLabel) m_placeholderLabel->setTextColor(color);
}

// ---- editing ----

void EditBox::onTouchEnded(Touch* touch, Event* event) {
    // Handlers run by the base class may release the box, which is still needed to open the
    // dialog.
    RefPtr<EditBox> self(this);
    // Worked out before the base call, since handling the lift there ends the pushed state this
    // test depends on.
    const bool tap = m_pushed && isEnabled() && isTouchInside(touch);
    ControlButton::onTouchEnded(touch, event);
    if (tap) openKeyboard();
}

void EditBox::openKeyboard() {
    if (m_editing) return;
    RefPtr<EditBox> self(this);
    // Set before the delegate and the host are called, so a nested openKeyboard returns at once
    // and a host that answers immediately can still clear it.
    m_editing = true;
    if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
    std::weak_ptr<EditBox*> alive = m_alive;
    TextEntryHost::getHost()->show(m_placeholder, m_text, static_cast<int>(m_inputMode), static_cast<int>(m_inputFlag),
                                   static_cast<int>(m_returnType), m_maxLength, [alive](const std::string& text) {
                                       // The lock proves only that the box exists and does not
                                       // retain it; onEntryFinished takes its own reference.
                                       if (auto box = alive.lock()) (*box)->onEntryFinished(text);
                                   });
}

void EditBox::onEntryFinished(const std::string& text) {
    RefPtr<EditBox> self(this);  // a delegate may remove the box
    m_editing = false;
    // The new text is in place before any delegate call, so getText already agrees with what is
    // reported. The calls follow even when the text is unchanged.
    setText(TextEntryHost::limitLength(text, m_maxLength));
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
    // The delegate is tested again before each call because the previous one may have cleared it.
    if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
    if (m_delegate) m_delegate->editBoxReturn(this);
}

// ---- keyboard ----

Rect EditBox::getWorldRect() const {
    const Size& size = getContentSize();
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

void EditBox::keyboardWillShow(const KeyboardInfo& info) {
    Rect box = getWorldRect();
    // A keyboard ending just under the box still covers its bottom edge's shadow.
    box.origin.y -= 4;
    // The origin moved down by 4, so the height grows by 4 to keep the top edge where it was.
    box.size.height += 4;
    if (!box.intersectsRect(info.end)) {
        ELOG_DEBUG("engine", "needn't to adjust view layout.");
        return;
    }
    // The overlap runs from the lowered bottom edge to the keyboard's top. With the box's bottom
    // at 100 and the keyboard's top at 300, the distance is 300 - 96 = 204.
    m_adjustHeight = info.end.getMaxY() - box.getMinY();
    doAnimationWhenKeyboardMove(info.duration, m_adjustHeight);
}

void EditBox::keyboardDidShow(const KeyboardInfo& info) {}

void EditBox::keyboardWillHide(const KeyboardInfo& info) {
    // Zero means no move was asked for, so there is nothing to undo.
    if (m_adjustHeight == 0) return;
    doAnimationWhenKeyboardMove(info.duration, -m_adjustHeight);
    m_adjustHeight = 0;
}

void EditBox::keyboardDidHide(const KeyboardInfo& info) {}

void EditBox::onEnter() {
    ControlButton::onEnter();
    KeyboardNotifier::getInstance()->addDelegate(this);
}

void EditBox::onExit() {
    // Mirrors onEnter in reverse, so the notifier holds no pointer to a box that has left the
    // scene.
    KeyboardNotifier::getInstance()->removeDelegate(this);
    ControlButton::onExit();
}

}  // namespace engine
