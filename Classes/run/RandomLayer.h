#pragma once
// A strip of pictures drawn at random with random gaps (clouds).
#include <string>
#include <vector>

#include "run/PerspectiveLayer.h"
#include "run/RandomedSceneGenerator.h"

class RandomLayer : public PerspectiveLayer {
public:
    // The strip's node is scaled by `scale` and put at (0, baseY); the strip starts filled.
    RandomLayer(const std::vector<std::string>& pictures, float offsetRate, float baseY, float gapMin, float gapMax,
                float startX, float scale);

    void setHeight(float h);
    float getBaseY() const { return m_baseY; }
    RandomedSceneGenerator& generator() { return m_generator; }

private:
    float m_baseY;
    RandomedSceneGenerator m_generator;
};
