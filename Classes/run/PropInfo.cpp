/*
 * Starts a spawn record with an empty name at the origin.
 */
#include "run/PropInfo.h"

PropInfo::PropInfo() : m_position(0.0f, 0.0f) {}
