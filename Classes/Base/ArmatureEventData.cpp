/*
 * Gives the event record its out-of-line destructor; the members clean up after themselves.
 */
#include "Base/ArmatureEventData.h"

ArmatureEventData::~ArmatureEventData() = default;
