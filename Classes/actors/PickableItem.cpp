/*
 * Gives pickables their place in the physics world: beginAt() starts one through the element base
 * at zero velocity, physicalize() leaves the body to the subclass, and createSensorBody() builds a
 * body the subclass can use. onRemove() ends the item's life, so an item must come from new.
 */
#include "actors/PickableItem.h"

#include "actors/Physicalize.h"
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

b2Body* PickableItem::createSensorBody(b2World& world, const engine::Vec2& position, b2BodyType type,
                                       uint16_t maskBits) const {
    b2BodyDef def;
    def.type = type;
    def.position.Set(position.x * Physicalize::PIXELS_TO_METERS, position.y * Physicalize::PIXELS_TO_METERS);
    def.fixedRotation = true;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    // Only the position is scaled to metres; the contact size goes in as it stands, halved into
    // Box2D half extents: 1.5 gives 0.75.
    box.SetAsBox(m_contactSize.width / 2.0f, m_contactSize.height / 2.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.isSensor = true;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = maskBits;
    fixture.friction = 0.2f;
    body->CreateFixture(&fixture);
    return body;
}
