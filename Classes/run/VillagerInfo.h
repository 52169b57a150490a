#pragma once
// Spawn record of a villager: kind ("girlChild", "boy", "girl", "man", "oldWoman", "oldMan"),
// position and wanted speed in pixels per second.
#include <string>

#include "engine/base/Types.h"

class VillagerInfo {
public:
    VillagerInfo();

    std::string m_name;
    engine::Vec2 m_position;
    float m_speed = 0.0f;
};
