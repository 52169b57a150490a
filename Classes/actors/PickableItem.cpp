#include "actors/PickableItem.h"

#include "engine/nodes/Node.h"

engine::Vec2 PickableItem::position() const { return RunwayElementsLayer::Element::position(); }

b2Body* PickableItem::physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) {
    return physicalize(world, position);
}

void PickableItem::onRemove() { delete this; }

void PickableItem::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position) {
    RunwayElementsLayer::Element::beginAt(layer, position, engine::Vec2::ZERO);
    // A body made after the step has no position yet: show the item where it was asked for.
    if (engine::Node* own = node()) own->setPosition(getBody() ? this->position() : position);
}
