#pragma once
// The edit box back end on the platform's modal text-entry dialog: a tap opens the dialog, its
// result becomes the text. The text is drawn by a ZelqRichText, so "#RRGGBB" codes colour it,
// in an area 50 px narrower than the box; a grey placeholder shows while the text is empty.
#include <string>

#include "Base/ZelqEditBoxImpl.h"
#include "engine/base/Types.h"

class ZelqRichText;

namespace engine {
class Label;
}  // namespace engine

class ZelqEditBoxImplAndroid : public ZelqEditBoxImpl {
public:
    explicit ZelqEditBoxImplAndroid(ZelqEditBox* editBox);
    ~ZelqEditBoxImplAndroid() override;

    bool initWithSize(const engine::Size& size) override;
    void setFont(const std::string& fontName, float fontSize) override;
    void setFontColor(const engine::Color3B& color) override;
    void setPlaceholderFont(const std::string& fontName, float fontSize) override;
    void setPlaceholderFontColor(const engine::Color3B& color) override;
    void setInputMode(int inputMode) override { m_inputMode = inputMode; }
    void setInputFlag(int inputFlag) override { m_inputFlag = inputFlag; }
    void setMaxLength(int maxLength) override { m_maxLength = maxLength; }
    int getMaxLength() override { return m_maxLength; }
    void setReturnType(int returnType) override { m_returnType = returnType; }
    // The platform dialog is modal and owns the editing, so the box never edits in place.
    bool isEditing() override { return false; }
    void setText(const std::string& text) override;
    std::string getText() override { return m_text; }
    void setPlaceHolder(const std::string& placeHolder) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override {}
    void openKeyboard() override;
    void closeKeyboard() override {}
    void setPosition(const engine::Vec2& position) override;
    void setPlaceHolderPos(const engine::Vec2& position) override;
    void setVisible(bool visible) override {}
    void setContentSize(const engine::Size& size) override {}
    void setAnchorPoint(const engine::Vec2& anchor) override {}
    void updatePosition(float dt) override {}
    void visit() override {}
    void onEnter() override {}

    // The dialog's result.
    void editBoxCallbackFunc(const std::string& text);

    engine::Label* getPlaceHolderLabel() const { return m_placeHolderLabel; }
    ZelqRichText* getTextDisplay() const { return m_textDisplay; }
    int getInputMode() const { return m_inputMode; }
    int getInputFlag() const { return m_inputFlag; }
    int getReturnType() const { return m_returnType; }
    const std::string& getPlaceHolder() const { return m_placeHolder; }
    const engine::Size& getSize() const { return m_size; }

private:
    // Tells a script handler of the box, when one is kept.
    void reportScriptEvent(const char* event);
    // Hides whatever the text display shows.
    void clearTextDisplay();

    engine::Label* m_placeHolderLabel = nullptr;  // child of the box
    ZelqRichText* m_textDisplay = nullptr;         // child of the box
    int m_returnType = 0;
    int m_inputMode = 6;
    int m_inputFlag = 4;
    std::string m_text;
    std::string m_placeHolder;
    engine::Color3B m_textColor = engine::Color3B::WHITE;
    engine::Color3B m_placeholderColor = engine::Color3B::GRAY;
    int m_maxLength = -1;
    engine::Size m_size;
};
