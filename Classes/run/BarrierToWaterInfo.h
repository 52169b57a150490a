#pragma once
// Spawn record of a water obstacle. The type is the water obstacle's own number: 0 fish,
// 1 jellyfish.
#include <string>

#include "engine/base/Types.h"

struct BarrierToWaterInfo {
    static constexpr int FISH = 0;
    static constexpr int JELLYFISH = 1;

    // The type a segment entry's kind stands for: "fish02" is a fish, anything else (an unknown
    // or empty kind included) a jellyfish.
    static int typeForKind(const std::string& kind) { return kind == "fish02" ? FISH : JELLYFISH; }

    int m_type = FISH;
    engine::Vec2 m_position;
    float m_speed = 0.0f;
};
