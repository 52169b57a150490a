/*
 * Runs an animal that crosses the runway, can be ridden by the hero and ends up knocked over. Its
 * state moves from Free, or Waiting for a flyer, to Ridden, Released, Tripped and Out, and update
 * acts on that state. Contacts and riding calls mostly record what should happen; handleEvent
 * swaps bodies outside the physics step, and afterStep delays filter and joint changes. While it
 * is ridden, m_body points to the rider's body, so code that destroys or pushes a body must first
 * know whose it is.
 */
#include "actors/RidableAnimal.h"

#include <algorithm>
#include <cmath>

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/AnimalAnimationData.h"
#include "actors/Barrier.h"
#include "actors/BarrierData.h"
#include "actors/Collisions.h"
#include "actors/DustEffects.h"
#include "actors/Player.h"
#include "actors/RidableAnimalData.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/RidableAnimalInfo.h"

namespace {

const char* const kTag = "RidableAnimal";

constexpr float kScreenHeight = 720.0f;
constexpr float kGroundY = 100.0f;
constexpr float kPi = 3.14159265358979f;

// The rider's box grows this far ahead of the rider's centre.
constexpr float kRiderFixtureAhead = 15.0f;

bool playing(ArmaturePlayer* armature, const std::string& movement) {
    // An empty name never matches, so a movement missing from the data isn't taken for one that is
    // playing.
    if (!armature || movement.empty() || !armature->getAnimation()) return false;
    return armature->getAnimation()->getCurrentMovementID() == movement;
}

// A box of at least a pixel each way: a zero-area box with density would break the mass.
b2PolygonShape boxOf(float w, float h) {
    b2PolygonShape box;
    // SetAsBox takes half sizes: a 64 px side goes in as 32 px converted to metres.
    box.SetAsBox(std::max(w, 1.0f) / 2.0f * Physicalize::PIXELS_TO_METERS,
                 std::max(h, 1.0f) / 2.0f * Physicalize::PIXELS_TO_METERS);
    return box;
}

// The result indexes tables of five entries, so it is forced into 0 to 4; a stored role of 7
// counts as 4.
int currentRole() { return std::clamp(ZelqData::getInstance()->getCurrentRole(), 0, 4); }

}  // namespace

RidableAnimal::RidableAnimal(const RidableAnimalInfo& info) {
    const RidableAnimalData::BuildInfo build = RidableAnimalData::getInstance()->retrieveBuildInfo(info.m_name);
    m_artName = build.m_artName;
    m_contactSize = build.m_contactSize;
    m_kind = build.m_kind;
    // Zero speed together with zero x marks a start mount. It idles instead of running, doesn't
    // jump, and leaves through the timer instead of the death frame.
    m_isStartMount = info.m_speed == 0.0f && info.m_x == 0.0f;
    m_node = engine::Node::create();
    m_node->retain();
    m_dust = new DustEffects(this);
    m_timer.m_interval = 0.5f;
    // Uses the kind, the start mark, the node and the dust set above, so it has to come after
    // them.
    initArmature(m_artName);
    playVoice();
}

// Must leave a living rider's body whole. It takes off the mount's fixture, or queues that while
// the world is locked, and clears m_body so this object no longer points to a body it doesn't own.
RidableAnimal::~RidableAnimal() {
    // A hero still riding this mount gets off first (he must not reach back into it).
    if (Player* hero = m_player.get()) hero->mountGone(this);
    if (m_isBodyTaken && !m_isReleasedBodyMade) {
        // The body is the rider's: take our fixture off it and leave the body to its owner.
        if (m_riderFixture && riderAlive()) {
            if (!m_riderBody->GetWorld()->IsLocked()) {
                m_riderBody->DestroyFixture(m_riderFixture);
            } else if (m_layer) {
                engine::WeakRef<Player> hero = m_player;
                b2Body* body = m_riderBody;
                b2Fixture* fixture = m_riderFixture;
                m_layer->afterStep([hero, body, fixture]() {
                    // The queued change runs when this mount is gone, so it carries copies and
                    // first checks that the hero still has the same body; otherwise the fixture
                    // went with the old one.
                    if (Player* p = hero.get(); p && p->getBody() == body) body->DestroyFixture(fixture);
                });
            }
        }
        m_riderFixture = nullptr;
        m_riderBody = nullptr;
        m_body = nullptr;
    }
    if (m_rideArmature) {
        m_rideArmature->removeFromParentAndCleanup(true);
        m_rideArmature->release();
        m_rideArmature = nullptr;
    }
    releaseNode(m_node);
    delete m_dust;
    m_dust = nullptr;
}

