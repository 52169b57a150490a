// The hero's mounts: getting on, riding, switching and getting off.
#include "actors/Player.h"

#include <algorithm>
#include <cmath>

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/RidableAnimal.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Sprite.h"

namespace {

// The action that switches the hero's effects back on after a ride voice.
constexpr int kRideVoiceActionTag = 0x52494445;
// The flyer's band and the ball's ceiling and restitution threshold, in px.
constexpr float kFlyerLow = 150.0f;
constexpr float kFlyerHigh = 600.0f;
// Works out to 576 px. Above it updateRideTiaodan() stops the ball's rise; at or below it, the
// next constant decides how much of the speed a bounce keeps.
constexpr float kBallCeiling = 720.0f * 0.8f;
constexpr float kBallFullBounceApex = 510.0f;

}  // namespace

// Sorts a contact into one of four outcomes (hurt and push, trample, plain bounce, ride) from the
// hero's state, what he rides already and whether the mount is Free or Tripped. States without a
// case, such as Dead, ignore the contact.
void Player::onCollideWith(RidableAnimal* m) {
    if (!m) return;
    if ((ZelqData::getInstance()->getIsCatchPet() && m->getKind() == RidableAnimal::PIG) || m_isHoldVHead) return;
    auto voice = [this, m]() { Tools::getInstance()->playEffect(getRideVoice(m->getKind()), false, 0.8f, true); };
    // This lambda holds voice by reference, so it may only be called inside this function and must
    // not be stored for later.
    auto trample = [this, m, &voice]() {
        voice();
        bounce(BOUNCE_HEIGHT);
        m->trampled();
    };
    auto push = [this, m]() {
        hurt();
        m->beenPushedByPlayer();
    };
    const int kind = m->getKind();
    // Only a rider on a ground mount may change over in mid-air; the flyer and the ball are left
    // out, so their riders never reach the switch branches.
    const bool onGroundMount = m_isRiding && !m_isOnFlyer && !m_isOnBall;
    const bool switchMount = onGroundMount && ((kind == RidableAnimal::BALL && canSwitchToBall()) ||
                                               (kind == RidableAnimal::FLYER && canSwitchToFlyer()));
    const bool freeOrTripped = m->state() == RidableAnimal::Free || m->state() == RidableAnimal::Tripped;
    const bool tripped = m->state() == RidableAnimal::Tripped;
    const bool flyer = kind == RidableAnimal::FLYER;

    // Tested before the hole and the state, so a hero on the flyer is hurt by whichever mount he
    // touches.
    if (m_isOnFlyer) {
        push();
        return;
    }
    if (m_isDigHole) return;
    switch (m_state) {
        case Run:
        case PetSkill:
            if (m_state == PetSkill) playEffectSound("sound/17.ogg");
            push();
            break;
        case JumpUp:
            if (!freeOrTripped) break;
            if (switchMount) {
                // Getting off first clears m_isRiding and restores the velocity scale. Without it
                // rideAnimal() would take this for the same ride, skip the box change and add a
                // second 1.5 to the scale.
                releaseAnimal();
                rideAnimal(m);
            } else if (m_isRiding || tripped) {
                trample();
            } else if (!m_isBackAnimal && !flyer) {
                voice();
                // On the way up a hero on foot just bounces off a ground mount unless
                // m_isBackAnimal is set; a free flyer is boarded while rising in either case.
                bounce(BOUNCE_HEIGHT);
            } else {
                rideAnimal(m);
            }
            break;
        case JumpDown: {
            if (!freeOrTripped) break;
            engine::Vec2 centre = position();
            if (m_armature) {
                const engine::Size& size = m_armature->getContentSize();
                // The picture's middle, in world space, is compared with the mount's left top
                // corner. With the corner at x = 320, a centre at 300 counts as running into the
                // front and at 340 as landing on top. Without an armature the hero's position
                // serves instead.
                centre = m_armature->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
            }
            if (centre.x <= m->leftTopPointInWorld().x && !flyer) {
                push();  // ran into its front
            } else if (switchMount) {
                releaseAnimal();
                rideAnimal(m);
            } else if (m_isRiding || tripped) {
                trample();
            } else {
                rideAnimal(m);
            }
            break;
        }
        case Glide:
            if (tripped && !flyer) {
                push();
            } else if (m->state() == RidableAnimal::Free && !m_isRiding) {
                // A glider boards a free mount only when he rides nothing. A tripped flyer fits
                // neither branch, so that contact has no effect.
                rideAnimal(m);
            }
            break;
        default: break;
    }
}

