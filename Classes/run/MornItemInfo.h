#pragma once
// One tile of a tile box as read from a block file, plus where its sprite's anchor lands in block
// coordinates (worked out when the box makes its sprites). Copied by value.
#include <string>

#include "engine/base/Types.h"

struct MornItemInfo {
    // Sprite-frame name of the tile's picture.
    std::string m_name;
    // Left and top edge in block coordinates (y up, so the tile hangs below y).
    float m_x = 0.0f;
    float m_y = 0.0f;
    // Wanted size; 1 by 1 means the picture's own size. The height is whole pixels.
    float m_width = 1.0f;
    int m_height = 1;
    // Degrees; exactly 1 means "not rotated, anchored at the middle".
    float m_rotation = 1.0f;
    engine::Vec2 m_anchorPoint;
    // Replaces the fitted x scale when not 1 (-1 mirrors).
    float m_scaleX = 1.0f;
};
