// The hero's damage, death and revive, and the element layer's colour overlay.
#include "actors/Player.h"

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/RoleModel.h"
#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/DustEffects.h"
#include "actors/PlayerShared.h"
#include "actors/Villager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/ReviviDialog.h"
#include "run/RoomUiLayer.h"
#include "run/Thunder.h"

namespace {

// Dialog ids the hero opens.
constexpr int kReviveDialogId = 20001;
constexpr int kMessageBoxId = 20006;
constexpr int kRechargeDialogId = 30006;

// Added to the hero's y in pixels, before the conversion to metres.
constexpr float kForestOffset = 22.0f;

}  // namespace

using namespace player_shared;

// ---- Damage ----

void Player::addBlood(int n) {
    const int result = m_blood + n;
    if (result < 0 || result > getMaxBlood()) return;
    m_blood = result;
}

// RoleModel counts roles from 1, m_roleIndex from 0. Role index 3 has one extra life: at life
// level 2 it gets 2 + 3 + 1 = 6, the others 5.
int Player::getMaxBlood() const { return RoleModel(m_roleIndex + 1).getLifeLvl() + 3 + (m_roleIndex == 3 ? 1 : 0); }

// A hit is taken by the first thing that can absorb it: the shield, then the mount, then a life.
// m_hurtMark is set before the early return, so it also records hits that do no damage.
void Player::hurt() {
    m_hurtMark = true;
    // A knocked-out hero still overlaps what hit him on every step: he takes no further hits.
    if (m_isInvincible || m_state == PetSkill || m_state == CatchPet || m_state == Dead) return;
    if (m_roleIndex == 2 || m_roleIndex == 4) {
        playEffectSound("sound/hurt_women.ogg");
    } else {
        playEffectSound("sound/voice/2.ogg");
    }
    playEffectSound("sound/7.ogg");
    RoomUiLayer* ui = hud();
    if (!m_isShield) {
        // Losing the mount replaces losing a life, and this branch starts no invincibility of its
        // own.
        if (m_isRiding) {
            releaseAnimal();
            return;
        }
        --m_blood;
        if (ui) ui->updateLifeDisplay();
        showTips(kTipLifeLost, "");
        if (m_blood < 1) {
            // In FlyToSky the last life ends in the boss result, so die() and its revive offer are
            // not reached.
            if (m_state == FlyToSky) {
                showBossResult(false);
            } else {
                die();
            }
            return;
        }
        // A survivor in FlyToSky neither stumbles nor gets the two seconds of invincibility.
        if (m_state == FlyToSky) return;
        if (m_armature) m_armature->stumble();
        Invincible(2.0f, true);
        return;
    }
    // m_shieldTimes decides when the shield breaks, while m_shieldShowNum is what the HUD shows.
    // With m_shieldTimes at 2, the first hit leaves 1 and returns without invincibility; the
    // second leaves 0, removes the shield and starts the two seconds.
    --m_shieldTimes;
    --m_shieldShowNum;
    if (ui) ui->setShieldCount(m_shieldShowNum);
    if (m_shieldTimes > 0) return;
    m_isShield = false;
    if (ui) ui->hideProsIcon1();
    showTips(kTipShieldBroken, "");
    Invincible(2.0f, true);
}

// A call while the hero is already invincible does nothing, so it neither extends the running time
// nor adds a glow.
void Player::Invincible(float seconds, bool showGlow) {
    if (m_isInvincible) return;
    if (showGlow && m_invincibleSprite) {
        m_invincibleSprite->stopAllActions();
        m_invincibleSprite->setPosition(position());
        m_invincibleSprite->setVisible(true);
        if (m_invincibleAnimation && m_invincibleAnimation->getFrameCount() > 0)
            m_invincibleSprite->runAction(
                engine::RepeatForever::create(engine::Animate::create(m_invincibleAnimation)));
    }
    m_isInvincible = true;
    m_invincibleTimer.m_interval = seconds;
    // The weak reference lets the timer fire harmlessly after the hero is gone.
    engine::WeakRef<Player> self(this);
    m_invincibleTimer.start([self](Timer*) {
        if (Player* p = self.get()) p->Uninvincible();
    });
}

