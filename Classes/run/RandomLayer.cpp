/*
 * Sets up a strip that feeds itself from its own random generator and is filled before the
 * constructor returns.
 */
#include "run/RandomLayer.h"

#include "engine/nodes/Node.h"

RandomLayer::RandomLayer(const std::vector<std::string>& pictures, float offsetRate, float baseY, float gapMin,
                         float gapMax, float startX, float scale)
    : PerspectiveLayer(offsetRate, startX, false), m_baseY(baseY) {
    m_generator.setContents(pictures);
    m_generator.setGapRange(gapMin, gapMax);
    setElementGenerator(&m_generator);
    m_node->setScale(scale);
    m_node->setPosition(0.0f, baseY);
    setVerticalDistance(baseY);
    // Comes last because the fill needs the generator and the node's scale: at scale 0.5 the right
    // bound of 1760 becomes 3520 in node units.
    addNewTextures();
}

// At h 67.98 the strip sits at m_baseY; at 47.98 it sits 3 higher, as 20 * 0.15 = 3.
void RandomLayer::setHeight(float h) { setVerticalDistance((67.98f - h) * 0.15f + m_baseY); }
