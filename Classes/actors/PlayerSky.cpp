// The hero and the village chief: the grab, the carry up, the sky phase with its boss fight and
// the drop back; the thrown attacks.
#include "actors/Player.h"

#include <algorithm>

#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqGameTipsManager.h"
#include "actors/AttackSkill.h"
#include "actors/MonsterArrow.h"
#include "actors/DustEffects.h"
#include "actors/PlayerShared.h"
#include "actors/VillagerHead.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace player_shared;

namespace {
constexpr unsigned kTipChief = 8;
constexpr unsigned kTipBoss = 12;
// Carried above this height the hero leaves the runway (1.7 x 720 px).
constexpr float kSkyHeight = 1.7f * 720.0f;
// In pixels, like kSkyHeight, which comes to 1224. updateSkyState converts the body's metres
// before comparing.
constexpr float kLandHeight = 240.0f;
// The carry is driven by these ids: the grab leads to the flight, a strike returns to the flight,
// and the loss ends it. m_chiefMovement holds the current one, and both onChiefMovementEnd and
// updateSkyState decide by it.
const char* const kGrab = "rid_cunz_zhua";
const char* const kFly = "rid_cunz_fly";
const char* const kStrike = "rid_cunz_gongji";
const char* const kLoss = "rid_cunz_loss";
}  // namespace

void Player::onCollideWith(MonsterArrow*) {
    if (m_state != FlyToSky) return;
    if (m_arrowHitSprite) {
        // Restarts the burst, so the Hide queued by an earlier hit cannot cut the new one short.
        m_arrowHitSprite->stopAllActions();
        m_arrowHitSprite->setPosition(position());
        m_arrowHitSprite->setVisible(true);
        if (m_arrowHitAnimation && m_arrowHitAnimation->getFrameCount() > 0)
            m_arrowHitSprite->runAction(
                engine::Sequence::create(engine::Animate::create(m_arrowHitAnimation), engine::Hide::create()));
    }
    RoomUiLayer* ui = hud();
    if (!m_isShield) {
        // With the 5 points given at the start of the fight, five arrows bring m_skyHp to 0 and
        // the sixth calls hurt().
        if (m_skyHp < 1) {
            hurt();
        } else {
            --m_skyHp;
            if (ui) ui->updatePlayerHP(m_skyHp);
        }
        return;
    }
    // A shielded hit costs no sky health, not even the one that breaks the shield. With 3 hits
    // left, the third arrow removes it.
    --m_shieldTimes;
    if (m_shieldTimes > 0) return;
    m_isShield = false;
    if (ui) ui->hideProsIcon1();
    showTips(kTipShieldBroken, "");
}

void Player::onCollideWith(VillagerHead* chief) {
    ZelqData* data = ZelqData::getInstance();
    // The chief can touch the hero repeatedly during the carry; only the first contact starts it.
    if (!chief || m_isHoldVHead) return;
    if (data->getIsTaskMode() && data->getIsTaskComplete()) return;
    if (m_state == PetSkill || m_state == CatchPet || m_isDash) return;
    // Must be settled before catchVHead, which picks its toast by it, and updateSkyState later
    // uses it to choose between the boss fight and a plain release.
    m_isSkyScene = chief->getVariant() == 0 || data->getCurrentStage() == kStageForest;
    catchVHead();
    if (m_layer) m_layer->bombAllStone();
}

void Player::outskirtVHead() {
    if (m_isRiding || !m_armature) return;
    if (m_armature->getJump1Str() != "rid_cunz_qitiao") m_armature->setJump1Str("rid_cunz_qitiao");
}

void Player::playChiefMovement(const std::string& id, int priority) {
    m_chiefMovement = id;
    if (m_armature) m_armature->CustomPlayer(id, priority);
    // If the armature did not start the movement, no end would be reported and the carry would
    // hang. The next action step then reports the end itself, so a missing grab still leads on to
    // the flight. The id travels along so that onChiefMovementEnd can ignore it if another
    // movement has taken over meanwhile.
    if (playing(m_armature, id)) return;
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::CallFunc::create([self, id]() {
        if (Player* p = self.get()) p->onChiefMovementEnd(id);
    }));
}

