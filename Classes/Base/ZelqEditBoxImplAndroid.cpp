#include "Base/ZelqEditBoxImplAndroid.h"

#include "Base/ZelqEditBox.h"
#include "Base/ZelqEditBoxDelegate.h"
#include "Base/ZelqRichText.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/RichText.h"
#include "engine/widgets/TextEntryHost.h"

namespace {

// Input flag of a password: one star per character is shown instead of the text.
constexpr int kPasswordFlag = 0;
constexpr int kTextDisplayZOrder = 20;
// The text area is this much narrower than the box.
constexpr float kTextInset = 50.0f;

}  // namespace

ZelqEditBoxImpl* __createSystemEditBox(ZelqEditBox* editBox) { return new ZelqEditBoxImplAndroid(editBox); }

ZelqEditBoxImplAndroid::ZelqEditBoxImplAndroid(ZelqEditBox* editBox) : ZelqEditBoxImpl(editBox) {}

ZelqEditBoxImplAndroid::~ZelqEditBoxImplAndroid() = default;

bool ZelqEditBoxImplAndroid::initWithSize(const engine::Size& size) {
    if (!m_editBox) return false;
    m_placeHolderLabel = engine::Label::createWithSystemFont("", "Arial", size.height - 12);
    if (!m_placeHolderLabel) return false;
    m_placeHolderLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    m_placeHolderLabel->setPosition(engine::Vec2(5.0f, size.height / 2));
    m_placeHolderLabel->setVisible(false);
    m_placeHolderLabel->setTextColor(engine::Color4B(m_placeholderColor, 255));
    m_editBox->addChild(m_placeHolderLabel);

    m_textDisplay = ZelqRichText::create();
    if (!m_textDisplay) return false;
    m_textDisplay->setAnchorPoint(engine::Vec2::ZERO);
    m_textDisplay->m_size = engine::Size(size.width - kTextInset, size.height);
    m_editBox->addChild(m_textDisplay, kTextDisplayZOrder);

    m_size = size;
    return true;
}

void ZelqEditBoxImplAndroid::setFont(const std::string& fontName, float fontSize) {
    if (m_textDisplay) {
        m_textDisplay->m_fontName = fontName;
        m_textDisplay->m_fontSize = fontSize;
    }
    if (m_placeHolderLabel) {
        m_placeHolderLabel->setSystemFontName(fontName);
        m_placeHolderLabel->setSystemFontSize(fontSize);
    }
}

void ZelqEditBoxImplAndroid::setFontColor(const engine::Color3B& color) {
    m_textColor = color;
    if (m_textDisplay) m_textDisplay->setColor(color);
}

void ZelqEditBoxImplAndroid::setPlaceholderFont(const std::string& fontName, float fontSize) {
    if (!m_placeHolderLabel) return;
    m_placeHolderLabel->setSystemFontName(fontName);
    m_placeHolderLabel->setSystemFontSize(fontSize);
}

void ZelqEditBoxImplAndroid::setPlaceholderFontColor(const engine::Color3B& color) {
    m_placeholderColor = color;
    if (m_placeHolderLabel) m_placeHolderLabel->setTextColor(engine::Color4B(color, 255));
}

void ZelqEditBoxImplAndroid::clearTextDisplay() {
    if (!m_textDisplay) return;
    // The rich text ignores an empty string, so its widget is taken away here.
    if (m_textDisplay->m_richText) m_textDisplay->m_richText->removeFromParent();
    m_textDisplay->m_richText = nullptr;
    m_textDisplay->m_text.clear();
}

void ZelqEditBoxImplAndroid::setText(const std::string& text) {
    m_text = text;
    if (!m_placeHolderLabel || !m_textDisplay) return;
    if (!m_text.empty()) {
        m_placeHolderLabel->setVisible(false);
        if (m_inputFlag == kPasswordFlag)
            m_textDisplay->setString(std::string(engine::utf8::length(m_text), '*'));
        else
            m_textDisplay->setString(m_text);
    } else {
        m_placeHolderLabel->setVisible(true);
        clearTextDisplay();
    }
}

void ZelqEditBoxImplAndroid::setPlaceHolder(const std::string& placeHolder) {
    m_placeHolder = placeHolder;
    if (!m_placeHolderLabel) return;
    if (!m_placeHolder.empty() && m_text.empty()) m_placeHolderLabel->setVisible(true);
    m_placeHolderLabel->setString(m_placeHolder);
}

void ZelqEditBoxImplAndroid::setPosition(const engine::Vec2& position) {
    if (m_textDisplay) m_textDisplay->setPosition(position);
}

void ZelqEditBoxImplAndroid::setPlaceHolderPos(const engine::Vec2& position) {
    if (m_placeHolderLabel) m_placeHolderLabel->setPosition(position);
}

void ZelqEditBoxImplAndroid::openKeyboard() {
    if (!m_editBox) return;
    engine::RefPtr<ZelqEditBox> keep(m_editBox);  // a delegate may remove the box
    if (m_delegate) m_delegate->editBoxEditingDidBegin(m_editBox);
    reportScriptEvent("began");
    // The dialog may close after the box is gone; the completion then finds it gone.
    engine::WeakRef<ZelqEditBox> box(m_editBox);
    engine::TextEntryHost::getHost()->show(m_placeHolder, m_text, m_inputMode, m_inputFlag, m_returnType, m_maxLength,
                                           [box](const std::string& text) {
                                               ZelqEditBox* alive = box.get();
                                               if (!alive) return;
                                               auto* impl = static_cast<ZelqEditBoxImplAndroid*>(alive->getImpl());
                                               if (impl) impl->editBoxCallbackFunc(text);
                                           });
}

void ZelqEditBoxImplAndroid::editBoxCallbackFunc(const std::string& text) {
    engine::RefPtr<ZelqEditBox> keep(m_editBox);  // a delegate may remove the box
    // The platform is asked to cut at the maximum length; a dialog that does not is cut here.
    setText(engine::TextEntryHost::limitLength(text, m_maxLength));
    // Read again before each call: a delegate may let go of the box in its handler.
    if (m_delegate) m_delegate->editBoxTextChanged(m_editBox, m_text);
    if (m_delegate) m_delegate->editBoxEditingDidEnd(m_editBox);
    if (m_delegate) m_delegate->editBoxReturn(m_editBox);
    reportScriptEvent("changed");
    reportScriptEvent("ended");
    reportScriptEvent("return");
}

void ZelqEditBoxImplAndroid::reportScriptEvent(const char* event) {
    const int handler = m_editBox ? m_editBox->getScriptEditBoxHandler() : 0;
    // No script engine runs here: the event is only logged for a kept handler.
    if (handler != 0) ELOG_DEBUG("main", "edit box script handler %d: %s", handler, event);
}