// ---- Placing ----

engine::Vec2 RidableAnimal::position() const { return Korvel::position(); }

b2Body* RidableAnimal::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    m_world = &world;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = false;
    // A y of 0 asks for the ground: an animal 80 px high gets its centre at 140. A flyer ignores y
    // and hangs from the top edge, at 670 if it is 100 px high.
    float y = position.y != 0.0f ? position.y : kGroundY + m_contactSize.height / 2.0f;
    if (m_kind == FLYER) {
        def.gravityScale = 0.0f;
        y = kScreenHeight - m_contactSize.height / 2.0f;
    }
    def.position.Set(position.x * PIXELS_TO_METERS, y * PIXELS_TO_METERS);
    def.linearVelocity.Set(speed * PIXELS_TO_METERS, 0.0f);
    b2Body* body = world.CreateBody(&def);

    b2PolygonShape box = boxOf(m_contactSize.width, m_contactSize.height);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0.2f;
    fixture.density = 1.0f;
    fixture.filter.categoryBits = normalRidableAnimalCategory;
    fixture.filter.maskBits = normalRidableAnimalFilterMask;
    m_fixture = body->CreateFixture(&fixture);
    return body;
}

void RidableAnimal::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) {
    // Kept for pinToGround, which needs the runway's body as the fixed end of its joint.
    if (layer) m_groundBody = layer->body();
    Korvel::beginAt(layer, position, speed);
    if (m_armature) m_armature->setPosition(position.x, m_contactSize.height / 2.0f);
}

void RidableAnimal::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    AnimalAnimationData* names = RidableAnimalData::getInstance()->getAnimalAnimationData();
    if (m_armature && names) {
        m_armature->setIdleStr(names->m_circle);
        m_armature->setRunStr(names->m_run);
        m_armature->setReadyStr(names->m_takeOff);
        m_armature->setJump1Str(names->m_jumpUp);
        m_armature->setJump2Str(names->m_jumpFall);
        m_armature->setJump3Str(names->m_landingBuffer);
        // A start mount draws its death movement at random, while the others use the fixed one.
        m_knockMovement = m_isStartMount ? names->getRandDeathStr() : names->m_death;
        m_armature->setKnockOutStr(m_knockMovement);
        m_idleMovement = names->m_circle;
        m_readyMovement = names->m_takeOff;
        m_hangMovement = names->m_hang;
    }
    if (m_dust && m_dust->getShadowSprite()) {
        m_dust->getShadowSprite()->setAnchorPoint(engine::Vec2(0.55f, 0.3f));
        m_node->addChild(m_dust->getShadowSprite());
    }
    if (m_dust && m_dust->getLandingSprite()) m_node->addChild(m_dust->getLandingSprite());
    if (m_armature) {
        m_node->addChild(m_armature);
        if (m_isStartMount) {
            m_armature->idle();
        } else if (m_kind == FLYER) {
            m_state = Waiting;
            m_armature->playAnimation(m_hangMovement, 1);
        } else {
            m_armature->run(1);
        }
    }
    // The picture with a rider is made ahead of time, and only if the current role may ride this
    // kind. It stays hidden until RideRun.
    if (checkCanRide()) {
        m_rideArmature = ArmaturePlayer::create(getRideStr(), [this](engine::Ref* ref) { playCallBack(ref); });
        if (m_rideArmature) {
            m_rideArmature->retain();
            m_rideArmature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            m_rideArmature->setPosition(0.0f, 0.0f);
            m_rideArmature->setVisible(false);
            m_node->addChild(m_rideArmature);
        }
    }
}

// ---- What the role may ride ----