void Player::catchVHead() {
    ZelqData* data = ZelqData::getInstance();
    engine::AudioEngine::getInstance()->stopAllEffects();
    data->setIsCatchPet(false);
    // Blocks a second catch, and also stops absorbEffect from showing the magnet while the chief
    // is held.
    m_isHoldVHead = true;
    RoomUiLayer* ui = hud();
    if (ui && ui->getPetSkillsBtn()) ui->getPetSkillsBtn()->setVisible(false);
    // Only a skill still running ends; a pet already leaving is left alone.
    if (m_state == PetSkill && m_skillStartDistance > 0.0f) endPetSkill();
    if (!m_isSkyScene) {
        showTips(kTipChief, "");
    } else {
        showTips(kTipBoss, "");
        data->showUITips("ui_gonggong_daboss.png", 3, 0);
    }
    releaseAnimal();
    unAbsorbEffect();
    if (m_invincibleSprite) m_invincibleSprite->setVisible(false);
    if (ui) {
        ui->hidePetCover();
        ui->showFlyCloudUp();
    }
    // Jumping stays off during the lift. flyToSkyScence turns it back on for the fight, and
    // landFromSky does so on the default runway.
    if (ControlButton* control = jumpControl()) control->setEnabled(false);
    m_isBounce = false;
    m_state = JumpUp;
    if (m_rushRun) m_rushRun->catchVHHandler(nullptr);
    m_isLeap = true;
    if (m_body) {
        // Cancels the rise or fall of a jump in progress but keeps the forward speed. With gravity
        // off, the hero hangs at his height until the grab ends and the upward push comes.
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
        m_body->SetGravityScale(0.0f);
    }
    playChiefMovement(kGrab, 4);
}

void Player::onChiefMovementEnd(const std::string& id) {
    // Drops late reports of a movement that has already been replaced.
    if (id != m_chiefMovement) return;
    if (id == kGrab) {
        playChiefMovement(kFly, 4);
        m_chiefMovement = kFly;
        // One push is enough, since catchVHead switched gravity off; the hero keeps rising until
        // updateSkyState sees him above kSkyHeight.
        if (m_body) m_body->ApplyLinearImpulse(b2Vec2(0.0f, 50.0f), m_body->GetWorldCenter(), true);
        if (RoomUiLayer* ui = hud()) ui->comboCountOver();
    } else if (id == kStrike) {
        // Back to the flight id, which updateSkyState accepts as being carried.
        playChiefMovement(kFly, 4);
    } else if (id == kLoss) {
        // With the id empty, a repeated end report for the loss no longer matches and is ignored.
        m_chiefMovement.clear();
        m_isLeap = false;
        if (m_body) m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
        if (m_armature) m_armature->downBegin();
    }
}

void Player::playVillageHeadAttack() {
    // Called directly rather than through playChiefMovement, so that the id changes only if the
    // strike really plays. Its end then leads back to the flight.
    if (m_armature) m_armature->CustomPlayer(kStrike, 1);
    // Without the strike movement the carry simply goes on.
    if (playing(m_armature, kStrike)) m_chiefMovement = kStrike;
}

void Player::resetMainBox(float lift) {
    // The logical size changes at once, while the physics shape may follow only after the current
    // step.
    m_contactSize = m_baseContactSize;
    if (!m_mainFixture) return;
    const engine::Size size = m_baseContactSize;
    engine::WeakRef<Player> self(this);
    auto reshape = [self, size, lift]() {
        Player* p = self.get();
        if (!p || !p->m_mainFixture || !p->m_body) return;
        auto* box = static_cast<b2PolygonShape*>(p->m_mainFixture->GetShape());
        // SetAsBox takes half extents, so a size of 80 x 120 pixels becomes 40 x 60 before
        // conversion to metres. The minimum of 1 pixel keeps the polygon from collapsing to no
        // area. The lift moves the centre up: 4 pixels with the chief attached, 0 without.
        box->SetAsBox(std::max(size.width, 1.0f) / 2.0f * PIXELS_TO_METERS,
                      std::max(size.height, 1.0f) / 2.0f * PIXELS_TO_METERS, b2Vec2(0.0f, lift * PIXELS_TO_METERS),
                      0.0f);
        // Box2D does not recompute the mass when a shape is edited in place.
        p->m_body->ResetMassData();
    };
    if (m_layer) {
        // Fixtures must not be changed while the world is stepping, as in a contact callback, so
        // the work is put off until the step is over. Without a layer it runs at once.
        m_layer->afterStep(reshape);
    } else {
        reshape();
    }
}

