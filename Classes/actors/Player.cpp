#include "actors/Player.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/ControlButton.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePieceData.h"
#include "Base/GameUserData.h"
#include "Base/Math.h"
#include "Base/PetModel.h"
#include "Base/RoleModel.h"
#include "Base/SceneManager.h"
#include "Base/TaskModel.h"
#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqGameTipsManager.h"
#include "actors/Barrier.h"
#include "actors/Coin.h"
#include "actors/Collisions.h"
#include "actors/DustEffects.h"
#include "actors/PlayerData.h"
#include "actors/Prop.h"
#include "actors/RidableAnimal.h"
#include "actors/Villager.h"
#include "actors/playAnimationData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Renderer.h"
#include "run/GuideDescDlg.h"
#include "run/ReviviDialog.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

namespace {

// Dialog ids the hero opens.
constexpr int kReviveDialogId = 20001;
constexpr int kResultDialogId = 20002;
constexpr int kMessageBoxId = 20006;
constexpr int kRechargeDialogId = 30006;

// Toast kinds.
constexpr unsigned kTipBone = 0;
constexpr unsigned kTipMagnet = 4;
constexpr unsigned kTipShield = 5;
constexpr unsigned kTipMagnetEnd = 13;
constexpr unsigned kTipShieldBroken = 14;
constexpr unsigned kTipLifeLost = 15;

// HUD prop indicators.
constexpr int kIconMagnet = 0;
constexpr int kIconShield = 1;
constexpr int kIconGoldDouble = 2;
constexpr int kIconGlide = 3;
constexpr int kIconDash = 4;

// Prop kinds.
constexpr int kPropMagnet = 1;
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

// Pets with run effects of their own.
constexpr int kPetFreeRevive = 8;
constexpr int kPetEndlessMagnet = 9;
constexpr float kEndlessMagnetTime = 10000.0f;

// Above every priority the armature's own movements use.
constexpr int kForcedPriority = 100;

// The action that switches the hero's effects back on after a ride voice.
constexpr int kRideVoiceActionTag = 0x52494445;
// The flyer's band and the ball's ceiling and restitution threshold, in px.
constexpr float kFlyerLow = 150.0f;
constexpr float kFlyerHigh = 600.0f;
constexpr float kBallCeiling = 720.0f * 0.8f;
constexpr float kBallFullBounceApex = 510.0f;

constexpr int kStageForest = 2;
constexpr float kForestOffset = 22.0f;

constexpr float kTier1Start = 50000.0f;
constexpr float kTier2Start = 100000.0f;

// A technology level with a missing record counts as level 0.
int techLevel(int id) { return std::max(0, TechModel(id).getCurrentLevel(id)); }

std::string formatFrame(const std::string& format, int n) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format.c_str(), n);
    return buffer;
}

bool playing(ArmaturePlayer* armature, const std::string& movement) {
    if (!armature || movement.empty() || !armature->getAnimation()) return false;
    return armature->getAnimation()->getCurrentMovementID() == movement;
}

}  // namespace

// ---- Construction ----

Player::Player(const std::string& buildName) : m_buildName(buildName) {
    ZelqData* data = ZelqData::getInstance();
    m_roleIndex = std::clamp(data->getCurrentRole(), 0, 4);

    PlayerData::BuildInfo info = PlayerData::getInstance()->retrieveBuildInfo(buildName);
    m_contactSize = info.m_contactSize;
    m_baseContactSize = info.m_contactSize;

    m_node = engine::Node::create();
    m_node->retain();
    m_node->setLocalZOrder(100);
    m_dust = new DustEffects(this);
    m_runEffectTimer.m_interval = 0.5f;
    initArmature(info.m_artName);

    const int pet = data->getCurrentPet();
    PetModel petModel(pet);
    m_petSkillDistance = static_cast<float>(petModel.getDistance(pet, petModel.getCurrentLevel(pet)));
    m_magnetTimer.m_interval = TechModel(5002).getAddMagnetTime() + 11.0f;

    m_blood = data->getPlayerHp();
    data->setPlayerHp(m_blood);
    data->setIsInWater(false);
    data->setWaterEndPoint(ZelqData::NO_WATER_AHEAD);
    data->setPlayerReviveCount(0);
    data->setIsneedPlayerEffects(true);
}

Player::~Player() {
    // A mount carried on this body must not reach it once it is gone.
    if (RidableAnimal* animal = getRideAnimal()) animal->riderGone();
    m_rideAnimal.reset();
    if (m_countDownSprite) {
        m_countDownSprite->stopAllActions();
        m_countDownSprite->removeFromParentAndCleanup(true);
        m_countDownSprite->release();
        m_countDownSprite = nullptr;
    }
    // Actions on the hero's node call back into the hero: stop them with it.
    releaseNode(m_node);
    delete m_dust;
    m_dust = nullptr;
    for (engine::Sprite* sprite : {m_finishLine, m_finishSprite}) {
        if (!sprite) continue;
        sprite->removeFromParentAndCleanup(true);
        sprite->release();
    }
    for (engine::Sprite* sprite : {m_invincibleSprite, m_magnetSprite, m_armourSprite, m_leafSprite, m_arrowHitSprite,
                                   m_eddySprite, m_spoutSprite, m_dashSprite}) {
        if (sprite) sprite->release();
    }
    for (engine::Animation* animation :
         {m_invincibleAnimation, m_magnetAnimation, m_armourAnimation, m_arrowHitAnimation, m_eddyAnimation,
          m_spoutAnimation, m_dashAnimation, m_finishAnimation}) {
        if (animation) animation->release();
    }
    if (m_animationData) m_animationData->release();
}

engine::Sprite* Player::makeEffect(const std::string& first, const std::string& format, int from, int to,
                                   float frameTime, bool forever, bool skipMissing, engine::Animation** out) {
    // A missing first frame still gives a sprite, so the effect code never meets null.
    engine::Sprite* sprite = Tools::spriteOfFrame(first);
    sprite->retain();
    sprite->setVisible(false);
    if (out) {
        engine::Animation* animation = Tools::animationOfFrames(format, from, to, frameTime, !skipMissing);
        animation->retain();
        *out = animation;
    }
    return sprite;
}

