#pragma once
// Spawn record of a power-up: the prop name ("magnet", "shield", "cdtime", "heart", "golddouble",
// "glide", "dash", "devil", an egg or a task prop) and where it goes.
#include <string>

#include "engine/base/Types.h"

class PropInfo {
public:
    PropInfo();

    std::string m_name;
    engine::Vec2 m_position;
};
