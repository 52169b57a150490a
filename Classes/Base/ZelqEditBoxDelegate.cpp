/*
 * Gives the optional events empty bodies, so a listener has to implement only editBoxReturn.
 */
#include "Base/ZelqEditBoxDelegate.h"

ZelqEditBoxDelegate::~ZelqEditBoxDelegate() = default;

void ZelqEditBoxDelegate::editBoxEditingDidBegin(ZelqEditBox*) {}

void ZelqEditBoxDelegate::editBoxEditingDidEnd(ZelqEditBox*) {}

void ZelqEditBoxDelegate::editBoxTextChanged(ZelqEditBox*, const std::string&) {}