void Player::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    m_animationData = PlayerData::getInstance()->getPlayAnimationData();
    if (m_animationData) m_animationData->retain();
    const playAnimationData* a = m_animationData;
    if (m_armature && a) {
        m_armature->setIdleStr(a->m_idle);
        m_armature->setHeadStr(a->m_headArt);
        m_armature->setReadyStr(a->m_startRun);
        m_armature->setKnockOutStr(a->m_death);
        m_armature->setSlowTurnedStr(a->m_basicRun);
        m_armature->setTurnedStr(a->m_midRun);
        m_armature->setFlyFloorStr(a->m_glideFall);
        m_armature->setFlyStr(a->m_glide);
        m_armature->setBounceBegin(a->m_headBounce);
        m_armature->setBounceDown(a->m_headBounceFall);
        m_armature->setSwimDeathDownStr(a->m_swimDeathFall);
        m_armature->setReviviStr(a->m_revive);
        m_armature->setAttack(a->m_throw);
    }

    m_distanceSpeed = 2.0f;
    setAnimationSpeed(2.0f);
    setVelScale(2.0f, true);

    // Child order: dust, dash, spout, eddy, armature, glows, skills, shadow, arrow hit.
    if (m_dust) {
        for (engine::Sprite* sprite :
             {m_dust->getLandingSprite(), m_dust->getRunDustSprite(), m_dust->getFrontSprite()})
            if (sprite) m_node->addChild(sprite);
    }
    m_dashSprite = makeEffect("chongci0.png", "chongci%d.png", 0, 7, 0.1f, true, true, &m_dashAnimation);
    m_node->addChild(m_dashSprite);
    m_spoutSprite = makeEffect("Spout_0.png", "Spout_%d.png", 0, 17, 0.05f, false, false, &m_spoutAnimation);
    m_spoutSprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_node->addChild(m_spoutSprite);
    m_eddySprite = makeEffect("eddy0.png", "eddy%d.png", 0, 7, 1.0f / 15.0f, true, false, &m_eddyAnimation);
    m_eddySprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_node->addChild(m_eddySprite);
    if (m_armature) m_node->addChild(m_armature);
    m_invincibleSprite = makeEffect("wudi1.png", "wudi%d.png", 1, 5, 0.05f, true, false, &m_invincibleAnimation);
    m_invincibleSprite->setScale(0.8f);
    m_invincibleSprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
    m_node->addChild(m_invincibleSprite);
    m_magnetSprite = makeEffect("xijin1.png", "xijin%d.png", 1, 13, 0.1f, true, false, &m_magnetAnimation);
    m_node->addChild(m_magnetSprite);
    m_armourSprite =
        makeEffect("zhuanghan_skill_4.png", "zhuanghan_skill_%d.png", 0, 4, 0.1f, false, false, &m_armourAnimation);
    m_node->addChild(m_armourSprite);
    m_leafSprite = makeEffect("leaf.png", "", 0, -1, 0.0f, false, false, nullptr);
    m_node->addChild(m_leafSprite);
    if (m_dust && m_dust->getShadowSprite()) m_node->addChild(m_dust->getShadowSprite());
    m_arrowHitSprite =
        makeEffect("attackbyarrow_0.png", "attackbyarrow_%d.png", 0, 5, 0.03f, false, false, &m_arrowHitAnimation);
    m_arrowHitSprite->setAnchorPoint(engine::Vec2(0.5f, 0.1f));
    m_node->addChild(m_arrowHitSprite, 100);

    // The finish line waits for the element layer, which exists once the hero is placed.
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f), engine::CallFunc::create([self]() {
                                                   if (Player* p = self.get()) p->buildFinishEffect();
                                               })));

    if (ZelqData::getInstance()->getCurrentStage() == kStageForest && m_dust) {
        m_dust->setShadowsOffsetY(-22.0f);
        m_dust->setDustOffsetY(-10.0f);
    }
}

void Player::buildFinishEffect() {
    if (m_finishLine) return;
    engine::Node* parent = m_layer ? m_layer->getElementsLayerNode() : nullptr;
    if (!parent) return;
    m_finishLine = engine::Sprite::create("ui/new_res/finish_line.png");
    m_finishLine->retain();
    m_finishLine->setVisible(false);
    parent->addChild(m_finishLine);
    m_finishSprite = makeEffect("finishtask0.png", "finishtask%d.png", 0, 19, 0.1f, true, false, &m_finishAnimation);
    parent->addChild(m_finishSprite);
}

b2Body* Player::physicalize(b2World& world, const engine::Vec2& position, float wantedVelocity) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.bullet = false;
    def.allowSleep = true;
    def.awake = true;
    def.gravityScale = 1.0f;
    def.position.Set(position.x * PIXELS_TO_METERS, (m_contactSize.height / 2.0f + 100.0f) * PIXELS_TO_METERS);
    def.linearVelocity.Set(wantedVelocity * PIXELS_TO_METERS, 0.0f);
    b2Body* body = world.CreateBody(&def);

    b2PolygonShape box;
    box.SetAsBox(std::max(m_contactSize.width, 1.0f) / 2.0f * PIXELS_TO_METERS,
                 std::max(m_contactSize.height, 1.0f) / 2.0f * PIXELS_TO_METERS);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    fixture.friction = 0.0f;
    fixture.restitution = 0.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = playerCategory;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    m_mainFixture = body->CreateFixture(&fixture);
    m_startHeight = def.position.y;
    return body;
}

void Player::beginAt(RunwayElementsLayer* layer, float x, float wantedVelocity) {
    Korvel::beginAt(layer, engine::Vec2(x, 0.0f), wantedVelocity);
    setArmaturePosition(position(), 0.0f);
    // The hero stands until the countdown ends.
    setVelScale(0.0f, false);
    m_state = Ready;
    if (m_armature && m_animationData) {
        const std::string preparation = m_animationData->getRandPreparationStr();
        m_armature->preparation(preparation);
        // Without the movement (a missing package) no idle loop would ever start the count.
        if (!playing(m_armature, preparation)) {
            m_countDownNum = 3;
            countDown();
        }
    }
    preLaunchPetSkill();
    if (RoomUiLayer* ui = hud()) {
        if (Button* button = ui->getPetSkillsBtn()) button->setCDTime(1.0f);
    }
    if (ZelqData::getInstance()->getCurrentPet() == kPetEndlessMagnet) {
        m_magnetTimer.m_interval = kEndlessMagnetTime;
        absorbCoin();
    }
}

