#pragma once
// The platform side of a ZelqEditBox: how the box shows its text and how text is entered. The
// box owns one and forwards its settings and node operations to it.
#include <string>

#include "engine/base/Types.h"

class ZelqEditBox;
class ZelqEditBoxDelegate;

class ZelqEditBoxImpl {
public:
    explicit ZelqEditBoxImpl(ZelqEditBox* editBox) : m_editBox(editBox) {}
    virtual ~ZelqEditBoxImpl();
    ZelqEditBoxImpl(const ZelqEditBoxImpl&) = delete;
    ZelqEditBoxImpl& operator=(const ZelqEditBoxImpl&) = delete;

    virtual bool initWithSize(const engine::Size& size) = 0;
    virtual void setFont(const std::string& fontName, float fontSize) = 0;
    virtual void setFontColor(const engine::Color3B& color) = 0;
    virtual void setPlaceholderFont(const std::string& fontName, float fontSize) = 0;
    virtual void setPlaceholderFontColor(const engine::Color3B& color) = 0;
    virtual void setInputMode(int inputMode) = 0;
    virtual void setInputFlag(int inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(int returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
    virtual void setPlaceHolder(const std::string& placeHolder) = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const engine::Vec2& position) = 0;
    virtual void setPlaceHolderPos(const engine::Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const engine::Size& size) = 0;
    virtual void setAnchorPoint(const engine::Vec2& anchor) = 0;
    virtual void updatePosition(float dt) = 0;
    virtual void visit() = 0;
    virtual void onEnter() = 0;

    // Not owned.
    void setDelegate(ZelqEditBoxDelegate* delegate) { m_delegate = delegate; }
    ZelqEditBoxDelegate* getDelegate() const { return m_delegate; }
    ZelqEditBox* getZelqEditBox() const { return m_editBox; }

protected:
    ZelqEditBoxDelegate* m_delegate = nullptr;
    ZelqEditBox* m_editBox;  // the owner
};

// The back end of this platform for a new box; the box owns and deletes it.
ZelqEditBoxImpl* __createSystemEditBox(ZelqEditBox* editBox);
