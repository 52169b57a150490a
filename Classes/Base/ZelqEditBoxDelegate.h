#pragma once
// Listener of a ZelqEditBox. Not owned by the box: an owner that sets one clears it (or removes
// the box) before the listener goes.
#include <string>

class ZelqEditBox;

class ZelqEditBoxDelegate {
public:
    virtual ~ZelqEditBoxDelegate();
    // The text-entry dialog opened.
    virtual void editBoxEditingDidBegin(ZelqEditBox* editBox);
    // The dialog closed: editing ended, the text changed to `text`, return was pressed. They come
    // in the order text changed, editing ended, return.
    virtual void editBoxEditingDidEnd(ZelqEditBox* editBox);
    virtual void editBoxTextChanged(ZelqEditBox* editBox, const std::string& text);
    virtual void editBoxReturn(ZelqEditBox* editBox) = 0;
};