void Player::Uninvincible() {
    // Only invincibility that runs on the timer ends here. With the timer stopped, a flag set
    // directly, as enterCatchPet does, is left alone.
    if (!m_invincibleTimer.m_running) return;
    m_invincibleTimer.stop();
    if (m_invincibleSprite) {
        m_invincibleSprite->stopAllActions();
        m_invincibleSprite->setVisible(false);
    }
    m_isInvincible = false;
}

// Types 2, 3 and 17 can be bounced on, judged by the height of the hero's lower edge: a centre at
// 200 with a contact height of 120 gives 140. Otherwise the role may pass through unharmed, and
// failing that hurt() decides. A hero on a flyer never bounces.
void Player::onCollideWith(Barrier* barrier) {
    if (!barrier || m_isHoldVHead) return;
    const int t = barrier->getType();
    bool acted = false;
    if ((t == 2 || t == 3 || t == 17) && !barrier->isPlayerBackCollide(position().y - m_contactSize.height / 2.0f) &&
        !m_isOnFlyer) {
        playEffectSound("sound/5.ogg");
        bounce(BOUNCE_HEIGHT);
        acted = true;
    } else {
        // Type 17 is in both lists: role 2 bounces off it when the first test allows, and passes
        // through it otherwise.
        const bool passes = (m_roleIndex == 2 && (t == 8 || t == 9 || t == 17)) ||
                            (m_roleIndex == 3 && ((t >= 10 && t <= 15) || t == 18 || t == 19));
        // In PetSkill the pass is skipped and control goes on to hurt(), which ignores the hit in
        // that state.
        if (m_state != PetSkill && passes) {
            if (!m_isSkillEffectBusy) playSkillEffect(m_roleIndex);
            return;
        }
        hurt();
        acted = true;
    }
    // Types 2 and 3 set m_isBackAnimal to opposite values after a bounce and a hit alike; other
    // types leave it unchanged.
    if (acted && t == 2) {
        playEffectSound("sound/21.ogg");
        m_isBackAnimal = true;
    } else if (acted && t == 3) {
        playEffectSound("sound/21.ogg");
        m_isBackAnimal = false;
    }
}

void Player::playSkillEffect(int role) {
    // onCollideWith(Barrier*) tests this flag, so a hero overlapping the same barrier for several
    // steps does not restart the effect each time. Every path below must clear it, or the effect
    // would never play again.
    m_isSkillEffectBusy = true;
    engine::WeakRef<Player> self(this);
    auto done = engine::CallFunc::create([self]() {
        if (Player* p = self.get()) p->m_isSkillEffectBusy = false;
    });
    if (role == 2 && m_leafSprite) {
        m_leafSprite->stopAllActions();
        m_leafSprite->setScale(0.0f);
        m_leafSprite->setOpacity(232);
        m_leafSprite->setVisible(true);
        // Growth and fade run beside the hide sequence. At 0.5 seconds the leaf reaches scale 3.5
        // and is hidden, with its opacity down from 232 to about 87, before the 0.8 second fade is
        // over.
        m_leafSprite->runAction(
            engine::Spawn::create(engine::FadeTo::create(0.8f, 0), engine::ScaleTo::create(0.5f, 3.5f)));
        m_leafSprite->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create(), done));
    } else if (m_armourSprite) {
        m_armourSprite->stopAllActions();
        m_armourSprite->setVisible(true);
        if (m_armourAnimation && m_armourAnimation->getFrameCount() > 0) {
            m_armourSprite->runAction(
                engine::Sequence::create(engine::Animate::create(m_armourAnimation), engine::Hide::create(), done));
        } else {
            m_armourSprite->runAction(engine::Sequence::create(engine::Hide::create(), done));
        }
    } else {
        // With no sprite to run an action on, the callback would never come, so the flag is
        // cleared at once.
        m_isSkillEffectBusy = false;
    }
}

