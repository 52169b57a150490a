/*
 * Gives the picture list and gap to the strip's own generator, places the scaled node and fills
 * the strip at once. Later height changes are offsets from the stored base y.
 */
#include "run/ContinuousLayer.h"

#include <cstdio>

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

// At h = 167.98 the offset is -100 * 0.15 = -15, so a strip with base y 150 goes to 135.
void ContinuousLayer::setHeight(float h) { setVerticalDistance((67.98f - h) * 0.15f + m_baseY); }

std::vector<std::string> ContinuousLayer::numbered(const char* format, int from, int to) {
    std::vector<std::string> names;
    char name[128];
    for (int i = from; i <= to; ++i) {
        std::snprintf(name, sizeof name, format, i);
        names.push_back(name);
    }
    return names;
}