bool RidableAnimal::checkCanRide() const {
    // Role 0 can ride the PIG only, role 2 adds FLYER and YANGTUO, and role 4 may ride all five
    // kinds. A new kind is refused until it gets a case.
    const int role = currentRole();
    switch (m_kind) {
        case PIG: return true;
        case QIUYU: return role == 3 || role == 4;
        case BALL: return role == 4;
        case FLYER: return role == 2 || role == 4;
        case YANGTUO: return role >= 1;
        default: return false;
    }
}

std::string RidableAnimal::getRideStr() const {
    static const char* const kWords[] = {"child", "lao", "girl", "nan", "nv"};
    // With role 2 the name ends in "_girl". An armature has to exist for each role that
    // checkCanRide lets through.
    return m_artName + "_" + kWords[currentRole()];
}

std::string RidableAnimal::getHeadStr() const {
    static const char* const kFaces[] = {"zhujuexiao_tou_lian", "zhujuelao_tou_lian", "zhujueai_tou_lian",
                                         "zhujuezhuang_tou_lian", "zhujuenv_tou_lian"};
    return kFaces[currentRole()];
}

void RidableAnimal::playVoice() const {
    static const char* const kVoices[] = {"sound/voice/14.ogg", "sound/voice/15.ogg", "sound/voice/18.ogg",
                                          "sound/voice/16.ogg", "sound/voice/17.ogg"};
    // The kind is used as the table index, so the range check and the order of the sounds must
    // follow the order of the kinds.
    if (m_kind < PIG || m_kind > YANGTUO) return;
    Tools::getInstance()->playEffect(kVoices[m_kind], false, 0.8f);
}

// ---- Each frame ----

void RidableAnimal::update(float dt) {
    // The rider's body may have gone with its hero (a mount let go just before, or not yet swapped).
    if (m_riderBody && !riderAlive()) riderGone();
    if (m_state == Free) updateRun(dt);
    m_timer.update(dt);

    const engine::Vec2 p = position();
    float offset = m_contactSize.height / 2.0f;
    if (m_state == Ridden) {
        // A ridden mount is drawn with a larger offset from the body's centre: at a height of 100,
        // the PIG goes from 50 to 68.
        if (m_kind == PIG) offset += 18.0f;
        if (m_kind == QIUYU) offset += 30.0f;
        if (m_kind == YANGTUO) offset += 10.0f;
    }
    if (offset != 0.0f) setArmaturePosition(p, offset);
    if (m_rideArmature && m_armature) m_rideArmature->setPosition(m_armature->getPosition());

    // Runs before getBody below, because it may destroy or replace the body; a pointer fetched
    // earlier could be dead.
    handleEvent();

    b2Body* body = getBody();
    // Splits the work: flyers and mounts that are no longer free go in here, and free ground
    // animals go to the barrier check at the end.
    if (m_kind == FLYER || m_state != Free) {
        if (m_state == Waiting) {
            const float heroX = ZelqData::getInstance()->getPlayerDistance() * METERS_TO_PIXELS;
            if (p.x <= heroX + FLYER_WAKE_DISTANCE) {
                if (m_armature) m_armature->playAnimation(m_readyMovement, 1);
                // In flight the bat lies along its way: its box turns on its side.
                if (m_fixture && m_fixture->GetType() == b2Shape::e_polygon) {
                    auto* shape = static_cast<b2PolygonShape*>(m_fixture->GetShape());
                    shape->SetAsBox(std::max(m_contactSize.height, 1.0f) / 2.0f * PIXELS_TO_METERS,
                                    std::max(m_contactSize.width, 1.0f) / 2.0f * PIXELS_TO_METERS);
                    if (body) body->ResetMassData();
                }
                m_state = Free;
                Player* hero = nullptr;
                if (RunwayElementsLayer* layer = getLayer()) {
                    // The test stores the hero it finds in the captured variable, so the search's
                    // own result isn't needed.
                    layer->findElement(ElementKind::Player, [&hero](RunwayElementsLayer::Element* e) {
                        return (hero = dynamic_cast<Player*>(e)) != nullptr;
                    });
                }
                if (hero) {
                    m_player = hero;
                    setVelScale(hero->getBaseVelScale() + 1.0f, true);
                }
                // Light gravity lets the flyer sink from the top edge. From here on the gravity
                // scale also tells the phases apart: above zero it is still sinking, at zero it
                // flies level.
                if (body) body->SetGravityScale(0.2f);
            }
        } else if (m_kind == FLYER && m_state == Free && body) {
            if (body->GetGravityScale() != 0.0f && p.y <= FLY_HEIGHT) {
                body->SetGravityScale(0.0f);
                body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, 0.0f));
                Tools::getInstance()->playEffect("sound/19.ogg");
            } else if (body->GetGravityScale() == 0.0f) {
                const float x = body->GetPosition().x * METERS_TO_PIXELS;
                // The wave depends on the distance covered, not on time. One full wave is 300
                // times 2 pi, about 1885 px, and swings FLY_WAVE to either side of FLY_HEIGHT.
                const float y = FLY_HEIGHT + FLY_WAVE * std::sin(x / 300.0f);
                body->SetTransform(b2Vec2(body->GetPosition().x, y * PIXELS_TO_METERS), 0.0f);
            }
        }
    } else if (!m_isJumping) {
        float distance = 0.0f;
        auto* barrier = dynamic_cast<Barrier*>(nearestElementInFront(ElementKind::Barrier, &distance));
        // A fallen barrier or one behind needs no jump. m_isJumping then holds this check off
        // until onCollideWith(Runway*) sees the landing.
        if (barrier && !barrier->hasFallen() && distance > 0.0f && distance < JUMP_DISTANCE)
            jumpBegin(barrier->getType());
    }

    if (body && m_armature && m_state != Ridden && body->GetLinearVelocity().y < 0.1f) {
        const std::string jump1 = m_armature->getJump1Str();
        // Near the top of the jump the rising movement gives way to the falling one. If both had
        // the same name, this would start the fall again on each update, hence the last test.
        if (!jump1.empty() && playing(m_armature, jump1) && jump1 != m_armature->getJump2Str()) downBegin();
    }
    if (m_dust) m_dust->updateShadows();
}

