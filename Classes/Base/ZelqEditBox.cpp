/*
 * Keeps a text-entry button and its platform back end in step. Creation builds the button first
 * and then the back end, which holds the live text and opens the keyboard. Most setters store the
 * value here for the getters and pass it on, while node events such as entering, leaving, resizing
 * and drawing run the button's own behaviour and the back end's. While the box is on a running
 * scene it also listens for keyboard notices and asks the back end to shift the view by the
 * overlap.
 */
#include "Base/ZelqEditBox.h"

#include "Base/ZelqEditBoxImpl.h"
#include "engine/base/Log.h"
#include "engine/nodes/NineSliceSprite.h"

ZelqEditBox* ZelqEditBox::create(const engine::Size& size, engine::NineSliceSprite* normal,
                                 engine::NineSliceSprite* pressed, engine::NineSliceSprite* disabled) {
    auto* box = new ZelqEditBox();
    // The box joins the autorelease pool only after a successful init, so a failed one is deleted
    // directly here and the caller gets null.
    if (!box->initWithSizeAndBackgroundSprite(size, normal)) {
        delete box;
        return nullptr;
    }
    if (pressed) box->setBackgroundSpriteForState(pressed, State::HIGHLIGHTED);
    if (disabled) box->setBackgroundSpriteForState(disabled, State::DISABLED);
    box->autorelease();
    return box;
}

// Defined here, where the back end's full type is included; the header only forward-declares it,
// and the unique_ptr needs the complete type to delete it.
ZelqEditBox::~ZelqEditBox() = default;

bool ZelqEditBox::initWithSizeAndBackgroundSprite(const engine::Size& size, engine::NineSliceSprite* normal) {
    if (!ControlButton::initWithBackgroundSprite(normal)) return false;
    // Until this line m_impl is null, which is why the overrides that the base init can reach test
    // it first.
    m_impl.reset(__createSystemEditBox(this));
    if (!m_impl || !m_impl->initWithSize(size)) return false;
    m_impl->setInputMode(static_cast<int>(InputMode::ANY));
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    setPosition(engine::Vec2::ZERO);
    // Despite the handler's name it is bound to the release, so a press that is dragged off the
    // box and let go does not open the keyboard.
    addTargetWithActionForControlEvents(
        [this](engine::Ref* sender, EventType event) { touchDownAction(sender, event); }, EventType::TOUCH_UP_INSIDE);
    return true;
}

void ZelqEditBox::touchDownAction(engine::Ref*, engine::Control::EventType) {
    if (m_impl) m_impl->openKeyboard();
}

void ZelqEditBox::setDelegate(ZelqEditBoxDelegate* delegate) {
    m_delegate = delegate;
    if (m_impl) m_impl->setDelegate(delegate);
}

void ZelqEditBox::setText(const std::string& text) {
    m_text = text;
    if (m_impl) m_impl->setText(text);
}

// Asks the back end instead of returning m_text, because m_text changes only in setText and does
// not follow what the user types.
std::string ZelqEditBox::getText() const { return m_impl ? m_impl->getText() : std::string(); }

void ZelqEditBox::setPlaceHolder(const std::string& placeHolder) {
    m_placeHolder = placeHolder;
    if (m_impl) m_impl->setPlaceHolder(placeHolder);
}

void ZelqEditBox::setFont(const std::string& fontName, float fontSize) {
    m_fontName = fontName;
    m_fontSize = fontSize;
    if (m_impl) m_impl->setFont(fontName, fontSize);
}

void ZelqEditBox::setFontName(const std::string& fontName) {
    m_fontName = fontName;
    // -1 marks a size not yet set. With setFontName("Arial") and then setFontSize(24), the first
    // call only stores the name and the second sends both; the reverse order works too.
    if (m_impl && !m_fontName.empty() && m_fontSize != -1) m_impl->setFont(m_fontName, m_fontSize);
}

void ZelqEditBox::setFontSize(float fontSize) {
    m_fontSize = fontSize;
    if (m_impl && !m_fontName.empty() && m_fontSize != -1) m_impl->setFont(m_fontName, m_fontSize);
}

void ZelqEditBox::setFontColor(const engine::Color3B& color) {
    m_textColor = color;
    if (m_impl) m_impl->setFontColor(color);
}

void ZelqEditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    m_placeholderFontName = fontName;
    m_placeholderFontSize = fontSize;
    if (m_impl) m_impl->setPlaceholderFont(fontName, fontSize);
}

