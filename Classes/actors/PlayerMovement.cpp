// The hero's running: the countdown, the jump control, landing, bounces, the running animation and the hole.
#include "actors/Player.h"

#include <cmath>

#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/Math.h"
#include "Base/ZelqData.h"
#include "actors/Collisions.h"
#include "actors/DustEffects.h"
#include "actors/PlayerShared.h"
#include "actors/RidableAnimal.h"
#include "actors/playAnimationData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunScene.h"

namespace {

// The format must hold exactly one int conversion: "texiao/go_0%d.png" with 3 gives
// "texiao/go_03.png". Results longer than 127 characters are cut off.
std::string formatFrame(const std::string& format, int n) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format.c_str(), n);
    return buffer;
}

}  // namespace

using namespace player_shared;

// The update on land. The state is settled first, because the dust, the armature's place and the
// effects below depend on it.
void Player::updateLandMode(float dt) {
    updatePlayState();
    if (m_state == Dead && !m_isDeathOver) deathFall();
    if (m_dust) m_dust->updateShadows();
    if (m_state == Run && m_armature && playing(m_armature, m_armature->getRunStr()) && m_dust) m_dust->updateDust();
    // While this movement plays, a downward speed is cancelled on each update, so the hero can
    // rise but does not sink.
    if (m_body && m_animationData && playing(m_armature, m_animationData->m_ridChiefFly) &&
        m_body->GetLinearVelocity().y < 0.0f) {
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    }
    m_runEffectTimer.update(dt);
    if (m_state != Dead) {
        engine::Vec2 p = position();
        // Only the picture is moved back 30 px, as p is a local copy; the body and its collisions
        // stay where they are.
        if (m_animationSpeed > 2.25f || m_state == PetSkill) p.x -= 30.0f;
        setArmaturePosition(p, 0.0f);
    }
    // The box is made on an update rather than when the flag is set; the null test keeps it from
    // being made again while the fixture exists.
    if (m_isHoldVHead && !m_vheadFixture) createVHeadBox();
}

// Turns a rise into a fall and starts the matching movements. It needs both the body and the
// armature, and skips the sky update as well when either is missing.
void Player::updatePlayState() {
    if (!m_body || !m_armature) return;
    if (m_state == JumpUp || m_state == JumpDown) {
        // The limit of 0.1 catches the top of the jump as well as the fall. The tests on the
        // movements already playing keep a fall from being restarted on each update.
        if (m_body->GetLinearVelocity().y < 0.1f && !playing(m_armature, m_armature->getJump2Str()) &&
            !playing(m_armature, m_armature->getBounceDown()) && !m_isOnFlyer) {
            m_state = JumpDown;
            // bounce() leaves m_isBounce set; it is used up here, so one bounce gets one
            // bounce-down movement and a later fall gets the usual one.
            if (m_isBounce && !m_isRiding && !m_isHoldVHead) {
                m_armature->bounceDown();
                m_isBounce = false;
            } else if (!m_isHoldVHead && !m_isLeap && !playing(m_armature, "pao_luoxia")) {
                m_armature->downBegin();
            }
            // The mount falls along with the hero whichever branch was taken above, since his own
            // armature is hidden during the ride.
            if (ArmaturePlayer* ride = rideArmature()) ride->downBegin();
        }
    } else if (m_state == Glide) {
        if (!m_isRiding && !m_isHoldVHead && !playing(m_armature, m_armature->getFlyStr())) m_armature->fly();
    }
    updateSkyState();
}

// ---- Start of the run ----

