#pragma once
// Spawn record of a mount ("pig", "catchpet", "bianfu", "qiuyu", "caonima", "tiaodan"): placed at
// (x, 0) and dropped onto the ground. Speed and x both 0 make the mount that starts under the hero.
#include <string>

struct RidableAnimalInfo {
    std::string m_name;
    float m_speed = 0.0f;
    float m_x = 0.0f;
};