// Does the body changes that beenRidden and beenRelease only ask for. Box2D forbids making or
// destroying bodies while the world is locked, so a locked world puts them off to a later update.
// Two flags make each swap happen once.
void RidableAnimal::handleEvent() {
    b2World* world = m_world;
    if (!world || world->IsLocked()) return;
    if (m_state == Ridden && !m_isBodyTaken && riderAlive()) {
        // From now on the mount moves with its rider: its own body goes, the rider's carries it.
        m_isBodyTaken = true;
        if (m_body && m_body != m_riderBody) {
            // The owner is cleared first, so the body doesn't lead back to this mount while it is
            // being destroyed.
            Physicalize::setBodyOwner(m_body, nullptr);
            world->DestroyBody(m_body);
        }
        // Box2D destroys a body's fixtures and joints along with it, so both pointers would dangle
        // if kept.
        m_fixture = nullptr;
        m_pin = nullptr;
        m_body = m_riderBody;
        if (m_kind != FLYER) {
            // The flyer's rider box has no size: it adds nothing to the rider.
            float hx = m_contactSize.width / 2.0f;
            float hy = m_contactSize.height / 2.0f;
            // Half sizes again: a PIG 120 px wide gets 67.5 px to each side, and the QIUYU a fixed
            // box of 64 by 64 px.
            if (m_kind == PIG || m_kind == YANGTUO) hx = (m_contactSize.width + 15.0f) / 2.0f;
            if (m_kind == QIUYU) hx = hy = 32.0f;
            b2PolygonShape box;
            box.SetAsBox(std::max(hx, 0.5f) * PIXELS_TO_METERS, std::max(hy, 0.5f) * PIXELS_TO_METERS,
                         b2Vec2(kRiderFixtureAhead * PIXELS_TO_METERS, 0.0f), 0.0f);
            b2FixtureDef def;
            def.shape = &box;
            // With no density the added box leaves the rider's mass alone, so his jumps and
            // impulses act as before.
            def.density = 0.0f;
            def.filter.categoryBits = playerCategory;
            m_riderFixture = m_riderBody->CreateFixture(&def);
        }
    }
    if (m_state == Released && !m_isReleasedBodyMade) {
        m_isReleasedBodyMade = true;
        // The mount gets a new body where the rider is now, and the rider keeps his own. The added
        // fixture must go first, or he would go on colliding with the mount's box.
        if (m_isBodyTaken && riderAlive()) {
            if (m_riderFixture) m_riderBody->DestroyFixture(m_riderFixture);
            m_riderFixture = nullptr;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = m_riderBody->GetPosition();
            def.angle = m_riderBody->GetAngle();
            b2Body* body = world->CreateBody(&def);
            Physicalize::setBodyOwner(body, this);
            b2PolygonShape box = boxOf(m_contactSize.width, m_contactSize.height);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1.0f;
            fixture.filter.categoryBits = normalRidableAnimalCategory;
            fixture.filter.maskBits = playerFilterMask;
            m_fixture = body->CreateFixture(&fixture);
            m_body = body;
            m_riderBody = nullptr;
        } else if (m_fixture) {
            // Let go before the body swap: the own body stays, without the hero.
            setMask(playerCategory, 0);
        }
        // trip sets Tripped, so Released lasts just until this call. m_isReleasedBodyMade is
        // already set, which lets trip give a flyer's new body its gravity.
        trip();
    }
}