void Player::countDown() {
    // Each call shows one picture and queues the next call at the end of its actions. With
    // m_countDownNum at 2 the calls show 2, 1 and 0, and the fourth finds -1 and ends the count.
    m_isCountDownStarted = true;
    if (m_countDownSprite) {
        m_countDownSprite->removeFromParentAndCleanup(true);
        m_countDownSprite->release();
        m_countDownSprite = nullptr;
    }
    if (m_countDownNum < 0) {
        // From here mayPlayRunMovements() is true even in the Ready state, and the pet skill
        // button begins its waiting time.
        m_isCountDownDone = true;
        if (RoomUiLayer* ui = hud()) {
            if (Button* button = ui->getPetSkillsBtn()) button->startTimeProgress();
        }
        return;
    }
    const int n = m_countDownNum;
    engine::Node* parent = runScene();
    if (!parent) parent = currentScene();
    engine::Sprite* sprite = engine::Sprite::create(formatFrame("texiao/go_0%d.png", n));
    // The extra reference keeps the pointer valid even if the scene drops the sprite; it is given
    // back at the top of the next call.
    sprite->retain();
    m_countDownSprite = sprite;
    sprite->setPosition(engine::Vec2(640.0f, 390.0f));
    if (parent) parent->addChild(sprite);
    playEffectSound("sound/39.ogg");
    --m_countDownNum;

    // The queued call may come after the hero is destroyed, so it holds him weakly and does
    // nothing when he is gone.
    engine::WeakRef<Player> self(this);
    auto next = engine::CallFunc::create([self]() {
        if (Player* p = self.get()) p->countDown();
    });
    sprite->setOpacity(85);
    // A number pops up from 0.3 to 1.2, settles at 1.0 and lasts 0.5 s in all. Zero shrinks from
    // 3.0 instead and lasts 0.6 s.
    if (n > 0) {
        sprite->setScale(0.3f);
        sprite->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::ScaleTo::create(0.1f, 1.2f), engine::FadeTo::create(0.1f, 255)),
            engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(0.3f), next));
    } else {
        sprite->setScale(3.0f);
        sprite->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::ScaleTo::create(0.1f, 1.0f), engine::FadeTo::create(0.1f, 255)),
            engine::DelayTime::create(0.5f), next));
    }
    // Without a running scene the picture's actions never run: finish the count at once.
    if (!sprite->isRunning()) {
        // The queued step is removed before the direct call, so the count cannot advance twice.
        // The nested calls end because the number drops by one each time.
        sprite->stopAllActions();
        countDown();
    }
}

void Player::startRunning() {
    // Works once per start: the state leaves Ready here, so a repeated call cannot restart the
    // timer or reset the velocity scale.
    if (m_state != Ready) return;
    changeRunEffectHz();
    engine::WeakRef<Player> self(this);
    m_runEffectTimer.start([self](Timer* timer) {
        if (Player* p = self.get()) p->onRunEffect(timer);
    });
    restoreVelScale();
    // The state must change before playRun(), because in Ready the run movement is held back until
    // the countdown is done.
    m_state = Run;
    playRun();
}

void Player::onRunEffect(Timer*) {
    if (ZelqData::getInstance()->getCurrentSceneName() == "default") playEffectSound("sound/13.ogg");
}

// ---- Jump control ----

float Player::calcImpulseForJump(float h) {
    if (!m_body) return 0.0f;
    const float gravity = m_body->GetWorld() ? m_body->GetWorld()->GetGravity().y : -80.0f;
    // The impulse is mass times the take-off speed sqrt(2 * g * h). Gravity is negative, hence the
    // -2; h must not be negative. For h = 5 and gravity -80 the speed is sqrt(800), about 28.3.
    return m_body->GetMass() * Math::quickSqrt(-2.0f * gravity * h);
}

