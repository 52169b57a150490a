/*
 * Starts a record with no kind at position (0, 0).
 */
#include "run/BarrierInfo.h"

BarrierInfo::BarrierInfo() : m_position(0.0f, 0.0f) {}
