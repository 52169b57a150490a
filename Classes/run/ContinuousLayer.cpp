#include "run/ContinuousLayer.h"

#include "engine/nodes/Node.h"

ContinuousLayer::ContinuousLayer(const std::vector<std::string>& pictures, float offsetRate, float baseY, float gap,
                                 float startX, float scale, bool screenBlend)
    : PerspectiveLayer(offsetRate, startX, screenBlend), m_baseY(baseY) {
    m_generator.setOrderedContents(pictures);
    m_generator.enableUnifiedGap(gap);
    setElementGenerator(&m_generator);
    m_node->setScale(scale);
    m_node->setPosition(0.0f, baseY);
    // Until the run mode first sets a distance, an update keeps the strip where it was put.
    setVerticalDistance(baseY);
    addNewTextures();
}

void ContinuousLayer::setHeight(float h) { setVerticalDistance((67.98f - h) * 0.15f + m_baseY); }
