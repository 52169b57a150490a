#pragma once
// Spawn record of a coin. "big" makes a big coin, any other non-empty name a small one, and an
// empty name makes nothing.
#include <string>

#include "engine/base/Types.h"

class CoinInfo {
public:
    CoinInfo();

    std::string m_name;
    engine::Vec2 m_position;
};