RidableAnimal* Player::getRideAnimal() const { return m_rideAnimal.get(); }

// Gives null on foot and also while riding if the link to the mount is empty, so callers test the
// result before passing a movement on to the mount.
ArmaturePlayer* Player::rideArmature() const {
    if (!m_isRiding) return nullptr;
    RidableAnimal* animal = getRideAnimal();
    return animal ? animal->getRideArmature() : nullptr;
}

// The voice is played before the checks, so it sounds even when the ride is refused. A mount that
// cannot be ridden throws the hero up; water, a held head or CatchPet end the call without a
// bounce. The riding state changes only after these checks.
void Player::rideAnimal(RidableAnimal* m) {
    if (!m) return;
    Tools::getInstance()->playEffect(getRideVoice(m->getKind()), false, 0.8f, true);
    if (!m->checkCanRide()) {
        bounce(BOUNCE_HEIGHT);
        return;
    }
    if (m_isWaterMode || m_isHoldVHead || m_state == CatchPet) return;
    const bool wasRiding = m_isRiding;
    // A different mount that is still linked has to be let go here, because the link is
    // overwritten two lines below.
    if (RidableAnimal* old = getRideAnimal(); old && old != m) old->beenRelease();
    m_isRiding = true;
    m_rideAnimal = m;
    Invincible(2.0f, true);
    m->beenRidden(m_body);
    playEffectSound("sound/6.ogg");
    // Must follow the setting of m_isRiding and m_rideAnimal, which playRun() reads to start the
    // mount's run, and precede m_isOnFlyer and m_isOnBall, since playRun() returns at once when
    // either is set.
    setRideAnimalPlay(m);
    // The box grows once per ride, not once per mount.
    if (!wasRiding) changePlayerBoxSize();
    if (m_invincibleSprite) m_invincibleSprite->setScale(1.05f);
    if (m_dashSprite) m_dashSprite->setVisible(false);

    ZelqData* data = ZelqData::getInstance();
    switch (m->getKind()) {
        case RidableAnimal::FLYER:
            data->setPlayerRideBianfuNum(data->getPlayerRideBianfuNum() + 1);
            m_isOnFlyer = true;
            if (m_body) {
                // Negative gravity lets the flyer rise by itself until a press turns the scale to
                // 0.26. The old vertical speed is dropped so that a jump or fall does not carry
                // over into the flight.
                m_body->SetGravityScale(-0.2f);
                m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
            }
            break;
        case RidableAnimal::BALL:
            data->setPlayerRideTiaodan(data->getPlayerRideTiaodan() + 1);
            m_isOnBall = true;
            if (m_mainFixture) m_mainFixture->SetRestitution(1.0f);
            if (m_body) {
                // Clearing the vertical speed first makes the impulse alone set the launch: with
                // gravity at 80, a height of 14 gives sqrt(2 * 80 * 14), about 47 units of speed,
                // however fast the hero was falling.
                m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
                m_body->ApplyLinearImpulse(b2Vec2(0.0f, calcImpulseForJump(14.0f)), m_body->GetWorldCenter(), true);
            }
            m_state = JumpUp;
            break;
        case RidableAnimal::QIUYU: data->setPlayerRideQiuyuNum(data->getPlayerRideQiuyuNum() + 1); break;
        case RidableAnimal::YANGTUO: data->setPlayerRideYangtuoNum(data->getPlayerRideYangtuoNum() + 1); break;
        // PIG has no case of its own, and any kind not listed above is counted with it.
        default: data->setPlayerRidePigNum(data->getPlayerRidePigNum() + 1); break;
    }
}

