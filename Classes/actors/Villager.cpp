/*
 * Runs one person on the runway as a small state machine over a Box2D body and an armature. The
 * constructor looks up the build record and dresses the armature, beginAt() supplies world and
 * ground, and update() then moves the picture with the body, starts jumps and steps both timers.
 * Contacts end a jump or knock the villager down, and the armature's "death" frame event makes it
 * Dead. The water flag is read once at construction and from then on decides box shape, gravity
 * and movement names.
 */
#include "actors/Villager.h"

#include <cmath>

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/DustEffects.h"
#include "actors/Physicalize.h"
#include "actors/VillagerAnimationData.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/RunwayElementsLayer.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Run changes for the two-run kinds come when the whole run seconds divide by this.
constexpr int kRunChangePeriod = 5;
// The throw of a pushed villager: speed (m/s), impulse per unit of mass, height above the centre (m).
constexpr float kPushSpeed = 6.0f;
constexpr float kPushImpulse = 14.0f;
constexpr float kPushLift = 1.0f;
// A knocked-over villager must lie down even against a movement started this frame.
constexpr int kForcedPriority = 1000;

const char* const kHelpBubble = "ui/catchPet/ui_gonggong_help.png";
const char* const kEmotionArmature = "biaoqing";
const char* const kCryMovement = "biaoqing_liulei";

// Knock-over voices by villager type.
const char* voiceOfType(int type) {
    // The index is the catalogue type. A type outside 0-5 gives null, and hurt() then plays only
    // the common sound.
    static const char* const kVoices[] = {"sound/voice/13.ogg", "sound/voice/9.ogg",  "sound/voice/10.ogg",
                                          "sound/voice/11.ogg", "sound/voice/12.ogg", "sound/voice/8.ogg"};
    return type >= 0 && type < 6 ? kVoices[type] : nullptr;
}

// Empty when there is no armature or animation, so callers can compare the result with a movement
// name without checking first.
std::string currentMovement(ArmaturePlayer* armature) {
    if (!armature || !armature->getAnimation()) return std::string();
    return armature->getAnimation()->getCurrentMovementID();
}

// Types 0 and 3 are oldWoman and man; on land the other types stay on run A.
bool twoRunKind(int type) { return type == 0 || type == 3; }

}  // namespace

// The order matters: initArmature() reads the build record, the water flag, the node and the dust,
// so these are set before it. The catalogue fills animation names for its last lookup, so no other
// kind may be looked up in between.
Villager::Villager(const std::string& kind) {
    m_buildInfo = VillagerData::getInstance()->retrieveBuildInfo(kind);
    m_isInWater = ZelqData::getInstance()->getIsInWater();
    m_node = engine::Node::create();
    m_node->retain();
    m_dust = new DustEffects(this);
    m_contactSize = m_buildInfo.m_contactSize;
    initArmature(m_buildInfo.m_artName);
}

Villager::~Villager() {
    // The bubble and the crying armature are retained separately, so releasing the node alone
    // would leak them.
    removeEmotion();
    if (m_joint && m_world && !m_world->IsLocked() && getBody()) m_world->DestroyJoint(m_joint);
    // While the world steps, the body goes after the step and takes the hinge along.
    m_joint = nullptr;
    // Cleared before the node is released, so an armature still held elsewhere cannot call into a
    // deleted villager.
    if (m_armature) m_armature->setEventCallback(nullptr);
    releaseNode(m_node);
    delete m_dust;
    m_dust = nullptr;
    if (m_animationData) m_animationData->release();
    m_animationData = nullptr;
}

engine::Node* Villager::node() { return m_node; }