// The same lower-edge test as for barriers chooses between bounce and hit. During PetSkill the
// extra sound plays, and hurt() then does no damage.
void Player::onCollideWith(Villager* villager) {
    if (!villager || m_isHoldVHead) return;
    if (m_state == PetSkill) playEffectSound("sound/17.ogg");
    if (!villager->isPlayerBackCollide(position().y - m_contactSize.height / 2.0f) && !m_isOnFlyer) {
        playEffectSound("sound/5.ogg");
        bounce(BOUNCE_HEIGHT);
    } else {
        hurt();
    }
}

// Uses the spot die() stored, shifted by the armature's centre point, since the body and the
// armature are placed by different points. Box2D works in metres, hence the scaling.
void Player::deathFall() {
    if (!m_body || !m_armature) return;
    const engine::Vec2 point = m_deathPosition + m_armature->getPlayerCenterPoint();
    m_body->SetTransform(b2Vec2(point.x * PIXELS_TO_METERS, point.y * PIXELS_TO_METERS), -50.0f * PIXELS_TO_METERS);
}

// Stops the run and starts the knock-out, whose end leads to onKnockOutEnd and from there to the
// revive offer.
void Player::die() {
    // On land the body drops to a fixed height of 100 at the same x; in water the hero stays where
    // he was hit.
    if (!m_isWaterMode) {
        const engine::Vec2 p = position();
        m_deathPosition = engine::Vec2(p.x, 100.0f);
        if (m_armature) m_armature->setPosition(m_deathPosition);
        if (m_dust) m_dust->stopAllAction();
    }
    if (m_magnetSprite) m_magnetSprite->setVisible(false);
    if (m_invincibleSprite) m_invincibleSprite->setVisible(false);
    if (m_armature) {
        m_armature->knockout();
        // A jump or stumble started this very frame still holds its priority; the knock-out must
        // play anyway, or its end (which opens the revive offer) would never come.
        if (!playing(m_armature, m_armature->getKnockOutStr()))
            m_armature->CustomPlayer(m_armature->getKnockOutStr(), kForcedPriority);
    }
    if (!m_armature || !playing(m_armature, m_armature->getKnockOutStr())) {
        // No knock-out to wait for: its end comes next frame.
        engine::WeakRef<Player> self(this);
        // The callback runs after this method has finished, so m_state is already Dead, as
        // onKnockOutEnd requires.
        m_node->runAction(engine::CallFunc::create([self]() {
            if (Player* p = self.get()) p->onKnockOutEnd();
        }));
    }
    if (m_dust && m_dust->getShadowSprite()) m_dust->getShadowSprite()->setVisible(false);
    setVelScale(0.0f, false);
    m_state = Dead;
    if (RoomUiLayer* ui = hud()) {
        if (Button* button = ui->getPetSkillsBtn()) button->setVisible(false);
    }
    unAbsorbEffect();
    Uninvincible();
    // reviviHandle passes this value to setVelScale to get the run moving again.
    m_savedDistanceSpeed = m_distanceSpeed;
}

// On land m_isDeathOver makes a repeated end harmless, so only one offer opens per death. In water
// the body is instead left to a tenth of normal gravity, and no offer is opened from here.
void Player::onKnockOutEnd() {
    if (m_state != Dead || m_isDeathOver) return;
    if (!m_isWaterMode) {
        m_isDeathOver = true;
        if (RoomUiLayer* ui = hud()) ui->Pause();
        reviviDialog();
    } else if (m_body) {
        m_body->SetGravityScale(0.1f);
    }
}

// ---- Revive ----