void ZelqEditBox::setPlaceholderFontName(const std::string& fontName) {
    m_placeholderFontName = fontName;
    if (m_impl && !m_placeholderFontName.empty() && m_placeholderFontSize != -1)
        m_impl->setPlaceholderFont(m_placeholderFontName, m_placeholderFontSize);
}

void ZelqEditBox::setPlaceholderFontSize(float fontSize) {
    m_placeholderFontSize = fontSize;
    if (m_impl && !m_placeholderFontName.empty() && m_placeholderFontSize != -1)
        m_impl->setPlaceholderFont(m_placeholderFontName, m_placeholderFontSize);
}

void ZelqEditBox::setPlaceholderFontColor(const engine::Color3B& color) {
    m_placeholderColor = color;
    if (m_impl) m_impl->setPlaceholderFontColor(color);
}

void ZelqEditBox::setInputMode(InputMode mode) {
    m_inputMode = mode;
    if (m_impl) m_impl->setInputMode(static_cast<int>(mode));
}

void ZelqEditBox::setInputFlag(InputFlag flag) {
    m_inputFlag = flag;
    if (m_impl) m_impl->setInputFlag(static_cast<int>(flag));
}

void ZelqEditBox::setReturnType(KeyboardReturnType type) {
    m_returnType = type;
    if (m_impl) m_impl->setReturnType(static_cast<int>(type));
}

void ZelqEditBox::setMaxLength(int maxLength) {
    m_maxLength = maxLength;
    if (m_impl) m_impl->setMaxLength(maxLength);
}

// Kept only by the back end: no copy is stored here, so a call made without one has no effect.
void ZelqEditBox::setTextPos(const engine::Vec2& position) {
    if (m_impl) m_impl->setPosition(position);
}

void ZelqEditBox::setPlaceHolderPos(const engine::Vec2& position) {
    if (m_impl) m_impl->setPlaceHolderPos(position);
}

void ZelqEditBox::setAnchorPoint(const engine::Vec2& anchor) {
    ControlButton::setAnchorPoint(anchor);
    if (m_impl) m_impl->setAnchorPoint(anchor);
}

void ZelqEditBox::setContentSize(const engine::Size& size) {
    ControlButton::setContentSize(size);
    // Layer::init sizes the node before the back end exists.
    if (m_impl) m_impl->setContentSize(size);
}

void ZelqEditBox::setVisible(bool visible) {
    ControlButton::setVisible(visible);
    if (m_impl) m_impl->setVisible(visible);
}

void ZelqEditBox::onEnter() {
    ControlButton::onEnter();
    if (m_impl) m_impl->onEnter();
    engine::KeyboardNotifier::getInstance()->addDelegate(this);
}

void ZelqEditBox::onExit() {
    // Unregisters before the keyboard is closed, so the notices which that closing causes no
    // longer reach a box that is leaving the scene.
    engine::KeyboardNotifier::getInstance()->removeDelegate(this);
    ControlButton::onExit();
    if (m_impl) m_impl->closeKeyboard();
}

void ZelqEditBox::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) {
    // The button's background is drawn first, then the back end gets its turn.
    ControlButton::visit(renderer, parentTransform);
    if (m_impl) m_impl->visit();
}

void ZelqEditBox::keyboardWillShow(const engine::KeyboardInfo& info) {
    const engine::Size& size = getContentSize();
    // The keyboard rectangle is compared in world coordinates, so the box is converted from its
    // own space, including its parents' transforms.
    engine::Rect box = getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
    // Lowered a little, so a keyboard ending just under the box still counts as covering it.
    box.origin.y -= 4;
    if (!box.intersectsRect(info.end)) {
        ELOG_DEBUG("main", "needn't to adjust view layout.");
        return;
    }
    // Distance from the lowered bottom of the box to the top of the keyboard. With the box bottom
    // at 100, lowered to 96, and the keyboard top at 300, the view moves by 204, leaving a gap of
    // 4.
    m_adjustHeight = info.end.getMaxY() - box.getMinY();
    if (m_impl) m_impl->doAnimationWhenKeyboardMove(info.duration, m_adjustHeight);
}

void ZelqEditBox::keyboardDidShow(const engine::KeyboardInfo&) {}

void ZelqEditBox::keyboardWillHide(const engine::KeyboardInfo& info) {
    // Sends the stored height negated, so a rise of 204 is answered by a move of -204 over the
    // keyboard's own hide duration.
    if (m_impl) m_impl->doAnimationWhenKeyboardMove(info.duration, -m_adjustHeight);
}

void ZelqEditBox::keyboardDidHide(const engine::KeyboardInfo&) {}
