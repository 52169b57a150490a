/*
 * Flies a monster to a spot beside the hero, then lets it shoot at him at a steady count of
 * updates. During the flight an action moves the armature; on arrival the body is put where the
 * armature is, and from then on the armature follows the body. A shot normally starts as a
 * movement whose "attack" frame event comes back through playCallBack to onAttack. Death goes the
 * same way, with the monster removed on the event of its knock-out movement. The DEAD state blocks
 * further shots and hits.
 */
#include "actors/Monster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Base/ArmatureEventData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/MonsterArrow.h"
#include "actors/Player.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Node.h"
#include "run/RunwayElementsLayer.h"

namespace {
constexpr float kPi = 3.14159265f;
// Starts at 0, so the remainders taken from it are never negative.
long draw() { return static_cast<long>(engine::Random::range(0, 0x7fffffff)); }
}  // namespace

// A level outside the enum gets the values of level 1.
Monster::LevelInfo Monster::getCurrentLevelInfo(int level) {
    switch (level) {
        case LEVEL_2: return {1.2f, 0.6f, LEVEL_2};
        case LEVEL_3: return {0.7f, 0.6f, LEVEL_3};
        default: return {1.8f, 0.6f, LEVEL_1};
    }
}

Monster::Monster(int level) : m_info(getCurrentLevelInfo(level)) {
    m_contactSize = engine::Size(245.0f, 115.0f);
    // The node has to exist before initArmature runs, since the armature is hung on it there.
    m_node = engine::Node::create();
    m_node->retain();
    initArmature("boss");
}

Monster::~Monster() { releaseNode(m_node); }

engine::Node* Monster::node() { return m_node; }

void Monster::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    if (!m_armature) return;
    m_armature->setRunStr("boss_fly");
    m_armature->setKnockOutStr("boss_daeth");
    m_armature->setAttack("boss_sheji");
    m_armature->setSlowTurnedStr("xiaodongzuo");
    m_armature->run(1);
    if (m_node) m_node->addChild(m_armature);
}

void Monster::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, Player* hero) {
    m_player = hero;
    const float speed = ZelqData::getInstance()->getCurrentPlayerVel();
    m_lastHeroSpeed = speed;
    // Kept as the reference speed: update scales the monster by the hero's present speed over this
    // one.
    m_startHeroSpeed = speed;
    engine::Vec2 p = position;
    if (hero && (draw() & 1)) {
        // Mirrors the start point about the hero: with him at 500 and a position of 900, the
        // monster starts at 100.
        p.x = 2.0f * hero->position().x - position.x;
        m_isBehind = true;
    }
    Korvel::beginAt(layer, p, speed);
    // The flight in move starts from wherever the armature stands, so it is placed first.
    if (m_armature) m_armature->setPosition(p);
    if (b2Body* body = getBody()) body->SetGravityScale(0.0f);
    move();
}

// The box is 120 x 160 px whatever the contact size.
b2Body* Monster::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    return createSensorBody(world, position, speed, engine::Size(120.0f, 160.0f), &m_fixture);
}

// Half the contact size is added to the hero's position. Without a hero this falls back to the
// monster's own position.
engine::Vec2 Monster::heroCentre() const {
    if (!m_player) return position();
    const engine::Size& size = m_player->getContactSize();
    return m_player->position() + engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}

void Monster::move() {
    if (!m_player || !m_armature) return;
    const engine::Vec2 hero = m_player->position();
    const float v = m_player->getCurrentVel();
    const float t = m_info.moveTime;
    const float w = m_contactSize.width;
    const float h = m_contactSize.height;
    // With a width of 245 this gives 0 to 34. The lower bound of 1 avoids a remainder by zero once
    // the width reaches 280.
    const float e = static_cast<float>(draw() % std::max(1L, static_cast<long>(280.0f - w)));
    const float l = h / 2.0f + static_cast<float>(draw() % 360);
    float x;
    if (!m_isBehind) {
        // Adding v * t leads the hero by the way he covers during the flight. With him at 1000
        // running at 500 px/s for 0.6 s, r is 1600 and x falls between 1600 and 1634.
        const float r = hero.x + 300.0f + v * t;
        x = std::max(std::min(r + e, hero.x + 520.0f + v * t), r);
    } else {
        // The same lead applies behind him: those numbers give r = 900 and an x between 900 and
        // 934.
        const float r = hero.x - 400.0f + v * t;
        x = std::max(std::min(r + e, hero.x - 300.0f + v * t), r);
    }
    float y = draw() % 100 < 51 ? hero.y - l : hero.y + l;
    // For a height of 115 this keeps y between 42.5 below and 142.5 above hero.y. A low pick is at
    // least 57.5 down, so it ends at the lower limit; a high one lands 57.5 to 142.5 up.
    y = std::max(std::min(y, hero.y + 200.0f - h / 2.0f), hero.y - 100.0f + h / 2.0f);
    m_moveTarget = engine::Vec2(x, y);
    setRoation();
    // The flight's callback can run after the monster is gone, so it holds a weak reference and
    // checks it first.
    engine::WeakRef<Monster> self(this);
    m_armature->runAction(engine::Sequence::create(
        engine::EaseSineOut::create(engine::MoveTo::create(t, m_moveTarget)), engine::CallFunc::create([self]() {
            Monster* m = self.get();
            if (!m || !m->m_armature) return;
            if (b2Body* body = m->getBody()) {
                const engine::Vec2 p = m->m_armature->getPosition();
                // The body ran on by itself during the flight and is now moved to the armature.
                // The added half height is what setArmaturePosition subtracts again in update, so
                // the picture does not jump.
                body->SetTransform(b2Vec2(p.x * PIXELS_TO_METERS, (p.y + m->m_contactSize.height / 2.0f) * PIXELS_TO_METERS),
                                   0.0f);
            }
            // Set only after the body has moved, because this flag makes update pull the armature
            // to the body and allows shooting.
            m->m_isArrived = true;
        })));
}