// A press means something different in each mode, tested in the order water, flyer, ball, then the
// ordinary jump. Only the last branch changes m_state.
void Player::jumpBegin(engine::Vec2 touch) {
    if (m_isWaterMode) {
        // A press in water only marks where the drag starts.
        m_lastTouchY = touch.y;
    } else if (m_isOnFlyer) {
        // Pressing sinks the flyer; a rise is halved at once.
        if (m_body) {
            m_body->SetGravityScale(0.26f);
            const float vy = m_body->GetLinearVelocity().y;
            if (vy > 0.0f)
                m_body->ApplyLinearImpulse(b2Vec2(0.0f, -0.5f * std::fabs(m_body->GetMass() * vy)),
                                           m_body->GetWorldCenter(), true);
        }
    } else if (m_isOnBall) {
        // Pressing drives the ball down for a higher bounce.
        if (m_body) {
            const float vy = m_body->GetLinearVelocity().y;
            float impulse = -calcImpulseForJump(7.0f);
            // A ball that is not yet falling first has its rise cancelled, so it always leaves at
            // the speed for height 15. One already falling keeps its speed and gains that for
            // height 7: with gravity 80, -5 becomes about -38.5.
            if (vy >= -0.2f) impulse = -m_body->GetMass() * vy - calcImpulseForJump(15.0f);
            m_body->ApplyLinearImpulse(b2Vec2(0.0f, impulse), m_body->GetWorldCenter(), true);
        }
    } else {
        // The running sound stops with the press and is started again by the landing on the
        // runway.
        m_runEffectTimer.stop();
        if (m_state == Run && m_body) {
            m_body->SetGravityScale(1.1f);
            playEffectSound("sound/9.ogg");
            m_body->ApplyLinearImpulse(b2Vec2(0.0f, calcImpulseForJump(JUMP_HEIGHT)), m_body->GetWorldCenter(), true);
            m_state = JumpUp;
            if (m_armature) m_armature->jumpBegin();
            if (ArmaturePlayer* ride = rideArmature()) ride->jumpBegin();
            if (m_roleIndex == 3) attack("attack1");
        } else if ((m_state == JumpUp || m_state == JumpDown) && !m_isSecondJump) {
            jumpSecond();
        }
    }
    m_shouldMoveCamera = m_isDigHole;
    if (m_state == Glide) playEffectSound("sound/10.ogg");
    if (m_isRiding) playEffectSound("sound/18.ogg");
}

// Subtracting the present momentum makes the second jump equally strong whether the hero rises or
// falls: at speed -10 with a target of 20, the impulse is worth 30. m_isSecondJump then blocks a
// third jump until a landing clears it.
void Player::jumpSecond() {
    if (!m_body) return;
    const float p = m_body->GetMass() * m_body->GetLinearVelocity().y;
    m_body->ApplyLinearImpulse(b2Vec2(0.0f, calcImpulseForJump(SECOND_JUMP_HEIGHT) - p), m_body->GetWorldCenter(),
                               true);
    if (m_armature) m_armature->jumpBegin();
    m_state = JumpUp;
    m_isSecondJump = true;
    if (m_roleIndex == 1) attack("attack2");
}

void Player::jumpUpdate(float heldSeconds) {
    (void)heldSeconds;
    if (m_isOnBall && !m_isWaterMode && m_body && m_body->GetLinearVelocity().y < -0.2f) {
        // A small push on each update while the ball falls and the finger is held: height 0.005 at
        // gravity 80 adds about 0.9 of downward speed per call.
        m_body->ApplyLinearImpulse(b2Vec2(0.0f, -calcImpulseForJump(0.005f)), m_body->GetWorldCenter(), true);
    }
    // In water the armature stays on the body while the finger is held.
    if (m_isWaterMode && m_armature) m_armature->setPosition(position());
    if (m_isWaterMode || m_isOnFlyer || m_isOnBall) return;
    // Gliding starts only from the fall after a second jump, and needs the glide prop or role
    // index 4; a rider cannot glide.
    if (m_state == JumpDown && !m_isRiding && m_isSecondJump && (m_isGlideProp || m_roleIndex == 4)) {
        m_state = Glide;
        playEffectSound("sound/10.ogg");
    }
    if (m_state == Glide && !m_isRiding && !m_isHoldVHead && m_body) {
        const float vy = m_body->GetLinearVelocity().y;
        // The impulse is the difference to the wanted speed times the mass, so the fall speed is
        // set to GLIDE_FALL_SPEED on each call, whatever gravity added since the last one.
        m_body->ApplyLinearImpulse(b2Vec2(0.0f, m_body->GetMass() * (GLIDE_FALL_SPEED - vy)), m_body->GetWorldCenter(),
                                   true);
    }
}