engine::Node* Player::node() { return m_node; }

engine::Vec2 Player::position() const {
    engine::Vec2 p = Korvel::position();
    if (m_isWaterMode) p.y -= 47.0f;
    return p;
}

// ---- Neighbours ----

RushRunScene* Player::runScene() const {
    if (m_rushRun && m_rushRun->getScene()) return m_rushRun->getScene();
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    if (!scene) return nullptr;
    return dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
}

RoomUiLayer* Player::hud() const {
    RushRunScene* scene = runScene();
    return scene ? scene->m_roomUiLayer : nullptr;
}

engine::Node* Player::tipsParent() const {
    if (RoomUiLayer* ui = hud()) return ui;
    return currentScene();
}

engine::Node* Player::currentScene() const {
    if (engine::Scene* scene = SceneManager::getInstance()->m_curScene) return scene;
    return engine::Director::getInstance()->getRunningScene();
}

ControlButton* Player::jumpControl() const {
    RoomUiLayer* ui = hud();
    return ui ? ui->getJumpBtn() : nullptr;
}

void Player::playEffectSound(const std::string& file) { Tools::getInstance()->playEffect(file); }

void Player::showTips(unsigned kind, const std::string& text) {
    ZelqGameTipsManager::getInstance()->createZelqTips(kind, text, tipsParent());
}

// ---- Per-frame update ----

void Player::update(float dt) {
    ZelqData* data = ZelqData::getInstance();
    if (m_body) {
        const b2Vec2 v = m_body->GetLinearVelocity();
        data->setPlayerLinearVel(engine::Vec2(v.x, v.y));
    }
    checkTaskComplete();
    if (!m_isRunUpdatePaused) updateRun(dt);
    if (m_isWaterMode) {
        updateWaterMode(dt);
    } else {
        updateLandMode(dt);
    }

    if (m_state == Ready && m_isCountDownDone && m_armature && m_animationData) {
        if (!playing(m_armature, m_armature->getReadyStr())) m_armature->ready();
        // Roles 0 and 1 wait for the ready movement's end, when there is one to wait for.
        if (m_roleIndex >= 2 || !playing(m_armature, m_armature->getReadyStr())) startRunning();
    }

    const float x = position().x;
    if (x > kTier1Start && x <= kTier2Start) {
        m_distanceSpeed = std::max(m_distanceSpeed, 2.25f);
        setAnimationSpeed(m_distanceSpeed);
    } else if (x > kTier2Start) {
        m_distanceSpeed = 2.5f;
        setAnimationSpeed(m_distanceSpeed);
    }

    updateEffectSprites();
    m_invincibleTimer.update(dt);
    m_magnetTimer.update(dt);
    data->setCurrentPlayerVel(getCurrentVel());

    if (m_layer && m_layer->getColorLayer()) {
        const engine::Vec2 p = position();
        m_layer->getColorLayer()->setPosition(engine::Vec2(p.x - 1280.0f * 0.8f, p.y - 720.0f));
    }
    if (m_isOnFlyer) updateBianfu();
    if (m_isOnBall) updateRideTiaodan();
}

void Player::updateEffectSprites() {
    const engine::Vec2 p = position();
    if (m_invincibleSprite && m_invincibleSprite->isVisible() && m_isInvincible) m_invincibleSprite->setPosition(p);
    if (m_magnetSprite) {
        m_magnetSprite->setPosition(m_isWaterMode ? p : engine::Vec2(p.x + 15.0f, p.y + 10.0f));
    }
    if (m_armourSprite) m_armourSprite->setPosition(p);
    if (m_leafSprite) m_leafSprite->setPosition(engine::Vec2(p.x, p.y + 200.0f));
    if (m_dashSprite && m_dashSprite->isVisible()) {
        if (m_invincibleSprite) m_invincibleSprite->setVisible(false);
        if (m_state == PetSkill) {
            m_dashSprite->setPosition(engine::Vec2(p.x - 130.0f, p.y + 220.0f));
        } else if (m_isRiding) {
            m_dashSprite->setPosition(engine::Vec2(p.x - 90.0f, p.y - 10.0f));
        } else {
            m_dashSprite->setPosition(engine::Vec2(p.x - 130.0f, p.y + 10.0f));
        }
    }
}

void Player::updateLandMode(float dt) {
    updatePlayState();
    if (m_state == Dead && !m_isDeathOver) deathFall();
    if (m_dust) m_dust->updateShadows();
    if (m_state == Run && m_armature && playing(m_armature, m_armature->getRunStr()) && m_dust) m_dust->updateDust();
    if (m_body && m_animationData && playing(m_armature, m_animationData->m_ridChiefFly) &&
        m_body->GetLinearVelocity().y < 0.0f) {
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    }
    m_runEffectTimer.update(dt);
    if (m_state != Dead) {
        engine::Vec2 p = position();
        if (m_animationSpeed > 2.25f || m_state == PetSkill) p.x -= 30.0f;
        setArmaturePosition(p, 0.0f);
    }
}

void Player::updatePlayState() {
    if (!m_body || !m_armature) return;
    if (m_state == JumpUp || m_state == JumpDown) {
        if (m_body->GetLinearVelocity().y < 0.1f && !playing(m_armature, m_armature->getJump2Str()) &&
            !playing(m_armature, m_armature->getBounceDown()) && !m_isOnFlyer) {
            m_state = JumpDown;
            if (m_isBounce && !m_isRiding && !m_isHoldVHead) {
                m_armature->bounceDown();
                m_isBounce = false;
            } else if (!m_isHoldVHead && !m_isLeap && !playing(m_armature, "pao_luoxia")) {
                m_armature->downBegin();
            }
            if (ArmaturePlayer* ride = rideArmature()) ride->downBegin();
        }
    } else if (m_state == Glide) {
        if (!m_isRiding && !m_isHoldVHead && !playing(m_armature, m_armature->getFlyStr())) m_armature->fly();
    }
}

