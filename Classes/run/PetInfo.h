#pragma once
// Spawn record of a runway pet or the companion pet: its art name, speed and x (placed at (x, 0)).
#include <string>

struct PetInfo {
    std::string m_name;
    float m_speed = 0.0f;
    float m_x = 0.0f;
};
