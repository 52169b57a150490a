#pragma once
// Picture source of a RandomLayer: every picture equally likely each time, with a random gap
// between the smallest and the largest.
#include <string>
#include <vector>

#include "run/PerspectiveLayer.h"

class RandomedSceneGenerator : public PerspectiveLayer::ElementGenerator {
public:
    RandomedSceneGenerator() = default;
    explicit RandomedSceneGenerator(const std::vector<std::string>& pictures);

    void setContents(const std::vector<std::string>& pictures) { m_contents = pictures; }
    void setGapRange(float minGap, float maxGap);

    // Empty when there are no pictures.
    std::string nextElement() override;
    float nextGap() override;
    // Picture i; empty outside the list.
    std::string spriteName(int i) const;

private:
    std::vector<std::string> m_contents;
    float m_minGap = 0.0f;
    float m_maxGap = 0.0f;
};
