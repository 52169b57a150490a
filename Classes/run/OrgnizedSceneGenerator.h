#pragma once
// Picture source of a ContinuousLayer: the pictures in order, starting with the second (a, b, c
// gives b, c, a, b, ...), with a unified, an ordered or a random gap before each.
#include <string>
#include <vector>

#include "run/PerspectiveLayer.h"

class OrgnizedSceneGenerator : public PerspectiveLayer::ElementGenerator {
public:
    static constexpr int GAP_UNIFIED = 0;
    static constexpr int GAP_ORDERED = 1;
    static constexpr int GAP_RANDOM = 2;

    OrgnizedSceneGenerator() = default;
    explicit OrgnizedSceneGenerator(const std::vector<std::string>& pictures);

    // Restarts the order.
    void setOrderedContents(const std::vector<std::string>& pictures);
    void enableUnifiedGap(float gap);
    void enableOrderedGap(std::vector<float> gaps);
    void enableRandomedGap(float minGap, float maxGap);

    // Empty when there are no pictures (the strip then adds nothing).
    std::string nextElement() override;
    float nextGap() override;

    int getGapMode() const { return m_gapMode; }

private:
    std::vector<std::string> m_contents;
    int m_index = 0;
    float m_minGap = 0.0f;
    float m_maxGap = 0.0f;
    float m_unifiedGap = 0.0f;
    std::vector<float> m_orderedGaps;
    int m_gapMode = GAP_UNIFIED;
};