void Monster::setRoation() {
    if (!m_armature) return;
    // onAttack launches the arrow from this same point, so the monster's facing agrees with the
    // line of its shot.
    const engine::Vec2 own = position() + engine::Vec2(m_contactSize.width / 2.0f, m_contactSize.height / 2.0f);
    engine::Vec2 d = heroCentre() - own;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Avoids dividing by zero when both centres coincide.
    if (length > 0.0f) d = engine::Vec2(d.x / length, d.y / length);
    if (!m_isBehind) {
        // The x is negated for a monster in front, so a hero straight to its left, d = (-1, 0),
        // gives a rotation of 0. In the mirrored case below, a hero straight to the right gives 0.
        // The absolute value there stops repeated calls from flipping the picture back and forth.
        m_armature->setRotation(std::atan2(d.y, -d.x) * 180.0f / kPi);
    } else {
        // Mirrored: the engine shows a turn round y as a flip along x.
        m_armature->setScaleX(-std::fabs(m_armature->getScaleX()));
        m_armature->setRotation(-std::atan2(d.y, d.x) * 180.0f / kPi);
    }
}

void Monster::update(float dt) {
    updateRun(dt);
    // Before arrival the flight action owns the armature's position, and following the body would
    // fight it.
    if (m_isArrived) {
        setArmaturePosition(position(), 0.0f);
        setRoation();
    }
    m_frameCounter += 1.0f;
    // Time is counted in updates, not in dt: an interval of 1.2 s means about 72 calls. Updates
    // during the flight count too, but the shot waits for arrival.
    if (m_frameCounter >= m_info.shotInterval * 60.0f && m_isArrived && m_state != DEAD) {
        m_frameCounter = 0.0f;
        if (m_armature) m_armature->CustomPlayer(m_armature->getAttack(), 1);
        // An armature without the shot has no "attack" frame: the shot goes at once.
        if (m_armature && (!m_armature->getAnimation() ||
                           m_armature->getAnimation()->getCurrentMovementID() != m_armature->getAttack()))
            onAttack(heroCentre());
    }
    const float speed = ZelqData::getInstance()->getCurrentPlayerVel();
    // Rescales only when the hero's speed changes: from 500 at the start to 600 gives a scale of
    // 1.2. The second test prevents a division by zero.
    if (speed != m_lastHeroSpeed && m_startHeroSpeed != 0.0f) {
        m_lastHeroSpeed = speed;
        Korvel::setVelScale(speed / m_startHeroSpeed, true);
    }
}

// The point is in world coordinates. With a contact size of 245 x 115 the box reaches 122.5 px to
// each side of the armature's origin and from 34.5 to 149.5 px above it.
bool Monster::hit(const engine::Vec2& point) const {
    if (m_state == DEAD || !m_armature) return false;
    const engine::Vec2 at = m_armature->convertToWorldSpace(engine::Vec2());
    const float left = at.x - m_contactSize.width / 2.0f;
    const float bottom = at.y + 0.3f * m_contactSize.height;
    return point.x >= left && point.x <= left + m_contactSize.width && point.y >= bottom &&
           point.y <= bottom + m_contactSize.height;
}

void Monster::onDie() {
    // Set before the knock-out plays, so that events still arriving from a shot neither fire an
    // arrow nor return the monster to flying.
    m_state = DEAD;
    if (!m_armature) return;
    m_armature->knockout();
    if (!m_armature->getAnimation() ||
        m_armature->getAnimation()->getCurrentMovementID() != m_armature->getKnockOutStr())
        remove();  // nothing to wait for
}

void Monster::onFly() {
    m_state = FLYING;
    if (m_armature) m_armature->run(1);
}

void Monster::onAttack(const engine::Vec2& target) {
    m_state = SHOOTING;
    RunwayElementsLayer* layer = getLayer();
    if (!layer) return;
    auto* arrow = new MonsterArrow();
    arrow->beginAt(layer, position() + engine::Vec2(m_contactSize.width / 2.0f, m_contactSize.height / 2.0f), target);
    // An arrow that ended up without a layer has no host to drop it, so it is disposed of here.
    if (!arrow->getLayer()) arrow->onRemove();
    Tools::getInstance()->playEffect("sound/64.ogg", false, 0.8f);
}

void Monster::playCallBack(engine::Ref* sender) {
    auto* event = dynamic_cast<ArmatureEventData*>(sender);
    if (!event) return;
    if (event->m_type == ArmatureEventData::EVENT_FRAME) {
        // The target is read at this frame, not when the movement began, so the arrow goes to
        // where the hero is now.
        if (event->m_frameEventName == "attack" && m_state != DEAD) onAttack(heroCentre());
        return;
    }
    if (event->m_type != ArmatureEventData::EVENT_MOVEMENT || event->m_movementType != 1) return;
    if (event->m_movementID == "boss_sheji" && m_state != DEAD) onFly();
    // Kept as the last step, since a removed monster is deleted through onRemove.
    if (event->m_movementID == "boss_daeth") remove();
}