void Player::deathFall() {
    if (!m_body || !m_armature) return;
    const engine::Vec2 point = m_deathPosition + m_armature->getPlayerCenterPoint();
    m_body->SetTransform(b2Vec2(point.x * PIXELS_TO_METERS, point.y * PIXELS_TO_METERS), -50.0f * PIXELS_TO_METERS);
}

// ---- Start of the run ----

void Player::countDown() {
    m_isCountDownStarted = true;
    if (m_countDownSprite) {
        m_countDownSprite->removeFromParentAndCleanup(true);
        m_countDownSprite->release();
        m_countDownSprite = nullptr;
    }
    if (m_countDownNum < 0) {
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
    sprite->retain();
    m_countDownSprite = sprite;
    sprite->setPosition(engine::Vec2(640.0f, 390.0f));
    if (parent) parent->addChild(sprite);
    playEffectSound("sound/39.ogg");
    --m_countDownNum;

    engine::WeakRef<Player> self(this);
    auto next = engine::CallFunc::create([self]() {
        if (Player* p = self.get()) p->countDown();
    });
    sprite->setOpacity(85);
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
        sprite->stopAllActions();
        countDown();
    }
}

void Player::startRunning() {
    if (m_state != Ready) return;
    changeRunEffectHz();
    engine::WeakRef<Player> self(this);
    m_runEffectTimer.start([self](Timer* timer) {
        if (Player* p = self.get()) p->onRunEffect(timer);
    });
    restoreVelScale();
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
    return m_body->GetMass() * Math::quickSqrt(-2.0f * gravity * h);
}

void Player::jumpBegin(engine::Vec2 touch) {
    (void)touch;
    if (m_isWaterMode) {
        // The swimming drag arrives with the water phase.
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
            if (vy >= -0.2f) impulse = -m_body->GetMass() * vy - calcImpulseForJump(15.0f);
            m_body->ApplyLinearImpulse(b2Vec2(0.0f, impulse), m_body->GetWorldCenter(), true);
        }
    } else {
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
        m_body->ApplyLinearImpulse(b2Vec2(0.0f, -calcImpulseForJump(0.005f)), m_body->GetWorldCenter(), true);
    }
    if (m_isWaterMode || m_isOnFlyer || m_isOnBall) return;
    if (m_state == JumpDown && !m_isRiding && m_isSecondJump && (m_isGlideProp || m_roleIndex == 4)) {
        m_state = Glide;
        playEffectSound("sound/10.ogg");
    }
    if (m_state == Glide && !m_isRiding && !m_isHoldVHead && m_body) {
        const float vy = m_body->GetLinearVelocity().y;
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
    if (m_isWaterMode || m_isOnFlyer || m_isOnBall) return;
    if (m_state == Glide) m_state = JumpDown;
}

void Player::moveContrl(engine::Vec2 touch) {
    // The swimming drag arrives with the water phase.
    (void)touch;
}

void Player::onCollideWith(RunwayElementsLayer*) { onCollideWith(static_cast<Runway*>(nullptr)); }

void Player::onCollideWith(Runway*) {
    if (m_isHoldVHead) return;
    if ((m_state == JumpDown || m_state == Glide) && !m_isWaterMode) {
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
            m_isDeathOver = true;
            if (RoomUiLayer* ui = hud()) ui->Pause();
            reviviDialog();
            playEffectSound("sound/11.ogg");
        } else {
            playEffectSound("sound/8.ogg");
        }
    }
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

void Player::bounce(float h) {
    if (m_state == PetSkill || m_state == Dead || m_isWaterMode || m_isHoldVHead || !m_body) return;
    const float p = m_body->GetMass() * m_body->GetLinearVelocity().y;
    float impulse;
    if (!m_isRiding) {
        impulse = calcImpulseForJump(h) - p;
        if (m_armature) m_armature->bounceBegin();
    } else {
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

void Player::setAnimationSpeed(float s) {
    if (s == m_animationSpeed || m_state == Dead || m_isDash) return;
    m_animationSpeed = s;
    changeRunEffectHz();
    if (m_dust) m_dust->setActionContent(s);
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
        setVelScale(s + 1.5f, false);
    } else if (!m_isWaterMode && !m_isHoldVHead && m_state != FlyToSky && m_armature && mayPlayRunMovements()) {
        m_armature->turned(s);
    }
}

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
        if (m_state == PetSkill || m_isRiding) return;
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
    if (m_state == PetSkill || !mayPlayRunMovements()) return;
    if (m_isWaterMode || ZelqData::getInstance()->getCurrentSceneName() != "sky") m_armature->run(1);
}

void Player::playRun() {
    if (m_state == PetSkill || m_isOnBall || m_isOnFlyer) return;
    setRunAnimation();
    if (m_armature && mayPlayRunMovements()) m_armature->run(1);
    if (m_isRiding) {
        if (RidableAnimal* animal = getRideAnimal()) animal->RideRun();
    }
    if (m_dust) m_dust->playAction(0);
}

// ---- Armature events ----