void Player::reviviDialog() {
    if (m_isRunEnded) return;
    ZelqData* data = ZelqData::getInstance();
    // With this pet the first revive of a run count of 0 skips both the offer and the diamond
    // check. reviviHandle raises the count, so the next death gets the normal offer.
    if (data->getCurrentPet() == kPetFreeRevive && data->getPlayerReviveCount() == 0) {
        reviviThunder();
        return;
    }
    EventData* record = EventData::create();
    record->m_dialogId = kReviveDialogId;
    record->m_parent = hud();
    if (!record->m_parent) record->m_parent = currentScene();
    record->m_param1 = data->getCurReviveDiamondNum();
    // The first callback declines the offer, the second accepts it.
    record->m_callBack1.set(this, &Player::reviviCloseBack);
    record->m_callBack2.set(this, &Player::reviveCheck);
    // Without its offer (its pictures missing) the run would wait for ever: decline at once.
    if (!DialogManager::getInstance()->createDialog(record)) reviviCloseBack();
}

// The m_isReviving test keeps a repeated answer from calling manageRevive again while a revive is
// already under way.
void Player::reviveCheck() {
    if (m_isRunEnded || m_isReviving || m_state != Dead) return;
    ZelqData* data = ZelqData::getInstance();
    if (data->checkIfDiamondEnough()) {
        data->manageRevive();
        reviviThunder();
    } else {
        notifyPay();
    }
}

void Player::notifyPay() {
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    box->setBGContentSize(engine::Size(670.0f, 320.0f));
    box->setContentColor(engine::Color3B(52, 47, 39));
    box->setContentPos(engine::Vec2(440.0f, 90.0f));
    box->setContent(ZelqData::getInstance()->getLanguageText("payTips"));
    // A missing caption picture still leaves the button, so the player is never stuck.
    engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("ui_wenzi_qianwangchongzhi.png");
    box->setButtonColorAndText(CommonDialog::COLOR_GREEN, caption, CommonDialog::POS_OK, true);
    box->setButtonColorAndText(CommonDialog::COLOR_GREEN, nullptr, CommonDialog::POS_CLOSE, true);
    // Both buttons lead on: OK to the recharge dialog, close to the same handler as declining the
    // offer.
    box->setOKCallBack(&Player::showRechargeDialog, this);
    box->setCloseCallBack(&Player::reviviCloseBack, this);
    EventData* record = EventData::create();
    record->m_dialogId = kMessageBoxId;
    record->m_showType = 1;
    record->m_parent = currentScene();
    box->show(record);
}

void Player::showRechargeDialog() {
    if (m_isRunEnded || m_isReviving) return;
    ZelqData* data = ZelqData::getInstance();
    // The diamonds are counted again because they may have changed since the message opened; if
    // they now suffice, the revive goes ahead without a recharge.
    if (data->checkIfDiamondEnough()) {
        data->manageRevive();
        reviviThunder();
        return;
    }
    EventData* record = EventData::create();
    record->m_dialogId = kRechargeDialogId;
    record->m_parent = currentScene();
    // Without a recharge dialog the purchase has failed: the revive offer must hear of it, or it
    // would wait for ever.
    if (!DialogManager::getInstance()->createDialog(record)) payFailed();
}

void Player::reviviThunder() {
    if (m_isReviving || m_isRunEnded) return;
    // Set before anything is scheduled, so a second call returns at the top and the delayed
    // callbacks can tell that a revive is pending.
    m_isReviving = true;
    playEffectSound("sound/12.ogg");
    // The revive strike lands on the hero (it darkens the world and lets it fade back).
    RoomUiLayer* ui = hud();
    engine::Node* space = m_layer ? m_layer->getElementsLayerNode() : nullptr;
    if (ui && ui->getThunder() && space) {
        // The hero's position is relative to the elements layer, so it is converted to world space
        // for the strike, which is reached through the HUD.
        ui->getThunder()->showReviveThunder(space->convertToWorldSpace(position()));
    } else {
        // Without a strike the overlay is darkened here and fades out over 0.8 seconds.
        showLayerColor();
        runLayerColorAction(0.8f);
    }
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([self]() {
                                                   if (Player* p = self.get()) p->reviviHandle();
                                               })));
    if (ui) {
        // A second route through the HUD, at 1.2 seconds, revives the hero if the action on his
        // own node has not done so at 0.5 seconds.
        ui->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::CallFunc::create([self]() {
                                                   Player* p = self.get();
                                                   if (p && p->m_isReviving) p->reviviHandle();
                                               })));
    }
}

