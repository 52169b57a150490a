#pragma once
// The game's text-entry control: a nine-slice button that shows a grey placeholder while empty
// and the entered text otherwise; a tap opens the platform's modal text-entry dialog, and its
// result becomes the text. The text is drawn as coloured text, so "#RRGGBB" codes in it apply.
#include <memory>
#include <string>

#include "engine/events/KeyboardNotifier.h"
#include "engine/widgets/ControlButton.h"
#include "engine/widgets/EditBox.h"

class ZelqEditBoxDelegate;
class ZelqEditBoxImpl;

namespace engine {
class NineSliceSprite;
}  // namespace engine

class ZelqEditBox : public engine::ControlButton, public engine::KeyboardDelegate {
public:
    // The values the platform dialog takes.
    using InputMode = engine::EditBox::InputMode;
    using InputFlag = engine::EditBox::InputFlag;
    using KeyboardReturnType = engine::EditBox::KeyboardReturnType;

    // The pressed and disabled backgrounds are optional. A missing normal one leaves the box
    // without a picture, still working.
    static ZelqEditBox* create(const engine::Size& size, engine::NineSliceSprite* normal,
                               engine::NineSliceSprite* pressed = nullptr, engine::NineSliceSprite* disabled = nullptr);
    ~ZelqEditBox() override;
    virtual bool initWithSizeAndBackgroundSprite(const engine::Size& size, engine::NineSliceSprite* normal);

    void setDelegate(ZelqEditBoxDelegate* delegate);
    ZelqEditBoxDelegate* getDelegate() const { return m_delegate; }

    void setText(const std::string& text);
    std::string getText() const;
    void setPlaceHolder(const std::string& placeHolder);
    const std::string& getPlaceHolder() const { return m_placeHolder; }

    // The back end gets name and size once both are known (a non-empty name, a size other than -1).
    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(const engine::Color3B& color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(float fontSize);
    void setPlaceholderFontColor(const engine::Color3B& color);

    void setInputMode(InputMode mode);
    void setInputFlag(InputFlag flag);
    void setReturnType(KeyboardReturnType type);
    // Characters the dialog lets through; 0 or less: no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return m_maxLength; }

    // Where the text and the placeholder sit inside the box.
    void setTextPos(const engine::Vec2& position);
    void setPlaceHolderPos(const engine::Vec2& position);

    // A script handler number to report "began", "changed", "ended" and "return" to.
    void registerScriptEditBoxHandler(int handler) { m_scriptHandler = handler; }
    void unregisterScriptEditBoxHandler() { m_scriptHandler = 0; }
    int getScriptEditBoxHandler() const { return m_scriptHandler; }

    // The node's own behaviour, then the back end's.
    void setAnchorPoint(const engine::Vec2& anchor) override;
    void setContentSize(const engine::Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) override;

    // The keyboard coming over the box: the back end is asked to move the view out of its way.
    void keyboardWillShow(const engine::KeyboardInfo& info) override;
    void keyboardDidShow(const engine::KeyboardInfo& info) override;
    void keyboardWillHide(const engine::KeyboardInfo& info) override;
    void keyboardDidHide(const engine::KeyboardInfo& info) override;

    // A release inside the box opens the dialog.
    void touchDownAction(engine::Ref* sender, engine::Control::EventType controlEvent);

    ZelqEditBoxImpl* getImpl() const { return m_impl.get(); }
    InputMode getInputMode() const { return m_inputMode; }
    InputFlag getInputFlag() const { return m_inputFlag; }
    KeyboardReturnType getReturnType() const { return m_returnType; }
    float getAdjustHeight() const { return m_adjustHeight; }

    ZelqEditBox() = default;

private:
    std::unique_ptr<ZelqEditBoxImpl> m_impl;
    ZelqEditBoxDelegate* m_delegate = nullptr;
    InputMode m_inputMode = InputMode::SINGLE_LINE;
    InputFlag m_inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType m_returnType = KeyboardReturnType::DEFAULT;
    std::string m_text;
    std::string m_placeHolder;
    std::string m_fontName;
    float m_fontSize = -1;
    std::string m_placeholderFontName;
    float m_placeholderFontSize = -1;
    engine::Color3B m_textColor = engine::Color3B::WHITE;
    engine::Color3B m_placeholderColor = engine::Color3B::GRAY;
    int m_maxLength = 0;
    float m_adjustHeight = 0;  // how far the view was moved for the keyboard
    int m_scriptHandler = 0;
};