void Player::playCallBack(engine::Ref* ref) {
    auto* event = dynamic_cast<ArmatureEventData*>(ref);
    if (!event || !m_armature) return;
    if (m_isWaterReviveRise) {
        waterReviveRise();
        return;
    }
    if (event->m_type == ArmatureEventData::EVENT_FRAME) {
        if (event->m_frameEventName == "death_one" || event->m_frameEventName == "death_two") {
            if (m_dust) m_dust->playAction(1);
        }
        return;
    }
    if (event->m_type != ArmatureEventData::EVENT_MOVEMENT) return;
    const std::string& id = event->m_movementID;
    if (event->m_movementType == 2) {
        if (id == m_armature->getIdleStr() && !m_isCountDownStarted) {
            m_countDownNum = 3;
            countDown();
        }
        return;
    }
    if (event->m_movementType != 1 || id.empty()) return;
    const playAnimationData* a = m_animationData;

    if (id == m_armature->getReviviStr()) {
        m_isInvincible = false;
        Invincible(2.0f, true);
    }
    if (id == m_armature->getJump3Str() || id == m_armature->getFlyFloorStr() || id == m_armature->getSlowTurnedStr() ||
        id == m_armature->getTurnedStr() || id == m_armature->getStumStr() || id == "fuhuo" || id == "swim_fuhuo") {
        if (m_state != Dead) playRun();
        return;
    }
    if (id == "paoqian") {
        if (a) m_armature->preparation(a->m_ready);
        return;
    }
    if (id == m_armature->getReadyStr()) {
        if (m_state == Ready && m_isCountDownDone && m_roleIndex <= 1) startRunning();
        return;
    }
    if (id == "yubeipao") {
        m_armature->idle();
        return;
    }
    if (id == m_armature->getKnockOutStr()) {
        onKnockOutEnd();
        return;
    }
    if (id == m_armature->getLossAnimalStr()) {
        playRun();
        return;
    }
    if (a && id == a->m_swimReviveRise) {
        waterReviveRise();
        return;
    }
    // Mount, chief and water movements arrive with those actors and phases.
}

// ---- Pickups ----

void Player::onCollideWith(Coin* coin) {
    if (!coin) return;
    ZelqData* data = ZelqData::getInstance();
    const int r = m_coinPlusRatio;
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
    if (RoomUiLayer* ui = hud()) ui->changeCoinNum(data->getPlayerStarNum());
}

void Player::onCollideWith(Prop* prop) {
    if (!prop) return;
    ZelqData* data = ZelqData::getInstance();
    RoomUiLayer* ui = hud();
    switch (prop->getPropType()) {
        case kPropGlide: {
            data->setPropslipNum(data->getPropslipNum() + 1);
            const float seconds = static_cast<float>(techLevel(5008) + 11);
            glidePropHandler(seconds);
            if (ui) ui->showProsIcon(kIconGlide, seconds);
            break;
        }
        case kPropDash: {
            data->setPropDashNum(data->getPropDashNum() + 1);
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
            setCoinPlusRatio(2);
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
    m_isAbsorb = true;
    absorbEffect();
    engine::WeakRef<Player> self(this);
    m_magnetTimer.start([self](Timer* timer) {
        Player* p = self.get();
        if (!p) return;
        timer->stop();
        p->unAbsorbEffect();
        p->showTips(kTipMagnetEnd, "");
    });
}

void Player::absorbEffect() {
    if (m_isHoldVHead || m_state == PetSkill || !m_magnetSprite) return;
    m_magnetSprite->stopAllActions();
    m_magnetSprite->setVisible(true);
    if (m_magnetAnimation && m_magnetAnimation->getFrameCount() > 0)
        m_magnetSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_magnetAnimation)));
}

void Player::unAbsorbEffect() {
    m_isAbsorb = false;
    if (m_magnetSprite) {
        m_magnetSprite->stopAllActions();
        m_magnetSprite->setVisible(false);
    }
}

void Player::setCoinPlusRatio(int ratio) {
    m_coinPlusRatio = ratio;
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
    m_isInvincible = true;
    setAnimationSpeed(5.0f);
    m_isDash = true;
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([self]() {
                                                   Player* p = self.get();
                                                   if (!p) return;
                                                   p->m_isInvincible = false;
                                                   p->m_isDash = false;
                                                   p->setAnimationSpeed(p->m_distanceSpeed);
                                                   p->hideChongciEffect();
                                                   p->Invincible(2.6f, true);
                                               })));
}

void Player::teleportationPropHandler(float distance) {
    if (m_rushRun) m_rushRun->teleportationhandler();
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
    if (m_dashAnimation && m_dashAnimation->getFrameCount() > 0)
        m_dashSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_dashAnimation)));
}

void Player::hideChongciEffect() {
    if (!m_dashSprite) return;
    m_dashSprite->stopAllActions();
    m_dashSprite->setVisible(false);
}

// ---- Damage ----

void Player::addBlood(int n) {
    const int result = m_blood + n;
    if (result < 0 || result > getMaxBlood()) return;
    m_blood = result;
}

int Player::getMaxBlood() const { return RoleModel(m_roleIndex + 1).getLifeLvl() + 3 + (m_roleIndex == 3 ? 1 : 0); }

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
        if (m_isRiding) {
            releaseAnimal();
            return;
        }
        --m_blood;
        if (ui) ui->updateLifeDisplay();
        showTips(kTipLifeLost, "");
        if (m_blood < 1) {
            if (m_state == FlyToSky) {
                showBossResult(false);
            } else {
                die();
            }
            return;
        }
        if (m_state == FlyToSky) return;
        if (m_armature) m_armature->stumble();
        Invincible(2.0f, true);
        return;
    }
    --m_shieldTimes;
    --m_shieldShowNum;
    if (ui) ui->setShieldCount(m_shieldShowNum);
    if (m_shieldTimes > 0) return;
    m_isShield = false;
    if (ui) ui->hideProsIcon1();
    showTips(kTipShieldBroken, "");
    Invincible(2.0f, true);
}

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
    engine::WeakRef<Player> self(this);
    m_invincibleTimer.start([self](Timer*) {
        if (Player* p = self.get()) p->Uninvincible();
    });
}

void Player::Uninvincible() {
    if (!m_invincibleTimer.m_running) return;
    m_invincibleTimer.stop();
    if (m_invincibleSprite) {
        m_invincibleSprite->stopAllActions();
        m_invincibleSprite->setVisible(false);
    }
    m_isInvincible = false;
}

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
        const bool passes = (m_roleIndex == 2 && (t == 8 || t == 9 || t == 17)) ||
                            (m_roleIndex == 3 && ((t >= 10 && t <= 15) || t == 18 || t == 19));
        if (m_state != PetSkill && passes) {
            if (!m_isSkillEffectBusy) playSkillEffect(m_roleIndex);
            return;
        }
        hurt();
        acted = true;
    }
    if (acted && t == 2) {
        playEffectSound("sound/21.ogg");
        m_isBackAnimal = true;
    } else if (acted && t == 3) {
        playEffectSound("sound/21.ogg");
        m_isBackAnimal = false;
    }
}