void Player::reviviHandle() {
    // Both delayed paths of a revive end here; only the first one revives.
    if (!m_isReviving) return;
    ZelqData* data = ZelqData::getInstance();
    // The raised count goes both to ZelqData and to the native store, and it is what rules out
    // another free revive.
    const int count = data->getPlayerReviveCount() + 1;
    data->setPlayerReviveCount(count);
    data->setNativeInteger("revive_count", count);

    m_isReviving = false;
    m_state = Run;
    // Reset so that the next knock-out can open an offer again.
    m_isDeathOver = false;
    RoomUiLayer* ui = hud();
    if (ui) ui->resumeHandler();
    if (m_dust && m_dust->getShadowSprite()) m_dust->getShadowSprite()->setVisible(true);

    m_blood = data->getPlayerHp();
    if (ui) {
        ui->updateLifeDisplay();
        if (Button* button = ui->getPetSkillsBtn()) {
            button->setEnabled(true);
            button->setVisible(true);
        }
    }

    // The body is put upright at its current position. In the forest stage it is raised by 22
    // pixels, so a y of 100 becomes 122.
    if (m_body) {
        engine::Vec2 p = position();
        if (data->getCurrentStage() == kStageForest) p.y += kForestOffset;
        m_body->SetTransform(b2Vec2(p.x * PIXELS_TO_METERS, p.y * PIXELS_TO_METERS), 0.0f);
    }
    playRun();
    // die() has already ended any timed invincibility; were it still running, this call would be
    // ignored.
    Invincible(2.0f, false);

    if (m_isWaterMode && m_body) {
        // Any speed left from sinking is cleared first; the negative gravity scale then carries
        // the body upwards.
        m_isWaterReviveRise = true;
        m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_body->SetGravityScale(-0.3f);
    }

    setVelScale(m_savedDistanceSpeed, true);
    if (m_armature) m_armature->revivi();
    engine::NotificationCenter::getInstance()->postNotification("41000", nullptr);

    // die() called unAbsorbEffect, so the pet's magnet has to be started anew. The interval is set
    // before absorbCoin so that it is in place when the effect begins.
    if (data->getCurrentPet() == kPetEndlessMagnet) {
        m_magnetTimer.m_interval = kEndlessMagnetTime;
        absorbCoin();
    }
    if (ui) ui->resumeHandler();
}

void Player::payFailed() { engine::NotificationCenter::getInstance()->postNotification("410019", this); }

void Player::closePayDialog() {
    engine::Node* scene = currentScene();
    if (!scene) return;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* dialog = dynamic_cast<ReviviDialog*>(child)) {
            dialog->resumeTimer(nullptr);
            return;
        }
    }
}

// ---- Colour overlay ----

void Player::showLayerColor() {
    if (m_layer && m_layer->getColorLayer()) m_layer->getColorLayer()->setOpacity(210);
}

void Player::hideLayerColor() {
    if (m_layer && m_layer->getColorLayer()) m_layer->getColorLayer()->setOpacity(0);
}

// The fade starts from the overlay's present opacity, so showLayerColor has to come first for any
// darkening to be seen.
void Player::runLayerColorAction(float seconds) {
    if (!m_layer || !m_layer->getColorLayer()) return;
    m_layer->getColorLayer()->runAction(engine::FadeTo::create(seconds, 0));
}
