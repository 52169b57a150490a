#pragma once
// A text box: shows its text (or a placeholder) over a nine-slice background; a tap opens the
// current TextEntryHost's dialog with the text, and the dialog's result becomes the text. It
// hears the on-screen keyboard come and go while it is in a running scene, so that a subclass can
// move the view out of the keyboard's way.
#include <memory>
#include <string>

#include "engine/events/KeyboardNotifier.h"
#include "engine/widgets/ControlButton.h"

namespace engine {

class EditBox;
class Label;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    // The dialog opened.
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    // When the dialog closes: the text changed to `text`, editing ended, return was pressed.
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public ControlButton, public KeyboardDelegate {
public:
    // The values the text-entry hosts receive.
    enum class InputMode { ANY = 0, EMAIL_ADDRESS = 1, NUMERIC = 2, PHONE_NUMBER = 3, URL = 4, DECIMAL = 5, SINGLE_LINE = 6 };
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
    };
    enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };

    // Space between the background's left edge and the text.
    static constexpr float kPadding = 5.0f;

    // The pressed background shows while a finger is on the box, the disabled one while it is disabled.
    static EditBox* create(const Size& size, NineSliceSprite* normal, NineSliceSprite* pressed = nullptr,
                           NineSliceSprite* disabled = nullptr);
    ~EditBox() override;
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, NineSliceSprite* normal);

    // Not owned.
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return m_placeholder; }

    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);

    // Characters the dialog lets through; <= 0: no limit.
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(InputMode mode) { m_inputMode = mode; }
    InputMode getInputMode() const { return m_inputMode; }
    // PASSWORD shows one '*' per character.
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return m_inputFlag; }
    void setReturnType(KeyboardReturnType type) { m_returnType = type; }
    KeyboardReturnType getReturnType() const { return m_returnType; }

    // Opens the dialog (a tap does); ignored while it is open.
    void openKeyboard();
    bool isEditing() const { return m_editing; }

    // What is shown: the text (or stars), and the placeholder when the text is empty.
    Label* getTextLabel() const { return m_label; }
    Label* getPlaceholderLabel() const { return m_placeholderLabel; }

    // The box in world space.
    Rect getWorldRect() const;

    void keyboardWillShow(const KeyboardInfo& info) override;
    void keyboardDidShow(const KeyboardInfo& info) override;
    void keyboardWillHide(const KeyboardInfo& info) override;
    void keyboardDidHide(const KeyboardInfo& info) override;

    void onEnter() override;
    void onExit() override;
    void onTouchEnded(Touch* touch, Event* event) override;
    // The box's size (the background's).
    void setContentSize(const Size& size) override;
    void needsLayout() override;

    EditBox() = default;

protected:
    // Moves the view by `distance` points up (down when negative) over `duration` seconds so the
    // box clears the keyboard; the base class leaves the view where it is.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) {}
    // The dialog closed with `text`.
    virtual void onEntryFinished(const std::string& text);
    void refreshLabels();
    void layoutLabels();

    EditBoxDelegate* m_delegate = nullptr;
    std::string m_text;
    std::string m_placeholder;
    Label* m_label = nullptr;             // child
    Label* m_placeholderLabel = nullptr;  // child
    std::string m_fontName = "Arial";
    float m_fontSize = 20;
    std::string m_placeholderFontName = "Arial";
    float m_placeholderFontSize = 20;
    Color4B m_fontColor = Color4B::WHITE;
    Color4B m_placeholderColor = Color4B(128, 128, 128, 255);
    int m_maxLength = 0;
    InputMode m_inputMode = InputMode::SINGLE_LINE;
    InputFlag m_inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType m_returnType = KeyboardReturnType::DEFAULT;
    bool m_editing = false;
    float m_adjustHeight = 0;  // how far the view was moved for the keyboard
    // Dropped with the box, so that a dialog closing after the box is gone finds it gone.
    std::shared_ptr<EditBox*> m_alive;
};

}  // namespace engine