// ---- Moves ----

void RidableAnimal::jumpBegin(int barrierType) {
    if (m_isStartMount) return;
    b2Body* body = getBody();
    if (!body) return;
    m_isJumping = true;
    setVelScale(2.0f, false);
    const float g = body->GetWorld() ? std::fabs(body->GetWorld()->GetGravity().y) : 80.0f;
    // Reaching height h takes a speed of sqrt(2gh). With h = 1 and g = 80 that is about 12.6, and
    // the extra 2 for barriers other than a short fence makes it about 12.7. Multiplying by the
    // mass makes the result the same for any size.
    const float lift = 2.0f * JUMP_HEIGHT * g + (barrierType != BarrierData::TYPE_SHORT_FENCE ? 2.0f : 0.0f);
    body->ApplyLinearImpulse(b2Vec2(0.0f, body->GetMass() * std::sqrt(lift)), body->GetWorldCenter(), true);
    if (m_armature) m_armature->jumpBegin();
    Tools::getInstance()->playEffect("sound/18.ogg");
}

void RidableAnimal::downBegin() {
    if (m_armature) m_armature->downBegin();
}

void RidableAnimal::trip() {
    // A ridden mount trips only once it has been let go.
    if (m_state == Ridden) return;
    m_state = Tripped;
    // The mask drops tripped mounts and gains normal ones, so a fallen mount no longer asks to hit
    // other fallen ones but can still knock over a free one.
    setCategory(tripRidableAnimalCategory, tripRidableAnimalCategory, normalRidableAnimalCategory);
    if (m_armature) {
        m_armature->setVisible(true);
        if (!m_armature->isKnockOut() && !m_isStartMount) m_armature->knockout();
    }
    // The flyer falls, on its own body only (never on a rider's).
    const bool ownBody = !m_isBodyTaken || m_isReleasedBodyMade;
    if (m_kind == FLYER && ownBody) {
        if (b2Body* body = getBody()) body->SetGravityScale(1.0f);
    }
}

// The hero's category leaves the mask, so after landing on the animal he passes through it. The
// impulse of minus mass times vertical speed brings that speed to zero.
void RidableAnimal::trampled() {
    if (m_kind == FLYER) return;
    setMask(playerCategory, 0);
    if (m_state == Free) trip();
    if (b2Body* body = getBody(); body && m_state != Ridden) {
        body->ApplyLinearImpulse(b2Vec2(0.0f, -body->GetMass() * body->GetLinearVelocity().y), body->GetWorldCenter(),
                                 true);
    }
}

void RidableAnimal::beenPushedByPlayer() {
    setMask(playerCategory, 0);
    if (m_state != Free) return;
    trip();
    if (m_isStartMount) return;
    if (b2Body* body = getBody()) {
        const b2Vec2 centre = body->GetWorldCenter();
        // Adds 3.5 times the current speed, so 4 becomes 18. It acts one metre above the centre,
        // so the body also tumbles forward.
        body->ApplyLinearImpulse(b2Vec2(3.5f * body->GetLinearVelocity().x * body->GetMass(), 0.0f),
                                 b2Vec2(centre.x, centre.y + 1.0f), true);
    }
}