void Villager::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    m_animationData = VillagerData::getInstance()->getVillagerAnimationData();
    if (m_animationData) m_animationData->retain();
    const int type = m_buildInfo.m_type;

    if (engine::Sprite* shadow = m_dust ? m_dust->getShadowSprite() : nullptr) {
        switch (type) {
            case 0: shadow->setAnchorPoint(engine::Vec2(0.8f, 0.3f)); break;
            case 1:
                shadow->setAnchorPoint(engine::Vec2(0.8f, 0.5f));
                m_dust->setShadowsBaseScale(0.7f);
                break;
            case 2: shadow->setAnchorPoint(engine::Vec2(0.75f, 0.4f)); break;
            case 3: shadow->setAnchorPoint(engine::Vec2(0.6f, 0.5f)); break;
            case 4: shadow->setAnchorPoint(engine::Vec2(0.5f, 0.4f)); break;
            case 5:
                shadow->setAnchorPoint(engine::Vec2(0.4f, 0.5f));
                m_dust->setShadowsBaseScale(0.5f);
                break;
            default: break;
        }
    }

    const VillagerAnimationData* a = m_animationData;
    if (m_armature && a) {
        m_armature->setHeadStr(a->m_headArt);
        m_armature->setRunStr(twoRunKind(type) ? a->getRandRunStr() : a->m_runA);
        m_armature->setSurpassed(a->m_overtake);
        m_armature->setBeSurpass(a->m_beOvertaken);
        m_armature->setJump1Str(a->m_jump);
        m_armature->setJump2Str(a->m_fall);
        m_armature->setJump3Str(a->m_landingBuffer);
        m_armature->setKnockOutStr(a->m_death);
        // Copies for playCallBack(), which returns to the run when it sees either id.
        m_overtakeMovement = a->m_overtake;
        m_beOvertakenMovement = a->m_beOvertaken;
    }

    if (m_dust && m_dust->getLandingSprite()) m_node->addChild(m_dust->getLandingSprite());
    if (m_dust && m_dust->getShadowSprite()) m_node->addChild(m_dust->getShadowSprite());
    if (m_armature) m_node->addChild(m_armature);

    // Water names overwrite the land run and knock-out set above, so this block must stay after
    // them and before run(1), which starts the chosen run.
    if (m_isInWater) {
        if (m_armature && a) {
            m_armature->setRunStr(a->m_swim);
            m_armature->setKnockOutStr(a->m_swimHit);
            if (type == 4 || type == 5) m_armature->setAnchorPoint(engine::Vec2(0.7f, 0.0f));
            if (type == 2) m_armature->setAnchorPoint(engine::Vec2(0.6f, 0.0f));
        }
        if (m_dust) m_dust->stopAllAction();
    }
    if (m_armature) m_armature->run(1);
}

void Villager::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) {
    // Both are null without a layer: pinToGround() then does nothing and jump() assumes a gravity
    // of 80.
    m_groundBody = layer ? layer->body() : nullptr;
    m_world = layer ? layer->getWorld() : nullptr;
    Korvel::beginAt(layer, position, speed);
    if (m_armature) {
        m_armature->setPosition(m_isInWater ? position : engine::Vec2(position.x, m_contactSize.height / 2.0f));
    }
    changePlayMode();
}

b2Body* Villager::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    m_world = &world;
    // A zero box with density 1 has no mass and corrupts the world: such a villager only shows.
    if (m_contactSize.width <= 0.0f || m_contactSize.height <= 0.0f) return nullptr;
    const float k = Physicalize::PIXELS_TO_METERS;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The throw in beenPushedByPlayer() has to topple the body, which a fixed rotation would
    // prevent.
    def.fixedRotation = false;
    const float y = m_isInWater ? position.y * k : 10.0f + m_contactSize.height / 2.0f * k;
    def.position.Set(position.x * k, y);
    def.linearVelocity.Set(speed * k, 0.0f);
    b2Body* body = world.CreateBody(&def);
    // The play mode is applied here too, for a body built after the step.
    def.gravityScale = m_isInWater ? 0.0f : 1.0f;
    // A swimmer's box is turned by swapping the sides, not by rotating the body: the boy's 60 x
    // 150 becomes 150 wide and 60 high.
    const float w = m_isInWater ? m_contactSize.height : m_contactSize.width;
    const float h = m_isInWater ? m_contactSize.width : m_contactSize.height;
    b2PolygonShape box;
    box.SetAsBox(w / 2.0f * k, h / 2.0f * k);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0.2f;
    fixture.density = 1.0f;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    m_fixture = body->CreateFixture(&fixture);
    return body;
}

void Villager::setBox(float width, float height) {
    // A polygon without area has no mass, so a missing fixture or an empty side leaves the box as
    // it was.
    if (!m_fixture || width <= 0.0f || height <= 0.0f) return;
    auto* shape = static_cast<b2PolygonShape*>(m_fixture->GetShape());
    const float k = Physicalize::PIXELS_TO_METERS;
    shape->SetAsBox(width / 2.0f * k, height / 2.0f * k);
    // Box2D keeps the mass it computed earlier, so it must be refreshed after a reshape; the
    // impulses of jumps and throws are scaled by it.
    if (b2Body* body = m_fixture->GetBody()) body->ResetMassData();
}

