#include "run/MornLayer.h"

#include <algorithm>

#include "engine/nodes/Node.h"

MornLayer::MornLayer(float offsetRate, float baseY, float, float, RushRun*)
    : PerspectiveLayer(offsetRate, 0.0f, false), m_baseY(baseY) {
    m_node->setPosition(0.0f, baseY);
    setVerticalDistance(baseY);
    addNewTextures();
}

void MornLayer::addNewTextures() {
    if (!m_tileSource) return;
    const float right = screenToNode(FILL_RIGHT).x;
    while (MornBox* box = m_tileSource->nextElement()) {
        if (box->getBaseTilePos().x + m_tileSource->offsetX() >= right) return;  // stays pending
        // The source handing out a box that is still laid out has wrapped round its blocks
        // without moving far enough (blocks of width 0 or too narrow for the screen): laying it
        // out again would loop for ever. It waits until it has been taken off.
        if (std::find(m_boxes.begin(), m_boxes.end(), box) != m_boxes.end()) return;
        box->add(m_node.get(), m_tileSource->offsetX());
        m_tileSource->clearNextBox();
        m_boxes.push_back(box);
    }
}

void MornLayer::clearUnusedTextures() {
    const float left = screenToNode(DROP_LEFT).x;
    // In place, order kept: most updates take nothing off.
    auto kept = m_boxes.begin();
    for (MornBox* box : m_boxes) {
        if (box->getBaseTilePos().x + box->offset() < left) {
            box->remove();
        } else {
            *kept++ = box;
        }
    }
    m_boxes.erase(kept, m_boxes.end());
}

void MornLayer::setHeight(float h) { setVerticalDistance((67.98f - h) * 0.15f + m_baseY); }

void MornLayer::addToNode(engine::Node* parent, int z) {
    if (!parent || parent == m_node.get()) return;
    parent->addChild(m_node.get(), z);
}

void MornLayer::addChlid(engine::Node* child) {
    if (child && child != m_node.get()) m_node->addChild(child);
}