void Player::playSkillEffect(int role) {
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
        m_isSkillEffectBusy = false;
    }
}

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

void Player::onCollideWith(BarrierToWater*) {
    if (m_state == Dead) return;
    playEffectSound("sound/38.ogg");
    hurt();
}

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

void Player::onCollideWith(RidableAnimal* m) {
    if (!m) return;
    if ((ZelqData::getInstance()->getIsCatchPet() && m->getKind() == RidableAnimal::PIG) || m_isHoldVHead) return;
    auto voice = [this, m]() { Tools::getInstance()->playEffect(getRideVoice(m->getKind()), false, 0.8f, true); };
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
    const bool onGroundMount = m_isRiding && !m_isOnFlyer && !m_isOnBall;
    const bool switchMount = onGroundMount && ((kind == RidableAnimal::BALL && canSwitchToBall()) ||
                                               (kind == RidableAnimal::FLYER && canSwitchToFlyer()));
    const bool freeOrTripped = m->state() == RidableAnimal::Free || m->state() == RidableAnimal::Tripped;
    const bool tripped = m->state() == RidableAnimal::Tripped;
    const bool flyer = kind == RidableAnimal::FLYER;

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
                releaseAnimal();
                rideAnimal(m);
            } else if (m_isRiding || tripped) {
                trample();
            } else if (!m_isBackAnimal && !flyer) {
                voice();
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
                rideAnimal(m);
            }
            break;
        default: break;
    }
}

void Player::onCollideWith(Pet*) {
    // Runway pets and the catch-pet event arrive with those actors.
}

void Player::onCollideWith(VillagerHead*) {
    // The village chief arrives with the sky phase.
}

void Player::die() {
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
    m_savedDistanceSpeed = m_distanceSpeed;
}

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
    if (data->getCurrentPet() == kPetFreeRevive && data->getPlayerReviveCount() == 0) {
        reviviThunder();
        return;
    }
    EventData* record = EventData::create();
    record->m_dialogId = kReviveDialogId;
    record->m_parent = hud();
    if (!record->m_parent) record->m_parent = currentScene();
    record->m_param1 = data->getCurReviveDiamondNum();
    record->m_callBack1.set(this, &Player::reviviCloseBack);
    record->m_callBack2.set(this, &Player::reviveCheck);
    // Without its offer (its pictures missing) the run would wait for ever: decline at once.
    if (!DialogManager::getInstance()->createDialog(record)) reviviCloseBack();
}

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
    m_isReviving = true;
    playEffectSound("sound/12.ogg");
    // The thunder strike darkens the world and lets it fade back.
    showLayerColor();
    runLayerColorAction(0.8f);
    engine::WeakRef<Player> self(this);
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([self]() {
                                                   if (Player* p = self.get()) p->reviviHandle();
                                               })));
    if (RoomUiLayer* ui = hud()) {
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
    const int count = data->getPlayerReviveCount() + 1;
    data->setPlayerReviveCount(count);
    data->setNativeInteger("revive_count", count);

    m_isReviving = false;
    m_state = Run;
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

    if (m_body) {
        engine::Vec2 p = position();
        if (data->getCurrentStage() == kStageForest) p.y += kForestOffset;
        m_body->SetTransform(b2Vec2(p.x * PIXELS_TO_METERS, p.y * PIXELS_TO_METERS), 0.0f);
    }
    playRun();
    Invincible(2.0f, false);

    if (m_isWaterMode && m_body) {
        m_isWaterReviveRise = true;
        m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_body->SetGravityScale(-0.3f);
    }

    setVelScale(m_savedDistanceSpeed, true);
    if (m_armature) m_armature->revivi();
    engine::NotificationCenter::getInstance()->postNotification("41000", nullptr);

    if (data->getCurrentPet() == kPetEndlessMagnet) {
        m_magnetTimer.m_interval = kEndlessMagnetTime;
        absorbCoin();
    }
    if (ui) ui->resumeHandler();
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

// ---- End of the run ----

void Player::checkTaskComplete() {
    ZelqData* data = ZelqData::getInstance();
    if (!data->getIsTaskMode() || !data->getIsTaskComplete() || m_isTaskDone || m_state == Dead) return;
    const engine::Vec2 p = position();
    finishTaskEffect(engine::Vec2(p.x + 1580.0f, 260.0f));
    taskCompleteHander();
    if (RoomUiLayer* ui = hud()) ui->showTaskWin(true);
    m_isTaskDone = true;
    Invincible(20.0f, false);
}

void Player::taskCompleteHander() {
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    if (profile && profile->m_strength < 5) profile->setStrength(profile->m_strength + 1);
}

void Player::finishTaskEffect(const engine::Vec2& position) {
    buildFinishEffect();
    if (m_finishSprite) {
        m_finishSprite->setPosition(position + engine::Vec2(60.0f, 0.0f));
        m_finishSprite->setVisible(true);
        m_finishSprite->stopAllActions();
        if (m_finishAnimation && m_finishAnimation->getFrameCount() > 0)
            m_finishSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_finishAnimation)));
    }
    if (m_finishLine) {
        m_finishLine->setPosition(engine::Vec2(position.x + 60.0f, 80.0f));
        m_finishLine->setVisible(true);
    }
}

