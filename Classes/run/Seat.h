#pragma once
// One entry of a runway segment file as read: position inside the segment, the blockname's
// category, the element kind it names and, for obstacles, the figures of a group.
#include <string>

struct Seat {
    float m_x = 0.0f;
    float m_y = 0.0f;
    std::string m_category;
    // Empty when the blockname table does not know the pair.
    std::string m_kind;
    // 0 unless the category is "obstacles".
    int m_variantCount = 0;
};