void Player::jumpEnd() {
    if (m_isOnFlyer && !m_isWaterMode && m_body) {
        // Letting go lifts the flyer; a fall loses 60 % of its speed at once.
        m_body->SetGravityScale(-0.2f);
        const float vy = m_body->GetLinearVelocity().y;
        if (vy < 0.0f)
            m_body->ApplyLinearImpulse(b2Vec2(0.0f, 0.6f * std::fabs(m_body->GetMass() * vy)),
                                       m_body->GetWorldCenter(), true);
    }
    if (m_isWaterMode) m_isDragging = false;
    if (m_isWaterMode || m_isOnFlyer || m_isOnBall) return;
    // Back to JumpDown and not to Run, so that the next runway contact is still treated as a
    // landing.
    if (m_state == Glide) m_state = JumpDown;
}

// The cast selects the Runway overload; a bare nullptr would fit several of them. The pointer
// itself is not used there, so null is enough.
void Player::onCollideWith(RunwayElementsLayer*) { onCollideWith(static_cast<Runway*>(nullptr)); }

// Serves as landing, as the end of a death fall and as the end of a combo. A hero who is rising or
// already running skips the landing part but still has his combo settled.
void Player::onCollideWith(Runway*) {
    if (m_isHoldVHead) return;
    if ((m_state == JumpDown || m_state == Glide) && !m_isWaterMode) {
        // Remembered before m_state becomes Run, because the landing movement differs after a
        // glide.
        const bool fromGlide = m_state == Glide;
        changeRunEffectHz();
        engine::WeakRef<Player> self(this);
        m_runEffectTimer.start([self](Timer* timer) {
            if (Player* p = self.get()) p->onRunEffect(timer);
        });
        playEffectSound("sound/47.ogg");
        if (m_dust) m_dust->playAction(1);
        m_state = Run;
        if (ControlButton* control = jumpControl()) control->setEnabled(true);
        if (m_isRiding && fromGlide) return;
        if (m_armature) m_armature->contactFloor(fromGlide ? ArmaturePlayer::DOWN_FLY : ArmaturePlayer::DOWN_JUMP);
        if (ArmaturePlayer* ride = rideArmature()) ride->contactFloor(ArmaturePlayer::DOWN_JUMP);
        m_isSecondJump = false;
    }
    if (m_state == Dead) {
        if (m_isWaterMode && !m_isDeathOver) {
            // Set before the dialog opens, so later contacts in the same death only play the
            // sound.
            m_isDeathOver = true;
            if (RoomUiLayer* ui = hud()) ui->Pause();
            reviviDialog();
            playEffectSound("sound/11.ogg");
        } else {
            playEffectSound("sound/8.ogg");
        }
    }
    // The combo rests at -1, so the first bounce brings it to 0 and earns nothing. Landing with n
    // = 3, after four bounces, adds 300 to the score bonus and 15 to the experience bonus.
    ZelqData* data = ZelqData::getInstance();
    const int n = data->getPlayerComboNum();
    if (RoomUiLayer* ui = hud()) ui->comboCountOver();
    if (n > 0) {
        m_comboScoreBonus += 100 * n;
        m_comboExpBonus += 5 * n;
    }
    data->setPlayerComboNum(-1);
}

void Player::onCollideWith(Subway*) { m_shouldMoveCamera = false; }

