/*
 * Holds the virtual destructor that runs when a back end is deleted through this base.
 */
#include "Base/ZelqEditBoxImpl.h"

ZelqEditBoxImpl::~ZelqEditBoxImpl() = default;
