#pragma once
// Build record of the hero: "player_1" to "player_5" (current role index + 1). The number travels
// with it (always 250) but the hero does not read it.
#include <string>

struct PlayerInfo {
    std::string m_name;
    float m_value = 250.0f;
};
