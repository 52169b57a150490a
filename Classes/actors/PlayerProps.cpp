// The hero's pickups: coins and the effects of each prop.
#include "actors/Player.h"

#include <algorithm>

#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Coin.h"
#include "actors/PlayerShared.h"
#include "actors/Prop.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

namespace {

// Prop kinds.
constexpr int kPropMagnet = 1;
// These values are matched against Prop::getPropType() in onCollideWith(Prop*), so renumbering one
// here changes which effect a placed prop triggers.
constexpr int kPropBone = 2;
constexpr int kPropShield = 3;
constexpr int kPropCdTime = 4;
constexpr int kPropHeart = 5;
constexpr int kPropGoldDouble = 6;
constexpr int kPropFragment = 7;
constexpr int kPropGlide = 8;
constexpr int kPropDash = 9;
constexpr int kPropTeleport = 10;
constexpr int kPropDevil = 11;

// A technology level with a missing record counts as level 0.
int techLevel(int id) { return std::max(0, TechModel(id).getCurrentLevel(id)); }

}  // namespace

using namespace player_shared;

// ---- Pickups ----

void Player::onCollideWith(Coin* coin) {
    if (!coin) return;
    ZelqData* data = ZelqData::getInstance();
    const int r = m_coinPlusRatio;
    // The value of the pickup decides between small and big. With ratio 2, a coin with k = 1 adds
    // 2 coins and 2 stars. One with k = 10 adds 2 big coins, 20 coins and 20 stars. The coin
    // credit for a big pickup is a fixed ten times the ratio, while the star total follows k
    // itself.
    const int k = coin->getPlusNum();
    if (k < 2) {
        playEffectSound("sound/28.ogg");
        data->setPlayerCoin(data->getPlayerCoin() + static_cast<float>(r));
    } else {
        playEffectSound("sound/29.ogg");
        data->setPlayerBigCoin(data->getPlayerBigCoin() + static_cast<float>(r));
        data->setPlayerCoin(data->getPlayerCoin() + 10.0f * static_cast<float>(r));
    }
    data->setPlayerStarNum(data->getPlayerStarNum() + k * r);
    // The total is read back after the update, so the HUD shows the new sum; without a HUD the
    // pickup still counts.
    if (RoomUiLayer* ui = hud()) ui->changeCoinNum(data->getPlayerStarNum());
}

void Player::onCollideWith(Prop* prop) {
    if (!prop) return;
    ZelqData* data = ZelqData::getInstance();
    RoomUiLayer* ui = hud();
    // Each known kind first raises its own run counter, then applies its effect if it has one
    // here. An unknown kind falls to default and changes nothing.
    switch (prop->getPropType()) {
        case kPropGlide: {
            data->setPropslipNum(data->getPropslipNum() + 1);
            // Level 0 gives 11 seconds and level 3 gives 14. The same value drives the effect and
            // the HUD icon, so the two run for equal times.
            const float seconds = static_cast<float>(techLevel(5008) + 11);
            glidePropHandler(seconds);
            if (ui) ui->showProsIcon(kIconGlide, seconds);
            break;
        }
        case kPropDash: {
            data->setPropDashNum(data->getPropDashNum() + 1);
            // The pickup is already counted at this point, but in the sky phase or during a pet
            // skill the dash itself is skipped, along with its effect and icon.
            if (m_state == FlyToSky || m_state == PetSkill) break;
            const float seconds = static_cast<float>(techLevel(5008) + 5);
            addChongciEffect(position());
            dashPropHandler(seconds);
            if (ui) ui->showProsIcon(kIconDash, seconds);
            break;
        }
        case kPropTeleport:
            data->setPropTelePortationNum(data->getPropTelePortationNum() + 1);
            teleportationPropHandler(500.0f);
            break;
        case kPropDevil:
            data->setPropDevilNum(data->getPropDevilNum() + 1);
            devilPropHandler(5);
            break;
        case kPropMagnet: {
            data->setPropMagnetNum(data->getPropMagnetNum() + 1);
            playEffectSound("sound/27.ogg");
            // Started before the interval is read below. The cast then drops fractions, so 10.9
            // would be shown as 10.
            absorbCoin();
            // The time shown is the time the magnet really runs.
            const int seconds = static_cast<int>(m_magnetTimer.m_interval);
            showTips(kTipMagnet, Tools::getInstance()->intToString(seconds));
            if (ui) ui->showProsIcon(kIconMagnet, static_cast<float>(seconds));
            break;
        }
        case kPropShield: {
            data->setPropShieldNum(data->getPropShieldNum() + 1);
            playEffectSound("sound/27.ogg");
            // This is a number of hits, not seconds. A technology bonus of 2 gives 3 hits and no
            // bonus gives 1. The value is replaced rather than added, so a second shield taken
            // with 1 hit left of 3 goes back to 3.
            m_shieldTimes = std::max(0, TechModel(5005).getAddDefenseTime()) + 1;
            m_isShield = true;
            m_shieldProp = prop;
            showTips(kTipShield, Tools::getInstance()->intToString(m_shieldTimes));
            if (ui) ui->showProsIcon(kIconShield, static_cast<float>(m_shieldTimes));
            m_shieldShowNum = m_shieldTimes;
            break;
        }
        case kPropHeart:
            data->setPropHeartNum(data->getPropHeartNum() + 1);
            break;
        case kPropGoldDouble: {
            data->setPropDoubleCoin(data->getPropDoubleCoin() + 1);
            if (ui) ui->showProsIcon(kIconGoldDouble, 10.0f);
            // Coin pickups read the ratio at the moment of contact, so it covers whatever is
            // collected until the delayed call sets it back to 1. The 10 seconds appear both in
            // the icon and in the delay; change them together.
            setCoinPlusRatio(2);
            // The action outlives this call, so it holds only a weak reference and does nothing if
            // the hero is gone by then.
            engine::WeakRef<Player> self(this);
            m_node->runAction(
                engine::Sequence::create(engine::DelayTime::create(10.0f), engine::CallFunc::create([self]() {
                                             if (Player* p = self.get()) p->setCoinPlusRatio(1);
                                         })));
            break;
        }
        case kPropCdTime:
            data->setPropCdTimeNum(data->getPropCdTimeNum() + 1);
            break;
        case kPropBone:
            data->setPlayerBoneNum(data->getPlayerBoneNum() + 1);
            playEffectSound("sound/30.ogg");
            showTips(kTipBone, "");
            break;
        case kPropFragment:
            data->setPlayerFragmentNum(data->getPlayerFragmentNum() + 1);
            playEffectSound("sound/30.ogg");
            break;
        default:
            break;
    }
}

