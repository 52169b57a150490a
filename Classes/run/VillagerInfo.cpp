/*
 * Starts a record at the origin, unnamed and with zero speed.
 */
#include "run/VillagerInfo.h"

VillagerInfo::VillagerInfo() : m_position(0.0f, 0.0f) {}