// Does nothing until there is a body. It sets absolute values, so applying it twice gives the same
// result.
void Villager::changePlayMode() {
    b2Body* body = getBody();
    if (!body) return;
    if (m_isInWater) {
        body->SetGravityScale(0.0f);
        setBox(m_contactSize.height, m_contactSize.width);
    } else {
        body->SetGravityScale(1.0f);
        setBox(m_contactSize.width, m_contactSize.height);
    }
}

void Villager::update(float dt) {
    b2Body* body = getBody();
    const engine::Vec2 p = position();
    if ((m_state == Run || m_state == Jump) && !m_isInWater) {
        updateRun(dt);
        setArmaturePosition(p, 0.0f);
    } else if (m_armature) {
        // The box lies on its side (knocked down) or is turned (water).
        m_armature->setPosition(p.x, p.y - m_contactSize.width / 2.0f);
    }

    if (m_state == KnockedDown && !m_isPinned) pinToGround();

    // The fall movement starts near the top of the arc, once the upward speed is under 0.1 m/s.
    // Comparing the current movement keeps it from being restarted on every frame of the descent.
    if (m_state == Jump && body && body->GetLinearVelocity().y < 0.1f && m_armature &&
        currentMovement(m_armature) != m_armature->getJump2Str())
        m_armature->downBegin();

    // Only whole seconds are tested, so every frame from 5.0 up to just under 6.0 qualifies; the
    // pending flag lets one of them schedule a change.
    if (twoRunKind(m_buildInfo.m_type) && m_state == Run && m_runChangePending &&
        static_cast<long>(m_runTime) % kRunChangePeriod == 0)
        scheduleRunChange();

    m_runChangeTimer.update(dt);
    m_emotionTimer.update(dt);
    if (m_dust) m_dust->updateShadows();

    float distance = 0.0f;
    auto* barrier = dynamic_cast<Barrier*>(nearestElementInFront(ElementKind::Barrier, &distance));
    // The request repeats on each frame the barrier is in range; jump() ignores it unless the
    // villager is running.
    if (barrier && !barrier->hasFallen() && distance > 0.0f && distance < JUMP_DISTANCE) jump(barrier->getType());
}

void Villager::scheduleRunChange() {
    m_runChangePending = false;
    // A delay of 1 to 5 whole seconds: a draw of 7 gives 7 % 5 + 1 = 3.
    m_runChangeTimer.m_interval = static_cast<float>(engine::Random::next() % 5 + 1);
    m_runChangeTimer.start([this](Timer* timer) {
        // A timer keeps running after it fires, so it is stopped here to make the change happen
        // once per schedule.
        timer->stop();
        // The villager may have jumped or been knocked over during the delay, and a new run must
        // not replace that movement.
        if (m_state != Run || m_isInWater || !m_armature || !m_animationData) return;
        m_armature->setRunStr(m_animationData->getRandRunStr());
        m_armature->run(1);
        m_runChangePending = true;
    });
}

void Villager::pinToGround() {
    b2Body* body = getBody();
    // Box2D cannot create joints while it steps. Returning here leaves m_isPinned false, so a
    // later update() tries again.
    if (!body || !m_groundBody || !m_world || m_world->IsLocked()) return;
    const float k = Physicalize::PIXELS_TO_METERS;
    b2RevoluteJointDef def;
    // The anchor is half the contact width ahead of the body's centre, at a fixed height of 100
    // pixels. Box2D measures the limits from the angle between the two bodies at this moment,
    // which allows a quarter turn either way.
    def.Initialize(m_groundBody, body,
                   b2Vec2(body->GetPosition().x + m_contactSize.width / 2.0f * k, 100.0f * k));
    def.collideConnected = true;
    def.enableLimit = true;
    def.lowerAngle = -90.0f * kDegToRad;
    def.upperAngle = 90.0f * kDegToRad;
    m_joint = static_cast<b2RevoluteJoint*>(m_world->CreateJoint(&def));
    m_isPinned = true;
}

