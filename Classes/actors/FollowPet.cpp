#include "actors/FollowPet.h"

#include <cmath>

#include "actors/Pet.h"
#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "actors/Physicalize.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/nodes/Node.h"
#include "run/RunwayElementsLayer.h"

namespace {

// Pet kind ids of the catalogue.
constexpr int kTiger = 10086;
constexpr int kTortoise = 10089;
constexpr int kMaoniu = 10090;
constexpr int kPiaochong = 10091;
constexpr int kGuangyishi = 10093;
constexpr int kShuangtoulong = 10094;
constexpr int kXunmenglong = 10095;

// The armature stands this far behind the body centre.
constexpr float kArmatureBehind = 40.0f;
// Without a given height the body floats this far above half its box.
constexpr float kLift = 80.0f;
// Below this horizontal speed (m/s) the pet shows its idle movement.
constexpr float kIdleBelow = 0.1f;

// The first "Player" listed on the layer, or null.
Player* firstHero(RunwayElementsLayer* layer) {
    if (!layer) return nullptr;
    Player* hero = nullptr;
    layer->findElement(Physicalize::ElementKind::Player,
                       [&hero](RunwayElementsLayer::Element* e) { return (hero = dynamic_cast<Player*>(e)) != nullptr; });
    return hero;
}

}  // namespace

float FollowPet::scaleForKind(int kindId) {
    switch (kindId) {
        case kMaoniu:
        case kShuangtoulong:
        case kXunmenglong: return 0.4f;
        case kGuangyishi: return 0.5f;
        default: return 0.6f;  // tiger, tortoise and the rest
    }
}

float FollowPet::armatureOffsetForKind(int kindId) {
    switch (kindId) {
        case kTiger:
        case kMaoniu:
        case kGuangyishi: return -110.0f;
        case kTortoise:
        case kPiaochong: return -50.0f;
        case kShuangtoulong: return 20.0f;
        case kXunmenglong: return 55.0f;
        default: return 0.0f;
    }
}

FollowPet::FollowPet(const PetInfo& info) {
    PetData* catalogue = PetData::getInstance();
    const PetData::BuildInfo build = catalogue->retrieveBuildInfo(info.m_name);
    m_petKindId = build.m_petKindId;
    m_contactSize = engine::Size(CONTACT_WIDTH, CONTACT_HEIGHT);

    m_node = engine::Node::create();
    m_node->retain();

    // The movement names belong to the kind just looked up.
    m_animationData = catalogue->getPetAnimationData();
    if (m_animationData) {
        m_animationData->retain();
        m_idleMovement = m_animationData->m_idleB;
        m_runMovement = m_animationData->m_run;
    }
    initArmature(build.m_artName);
}

FollowPet::~FollowPet() {
    releaseNode(m_node);
    if (m_animationData) {
        m_animationData->release();
        m_animationData = nullptr;
    }
    m_player = nullptr;
}

engine::Node* FollowPet::node() { return m_node; }

void FollowPet::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    if (!m_armature) return;
    m_armature->setIdleStr(m_idleMovement);
    m_armature->setRunStr(m_runMovement);
    if (m_node) m_node->addChild(m_armature);
    playMovement(m_idleMovement);
    m_baseScale = scaleForKind(m_petKindId);
    m_armature->setScale(m_baseScale);
}

void FollowPet::playCallBack(engine::Ref*) {}

void FollowPet::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) {
    Korvel::beginAt(layer, position, speed);
    m_player = firstHero(getLayer());
    if (m_armature) {
        const engine::Vec2 p = this->position();
        m_armature->setPosition(p.x - kArmatureBehind, p.y + armatureOffsetForKind(m_petKindId));
    }
}

b2Body* FollowPet::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    m_world = &world;
    const float y = position.y == 0.0f ? m_contactSize.height / 2.0f + kLift : position.y;
    b2Body* body = createSensorBody(world, engine::Vec2(position.x, y), speed, m_contactSize, &m_fixture);
    body->SetBullet(true);
    body->SetGravityScale(0.0f);
    return body;
}