// Hides the hero's own armature, since the mount's armature now shows the ride, and gives the
// mount its movement names. The 1.5 is added to the current scale, so each call needs a
// restoreVelScale() before the next one.
void Player::setRideAnimalPlay(RidableAnimal* m) {
    if (!m) return;
    if (m_armature) m_armature->setVisible(false);
    if (ArmaturePlayer* ride = m->getRideArmature()) {
        const std::string p = ZelqData::getInstance()->getAnimationPreFix();
        std::string run, jump1, jump2, jump3, loss;
        switch (m->getKind()) {
            case RidableAnimal::PIG:
                // The limits belong to the lower band: 2.0 gives run_a, 2.1 and 2.25 give run_b,
                // and 2.3 gives fastrun.
                run = m_animationSpeed > 2.25f ? "rid_pig_fastrun"
                                               : (m_animationSpeed > 2.0f ? "rid_pig_run_b" : "rid_pig_run_a");
                jump1 = "rid_pig_jump";
                jump2 = "rid_pig_fall";
                jump3 = "rid_pig_buffer";
                loss = "rid_pig_loss";
                break;
            case RidableAnimal::QIUYU:
                run = "rid_qiuyu_run";
                jump1 = "rid_qiuyu_jump";
                jump2 = "rid_qiuyu_fall";
                jump3 = "rid_qiuyu_buffer";
                loss = "rid_qiuyu_loss";
                break;
            case RidableAnimal::BALL:
                run = "rid_lvqiu_run";
                jump1 = "rid_lvqiu_qitiao";
                jump2 = "rid_lvqiu_luoxia";
                jump3 = "rid_lvqiu_zhaodi";
                loss = "rid_lvqiu_loss";
                break;
            case RidableAnimal::YANGTUO:
                run = "rid_yangtuo_run";
                jump1 = "rid_yangtuo_qitiao";
                jump2 = "rid_yangtuo_luoxia";
                jump3 = "rid_yangtuo_zhaodi";
                loss = "rid_yangtuo_loss";
                break;
            case RidableAnimal::FLYER:
                run = "rid_bianfu_fiy";
                loss = "rid_bianfu_loss";
                break;
            default: break;
        }
        ride->setRunStr(p + run);
        // The flyer has no jump movements. Its names must stay empty; adding the prefix would turn
        // them into a name made of the prefix alone.
        ride->setJump1Str(jump1.empty() ? "" : p + jump1);
        ride->setJump2Str(jump2.empty() ? "" : p + jump2);
        ride->setJump3Str(jump3.empty() ? "" : p + jump3);
        ride->setLossAnimalStr(p + loss);
    }
    playRun();
    setVelScale(getCurrentVelScale() + 1.5f, false);
}

// Besides choosing the file, this mutes the player effects and schedules their return in 2
// seconds, so it should be called only when the voice is really played.
std::string Player::getRideVoice(int kind) {
    ZelqData::getInstance()->setIsneedPlayerEffects(false);
    if (m_node) {
        // Dropping the pending action restarts the wait. With voices at 0 s and 1.5 s the effects
        // return at 3.5 s; otherwise the first action would bring them back at 2 s, during the
        // second voice.
        m_node->stopActionByTag(kRideVoiceActionTag);
        engine::Action* back = engine::Sequence::create(
            engine::DelayTime::create(2.0f),
            engine::CallFunc::create([]() { ZelqData::getInstance()->setIsneedPlayerEffects(true); }));
        back->setTag(kRideVoiceActionTag);
        m_node->runAction(back);
    }
    const std::string r = std::to_string(m_roleIndex + 1);
    const bool other = engine::Random::range(0, 1) == 1;
    switch (kind) {
        case RidableAnimal::PIG: return (other ? "sound/role/pig_r_" : "sound/role/pig_") + r + ".ogg";
        case RidableAnimal::QIUYU: return (other ? "sound/role/qiuyu_r_" : "sound/role/qiuyu_") + r + ".ogg";
        case RidableAnimal::YANGTUO: return (other ? "sound/role/yangtuo_r_" : "sound/role/yangtuo_") + r + ".ogg";
        case RidableAnimal::BALL:
            // Role 1 has one ball voice, so the random variant is ignored for it; r counts from 1
            // while m_roleIndex counts from 0.
            return (other && r != "1" ? "sound/role/tiaoqiu_r_" : "sound/role/tiaoqiu_") + r + ".ogg";
        case RidableAnimal::FLYER: return "sound/voice/16.ogg";
        default: return "sound/voice/14.ogg";
    }
}