void Player::absorbCoin() {
    // The flag is set apart from the visual: absorbEffect may refuse to show the sprite, for
    // instance while the chief is held, and the magnet still counts as on.
    m_isAbsorb = true;
    absorbEffect();
    engine::WeakRef<Player> self(this);
    m_magnetTimer.start([self](Timer* timer) {
        Player* p = self.get();
        if (!p) return;
        // Stopping at the first tick turns the timer into a single countdown; otherwise the end
        // toast would come back every interval.
        timer->stop();
        p->unAbsorbEffect();
        p->showTips(kTipMagnetEnd, "");
    });
}

void Player::absorbEffect() {
    if (m_isHoldVHead || m_state == PetSkill || !m_magnetSprite) return;
    // Clears the loop left by an earlier magnet, so that two endless animations never run on the
    // sprite together.
    m_magnetSprite->stopAllActions();
    m_magnetSprite->setVisible(true);
    if (m_magnetAnimation && m_magnetAnimation->getFrameCount() > 0)
        m_magnetSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_magnetAnimation)));
}

void Player::unAbsorbEffect() {
    // Cleared before the sprite check, so the magnet ends even without a sprite. catchVHead uses
    // this too, to end the magnet when the chief takes hold.
    m_isAbsorb = false;
    if (m_magnetSprite) {
        m_magnetSprite->stopAllActions();
        m_magnetSprite->setVisible(false);
    }
}

void Player::setCoinPlusRatio(int ratio) {
    m_coinPlusRatio = ratio;
    // Keeps the shared double-gold flag in step with the ratio: 1 gives false, 2 gives true.
    // Change the ratio through this method, or the two drift apart.
    ZelqData::getInstance()->setIsDoubleGold(ratio > 1);
}

void Player::glidePropHandler(float seconds) {
    m_isGlideProp = true;
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([self]() {
                                                   if (Player* p = self.get()) p->m_isGlideProp = false;
                                               })));
}

void Player::dashPropHandler(float seconds) {
    // These three changes belong together, and the delayed call below undoes them as a set.
    m_isInvincible = true;
    setAnimationSpeed(5.0f);
    m_isDash = true;
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([self]() {
                                                   Player* p = self.get();
                                                   if (!p) return;
                                                   p->m_isInvincible = false;
                                                   p->m_isDash = false;
                                                   // The speed is read when the dash ends, not saved at
                                                   // its start, so a change to m_distanceSpeed during
                                                   // the dash is respected.
                                                   p->setAnimationSpeed(p->m_distanceSpeed);
                                                   p->hideChongciEffect();
                                                   // Comes last, after m_isInvincible is cleared, so
                                                   // that nothing in this callback overwrites what
                                                   // Invincible sets.
                                                   p->Invincible(2.6f, true);
                                               })));
}

void Player::teleportationPropHandler(float distance) {
    if (m_rushRun) m_rushRun->teleportationhandler();
    // The run, the scene and the HUD are looked up separately, so a missing one does not hold back
    // the others.
    if (RushRunScene* scene = runScene()) scene->setTeleportationDistance(distance);
    if (RoomUiLayer* ui = hud()) ui->switchPerspective(0);
}

void Player::devilPropHandler(int) {
    if (!m_rushRun) return;
    m_rushRun->m_isDevil = true;
    m_rushRun->generateDevil();
}

void Player::addChongciEffect(const engine::Vec2& position) {
    if (!m_dashSprite) return;
    m_dashSprite->stopAllActions();
    m_dashSprite->setPosition(position);
    m_dashSprite->setVisible(true);
    // Without frames there is nothing to loop, and the sprite simply stays visible as it is.
    if (m_dashAnimation && m_dashAnimation->getFrameCount() > 0)
        m_dashSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_dashAnimation)));
}

void Player::hideChongciEffect() {
    if (!m_dashSprite) return;
    m_dashSprite->stopAllActions();
    m_dashSprite->setVisible(false);
}