void Villager::jump(int barrierType) {
    if (m_state != Run) return;
    if (b2Body* body = getBody()) {
        // The take-off speed is sqrt(2 * g * h). With a gravity of 80 the short fence needs sqrt(2
        // * 80 * 5), about 28.3 m/s, and anything else about 33.5 m/s. Multiplying by the mass
        // makes the speed gained the same for light and heavy villagers.
        const float h = barrierType == BarrierData::TYPE_SHORT_FENCE ? LOW_JUMP_HEIGHT : HIGH_JUMP_HEIGHT;
        const float g = m_world ? std::fabs(m_world->GetGravity().y) : 80.0f;
        body->SetAwake(true);
        body->ApplyLinearImpulse(b2Vec2(0.0f, body->GetMass() * std::sqrt(2.0f * g * h)), body->GetWorldCenter(),
                                 true);
    }
    // The scale stays at 2 until the ground contact calls restoreVelScale().
    setVelScale(2.0f, false);
    m_state = Jump;
    if (m_armature) m_armature->jumpBegin();
}

void Villager::hurt() {
    Tools* tools = Tools::getInstance();
    tools->playEffect("sound/8.ogg");
    if (const char* voice = voiceOfType(m_buildInfo.m_type)) tools->playEffect(voice, false, 0.8f);
    m_state = KnockedDown;
    if (m_node) m_node->stopAllActions();
    if (m_armature) {
        m_armature->knockout();
        const std::string knock = m_armature->getKnockOutStr();
        // If knockout() left another movement playing, the knock-out is played directly with the
        // forced priority. An empty name is skipped.
        if (!knock.empty() && currentMovement(m_armature) != knock) m_armature->CustomPlayer(knock, kForcedPriority);
    }
    if (m_dust && m_dust->getShadowSprite()) m_dust->getShadowSprite()->setVisible(false);
    if (m_isInWater) {
        // A swimmer has no gravity until it is hit; a tenth of the normal pull then lets it sink
        // slowly.
        if (b2Body* body = getBody()) body->SetGravityScale(0.1f);
    }
}

void Villager::beenPushedByPlayer() {
    // Comes before the body check, so state, sounds and animation change even for a villager that
    // has no body to throw.
    hurt();
    b2Body* body = getBody();
    if (!body || body->GetType() == b2_staticBody) return;
    body->SetAwake(true);
    // Setting the velocity discards the old speed, including any rise or fall. The impulse below
    // then adds 14 m/s whatever the mass, so the throw starts at 6 + 14 = 20 m/s.
    body->SetLinearVelocity(b2Vec2(kPushSpeed, 0.0f));
    if (m_fixture) m_fixture->SetFriction(1.0f);
    // Pushing 1 m above the centre of mass adds a turning force, so the villager tips over
    // forwards instead of just sliding.
    const b2Vec2 centre = body->GetWorldCenter();
    body->ApplyLinearImpulse(b2Vec2(kPushImpulse * body->GetMass(), 0.0f), b2Vec2(centre.x, centre.y + kPushLift),
                             true);
}

bool Villager::isPlayerBackCollide(float y) const { return y < position().y; }

// ---- contacts ----

void Villager::onCollideWith(Player*) { beenPushedByPlayer(); }
void Villager::onCollideWith(Pet*) { beenPushedByPlayer(); }
void Villager::onCollideWith(RidableAnimal*) { beenPushedByPlayer(); }
void Villager::onCollideWith(Barrier*) { beenPushedByPlayer(); }

// A villager already down ignores this contact, so two bodies lying against each other do not keep
// throwing one another.
void Villager::onCollideWith(Villager*) {
    if (isKnockedOrDead()) return;
    beenPushedByPlayer();
}

void Villager::onCollideWith(AttackSkill*) {
    if (isKnockedOrDead()) return;
    beenPushedByPlayer();
}

void Villager::onCollideWith(FollowPet*) {
    // The check stands before the counter, so a villager that is already down is not counted
    // again.
    if (isKnockedOrDead()) return;
    ZelqData* data = ZelqData::getInstance();
    data->setPlayerHintVilliagerNum(data->getPlayerHintVilliagerNum() + 1);
    beenPushedByPlayer();
}

// The layer handler never reads its argument, so null is enough to share the landing code.
void Villager::onCollideWith(Runway*) { onCollideWith(static_cast<RunwayElementsLayer*>(nullptr)); }

void Villager::onCollideWith(RunwayElementsLayer*) {
    // Ground contact counts as a landing only during a jump; a running villager is unaffected and
    // a knocked-down one is not put back on its feet.
    if (m_state != Jump) return;
    if (m_armature) m_armature->contactFloor(ArmaturePlayer::DOWN_JUMP);
    restoreVelScale();
    m_state = Run;
}

