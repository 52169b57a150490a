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
        const float boxLeft = leftOf(box);
        m_lowestLeft = m_boxes.empty() ? boxLeft : std::min(m_lowestLeft, boxLeft);
        m_boxes.push_back(box);
    }
}

float MornLayer::leftOf(const MornBox* box) { return box->getBaseTilePos().x + box->offset(); }

void MornLayer::clearUnusedTextures() {
    const float left = screenToNode(DROP_LEFT).x;
    // A box stays where it was laid out: most updates take nothing off, and know it from the
    // lowest left end kept without reading every box.
    if (m_boxes.empty() || !(m_lowestLeft < left)) return;
    auto kept = m_boxes.begin();
    for (MornBox* box : m_boxes) {
        if (leftOf(box) < left) {
            box->remove();
        } else {
            *kept++ = box;
        }
    }
    m_boxes.erase(kept, m_boxes.end());
    if (m_boxes.empty()) return;
    m_lowestLeft = leftOf(m_boxes.front());
    for (const MornBox* box : m_boxes) m_lowestLeft = std::min(m_lowestLeft, leftOf(box));
}

void MornLayer::setHeight(float h) { setVerticalDistance((67.98f - h) * 0.15f + m_baseY); }

void MornLayer::addToNode(engine::Node* parent, int z) {
    if (!parent || parent == m_node.get()) return;
    parent->addChild(m_node.get(), z);
}

void MornLayer::addChlid(engine::Node* child) {
    if (child && child != m_node.get()) m_node->addChild(child);
}