void Player::createVHeadBox() {
    if (m_vheadFixture || !m_body) return;
    resetMainBox(4.0f);
    engine::WeakRef<Player> self(this);
    auto add = [self]() {
        Player* p = self.get();
        // Checked again because the work may run later: the chief may have been released by then,
        // or another queued call may have added the box already.
        if (!p || !p->m_body || p->m_vheadFixture || !p->m_isHoldVHead) return;
        b2PolygonShape box;
        // A box of 220 x 100 pixels, centred 45 pixels ahead of the body's origin and 105 above
        // it.
        box.SetAsBox(110.0f * PIXELS_TO_METERS, 50.0f * PIXELS_TO_METERS,
                     b2Vec2(45.0f * PIXELS_TO_METERS, 105.0f * PIXELS_TO_METERS), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        // Zero density adds no mass, so the extra box does not weaken the push that lifts the
        // hero.
        fixture.density = 0.0f;
        fixture.friction = 0.0f;
        // CreateFixture copies the shape, so the local box may go out of scope afterwards.
        p->m_vheadFixture = p->m_body->CreateFixture(&fixture);
    };
    if (m_layer) {
        m_layer->afterStep(add);
    } else {
        add();
    }
}

void Player::destroyVHeadBox() {
    // Asked for by both the release and the landing: only the first finds a fixture.
    if (!m_vheadFixture || !m_body) return;
    b2Fixture* fixture = m_vheadFixture;
    // Cleared right away although the fixture is destroyed after the step; otherwise a second
    // request in between would queue the same fixture twice.
    m_vheadFixture = nullptr;
    b2Body* body = m_body;
    auto drop = [body, fixture]() { body->DestroyFixture(fixture); };
    if (m_layer) {
        m_layer->afterStep(drop);
    } else {
        drop();
    }
}

void Player::updateSkyState() {
    if (!m_body) return;
    const float y = m_body->GetPosition().y * METERS_TO_PIXELS;
    // The grab and the loss do not count, so the height is acted on only during the flight or a
    // strike.
    const bool carried = m_chiefMovement == kFly || m_chiefMovement == kStrike;
    if (m_isHoldVHead && y > kSkyHeight && carried) {
        if (m_isSkyScene || ZelqData::getInstance()->getCurrentStage() == kStageForest) {
            // Reached again whenever the hero drifts above the limit during the fight, which pins
            // him back to the top height.
            flyToSkyScence();
        } else {
            releaseVHead();
        }
    } else if (m_state == DropFromSky && y < kLandHeight) {
        landFromSky();
    }
}

void Player::flyToSkyScence() {
    ZelqData* data = ZelqData::getInstance();
    const float top = 1.7f * (720.0f + (data->getCurrentStage() == kStageForest ? 22.0f : 0.0f));
    // The top is 1224 pixels, or 1261.4 in the forest stage. This line runs on repeated calls too;
    // what follows the state check happens once per flight.
    m_body->SetTransform(b2Vec2(m_body->GetPosition().x, top * PIXELS_TO_METERS), 0.0f);
    if (m_state == FlyToSky) return;
    data->setCurrentSceneName("sky");
    if (m_rushRun) m_rushRun->showScene("sky");
    m_state = FlyToSky;
    Tools* tools = Tools::getInstance();
    // Remembered before the boss track replaces it, so that dropOutSkyScene can bring it back.
    tools->m_savedMusic = tools->m_currentMusic;
    tools->playBackgroundMusic("sound/bgm/boss_bgm.ogg", true);
    if (ControlButton* control = jumpControl()) control->setEnabled(true);
    UIDistanceVisible(false);
    if (m_rushRun) {
        m_rushRun->m_skyCameraOffset = 0.0f;
        m_rushRun->m_waveCount = -1;
        m_rushRun->m_killCount = 0;
    }
    if (RoomUiLayer* ui = hud()) ui->addBossBattleStartEffect(0);
    m_skyHp = 5;
}

void Player::showBossResult(bool won) {
    // Once per fight: the fight's end lets go of the chief.
    if (!m_isHoldVHead) return;
    m_shouldMoveCamera = true;
    ZelqData* data = ZelqData::getInstance();
    if (won) data->setWinBossTimes(data->getWinBossTimes() + 1);
    if (RoomUiLayer* ui = hud()) ui->showBossResult(won);
    if (ControlButton* control = jumpControl()) control->setEnabled(false);
    if (m_rushRun) m_rushRun->removeAllMonster();
    // Besides barring a second result, this stops updateSkyState from pinning the hero to the top,
    // so he can fall once dropOutSkyScene restores gravity.
    m_isHoldVHead = false;
}

// The runway is cleared before the companion comes back, or the clearing would take it too.
void Player::dropOutSkyScene() {
    ZelqData* data = ZelqData::getInstance();
    // A reduced pull makes the drop slow; landFromSky sets it back to 1 on the default runway.
    if (m_body) m_body->SetGravityScale(0.3f);
    playEffectSound("sound/46.ogg");
    playChiefMovement(kLoss, 1);
    RoomUiLayer* ui = hud();
    if (ui) ui->showFlyCloudDown();
    data->setCurrentSceneName("default");
    if (m_rushRun) m_rushRun->showScene("default");
    Tools* tools = Tools::getInstance();
    tools->playBackgroundMusic(tools->m_savedMusic, true);
    if (m_layer) m_layer->deleteAllElements(false);
    data->setStartPointOnLand(data->getPlayerDistance());
    UIDistanceVisible(true);
    if (ui) ui->hideBossBar();
    // updateSkyState calls landFromSky only in this state, so without it the drop would never be
    // finished.
    m_state = DropFromSky;
    if (m_rushRun) m_rushRun->buildFollowPet();
    // Stays hidden through the fall; landFromSky shows it again.
    if (ui && ui->getPetSkillsBtn()) ui->getPetSkillsBtn()->setVisible(false);
}

void Player::UIDistanceVisible(bool visible) {
    RoomUiLayer* ui = hud();
    if (!ui) return;
    if (ui->m_scoreLabel) ui->m_scoreLabel->setVisible(visible);
    if (ui->m_scorePanel) ui->m_scorePanel->setVisible(visible);
}

void Player::releaseVHead() {
    ZelqData* data = ZelqData::getInstance();
    playEffectSound("sound/46.ogg");
    if (RoomUiLayer* ui = hud()) ui->showFlyCloudDown();
    if (m_layer) m_layer->deleteAllElements(false);
    // Each release without a boss switches the runway: from water to default, and from any other
    // scene to water. landFromSky reads the name set here to choose how to land.
    const std::string next = data->getCurrentSceneName() != "water" ? "water" : "default";
    data->setCurrentSceneName(next);
    if (m_rushRun) m_rushRun->showScene(next);
    data->setStartPointOnLand(data->getPlayerDistance());
    destroyVHeadBox();
    m_isHoldVHead = false;
    if (m_body) m_body->SetGravityScale(0.3f);
    playChiefMovement(kLoss, 10);
    // Takes back the 4 pixel lift that createVHeadBox gave the main box.
    resetMainBox(0.0f);
    m_state = DropFromSky;
}

void Player::landFromSky() {
    ZelqData* data = ZelqData::getInstance();
    playEffectSound("sound/45.ogg");
    m_state = JumpDown;
    m_isSkyScene = false;  // the next chief decides again
    // A water landing ends here; the steps further down, such as full gravity and the jump button,
    // belong to the default runway.
    if (data->getCurrentSceneName() == "water") {
        goInWaterMode();
        if (m_body) m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
        if (m_armature) m_armature->CustomPlayer("luoshui_huanchong_a", 1);
        return;
    }
    if (data->getCurrentSceneName() != "default") return;
    // The drop after a boss fight has not removed the chief's box, so it goes here. After
    // releaseVHead this finds nothing left to do.
    destroyVHeadBox();
    resetMainBox(0.0f);
    if (m_body) m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    if (m_armature) m_armature->CustomPlayer("pao", 1);
    RoomUiLayer* ui = hud();
    if (ui && ui->getPetSkillsBtn()) ui->getPetSkillsBtn()->setVisible(true);
    setRunAnimation();
    changePlayerBoxSize();
    if (m_body) m_body->SetGravityScale(1.0f);
    for (engine::Sprite* glow : {m_invincibleSprite, m_magnetSprite})
        if (glow) glow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (m_armature) m_armature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    if (ControlButton* control = jumpControl()) control->setEnabled(true);
    // Comes last, so a hero who lands with no blood left dies only after his running state is
    // restored.
    if (m_blood < 1) die();
}

// Role index 1 throws an arrow; the other roles throw nothing.
void Player::attack(const std::string&) {
    if (m_roleIndex != 1 || !m_armature) return;
    m_armature->attack();
    playEffectSound("sound/64.ogg");
    engine::WeakRef<Player> self(this);
    // The arrow leaves 0.35 seconds into the throw. Its start is worked out at that moment, so it
    // follows the hero: at (400, 200) with a contact size of 80 x 160 it appears at (530, 260).
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(0.35f), engine::CallFunc::create([self]() {
                                                   Player* p = self.get();
                                                   if (!p || !p->m_layer) return;
                                                   auto* skill = new AttackSkill("SKILL_ARROW");
                                                   const engine::Vec2 at =
                                                       p->position() + engine::Vec2(p->m_contactSize.width + 50.0f,
                                                                                    p->m_contactSize.height - 100.0f);
                                                   skill->beginAt(p->m_layer, at, engine::Vec2());
                                                   // A skill that did not get onto a layer has none to
                                                   // remove it later, so it is disposed of here.
                                                   if (!skill->getLayer()) skill->onRemove();
                                               })));
}
