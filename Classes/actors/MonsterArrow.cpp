/*
 * Sends an arrow and its sensor body at a target point. beginAt works out speed and angle first,
 * physicalize gives that speed to the body, and update then places the node from the body's
 * position. A hit marks the arrow spent, and during the hero's sky flight it also hides the sprite
 * and schedules removal.
 */
#include "actors/MonsterArrow.h"

#include <cmath>

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

MonsterArrow::MonsterArrow() {
    m_contactSize = engine::Size(20.0f * PIXELS_TO_METERS, 20.0f * PIXELS_TO_METERS);
    m_node = engine::Node::create();
    m_node->retain();
    m_sprite = engine::Sprite::create("paoku/boss_biaoqiag.png");
    m_node->addChild(m_sprite);
}

MonsterArrow::~MonsterArrow() {
    if (m_node) {
        m_node->stopAllActions();
        m_node->removeFromParentAndCleanup(true);
        m_node->release();
        m_node = nullptr;
    }
}

engine::Node* MonsterArrow::node() { return m_node; }

b2Body* MonsterArrow::physicalize(b2World& world, const engine::Vec2& position) {
    b2Body* body = createSensorBody(world, position + engine::Vec2(-100.0f, -50.0f), b2_kinematicBody);
    body->SetGravityScale(0.0f);
    body->SetLinearVelocity(m_launch);
    return body;
}

void MonsterArrow::beginAt(RunwayElementsLayer* layer, const engine::Vec2& from, const engine::Vec2& target) {
    // Five times the gap per second closes it in 0.2 s: 300 px away gives 1500 px/s, to which the
    // hero's own speed is added.
    const engine::Vec2 d((target.x - from.x) * 5.0f, (target.y - from.y) * 5.0f);
    const float speed = ZelqData::getInstance()->getCurrentPlayerVel();
    m_launch = b2Vec2((speed + d.x) * PIXELS_TO_METERS, d.y * PIXELS_TO_METERS);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const engine::Vec2 n = length > 0.0f ? engine::Vec2(d.x / length, d.y / length) : engine::Vec2(1.0f, 0.0f);
    // Angle 0 is straight left, as n = (-1, 0) gives atan2(0, 1) = 0.
    m_angle = std::atan2(n.y, -n.x);
    if (m_sprite) m_sprite->setRotation((m_angle - 0.195068f) * 180.0f / kPi);
    PickableItem::beginAt(layer, from);
}

void MonsterArrow::update(float) {
    if (!m_node) return;
    const engine::Vec2 p = position();
    // cos is -n.x and sin is n.y, so the node trails the body by 100 px along the flight line,
    // raised by 70 px.
    m_node->setPosition(engine::Vec2(p.x + 100.0f * std::cos(m_angle), p.y + 70.0f - 100.0f * std::sin(m_angle)));
}

void MonsterArrow::onCollideWith(Player* hero) {
    m_isSpent = true;
    if (!hero || hero->getState() != Player::FlyToSky || !m_node) return;
    if (m_sprite) m_sprite->setVisible(false);
    MonsterArrow* self = this;
    // The node dies with the arrow, so its action never outlives it.
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                               engine::CallFunc::create([self]() { self->remove(); })));
}
