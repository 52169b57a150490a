#pragma once
// Spawn record of a barrier: what to put on the runway and where. Filled on the stack by a
// producer and handed by reference to the run mode's spawn callback; it never outlives the call.
#include <string>

#include "engine/base/Types.h"

class BarrierInfo {
public:
    BarrierInfo();

    // An obstacle kind of the blockname table ("boy_girl", "stoneup1", ...).
    std::string m_name;
    // Runway element layer space, pixels, y up.
    engine::Vec2 m_position;
    // Figures of a group obstacle; 0 or 1 for a single one.
    int m_variantCount = 0;
};