// Keeps the flyer in its band: a body at 620 px is put back to 600 and loses its vertical speed,
// so it does not push on against the limit. The transform is written on each call, which also
// holds the angle at 0.
void Player::updateBianfu() {
    if (!m_body) return;
    const b2Vec2 p = m_body->GetPosition();
    float y = p.y * METERS_TO_PIXELS;
    if (y < kFlyerLow || y > kFlyerHigh) {
        y = std::clamp(y, kFlyerLow, kFlyerHigh);
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    }
    m_body->SetTransform(b2Vec2(p.x, y * PIXELS_TO_METERS), 0.0f);
}

// Adds the climb v * v / (2 * g) to the present height. At y = 3 with speed 20 and g = 80 that is
// 3 + 400 / 160 = 5.5 metres, then turned into pixels. The square drops the sign, so a falling
// body yields the height its speed would carry it up to.
float Player::calHeightByVel() const {
    if (!m_body) return 0.0f;
    const float g = m_body->GetWorld() ? std::fabs(m_body->GetWorld()->GetGravity().y) : 80.0f;
    const float vy = m_body->GetLinearVelocity().y;
    return (m_body->GetPosition().y + vy * vy / (2.0f * g)) * METERS_TO_PIXELS;
}

void Player::updateRideTiaodan() {
    if (!m_body) return;
    if (m_body->GetPosition().y * METERS_TO_PIXELS > kBallCeiling) {
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    } else if (m_mainFixture) {
        // A ball whose energy reaches above 510 px keeps 80 % of its speed at the next bounce,
        // about 64 % of the height; once its apex is within the limit it bounces without loss
        // again.
        m_mainFixture->SetRestitution(calHeightByVel() <= kBallFullBounceApex ? 1.0f : 0.8f);
    }
    // Derived from the velocity on each call, so a Run state set by a landing does not last on the
    // ball. A speed of exactly zero counts as JumpDown.
    m_state = m_body->GetLinearVelocity().y > 0.0f ? JumpUp : JumpDown;
}

void Player::mountGone(RidableAnimal* animal) {
    if (!animal || getRideAnimal() != animal) return;
    // The link is emptied first so that releaseAnimal() undoes the ride on the hero's side without
    // calling beenRelease() on the animal that is leaving.
    m_rideAnimal.reset();
    releaseAnimal();
}

// Undoes what rideAnimal() set up, and does nothing on foot, so callers need not check. The flyer
// and ball flags are copied because they are cleared before the gravity scale and restitution are
// put back.
void Player::releaseAnimal() {
    if (!m_isRiding) return;
    const bool wasFlyer = m_isOnFlyer;
    const bool wasBall = m_isOnBall;
    // Has to be cleared before setRunAnimation() below, which returns without setting the hero's
    // own run and jump names while he is riding.
    m_isRiding = false;
    m_isOnFlyer = false;
    m_isOnBall = false;
    changePlayerBoxSize();
    // The hero shows again even when his mount has already gone.
    if (m_armature) m_armature->setVisible(true);
    RidableAnimal* animal = getRideAnimal();
    m_rideAnimal.reset();
    if (animal) animal->beenRelease();
    restoreVelScale();
    setRunAnimation();
    if (m_invincibleSprite) m_invincibleSprite->setScale(0.8f);
    if (wasFlyer && m_body) m_body->SetGravityScale(1.0f);
    if (wasBall && m_mainFixture) m_mainFixture->SetRestitution(0.0f);
}
