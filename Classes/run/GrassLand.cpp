#include "run/GrassLand.h"

#include "engine/nodes/Node.h"

GrassLand::GrassLand(float offsetRate, float startX, float baseY, RushRun* run)
    : PerspectiveLayer(offsetRate, startX, false) {
    (void)run;
    // The strip's y lives in its distance, which the parallax move keeps.
    setDistance(0.0f, baseY);
    m_node->setPosition(0.0f, baseY);
}

void GrassLand::addToNode(engine::Node* parent, int z) {
    if (!parent || parent == m_node.get()) return;
    if (m_node->getParent()) m_node->removeFromParentAndCleanup(false);
    parent->addChild(m_node.get(), z);
}