// Throws the hero up from an enemy or a mount and counts the combo. Pet skill, death, water and a
// held head rule it out, and then the combo does not grow either.
void Player::bounce(float h) {
    if (m_state == PetSkill || m_state == Dead || m_isWaterMode || m_isHoldVHead || !m_body) return;
    const float p = m_body->GetMass() * m_body->GetLinearVelocity().y;
    float impulse;
    if (!m_isRiding) {
        impulse = calcImpulseForJump(h) - p;
        if (m_armature) m_armature->bounceBegin();
    } else {
        // On the ball, -2 * p reverses the motion: with mass 2 and speed -12, p is -24, the
        // impulse 48 and the new speed +12. Other mounts get one unit more height than a hero on
        // foot.
        impulse = m_isOnBall ? -2.0f * p : calcImpulseForJump(h + 1.0f) - p;
    }
    m_body->ApplyLinearImpulse(b2Vec2(0.0f, impulse), m_body->GetWorldCenter(), true);
    m_isBounce = true;
    m_state = JumpUp;
    ZelqData* data = ZelqData::getInstance();
    const int combo = data->getPlayerComboNum() + 1;
    data->setPlayerComboNum(combo);
    if (combo > 0) {
        if (RoomUiLayer* ui = hud()) ui->comboShow(combo);
    }
}

// ---- Running animation ----

// Before the countdown ends the preparation chain must play undisturbed: a run or turn movement
// started then would replace it and the countdown would never begin.
bool Player::mayPlayRunMovements() const { return m_state != Ready || m_isCountDownDone; }

// Passes a new speed to the sound interval, dust, movements and velocity scale. Calls with the
// present speed, after death or during a dash are dropped, so a speed sent during a dash has to be
// sent again.
void Player::setAnimationSpeed(float s) {
    if (s == m_animationSpeed || m_state == Dead || m_isDash) return;
    m_animationSpeed = s;
    changeRunEffectHz();
    if (m_dust) m_dust->setActionContent(s);
    // During a pet skill the run name belongs to the pet's movement, so it is not replaced here.
    if (m_state != PetSkill) setRunAnimation();
    setVelScale(s, true);
    if (m_dust) {
        if (s < 2.25f) {
            if (m_dust->getShadowSprite()) m_dust->getShadowSprite()->setAnchorPoint(engine::Vec2(0.7f, 1.0f));
        } else if (s < 2.5f) {
            if (m_dust->getShadowSprite()) m_dust->getShadowSprite()->setAnchorPoint(engine::Vec2(0.8f, 0.9f));
        } else if (s == 2.5f) {
            if (m_dust->getShadowSprite()) m_dust->getShadowSprite()->setAnchorPoint(engine::Vec2(0.9f, 0.6f));
            m_dust->setShadowsOffsetX(-20.0f);
        } else {
            if (m_dust->getShadowSprite()) m_dust->getShadowSprite()->setAnchorPoint(engine::Vec2(1.0f, 0.6f));
            m_dust->setShadowsOffsetX(-40.0f);
        }
    }
    if (m_state == PetSkill || m_state == CatchPet) return;
    if (m_isRiding) {
        // The same 1.5 surplus that mounting adds, here on top of the new speed: 2.25 becomes
        // 3.75. It must follow the plain setVelScale() above, which knows nothing of the mount.
        setVelScale(s + 1.5f, false);
    } else if (!m_isWaterMode && !m_isHoldVHead && m_state != FlyToSky && m_armature && mayPlayRunMovements()) {
        m_armature->turned(s);
    }
}

// Sets the seconds between running sounds, shorter at higher speed; 2.0 gives 0.5 and 2.25 still
// gives 0.35. It is called before the timer starts, so that the first interval is right too.
void Player::changeRunEffectHz() {
    if (m_animationSpeed > 2.25f) {
        m_runEffectTimer.m_interval = 0.25f;
    } else if (m_animationSpeed > 2.0f) {
        m_runEffectTimer.m_interval = 0.35f;
    } else {
        m_runEffectTimer.m_interval = 0.5f;
    }
}

