/*
 * Builds a thrown element, launches it and decides what ends its flight. beginAt() works out
 * launch velocity, gravity scale and first angle before it calls the base class, because
 * physicalize() reads the first two when it builds the body. After that update() makes the node
 * follow the body and turns the picture, and the onCollideWith() overloads mark the throw as spent
 * and remove it.
 */
#include "actors/AttackSkill.h"

#include <cmath>

#include "Base/ZelqData.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"
#include "run/RunwayElementsLayer.h"

namespace {
constexpr float kPi = 3.14159265f;

const char* pictureOf(const std::string& name) {
    if (name == "SKILL_BONE") return "paoku/skill_bone.png";
    if (name == "SKILL_FLOWER") return "paoku/skill_flower.png";
    // A name that is neither bone nor flower gets the arrow's picture.
    return "paoku/skill_arrow.png";
}
}  // namespace

AttackSkill::AttackSkill(const std::string& name) : m_name(name) {
    // Kept in metres, unlike the pixel positions, so physicalize() converts it back.
    m_contactSize = engine::Size(20.0f * PIXELS_TO_METERS, 20.0f * PIXELS_TO_METERS);
    m_node = engine::Node::create();
    m_node->retain();
    m_sprite = engine::Sprite::create(pictureOf(name));
    m_sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_node->addChild(m_sprite);
}

AttackSkill::~AttackSkill() {
    if (!m_node) return;
    m_node->removeFromParentAndCleanup(true);
    m_node->release();
    m_node = nullptr;
}

engine::Node* AttackSkill::node() { return m_node; }

b2Body* AttackSkill::physicalize(b2World& world, const engine::Vec2& position) {
    const float halfHeight = m_contactSize.height * METERS_TO_PIXELS / 2.0f;
    // The given position is the lower edge, so the body's centre goes half a height up: 10 px for
    // a height of 20.
    b2Body* body = createSensorBody(world, position + engine::Vec2(0.0f, halfHeight), b2_dynamicBody);
    body->SetBullet(true);
    body->SetGravityScale(m_gravityScale);
    body->SetLinearVelocity(m_launch);
    return body;
}

void AttackSkill::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, const engine::Vec2& direction) {
    m_direction = direction;
    // Only whether the direction is zero matters here, not where it points: zero throws forward
    // and down, anything else straight ahead. Roles 3 and 4 replace both with an arc under light
    // gravity.
    engine::Vec2 v = direction.x == 0.0f && direction.y == 0.0f ? engine::Vec2(250.0f, -200.0f)
                                                                 : engine::Vec2(220.0f, 0.0f);
    m_gravityScale = 0.0f;
    const int role = ZelqData::getInstance()->getCurrentRole();
    if (role == 3) {
        m_gravityScale = 0.6f;
        v = engine::Vec2(160.0f, 100.0f);
    } else if (role == 4) {
        m_gravityScale = 0.8f;
        v = engine::Vec2(190.0f, 150.0f);
    }
    // For role 3, (160, 100) becomes (800, 500) px/s.
    v = engine::Vec2(v.x * 5.0f, v.y * 5.0f);
    const float speed = ZelqData::getInstance()->getCurrentPlayerVel();
    // The hero's speed is added so that the throw always gains on him: at 600 px/s, role 3
    // launches at 1400 px/s along x.
    m_launch = b2Vec2((speed + v.x) * PIXELS_TO_METERS, v.y * PIXELS_TO_METERS);
    setRoation(v);
    PickableItem::beginAt(layer, position);
}

void AttackSkill::setRoation(const engine::Vec2& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A body at rest has no direction: the last angle stays, and nothing is divided by zero.
    if (length <= 0.0f) return;
    // The sign of y is flipped, so a falling flight gives a positive angle: (1250, -1000) gives
    // about 0.67 rad, or 38.7 degrees.
    m_angle = std::atan2(-v.y / length, v.x / length);
    if (m_sprite) m_sprite->setRotation(m_angle * 180.0f / kPi);
}

void AttackSkill::update(float) {
    const engine::Vec2 p = position();
    const bool spins = m_name != "SKILL_ARROW" && !m_isSpent;
    if (m_node) m_node->setPosition(spins ? p : engine::Vec2(p.x + std::cos(m_angle), p.y + std::sin(m_angle)));
    if (!spins) {
        if (b2Body* body = getBody()) {
            const b2Vec2 v = body->GetLinearVelocity();
            setRoation(engine::Vec2(v.x, v.y));
        }
        return;
    }
    // Ten degrees a call whatever the frame time, so a full turn takes 36 updates.
    m_angle += 10.0f;
    if (m_angle >= 360.0f) m_angle = 0.0f;
    if (m_sprite) m_sprite->setRotation(m_angle);
}

void AttackSkill::genGold() {
    if (engine::Random::range(0, 9999) > 30) return;
    ZelqData* data = ZelqData::getInstance();
    data->setPlayerStarNum(data->getPlayerStarNum() + 2);
    // The HUD is the run scene's, found up the element's node.
    for (engine::Node* n = m_node ? m_node->getParent() : nullptr; n; n = n->getParent()) {
        if (auto* scene = dynamic_cast<RushRunScene*>(n)) {
            if (scene->m_roomUiLayer) scene->m_roomUiLayer->changeCoinNum(data->getPlayerStarNum());
            return;
        }
    }
}

void AttackSkill::onCollideWith(Villager*) {
    m_isSpent = true;
    // Done before remove(), since genGold() climbs the node's parents to reach the scene.
    genGold();
    remove();
}

void AttackSkill::onCollideWith(Barrier*) {
    if (m_name != "SKILL_ARROW") return;  // bones and flowers fly on
    m_isSpent = true;
    genGold();
    remove();
}

void AttackSkill::onCollideWith(RunwayElementsLayer*) {
    m_isSpent = true;
    if (b2Body* body = getBody()) {
        // An impulse of minus mass times velocity stops the body at once: 2 kg at 3 m/s gets -6.
        // With gravity off as well, it stays where it landed.
        body->ApplyLinearImpulse(-body->GetMass() * body->GetLinearVelocity(), body->GetWorldCenter(), true);
        body->SetLinearDamping(2.0f);
        body->SetGravityScale(0.0f);
    }
    remove();
}