// Only the other villager's armature is changed here, and its position decides which movement it
// plays. With this one at x 300 and the other at 340, the other gets villagerSurpassed(); with the
// places swapped it gets villagerBeSurpass().
void Villager::onCollideEnd(Villager* other) {
    if (!other || other == this) return;
    if (m_state == Dead || other->m_state == Dead || m_state == KnockedDown) return;
    if (other->m_state == KnockedDown || m_isInWater || !other->m_armature) return;
    if (position().x < other->position().x) {
        other->m_armature->villagerSurpassed();
    } else {
        other->m_armature->villagerBeSurpass();
    }
}

// ---- armature events ----

void Villager::runAgain() {
    if (isKnockedOrDead() || !m_armature) return;
    m_armature->run(1);
}

void Villager::playCallBack(engine::Ref* sender) {
    auto* event = dynamic_cast<ArmatureEventData*>(sender);
    if (!event || !m_armature) return;
    if (event->m_type == ArmatureEventData::EVENT_MOVEMENT && event->m_movementType == 1) {
        const std::string& id = event->m_movementID;
        // Names that were never filled in are empty, and an empty id would match them.
        if (id.empty()) return;
        if (id == m_armature->getKnockOutStr()) {
            // The knock-out id is tested first and only tints the armature, so the villager stays
            // down; the ids in the next branch lead back to the run.
            m_armature->setColor(engine::Color3B(KNOCKED_TINT_R, KNOCKED_TINT_G, KNOCKED_TINT_B));
        } else if (id == m_armature->getJump3Str() || id == m_overtakeMovement || id == m_beOvertakenMovement ||
                   id == m_armature->getRunStr()) {
            runAgain();
        }
    } else if (event->m_type == ArmatureEventData::EVENT_FRAME && event->m_frameEventName == "death") {
        // The animation decides when a knocked-down villager counts as dead, so a knock-out
        // movement without this frame event leaves it in KnockedDown.
        m_state = Dead;
        if (m_dust) m_dust->playAction(DustEffects::LANDING_DUST);
    }
}

// ---- cry for help ----

void Villager::addEmotion() {
    if (m_state == Dead || m_isEmotionShown || m_hasCried || !m_armature) return;
    // Draws 0-5000 stay silent. m_hasCried is set only after this test, so an unlucky villager can
    // be asked again.
    if (engine::Random::next() % 10000 <= 5000) return;
    m_isEmotionShown = true;
    m_hasCried = true;
    const engine::Size size = m_armature->getContentSize();
    // Both pictures sit 20 pixels above the armature, 40 to each side of its middle. For a content
    // size of 100 x 200 the bubble is at (10, 220) and the crying face at (90, 220).
    const float top = size.height + 20.0f;

    m_helpBubble = engine::Sprite::create(kHelpBubble);
    // A missing picture is replaced by a blank sprite, so the calls below have an object to work
    // on.
    if (!m_helpBubble) m_helpBubble = engine::Sprite::create();
    m_helpBubble->retain();
    m_helpBubble->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_helpBubble->setPosition(size.width / 2.0f - 40.0f, top);
    m_armature->addChild(m_helpBubble);

    m_emotionArmature = ArmaturePlayer::create(kEmotionArmature);
    if (m_emotionArmature) {
        m_emotionArmature->retain();
        m_emotionArmature->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_emotionArmature->setScale(0.6f);
        m_emotionArmature->setRotation(45.0f);
        m_emotionArmature->setPosition(size.width / 2.0f + 40.0f, top);
        m_emotionArmature->getAnimation()->play(kCryMovement);
        m_armature->addChild(m_emotionArmature);
    }

    m_emotionTimer.m_interval = EMOTION_SECONDS;
    m_emotionTimer.start([this](Timer* timer) {
        timer->stop();
        removeEmotion();
    });
}

// Reached from the timer and from the destructor. Each pointer is cleared after its release, so a
// second call finds nothing to do.
void Villager::removeEmotion() {
    if (m_helpBubble) {
        m_helpBubble->removeFromParentAndCleanup(true);
        m_helpBubble->release();
        m_helpBubble = nullptr;
    }
    if (m_emotionArmature) {
        m_emotionArmature->removeFromParentAndCleanup(true);
        m_emotionArmature->release();
        m_emotionArmature = nullptr;
    }
    m_isEmotionShown = false;
}
