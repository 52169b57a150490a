#pragma once
// A strip that repeats a list of pictures in order with a fixed gap (sky, hills, ground).
#include <string>
#include <vector>

#include "run/OrgnizedSceneGenerator.h"
#include "run/PerspectiveLayer.h"

class ContinuousLayer : public PerspectiveLayer {
public:
    // The strip's node is scaled by `scale` and put at (0, baseY); the strip starts filled.
    ContinuousLayer(const std::vector<std::string>& pictures, float offsetRate, float baseY, float gap, float startX,
                    float scale, bool screenBlend);

    // Follows the hero's height (the run mode passes it times a factor of its own per strip):
    // 67.98 puts the strip at its base y, each pixel more lowers it by 0.15.
    void setHeight(float h);
    float getBaseY() const { return m_baseY; }

    // The picture names `format` (one %d) gives for from..to, in order.
    static std::vector<std::string> numbered(const char* format, int from, int to);

private:
    float m_baseY;
    OrgnizedSceneGenerator m_generator;
};