void FollowPet::doDevilSkill() {
    if (m_armature) m_armature->setScale(1.0f);
    faceForward(true);
    playMovement(m_runMovement);
    m_isDashing = true;
    m_isKnocking = true;
}

void FollowPet::setVisble(bool visible) {
    if (m_node) m_node->setVisible(visible);
}

void FollowPet::playMovement(const std::string& name) {
    if (name.empty() || !m_armature) return;
    engine::ArmatureAnimation* animation = m_armature->getAnimation();
    if (!animation) return;
    if (m_playing == name) {
        if (animation->getCurrentMovementID() == name) return;
        // A pet whose package is not loaded has an empty armature, which was told once that it
        // lacks the movement; telling it every frame only builds that warning again.
        if (!animation->getAnimationData()->getMovement(name)) return;
    }
    // Played straight, not by priority: the pet has no movement that must not be cut.
    animation->play(name);
    m_playing = name;
}

// The engine's skew is a shear, so a turn is shown by mirroring along x.
void FollowPet::faceForward(bool forward) {
    if (!m_armature) return;
    const float sx = std::fabs(m_armature->getScaleX());
    m_armature->setScaleX(forward ? sx : -sx);
    m_armature->setSkewY(forward ? 0.0f : 180.0f);
}

void FollowPet::update(float dt) {
    // The layer may have freed the hero (a scene change clears the runway): follow no one then.
    if (m_player && firstHero(getLayer()) != m_player) m_player = nullptr;

    updateRun(dt);

    b2Body* body = getBody();
    const engine::Vec2 p = position();
    if (m_armature) m_armature->setPosition(p.x - kArmatureBehind, p.y + armatureOffsetForKind(m_petKindId));

    if (m_isDashing) {
        // Without a hero there is nothing to run ahead of: the dash ends where it is.
        const bool farAhead = !m_player || p.x - m_player->position().x > DASH_TURN_DISTANCE;
        if (m_player) m_wantVelocity = m_player->getCurrentVel() * DASH_FACTOR;
        if (farAhead) {
            m_isDashing = false;
            m_isKnocking = false;
            if (m_armature) m_armature->setScale(m_baseScale);
            faceForward(false);
            m_wantVelocity = 0.0f;
            if (body) body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            m_isWaiting = true;
        }
        return;
    }

    if (m_player) followHero(m_player->position().x - p.x);

    if (body && m_armature) {
        const float vx = body->GetLinearVelocity().x;
        if (vx < kIdleBelow) {
            playMovement(m_idleMovement);
        } else if (vx > kIdleBelow) {
            playMovement(m_runMovement);
        }
    }
}

float FollowPet::heroPetSpeed() const {
    const Pet* pet = m_player->getSkillPet();
    return pet ? pet->getCurrentVel() : m_player->getCurrentVel();
}

void FollowPet::followHero(float d) {
    b2Body* body = getBody();
    const int state = m_player->getState();
    const bool heroDead = state == Player::Dead;

    if (d < STAND_DISTANCE) {
        if (!heroDead) {
            m_wantVelocity = 0.0f;
            if (body) body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        }
    } else if (m_isWaiting) {
        playMovement(m_runMovement);
        faceForward(true);
        m_isWaiting = false;
    }

    switch (state) {
        case Player::PetSkill:
            // The hero's pet carries him: its speed is his.
            m_wantVelocity = heroPetSpeed();
            setVisble(false);
            break;
        case Player::CatchPet: m_wantVelocity = heroPetSpeed(); break;
        case Player::Dead:
            if (d <= DEAD_STOP_DISTANCE || m_isWaiting) {
                m_isStoppedAfterDeath = true;
                if (body) body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
                m_wantVelocity = 0.0f;
            } else if (!m_isStoppedAfterDeath) {
                m_wantVelocity = DEAD_CREEP_SPEED;
                if (body) body->SetLinearVelocity(b2Vec2(DEAD_CREEP_SPEED, 0.0f));
            }
            break;
        default:
            m_wantVelocity = m_player->getCurrentVel();
            setVisble(true);
            break;
    }
}