void RidableAnimal::frontImpulse() {
    m_isFrontPushPending = false;
    if (m_armature) m_armature->idle();
    b2Body* body = getBody();
    if (!body || m_isBodyTaken) return;
    // The speed is read before it is zeroed, as just its sign is needed. A mount standing still
    // counts as moving left; the mass cancels out, so the new speed is 18.
    const float direction = body->GetLinearVelocity().x > 0.0f ? 1.0f : -1.0f;
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->ApplyLinearImpulse(b2Vec2(direction * 18.0f * body->GetMass(), 0.0f), body->GetWorldCenter(), true);
}

// Takes the hero, barriers, villagers and mounts out of the mask. The runway isn't in the list, so
// this doesn't end contact with the ground.
void RidableAnimal::collideFilter() {
    setMask(playerCategory | barrierCategory | villagerCategory | normalRidableAnimalCategory |
                tripRidableAnimalCategory,
            0);
}

// ---- Riding ----

void RidableAnimal::beenRidden(b2Body* riderBody) {
    static const char* const kVoices[] = {"sound/voice/14.ogg", "sound/voice/15.ogg", "sound/voice/18.ogg",
                                          "sound/voice/16.ogg", "sound/voice/17.ogg"};
    if (m_kind >= PIG && m_kind <= YANGTUO) Tools::getInstance()->playEffect(kVoices[m_kind], false, 0.8f);
    if (m_kind == FLYER) Tools::getInstance()->playEffect("sound/19.ogg");
    if (m_dust && m_dust->getShadowSprite()) m_dust->getShadowSprite()->setVisible(false);
    if (!riderBody) return;
    // The hero is looked up through the body so that riderAlive can later check that this body is
    // still his.
    if (auto* hero = dynamic_cast<Player*>(Physicalize::fromBody(riderBody))) m_player = hero;
    // A mount ridden again after a release starts a new swap.
    if (m_isReleasedBodyMade || !m_isBodyTaken) {
        m_isBodyTaken = false;
        m_isReleasedBodyMade = false;
    }
    m_riderBody = riderBody;
    // Just the state changes here; the body swap waits for handleEvent, so this may be called
    // during a contact.
    m_state = Ridden;
}

// Replaces the animal's own picture with the one that includes the rider, and puts the current
// role's face on it. beenRelease hides that one again.
void RidableAnimal::RideRun() {
    if (m_armature) m_armature->setVisible(false);
    if (!m_rideArmature) return;
    m_rideArmature->setVisible(true);
    m_rideArmature->run(1);
    const std::string face = getHeadStr();
    m_rideArmature->setHeadStr(m_kind == PIG ? "pig_a_" + face : m_artName + "_" + face);
}

// Gives the hero his own picture and run back at once. The mount stays hidden until handleEvent
// has sorted out its body and trip shows it.
void RidableAnimal::beenRelease() {
    if (m_rideArmature) m_rideArmature->lossAnimal();
    if (m_dust && m_dust->getShadowSprite()) m_dust->getShadowSprite()->setVisible(true);
    m_state = Released;
    if (m_armature) m_armature->setVisible(false);
    if (m_rideArmature) m_rideArmature->setVisible(false);
    if (m_armature) m_armature->knockout();
    if (Player* hero = m_player.get()) {
        if (hero->getArmature()) hero->getArmature()->setVisible(true);
        hero->playRun();
    }
}

// Forgets pointers without destroying anything, since the body belonged to the hero. m_body is
// cleared only if it was his; before the swap the mount keeps its own.
void RidableAnimal::riderGone() {
    if (m_isBodyTaken && !m_isReleasedBodyMade) m_body = nullptr;
    m_riderFixture = nullptr;
    m_riderBody = nullptr;
    m_player.reset();
}

// Compares the hero's current body with the stored pointer without following it, so the test also
// works when the old body has been destroyed.
bool RidableAnimal::riderAlive() const {
    Player* hero = m_player.get();
    return hero && m_riderBody && hero->getBody() == m_riderBody;
}

