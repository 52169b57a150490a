// The hero's water mode.
#include "actors/Player.h"

#include "actors/playAnimationData.h"

void Player::moveContrl(engine::Vec2 touch) {
    // The swimming drag arrives with the water phase.
    (void)touch;
}

void Player::onCollideWith(BarrierToWater*) {
    if (m_state == Dead) return;
    playEffectSound("sound/38.ogg");
    hurt();
}

void Player::waterReviveRise() {
    m_isWaterReviveRise = false;
    if (m_body) {
        m_body->SetGravityScale(0.0f);
        m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    if (m_armature && m_animationData) m_armature->CustomPlayer(m_animationData->m_swimRevive, 1);
    Invincible(2.0f, true);
}

// Water mode arrives with the water phase.
void Player::goInWaterMode() {}
void Player::goOutWaterStart() {}
void Player::goOutWaterModeOver() {}
void Player::updateWaterMode(float) {}
