/*
 * Moves a fish or a jellyfish as a sensor body and keeps its picture on that body. The constructor
 * fixes the kind, the contact size and the display, physicalize builds the body from that size,
 * and update then copies the body's position to the picture. A touch changes the gravity scale;
 * for a fish it also starts the knock-out movement, whose event ends the following.
 */
#include "actors/BarrierToWater.h"

#include <cstdlib>

#include "Base/ArmatureEventData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace {

const char* const kKnockOuts[] = {"death_fish", "death_fish_a", "death_fish_b"};
// The fish's last knock-out movement leaves it out of sight.
const char* const kSinkOut = "death_fish_b";
// Height a jellyfish's sprite never rises above (plus its own anchored part).
constexpr float kWaterTop = 480.0f;

}  // namespace

BarrierToWater::BarrierToWater(int type) : m_type(type == Fish ? Fish : Jellyfish) {
    m_node = engine::Node::create();
    m_node->retain();
    setContactSize(m_type == Fish ? engine::Size(FISH_WIDTH, FISH_HEIGHT)
                                  : engine::Size(JELLYFISH_WIDTH, JELLYFISH_HEIGHT));
    // The display node must exist by now, since initArmature adds the picture to it. Only a fish
    // uses the name.
    initArmature("fish_a");
}

BarrierToWater::~BarrierToWater() {
    // Cleared first, so that an armature still held elsewhere cannot call back into a destroyed
    // actor.
    if (m_armature) m_armature->setEventCallback(nullptr);
    releaseNode(m_node);
}

void BarrierToWater::initArmature(const std::string& name) {
    if (m_type == Fish) {
        Korvel::initArmature(name);
        if (!m_armature) return;
        m_armature->setRunStr("swim_fish");
        // lrand48() is never negative, so the remainder is a valid index from 0 to 2.
        m_knockOut = kKnockOuts[lrand48() % 3];
        m_armature->setKnockOutStr(m_knockOut);
        m_armature->run(1);
        m_node->addChild(m_armature);
        return;
    }
    m_jellyfish = Tools::spriteOfFrame("jellyfish_1.png");
    m_jellyfish->setAnchorPoint(engine::Vec2(0.5f, 0.6f));
    engine::Animation* swim = Tools::animationOfFrames("jellyfish_%d.png", 1, 16, JELLYFISH_FRAME_SECONDS);
    // Without frames the jellyfish keeps its first picture; with all 16 a loop takes 16/12, about
    // 1.33 seconds.
    if (swim && swim->getFrameCount() > 0)
        m_jellyfish->runAction(engine::RepeatForever::create(engine::Animate::create(swim)));
    m_node->addChild(m_jellyfish);
}

b2Body* BarrierToWater::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    const float k = Physicalize::PIXELS_TO_METERS;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = false;
    def.position.Set(position.x * k, position.y * k);
    def.linearVelocity.Set(speed * k, 0.0f);
    def.gravityScale = 0.0f;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    // SetAsBox takes half extents: a 90 x 40 fish passes 45 x 20 pixels, scaled to metres.
    box.SetAsBox(m_contactSize.width / 2.0f * k, m_contactSize.height / 2.0f * k);
    b2FixtureDef fixture;
    fixture.shape = &box;
    // A sensor reports contacts but gives no push, so the touch reaction has to move the body
    // itself.
    fixture.isSensor = true;
    fixture.density = 1.0f;
    fixture.friction = 0.0f;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    m_fixture = body->CreateFixture(&fixture);
    return body;
}

void BarrierToWater::update(float dt) {
    // Death stops only the run step. The picture still follows the body below, which is what shows
    // the fish sinking.
    if (!m_isDeath) updateRun(dt);
    const engine::Vec2 p = position();
    if (m_type == Fish) {
        if (!m_isOutOfSight) setArmaturePosition(p, 0.0f);
    } else if (m_jellyfish) {
        // For a sprite 100 pixels high this is 0.6 * 100 + 480 = 540. Only the picture is held
        // there; the body may rise further.
        const float top = m_jellyfish->getAnchorPoint().y * m_jellyfish->getContentSize().height + kWaterTop;
        m_jellyfish->setPosition(p.x, p.y > top ? top : p.y);
    }
}

void BarrierToWater::onCollideWith(Player* hero) {
    ZelqData* data = ZelqData::getInstance();
    b2Body* body = getBody();
    // A fish is counted and dies even with a null hero, while a jellyfish needs the hero's height
    // and ignores a null one.
    if (m_type == Fish) {
        data->setPlayerHintFishNum(data->getPlayerHintFishNum() + 1);
        m_isDeath = true;
        if (m_armature) m_armature->knockout();
        if (body) body->SetGravityScale(0.1f);
        return;
    }
    if (!hero) return;
    data->setPlayerHintFishNum(data->getPlayerHintFishNum() + 1);
    if (!body) return;
    // Pushed on, and away from the hero: up when he passes below it, down when above.
    body->SetGravityScale(hero->position().y + 80.0f > position().y ? 0.1f : -0.1f);
    if (m_fixture) m_fixture->SetFriction(1.0f);
    body->SetAwake(true);
    // Scaling by the mass makes the speed gain 14 m/s whatever the size of the box; it adds to the
    // drift speed.
    body->ApplyLinearImpulse(b2Vec2(14.0f * body->GetMass(), 0.0f), body->GetWorldCenter(), true);
}

void BarrierToWater::playCallBack(engine::Ref* sender) {
    auto* event = dynamic_cast<ArmatureEventData*>(sender);
    if (!event || !m_armature) return;
    if (event->m_type == ArmatureEventData::EVENT_MOVEMENT && event->m_movementType == 1 &&
        event->m_movementID == kSinkOut) {
        // Once set, update stops placing the armature, so the far position below is not
        // overwritten on the next frame.
        m_isOutOfSight = true;
        m_armature->setPosition(-5000.0f, 0.0f);
    }
}