engine::Vec2 RidableAnimal::leftTopPointInWorld() const {
    if (!m_armature) return position();
    const engine::Size& size = m_armature->getContentSize();
    const engine::Vec2 at = m_armature->getPosition();
    // The armature's position is in its parent's space: the corner converts from there.
    const engine::Vec2 corner(at.x - size.width / 2.0f, at.y + size.height / 2.0f);
    engine::Node* parent = m_armature->getParent();
    return parent ? parent->convertToWorldSpace(corner) : corner;
}

// ---- Contacts ----

void RidableAnimal::onCollideWith(Player* player) {
    if (!player) return;
    if (player->isRidingAnimal()) {
        ZelqData* data = ZelqData::getInstance();
        data->setPlayerHintVilliagerNum(data->getPlayerHintVilliagerNum() + 1);
    }
    m_player = player;
    // A dead hero trips the mount in other states too, though trip itself still refuses while it
    // is being ridden.
    if (m_state == Free || player->getState() == Player::Dead) trip();
}

void RidableAnimal::onCollideWith(RidableAnimal* other) {
    (void)other;
    // Run into by a tripped mount: this one trips too, unless it is a start mount.
    if (m_isStartMount || m_state != Free) return;
    trip();
}

void RidableAnimal::onCollideWith(Barrier* barrier) {
    playVoice();
    if (!barrier) return;
    const int type = barrier->getType();
    // These three stone types cost the animal its voice and nothing more. Any other barrier leaves
    // its mask, so it falls through the barrier instead of getting stuck on it.
    if (type == BarrierData::TYPE_STONE_UP1 || type == BarrierData::TYPE_STONE_UP2 ||
        type == BarrierData::TYPE_STONE_UP3)
        return;
    setMask(barrierCategory, 0);
    trip();
}

void RidableAnimal::onCollideWith(Villager* villager) {
    (void)villager;
    playVoice();
    beenPushedByPlayer();
}

void RidableAnimal::onCollideWith(Pet* pet) {
    (void)pet;
    beenPushedByPlayer();
}

void RidableAnimal::onCollideWith(RunwayElementsLayer*) { onCollideWith(static_cast<Runway*>(nullptr)); }

void RidableAnimal::onCollideWith(Runway*) {
    if (m_isStartMount) {
        // A start mount goes by its ground contacts: the first pushes it and trips it, the next
        // pushes again and starts half a second to onOutTimer. Contacts while the timer runs are
        // ignored.
        if (m_state == Free) {
            Tools::getInstance()->playEffect("sound/20.ogg");
            frontImpulse();
            trip();
        } else if (m_state == Tripped && !m_timer.m_running) {
            frontImpulse();
            m_timer.m_interval = 0.5f;
            engine::WeakRef<RidableAnimal> self(this);
            m_timer.start([self](Timer* timer) {
                if (RidableAnimal* a = self.get()) a->onOutTimer(timer);
            });
        }
        return;
    }
    // Only a contact during the falling movement counts as a landing; the ground touched at
    // take-off must not end the jump. Landing also takes back the speed scale set in jumpBegin.
    if (m_armature && playing(m_armature, m_armature->getJump2Str())) {
        m_isJumping = false;
        restoreVelScale();
        m_armature->contactFloor(ArmaturePlayer::DOWN_JUMP);
    }
}

// The end for a start mount: tinted and out of the way of everything but the ground. Stopping the
// timer keeps it from firing again.
void RidableAnimal::onOutTimer(Timer* timer) {
    if (timer != &m_timer) return;
    m_timer.stop();
    if (m_armature) m_armature->setColor(engine::Color3B(OUT_TINT_R, OUT_TINT_G, OUT_TINT_B));
    collideFilter();
    m_state = Out;
}

// ---- Armature events ----

