/*
 * Moves a self-driven runway actor by topping up its body's speed with one impulse a frame, and
 * holds the armature that shows it. Subclasses build the armature through initArmature, get placed
 * by beginAt and then call updateRun from their own update. The wanted speed and the current scale
 * are the shared state: other methods only change those numbers, and the next updateRun turns them
 * into motion.
 */
#include "actors/Korvel.h"

#include <limits>

#include "actors/Physicalize.h"
#include "engine/nodes/Node.h"

namespace {
// The run clock wraps here so a long run never loses float precision.
constexpr float kRunTimeWrap = 32757.0f;
}  // namespace

Korvel::Korvel() = default;

Korvel::~Korvel() {
    if (m_armature) {
        m_armature->release();
        m_armature = nullptr;
    }
}

// The removal drops the parent's hold on the node, so the actor's own reference is given up last.
// The pointer is taken by reference and nulled, which makes a second call do nothing.
void Korvel::releaseNode(engine::Node*& node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
    node->release();
    node = nullptr;
}

engine::Vec2 Korvel::position() const { return RunwayElementsLayer::Element::position(); }

b2Body* Korvel::physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) {
    return physicalize(world, position, vec.x);
}

// Needs an actor made with new, and nothing may touch the actor afterwards.
void Korvel::onRemove() { delete this; }

void Korvel::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float wantedVelocity) {
    m_wantVelocity = wantedVelocity;
    RunwayElementsLayer::Element::beginAt(layer, position, engine::Vec2(wantedVelocity, 0.0f));
}

void Korvel::initArmature(const std::string& name) {
    m_armatureName = name;
    // A repeated call replaces the armature, so the reference held on the old one is given up
    // first.
    if (m_armature) {
        m_armature->release();
        m_armature = nullptr;
    }
    m_armature = ArmaturePlayer::create(name, [this](engine::Ref* ref) { playCallBack(ref); });
    if (!m_armature) return;
    m_armature->retain();
    m_armature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
}

void Korvel::setArmaturePosition(const engine::Vec2& position, float yOffset) {
    if (!m_armature) return;
    // With a contact height of 115 and a yOffset of 0, the armature goes 57.5 px below the given
    // point.
    const float offset = yOffset == 0.0f ? m_contactSize.height / 2.0f : yOffset;
    m_armature->setPosition(position.x, position.y - offset);
}

// Without alsoBase the change is temporary: restoreVelScale and getOutOfWater both go back to the
// base scale.
void Korvel::setVelScale(float scale, bool alsoBase) {
    m_currentVelScale = scale;
    if (alsoBase) m_baseVelScale = scale;
}

void Korvel::updateRun(float dt) {
    // A wanted speed of 0 does not brake: the body keeps its velocity, so a caller that wants a
    // stop must also zero it, as FollowPet does.
    if (m_wantVelocity == 0.0f) return;
    if (m_runTime > kRunTimeWrap) m_runTime = 0.0f;
    m_runTime += dt;
    b2Body* body = getBody();
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->SetAwake(true);
    const float wanted = m_wantVelocity * m_currentVelScale * Physicalize::PIXELS_TO_METERS;
    const float dvx = wanted - body->GetLinearVelocity().x;
    // Mass times the missing speed reaches the wanted x velocity in one step: a body at 3 m/s that
    // wants 5 gets mass times 2. The y velocity is untouched, and pushing at the centre of mass
    // adds no spin.
    body->ApplyLinearImpulse(b2Vec2(body->GetMass() * dvx, 0.0f), body->GetWorldCenter(), true);
}

RunwayElementsLayer::Element* Korvel::nearestElementInFront(ElementKind kind, float* distanceOut) {
    RunwayElementsLayer* layer = getLayer();
    if (!layer) return nullptr;
    const float ownX = position().x;
    RunwayElementsLayer::Element* best = nullptr;
    float bestX = std::numeric_limits<float>::max();
    // The callback answers false even for a candidate, because the result is gathered in best.
    // From x 100, with others at 90, 300 and 250, the one at 250 wins at distance 150.
    layer->findElement(kind, [&](RunwayElementsLayer::Element* e) {
        if (e == this) return false;
        const float x = e->position().x;
        if (x > ownX && x < bestX) {
            best = e;
            bestX = x;
        }
        return false;
    });
    if (best && distanceOut) *distanceOut = bestX - ownX;
    return best;
}

void Korvel::getIntoWater() {
    if (b2Body* body = getBody()) body->SetGravityScale(0.5f);
    m_currentVelScale = 0.5f;
}

// Gravity goes to a fixed 1, not to what it was before the water, while the speed scale returns to
// the base.
void Korvel::getOutOfWater() {
    if (b2Body* body = getBody()) body->SetGravityScale(1.0f);
    m_currentVelScale = m_baseVelScale;
}

b2Body* Korvel::createSensorBody(b2World& world, const engine::Vec2& position, float speed, const engine::Size& size,
                                 b2Fixture** fixture) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(position.x * PIXELS_TO_METERS, position.y * PIXELS_TO_METERS);
    def.linearVelocity.Set(speed * PIXELS_TO_METERS, 0.0f);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    // Box2D takes half extents here, hence the halving.
    box.SetAsBox(size.width / 2.0f * PIXELS_TO_METERS, size.height / 2.0f * PIXELS_TO_METERS);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &box;
    fixtureDef.isSensor = true;
    // The density gives the body the mass that updateRun multiplies its impulse by.
    fixtureDef.density = 1.0f;
    fixtureDef.friction = 0.0f;
    b2Fixture* made = body->CreateFixture(&fixtureDef);
    if (fixture) *fixture = made;
    return body;
}