void Player::setRunAnimation() {
    if (!m_armature || !m_animationData) return;
    const playAnimationData& a = *m_animationData;
    const float s = m_animationSpeed;
    if (!m_isWaterMode) {
        m_armature->setKnockOutStr(a.m_death);
        m_armature->setStumStr("pao_beiban");
        m_armature->setReviviStr(a.m_revive);
        // The death, stumble and revival names above apply in these states too. The rest is left
        // alone, as changePetAnimation() sets the run name for the skill and a mount's names are
        // kept in its own armature.
        if (m_state == PetSkill || m_isRiding) return;
        // Each limit belongs to the slower set: 2.0 takes the plain names, 2.25 the mid ones and
        // anything above the fast ones.
        if (s <= 2.0f) {
            m_armature->setRunStr(a.m_run);
            m_armature->setJump1Str(a.m_takeOff);
            m_armature->setJump2Str(a.m_fall);
            m_armature->setJump3Str(a.m_landing);
            m_armature->setStumStr(a.m_stumble);
        } else if (s <= 2.25f) {
            m_armature->setRunStr(a.m_midRun);
            m_armature->setJump1Str(a.m_midTakeOff);
            m_armature->setJump2Str(a.m_midFall);
            m_armature->setJump3Str(a.m_midLanding);
            m_armature->setStumStr(a.m_midStumble);
        } else {
            m_armature->setRunStr(a.m_fastRun);
            m_armature->setJump1Str(a.m_fastTakeOff);
            m_armature->setJump2Str(a.m_fastFall);
            m_armature->setJump3Str(a.m_fastLanding);
            m_armature->setStumStr(a.m_fastStumble);
        }
    } else {
        m_armature->setKnockOutStr(a.m_swimDeath);
        m_armature->setStumStr(a.m_swimBump);
        m_armature->setReviviStr(a.m_swimReviveRise);
        m_armature->setRunStr(s <= 2.0f ? a.m_slowSwim : (s <= 2.25f ? a.m_swim : a.m_fastSwim));
    }
    // The names are already stored at this point, so a run started later uses them even though
    // nothing is played now.
    if (m_state == PetSkill || !mayPlayRunMovements()) return;
    if (m_isWaterMode || ZelqData::getInstance()->getCurrentSceneName() != "sky") m_armature->run(1);
}

void Player::playRun() {
    if (m_state == PetSkill || m_isOnBall || m_isOnFlyer) return;
    setRunAnimation();
    // setRunAnimation() may return before starting the run, when riding or in the sky scene, so
    // the run is started here regardless.
    if (m_armature && mayPlayRunMovements()) m_armature->run(1);
    if (m_isRiding) {
        if (RidableAnimal* animal = getRideAnimal()) animal->RideRun();
    }
    if (m_dust) m_dust->playAction(0);
}

void Player::digHole() {
    if (!m_mainFixture) return;
    m_isDigHole = true;
    m_shouldMoveCamera = true;
    releaseAnimal();
    b2Filter filter = m_mainFixture->GetFilterData();
    // The mask can only lose bits here: those absent from runwayFilterMask are cleared and none
    // are added. The cast is needed because the & yields an int.
    filter.maskBits = static_cast<uint16_t>(filter.maskBits & runwayFilterMask);
    // Kept with the other physics changes, after the step.
    engine::WeakRef<Player> self(this);
    auto change = [self, filter]() {
        // The fixture is looked up when the change runs, not captured, since the hero or his
        // fixture may be gone by the end of the step.
        if (Player* p = self.get(); p && p->m_mainFixture) p->m_mainFixture->SetFilterData(filter);
    };
    if (m_layer) {
        m_layer->afterStep(change);
    } else {
        change();
    }
    setVelScale(0.5f, false);
}

void Player::getOutOfHole() {}
