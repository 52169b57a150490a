#include "Base/Math.h"

#include <cstdint>
#include <cstring>

float Math::quickSqrt(float x) {
    // The bit trick has no meaning below zero and yields a huge y at zero.
    if (!(x > 0.0f)) return 0.0f;
    const float half = 0.5f * x;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5f3759dfu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return 1.0f / y;
}
