/*
 * Forwards every call made on a group to its nested groups and then to its own strips, so one call
 * on the outermost group reaches the whole tree. The distance, standby and visibility calls only
 * store values in the strips, and a strip's next update turns them into a node position and a
 * shown or hidden node. In a frame, the distances therefore have to be set before update.
 */
#include "run/Perspective.h"

#include "engine/nodes/Node.h"

Perspective* Perspective::create() { return new Perspective(); }

Perspective::Perspective() : m_node(engine::Node::create()) {
    m_node->setPosition(0.0f, 0.0f);
    m_node->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
}

Perspective::~Perspective() = default;

void Perspective::addPerspectiveLayer(PerspectiveLayer* layer) {
    if (!layer) return;
    m_layers.emplace_back(layer);
    layer->addToView(this);
}

void Perspective::addPerspective(Perspective* group) {
    // A group inside itself would hold its own reference and make every forwarded call recurse
    // without end.
    if (!group || group == this) return;
    m_groups.emplace_back(group);
    group->addToView(this);
}

// Call this before setVerticalDistance: each strip also resets its stored y to its node's current
// y here. With the node at y 100, a vertical distance of 120 set first would be back at 100.
void Perspective::setHorizontalDistance(float distance) {
    for (const auto& group : m_groups) group->setHorizontalDistance(distance);
    for (const auto& layer : m_layers) layer->setHorizontalDistance(distance);
}

void Perspective::setVerticalDistance(float distance) {
    for (const auto& group : m_groups) group->setVerticalDistance(distance);
    for (const auto& layer : m_layers) layer->setVerticalDistance(distance);
}

// The strips are walked over a copy: a strip's update may reach back into the group. The copy
// keeps its room from frame to frame, and the group keeps itself while the walk uses it.
void Perspective::update(float dt) {
    engine::RefPtr<Perspective> keep(this);
    for (const auto& group : m_groups) group->update(dt);
    // The copy holds references, so a strip dropped from the group during the walk stays alive
    // until clear. A strip added during the walk gets its first update next frame. A strip must
    // not call this group's update, since that would refill m_walk under the loop.
    m_walk.assign(m_layers.begin(), m_layers.end());
    for (const auto& layer : m_walk) layer->update(dt);
    m_walk.clear();
}

void Perspective::stop() {
    for (const auto& group : m_groups) group->stop();
    for (const auto& layer : m_layers) layer->stop();
}

void Perspective::restore() {
    for (const auto& group : m_groups) group->restore();
    for (const auto& layer : m_layers) layer->restore();
}

// At distance 1000 and offset rate 0.3, a strip's x goes from 300 to 1000 on its next update, and
// goNormal brings it back.
void Perspective::standby() {
    for (const auto& group : m_groups) group->standby();
    for (const auto& layer : m_layers) layer->standby();
}

void Perspective::goNormal() {
    for (const auto& group : m_groups) group->goNormal();
    for (const auto& layer : m_layers) layer->goNormal();
}

void Perspective::setVisable(bool visible) {
    for (const auto& group : m_groups) group->setVisable(visible);
    for (const auto& layer : m_layers) layer->setVisable(visible);
}

void Perspective::showLayers(std::initializer_list<PerspectiveLayer*> layers, bool visible) {
    for (PerspectiveLayer* layer : layers)
        if (layer) layer->setVisable(visible);
}