void Player::reviviCloseBack() {
    // A run ends once, whichever path gets here first.
    if (m_isRunEnded) return;
    m_isRunEnded = true;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* profile = data->m_userData;

    const bool taskMode = data->getIsTaskMode();
    const bool taskComplete = data->getIsTaskComplete();
    int goldPrize = 0;
    int diamondPrize = 0;
    if (taskMode) {
        const int taskId = data->getTaskId();
        TaskModel task(taskId);
        const int type = task.getTaskPrideType(taskId);
        const int number = task.getTaskPrideNum(taskId);
        if (type == 0) {
            goldPrize = number;
        } else if (taskComplete) {
            diamondPrize = number;
        }
    }

    const float d = data->getPlayerDistance();
    const int stars = data->getPlayerStarNum();
    const int ageBonus = data->getPlayerAgeInfo("moneyPlusPer");
    const int pet = data->getCurrentSceneName() == "water" ? 4 : data->getLandPetNo();
    PetModel petModel(pet);
    const int petBonus = petModel.getMoneyPlus(pet, petModel.getCurrentLevel(pet));

    const int score = static_cast<int>(data->getPlayerScore());
    const int exp = static_cast<int>(d / 50.0f + static_cast<float>(m_comboExpBonus));
    int gold = static_cast<int>((d / 10.0f + static_cast<float>(stars)) *
                                    static_cast<float>(ageBonus / 10000 + 1 + petBonus / 100) +
                                static_cast<float>(goldPrize));
    if (taskMode && !taskComplete) gold = 0;

    int type = 0;
    int cup = 0;
    int tech = 0;
    if (data->getRunType() != 0) {
        const bool won = score >= data->getChallengeDis();
        type = won ? 1 : 2;
        cup = won ? 20 : -10;
        tech = won ? 10 : 5;
        if (data->getIsChallangeFriend() && profile) {
            const int stamina = profile->m_strength;
            if (won) {
                profile->setStrength(stamina >= 3 ? 5 : stamina + 3);
            } else {
                profile->setStrength(stamina >= 5 ? 5 : stamina + 1);
            }
        }
    }

    const int bossWins = data->getWinBossTimes();
    const int bones = data->getPlayerBoneNum();
    const int fragments = data->getPlayerFragmentNum();
    addFragment2Server(fragments);

    showGameResult(score, static_cast<int>(d), gold, diamondPrize, type, cup, bones, fragments,
                   profile ? profile->m_exp : 0, exp);
    if (!profile) return;
    profile->addDiamond(diamondPrize, "taskModeWin", "taskModeWin", 0, 0);
    profile->syncRunResult(score, exp, gold, bossWins, type);
    profile->syncResult(type, exp, gold, cup, tech);
}

void Player::showGameResult(int score, int distance, int gold, int diamond, int type, int cup, int bone, int fragment,
                            int expNow, int expPlus) {
    Json::Value result(Json::objectValue);
    result["type"] = type;
    result["distance"] = distance;
    result["diamond"] = diamond;
    result["gold"] = gold;
    result["score"] = score;
    result["cup"] = cup;
    result["bone"] = bone;
    result["fragment"] = fragment;
    result["exp_now"] = expNow;
    result["exp_plus"] = expPlus;
    EventData* record = EventData::create();
    record->m_dialogId = kResultDialogId;
    record->m_showType = 2;
    record->m_parent = currentScene();
    record->m_json = Tools::getInstance()->JsonToString(result);
    DialogManager::getInstance()->createDialog(record);
}

void Player::addFragment2Server(int count) {
    if (count <= 0) return;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* profile = data->m_userData;
    if (!profile || !profile->m_pieces) return;
    // The run's fragments go to the caught pet, or to the pet in play when nothing was caught.
    int pet = data->getCatchPetId();
    if (pet < PET_TIGER || pet > PET_XUNMENGLONG) pet = data->getCurrentPet();
    if (pet < PET_TIGER || pet > PET_XUNMENGLONG) return;
    const int held = std::max(0, profile->m_pieces->getPieceById(pet));
    profile->m_pieces->updatePiece(pet, held + count);
}

// ---- Colour overlay ----

void Player::showLayerColor() {
    if (m_layer && m_layer->getColorLayer()) m_layer->getColorLayer()->setOpacity(210);
}

void Player::hideLayerColor() {
    if (m_layer && m_layer->getColorLayer()) m_layer->getColorLayer()->setOpacity(0);
}

void Player::runLayerColorAction(float seconds) {
    if (!m_layer || !m_layer->getColorLayer()) return;
    m_layer->getColorLayer()->runAction(engine::FadeTo::create(seconds, 0));
}

// ---- Phases that arrive with their actors ----

RidableAnimal* Player::getRideAnimal() const { return m_rideAnimal.get(); }

ArmaturePlayer* Player::rideArmature() const {
    if (!m_isRiding) return nullptr;
    RidableAnimal* animal = getRideAnimal();
    return animal ? animal->getRideArmature() : nullptr;
}

void Player::rideAnimal(RidableAnimal* m) {
    if (!m) return;
    Tools::getInstance()->playEffect(getRideVoice(m->getKind()), false, 0.8f, true);
    if (!m->checkCanRide()) {
        bounce(BOUNCE_HEIGHT);
        return;
    }
    if (m_isWaterMode || m_isHoldVHead || m_state == CatchPet) return;
    const bool wasRiding = m_isRiding;
    if (RidableAnimal* old = getRideAnimal(); old && old != m) old->beenRelease();
    m_isRiding = true;
    m_rideAnimal = m;
    Invincible(2.0f, true);
    m->beenRidden(m_body);
    playEffectSound("sound/6.ogg");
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
                m_body->SetGravityScale(-0.2f);
                m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
            }
            break;
        case RidableAnimal::BALL:
            data->setPlayerRideTiaodan(data->getPlayerRideTiaodan() + 1);
            m_isOnBall = true;
            if (m_mainFixture) m_mainFixture->SetRestitution(1.0f);
            if (m_body) {
                m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
                m_body->ApplyLinearImpulse(b2Vec2(0.0f, calcImpulseForJump(14.0f)), m_body->GetWorldCenter(), true);
            }
            m_state = JumpUp;
            break;
        case RidableAnimal::QIUYU: data->setPlayerRideQiuyuNum(data->getPlayerRideQiuyuNum() + 1); break;
        case RidableAnimal::YANGTUO: data->setPlayerRideYangtuoNum(data->getPlayerRideYangtuoNum() + 1); break;
        default: data->setPlayerRidePigNum(data->getPlayerRidePigNum() + 1); break;
    }
}

