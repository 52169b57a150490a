/*
 * Flies a character ahead of the hero and lets the hero catch it. beginAt() finds the hero and
 * raises the shared appearance flag, update() steers the speed by the gap between them, and
 * contact with the hero removes it. The destructor lowers the flag again.
 */
#include "actors/VillagerHead.h"

#include "Base/ArmatureEventData.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/nodes/Node.h"
#include "run/RunwayElementsLayer.h"

VillagerHead::VillagerHead(int variant) : m_variant(variant) {
    m_contactSize = engine::Size(245.0f, 115.0f);
    // The node must exist before initArmature(), which hangs the armature under it.
    m_node = engine::Node::create();
    m_node->retain();
    initArmature("cunzhang");
}

VillagerHead::~VillagerHead() {
    ZelqData::getInstance()->setIsVHeadAppear(false);
    releaseNode(m_node);
}

engine::Node* VillagerHead::node() { return m_node; }

void VillagerHead::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    if (!m_armature) return;
    m_armature->setRunStr("cunz_fly");
    m_armature->setStumStr("cunz_shouji");
    m_armature->run(1);
    if (m_node) m_node->addChild(m_armature);
}

void VillagerHead::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position) {
    ZelqData* data = ZelqData::getInstance();
    // It starts 10 below the hero's current speed; update() replaces this once there is a body.
    m_startSpeed = data->getCurrentPlayerVel() - 10.0f;
    Korvel::beginAt(layer, engine::Vec2(position.x, 0.0f), m_startSpeed);
    if (b2Body* body = getBody()) body->SetGravityScale(0.0f);
    data->setIsVHeadAppear(true);
    if (!layer) return;
    // The search stores its match in m_player as it goes. Without a hero it stays null and
    // update() uses the recorded distance.
    layer->findElement(ElementKind::Player,
                       [this](RunwayElementsLayer::Element* e) { return (m_player = dynamic_cast<Player*>(e)) != nullptr; });
}

b2Body* VillagerHead::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    // The height given by the caller is ignored in favour of FLY_HEIGHT.
    return createSensorBody(world, engine::Vec2(position.x, FLY_HEIGHT), speed, m_contactSize, &m_fixture);
}

void VillagerHead::update(float) {
    b2Body* body = getBody();
    if (!body) return;
    ZelqData* data = ZelqData::getInstance();
    if (m_player && m_player->getState() == Player::Dead) {
        // With the hero dead there is nothing to pace, so it flies off at a constant 35 m/s.
        body->SetLinearVelocity(b2Vec2(35.0f, 0.0f));
    } else {
        // The hero's own body x, not the blackboard distance: a teleport moves the distance
        // without moving the hero, and the chief would never be caught.
        const float v = data->getPlayerLinearVel().x;
        const float heroX = m_player ? m_player->position().x : data->getPlayerDistance() * METERS_TO_PIXELS;
        // How far it is beyond its intended lead, in pixels. At zero or less it matches the hero's
        // speed; up to 2000 it is slower by a fixed 50 pixels per second; beyond that the slowdown
        // grows with the gap, so 3000 takes off 0.8 * 3000 = 2400 pixels per second.
        const float excess = position().x - (heroX + LEAD);
        if (excess <= 0.0f) {
            body->SetLinearVelocity(b2Vec2(v, 0.0f));
        } else if (excess > 2000.0f) {
            body->SetLinearVelocity(b2Vec2(v - 0.8f * excess / METERS_TO_PIXELS, 0.0f));
        } else {
            body->SetLinearVelocity(b2Vec2(v - 50.0f * PIXELS_TO_METERS, 0.0f));
        }
    }
    setArmaturePosition(position(), m_contactSize.height / 2.0f + 75.0f);
}

void VillagerHead::onCollideWith(Player* hero) {
    // A hero who is dashing or in the PetSkill state passes through without catching it.
    if (!hero || hero->getState() == Player::PetSkill || hero->isDashing()) return;
    remove();
}

void VillagerHead::onCollideWith(RidableAnimal*) {
    if (m_armature) m_armature->stumble();
}

void VillagerHead::playCallBack(engine::Ref* sender) {
    auto* event = dynamic_cast<ArmatureEventData*>(sender);
    if (!event || event->m_type != ArmatureEventData::EVENT_MOVEMENT || event->m_movementType != 1) return;
    // Once the stumble movement reports back, flying resumes.
    if (m_armature && event->m_movementID == m_armature->getStumStr()) m_armature->run(1);
}
