// The hero and the village chief, the sky phase and the boss fight.
#include "actors/Player.h"

#include "actors/PlayerShared.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"

using namespace player_shared;

void Player::onCollideWith(MonsterArrow*) {
    if (m_state != FlyToSky) return;
    if (m_arrowHitSprite) {
        m_arrowHitSprite->stopAllActions();
        m_arrowHitSprite->setPosition(position());
        m_arrowHitSprite->setVisible(true);
        if (m_arrowHitAnimation && m_arrowHitAnimation->getFrameCount() > 0)
            m_arrowHitSprite->runAction(
                engine::Sequence::create(engine::Animate::create(m_arrowHitAnimation), engine::Hide::create()));
    }
    RoomUiLayer* ui = hud();
    if (!m_isShield) {
        if (m_skyHp < 1) {
            hurt();
        } else {
            --m_skyHp;
            if (ui) ui->updatePlayerHP(m_skyHp);
        }
        return;
    }
    --m_shieldTimes;
    if (m_shieldTimes > 0) return;
    m_isShield = false;
    if (ui) ui->hideProsIcon1();
    showTips(kTipShieldBroken, "");
}

void Player::onCollideWith(VillagerHead*) {
    // The village chief arrives with the sky phase.
}

// The village chief and the sky phase arrive with those actors.
void Player::outskirtVHead() {}
void Player::catchVHead() {}
void Player::releaseVHead() {}
void Player::createVHeadBox() {}
void Player::playVillageHeadAttack() {}
void Player::attack(const std::string&) {}
void Player::showBossResult(bool) {}
void Player::dropOutSkyScene() {}