void Player::setRideAnimalPlay(RidableAnimal* m) {
    if (!m) return;
    if (m_armature) m_armature->setVisible(false);
    if (ArmaturePlayer* ride = m->getRideArmature()) {
        const std::string p = ZelqData::getInstance()->getAnimationPreFix();
        std::string run, jump1, jump2, jump3, loss;
        switch (m->getKind()) {
            case RidableAnimal::PIG:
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
        ride->setJump1Str(jump1.empty() ? "" : p + jump1);
        ride->setJump2Str(jump2.empty() ? "" : p + jump2);
        ride->setJump3Str(jump3.empty() ? "" : p + jump3);
        ride->setLossAnimalStr(p + loss);
    }
    playRun();
    setVelScale(getCurrentVelScale() + 1.5f, false);
}

std::string Player::getRideVoice(int kind) {
    ZelqData::getInstance()->setIsneedPlayerEffects(false);
    if (m_node) {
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
            return (other && r != "1" ? "sound/role/tiaoqiu_r_" : "sound/role/tiaoqiu_") + r + ".ogg";
        case RidableAnimal::FLYER: return "sound/voice/16.ogg";
        default: return "sound/voice/14.ogg";
    }
}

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
        m_mainFixture->SetRestitution(calHeightByVel() <= kBallFullBounceApex ? 1.0f : 0.8f);
    }
    m_state = m_body->GetLinearVelocity().y > 0.0f ? JumpUp : JumpDown;
}

void Player::mountGone(RidableAnimal* animal) {
    if (!animal || getRideAnimal() != animal) return;
    m_rideAnimal.reset();
    releaseAnimal();
}

void Player::releaseAnimal() {
    if (!m_isRiding) return;
    const bool wasFlyer = m_isOnFlyer;
    const bool wasBall = m_isOnBall;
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

void Player::changePlayerBoxSize() {
    engine::Size size = m_baseContactSize;
    if (m_state == PetSkill || m_state == CatchPet) {
        // Skill pets arrive with the pet skill: the hero keeps the base box until then.
    } else if (m_isRiding) {
        size = engine::Size(m_contactSize.width, m_contactSize.height + 35.0f);
    } else if (m_isWaterMode) {
        size = engine::Size(m_baseContactSize.height, m_baseContactSize.width);
    }
    m_contactSize = size;
    if (!m_mainFixture) return;
    // Reshaping a fixture inside the world step is not allowed: it waits for the step's end.
    engine::WeakRef<Player> self(this);
    auto reshape = [self, size]() {
        Player* p = self.get();
        if (!p || !p->m_mainFixture || !p->m_body) return;
        auto* box = static_cast<b2PolygonShape*>(p->m_mainFixture->GetShape());
        box->SetAsBox(std::max(size.width, 1.0f) / 2.0f * PIXELS_TO_METERS,
                      std::max(size.height, 1.0f) / 2.0f * PIXELS_TO_METERS);
        p->m_body->ResetMassData();
        p->m_body->SetAwake(true);
    };
    if (m_layer) {
        m_layer->afterStep(reshape);
    } else {
        reshape();
    }
}

void Player::preLaunchPetSkill() {
    // The pet skill arrives with the skill pets.
}

void Player::launchPetSkill(Pet* pet) {
    // The pet skill arrives with the skill pets.
    (void)pet;
}

void Player::startPetSkill() {}
void Player::ridePetOver() {}
void Player::endPetSkill() {}
void Player::releasePet() {}
void Player::ridePetOK() {}
void Player::LossPetOK() {}
void Player::setTmpPetToNull() { m_skillPet = nullptr; }

bool Player::isCanSwitchPerspective() const {
    return ZelqData::getInstance()->getCurrentSceneName() == "default" && !m_isRiding && m_state != PetSkill &&
           m_state != CatchPet && !m_isHoldVHead;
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

// Water mode arrives with the water phase.
void Player::goInWaterMode() {}
void Player::goOutWaterStart() {}
void Player::goOutWaterModeOver() {}
void Player::updateWaterMode(float) {}

// The catch-pet event arrives with the catchable pets; the emotion bubble is the hero's own.
void Player::enterCatchPet() {}
void Player::exitCatchPet() {}
void Player::LossPet() {}
void Player::addEmotion(const std::string& movement) {
    if (m_state == Dead || !m_armature) return;
    ArmaturePlayer* bubble = ArmaturePlayer::create("biaoqing");
    if (!bubble) return;
    bubble->setIdleStr("biaoqing_chaoxiao");
    bubble->setRunStr("biaoqing_fennu");
    if (movement == "biaoqing_chaoxiao") {
        bubble->idle();
    } else if (movement == "biaoqing_fennu") {
        bubble->run(1);
    }
    bubble->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bubble->setScale(0.8f);
    const engine::Size size = m_armature->getContentSize();
    bubble->setPosition(engine::Vec2(size.width / 2.0f - 40.0f, size.height + 40.0f));
    m_armature->addChild(bubble, 100);
    bubble->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::RemoveSelf::create()));
}
void Player::showGuide(const std::string& picture) {
    // The run stands still until the prompt closes; its "41008" makes the HUD resume it.
    // Without a scene to show it in, nothing would ever resume the run: then nothing pauses.
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    if (!scene) return;
    if (m_rushRun) m_rushRun->pause();
    if (engine::Node* overlay = scene->getChildByTag(RoomUiLayer::CATCH_PET_OVERLAY_TAG)) overlay->pause();
    EventData* data = EventData::create();
    data->m_dialogId = GuideDescDlg::DIALOG_ID;
    data->m_showType = 1;
    data->m_param2 = GuideDescDlg::LOOK_PICTURE;
    data->m_param1 = GuideDescDlg::NOTIFY_ON_CLOSE;
    data->m_parent = scene;
    data->m_text = picture;
    DialogManager::getInstance()->createDialog(data);
}

void Player::digHole() {
    if (!m_mainFixture) return;
    m_isDigHole = true;
    m_shouldMoveCamera = true;
    releaseAnimal();
    b2Filter filter = m_mainFixture->GetFilterData();
    filter.maskBits = static_cast<uint16_t>(filter.maskBits & runwayFilterMask);
    // Kept with the other physics changes, after the step.
    engine::WeakRef<Player> self(this);
    auto change = [self, filter]() {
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