void RidableAnimal::playCallBack(engine::Ref* ref) {
    auto* event = dynamic_cast<ArmatureEventData*>(ref);
    if (!event || !m_armature) return;
    if (event->m_type == ArmatureEventData::EVENT_FRAME) {
        if (event->m_frameEventName != "death") return;
        if (m_dust) {
            m_dust->playAction(DustEffects::LANDING_DUST);
            if (m_dust->getShadowSprite()) m_dust->getShadowSprite()->setVisible(false);
        }
        // Other mounts leave at this frame of their death movement. Start mounts are left out
        // because onOutTimer ends them.
        if (!m_isStartMount && (m_state == Tripped || m_state == Released)) {
            m_state = Out;
            collideFilter();
        }
        return;
    }
    if (event->m_type != ArmatureEventData::EVENT_MOVEMENT) return;
    const std::string& id = event->m_movementID;
    if (event->m_movementType == 1) {
        const bool landed = id == m_armature->getJump3Str() && !id.empty();
        const bool tookOff = m_kind == FLYER && id == m_readyMovement && !id.empty();
        // Running resumes after the landing movement, or for a flyer after the take-off. The next
        // check does the same for the picture with the rider.
        if (landed || tookOff) m_armature->run(1);
        if (m_rideArmature && m_state == Ridden && !id.empty() && id == m_rideArmature->getJump3Str())
            m_rideArmature->run(1);
        return;
    }
    // Once m_pin is set this branch is closed. As pinToGround may be delayed, it makes the same
    // check again when it really creates the joint.
    if (event->m_movementType == 2 && id == m_idleMovement && !id.empty() && !m_isFrontPushPending && !m_pin) {
        pinToGround();
        m_armature->knockout();
    }
}

void RidableAnimal::pinToGround() {
    b2Body* body = getBody();
    if (!body || !m_groundBody || m_isBodyTaken) return;
    engine::WeakRef<RidableAnimal> self(this);
    afterStep([self]() {
        RidableAnimal* a = self.get();
        // Between the request and the end of the step the mount may have been pinned, ridden or
        // destroyed, so each condition is tested again.
        if (!a || a->m_pin || !a->getBody() || !a->m_groundBody || a->m_isBodyTaken) return;
        b2Body* own = a->getBody();
        b2RevoluteJointDef def;
        def.Initialize(a->m_groundBody, own, b2Vec2(own->GetWorldCenter().x, kGroundY * PIXELS_TO_METERS));
        def.enableLimit = true;
        // The joint sits at ground height below the body's centre and stops at 90 degrees either
        // way, measured from the angle at creation: the animal can topple flat but not spin round.
        def.lowerAngle = -kPi / 2.0f;
        def.upperAngle = kPi / 2.0f;
        a->m_pin = own->GetWorld()->CreateJoint(&def);
    });
}

// ---- Filters ----

void RidableAnimal::afterStep(std::function<void()> change) {
    // Uses the layer's queue when there is one, even outside the step, so a caller can't count on
    // the change being done on return.
    RunwayElementsLayer* layer = getLayer();
    if (layer) {
        layer->afterStep(std::move(change));
    } else if (!m_world || !m_world->IsLocked()) {
        change();
    } else {
        ELOG_WARN(kTag, "a change asked for inside the step without a layer is dropped");
    }
}

void RidableAnimal::setMask(uint16_t clearBits, uint16_t setBits) {
    setCategory(0, clearBits, setBits);
}

// category 0 keeps the category; the mask loses clearBits, then gains setBits.
void RidableAnimal::setCategory(uint16_t category, uint16_t clearBits, uint16_t setBits) {
    if (!m_fixture) return;
    engine::WeakRef<RidableAnimal> self(this);
    afterStep([self, category, clearBits, setBits]() {
        RidableAnimal* a = self.get();
        // m_fixture is read when the change runs, not when it was asked for, as handleEvent may
        // have replaced it. While the rider carries the mount it is null, so his own filter isn't
        // touched.
        if (!a || !a->m_fixture) return;
        b2Filter filter = a->m_fixture->GetFilterData();
        if (category != 0) filter.categoryBits = category;
        // Clearing comes before setting, so a bit in both ends up set. For example, mask 0x0F with
        // 0x02 cleared and 0x10 set becomes 0x1D.
        filter.maskBits = static_cast<uint16_t>((filter.maskBits & ~clearBits) | setBits);
        a->m_fixture->SetFilterData(filter);
    });
}
