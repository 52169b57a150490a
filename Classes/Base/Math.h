#pragma once
// Fast arithmetic for the run's physics.

class Math {
public:
    // Approximate square root through the fast inverse square root; 0 for x <= 0.
    static float quickSqrt(float x);
};
