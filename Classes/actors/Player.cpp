// The hero's construction, effect sprites, body, neighbours, per-frame update, armature events and
// main box; the other concerns live in the Player*.cpp files named after them.
#include "actors/Player.h"

#include <algorithm>

#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqGameTipsManager.h"
#include "actors/Collisions.h"
#include "actors/DustEffects.h"
#include "actors/Pet.h"
#include "actors/PlayerData.h"
#include "actors/PlayerShared.h"
#include "actors/RidableAnimal.h"
#include "actors/playAnimationData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

namespace {

// Pixels along the run, compared with position().x in update(). At 32 px per metre, 50000 px is
// 1562.5 m and 100000 px is 3125 m.
constexpr float kTier1Start = 50000.0f;
constexpr float kTier2Start = 100000.0f;

}  // namespace

using namespace player_shared;

// ---- Construction ----

Player::Player(const std::string& buildName) : m_buildName(buildName) {
    ZelqData* data = ZelqData::getInstance();
    // Keeps the role within the five that the role checks expect: a stored 7 becomes 4, a stored
    // -1 becomes 0.
    m_roleIndex = std::clamp(data->getCurrentRole(), 0, 4);

    PlayerData::BuildInfo info = PlayerData::getInstance()->retrieveBuildInfo(buildName);
    m_contactSize = info.m_contactSize;
    // The unchanged size of the build. changePlayerBoxSize() overwrites m_contactSize and works
    // back from this copy.
    m_baseContactSize = info.m_contactSize;

    // The node and the dust must exist before initArmature(), which hangs its sprites on the node
    // and takes the landing, run dust and shadow sprites from m_dust.
    m_node = engine::Node::create();
    m_node->retain();
    m_node->setLocalZOrder(100);
    m_dust = new DustEffects(this);
    m_runEffectTimer.m_interval = 0.5f;
    initArmature(info.m_artName);

    const int pet = data->getCurrentPet();
    PetModel petModel(pet);
    m_petSkillDistance = static_cast<float>(petModel.getDistance(pet, petModel.getCurrentLevel(pet)));
    // 11 s plus the bonus of the tech record: a bonus of 2 gives 13 s. beginAt() replaces the
    // value for the endless-magnet pet.
    m_magnetTimer.m_interval = TechModel(5002).getAddMagnetTime() + 11.0f;

    m_blood = data->getPlayerHp();
    data->setPlayerHp(m_blood);
    // The profile outlives the hero, so what an earlier run left there about water and revives is
    // reset for this one.
    data->setIsInWater(false);
    data->setWaterEndPoint(ZelqData::NO_WATER_AHEAD);
    data->setPlayerReviveCount(0);
    data->setIsneedPlayerEffects(true);
}

// Others that point at the hero are told first, while his members are still whole; after that,
// sprites leave their parents before their references are dropped. Each release here pairs with a
// retain, so a new retained member needs its line in this destructor.
Player::~Player() {
    // A mount or pet carried on this body must not reach it once it is gone.
    if (RidableAnimal* animal = getRideAnimal()) animal->riderGone();
    m_rideAnimal.reset();
    if (m_skillPet) m_skillPet->playerGone(this);
    m_skillPet = nullptr;
    for (engine::Sprite* line : m_speedLines) {
        line->removeFromParentAndCleanup(true);
        line->release();
    }
    m_speedLines.clear();
    if (m_speedLineHolder) {
        m_speedLineHolder->removeFromParentAndCleanup(true);
        m_speedLineHolder->release();
        m_speedLineHolder = nullptr;
    }
    if (m_countDownSprite) {
        m_countDownSprite->stopAllActions();
        m_countDownSprite->removeFromParentAndCleanup(true);
        m_countDownSprite->release();
        m_countDownSprite = nullptr;
    }
    releaseBubbles();
    // Actions on the hero's node call back into the hero: stop them with it.
    releaseNode(m_node);
    delete m_dust;
    m_dust = nullptr;
    for (engine::Sprite* sprite : {m_finishLine, m_finishSprite}) {
        if (!sprite) continue;
        sprite->removeFromParentAndCleanup(true);
        sprite->release();
    }
    // Drops the references that makeEffect() took. Entries may be null, because not every effect
    // has to have been built by the time the hero goes.
    for (engine::Sprite* sprite : {m_invincibleSprite, m_magnetSprite, m_armourSprite, m_leafSprite, m_arrowHitSprite,
                                   m_eddySprite, m_spoutSprite, m_dashSprite, m_petTrailSprite, m_afterimageSprite,
                                   m_jumpFlashSprite, m_dustCloudSprites[0], m_dustCloudSprites[1]}) {
        if (sprite) sprite->release();
    }
    for (engine::Animation* animation :
         {m_invincibleAnimation, m_magnetAnimation, m_armourAnimation, m_arrowHitAnimation, m_eddyAnimation,
          m_spoutAnimation, m_dashAnimation, m_finishAnimation, m_speedLineAnimation, m_petTrailAnimation,
          m_jumpFlashAnimation, m_dustCloudAnimation}) {
        if (animation) animation->release();
    }
    if (m_animationData) m_animationData->release();
}

// Returns a hidden sprite holding one reference for the caller, and through `out` an animation
// holding another; the destructor gives both back. Storing a second result in the same field would
// lose the first one's reference. With a null `out` no animation is built, so the leaf's range of
// 0 to -1 is never read.
engine::Sprite* Player::makeEffect(const std::string& first, const std::string& format, int from, int to,
                                   float frameTime, bool forever, bool skipMissing, engine::Animation** out) {
    // A missing first frame still gives a sprite, so the effect code never meets null.
    engine::Sprite* sprite = Tools::spriteOfFrame(first);
    sprite->retain();
    sprite->setVisible(false);
    if (out) {
        // The last argument is the opposite of skipMissing; of the effects built in
        // initArmature(), only the dash passes true for it.
        engine::Animation* animation = Tools::animationOfFrames(format, from, to, frameTime, !skipMissing);
        animation->retain();
        *out = animation;
    }
    return sprite;
}

// Called from the constructor, where a virtual call reaches Player's own version and not that of a
// class derived from it. It loads the movement names, sets the starting speeds and builds the
// effect sprites in drawing order.
void Player::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    m_animationData = PlayerData::getInstance()->getPlayAnimationData();
    if (m_animationData) m_animationData->retain();
    const playAnimationData* a = m_animationData;
    // The names are handed to the armature because playCallBack() later recognises a finished
    // movement by comparing its id with these same getters.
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
    // Anchored at the middle of the bottom edge, so that the position given to the sprite is the
    // foot of the spout and the picture rises from there.
    m_spoutSprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_node->addChild(m_spoutSprite);
    m_eddySprite = makeEffect("eddy0.png", "eddy%d.png", 0, 7, 1.0f / 15.0f, true, false, &m_eddyAnimation);
    m_eddySprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_node->addChild(m_eddySprite);
    if (m_armature) m_node->addChild(m_armature);
    m_invincibleSprite = makeEffect("wudi1.png", "wudi%d.png", 1, 5, 0.05f, true, false, &m_invincibleAnimation);
    m_invincibleSprite->setScale(0.8f);
    // Additive blending only brightens what lies behind, so the dark parts of the glow's frames do
    // not cover the hero.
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
    // The callback holds the hero weakly and does nothing if he is gone when the 4 s are over.
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f), engine::CallFunc::create([self]() {
                                                   if (Player* p = self.get()) p->buildFinishEffect();
                                               })));

    if (ZelqData::getInstance()->getCurrentStage() == kStageForest && m_dust) {
        m_dust->setShadowsOffsetY(-22.0f);
        m_dust->setDustOffsetY(-10.0f);
    }
}

// Of the position only x is used. The start height comes from the box: a 120 px tall hero starts
// with his centre at (60 + 100) / 32 = 5 m. The velocity arrives in pixels per second and is
// scaled as well.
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
    // SetAsBox takes half extents, so a width of 64 px becomes 1 m. The lower limit of 1 px keeps
    // an empty contact size from giving a box without area.
    box.SetAsBox(std::max(m_contactSize.width, 1.0f) / 2.0f * PIXELS_TO_METERS,
                 std::max(m_contactSize.height, 1.0f) / 2.0f * PIXELS_TO_METERS);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    // Box2D mixes friction as the root of the product, so zero here means that no ground slows the
    // run, whatever its own friction. Restitution mixes by the larger value, so a bouncy surface
    // could still throw him up.
    fixture.friction = 0.0f;
    fixture.restitution = 0.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = playerCategory;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    // Kept for later reshaping. Box2D frees the fixture together with its body, so the pointer
    // must not be used after the body is destroyed.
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
        // The start is a chain through playCallBack(): the preparation movements lead to the idle
        // loop, the first finished idle loop starts the countdown, and update() takes over once
        // the count is done.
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
    // This pet's magnet works from the start of the run; its long interval replaces the
    // constructor's before absorbCoin() is called.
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
    // The run mode's scene comes first. Without one, the current scene's tagged child is used, and
    // the cast gives null when that child is of another type, so callers must check the result.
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
    // Tips hang on the HUD when there is one, otherwise on the scene being shown.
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
    // The reach counts from where the skill began: a start at 500 with a reach of 300 ends it on
    // the first frame past 800. A start of 10 or less, such as the initial 0, switches this check
    // off.
    if (m_state == PetSkill && m_skillStartDistance > 10.0f &&
        data->getPlayerDistance() - m_skillStartDistance > petSkillReach())
        endPetSkill();
    if (m_body) {
        const b2Vec2 v = m_body->GetLinearVelocity();
        // Published in Box2D's metres per second, not in pixels.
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
        // Asks for the ready movement while it is not playing. If it still does not play after
        // that, roles 0 and 1 start here too; otherwise playCallBack() starts them when it ends.
        if (!playing(m_armature, m_armature->getReadyStr())) m_armature->ready();
        // Roles 0 and 1 wait for the ready movement's end, when there is one to wait for.
        if (m_roleIndex >= 2 || !playing(m_armature, m_armature->getReadyStr())) startRunning();
    }

    const float x = position().x;
    // At x = 60000 the speed is raised to at least 2.25, and a higher value is kept; past 100000
    // it is set to 2.5 outright. Exactly 100000 still belongs to the first tier. This runs every
    // frame, so a speed set elsewhere is set again on the next update.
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
        // The overlay follows the hero from 1024 px to his left and 720 px below: with him at
        // (5000, 800) it sits at (3976, 80).
        m_layer->getColorLayer()->setPosition(engine::Vec2(p.x - 1280.0f * 0.8f, p.y - 720.0f));
    }
    // While the village chief carries the hero, the pet skill's own update rests.
    if (m_skillPet && !m_isHoldVHead) updatePetSkill();
    if (m_isOnFlyer) updateBianfu();
    if (m_isOnBall) updateRideTiaodan();
}

void Player::updateEffectSprites() {
    // The sprites are children of m_node but are given positions in the run, so moving m_node
    // along with the hero as well would shift them twice.
    const engine::Vec2 p = position();
    if (m_invincibleSprite && m_invincibleSprite->isVisible() && m_isInvincible) m_invincibleSprite->setPosition(p);
    if (m_magnetSprite) {
        m_magnetSprite->setPosition(m_isWaterMode ? p : engine::Vec2(p.x + 15.0f, p.y + 10.0f));
    }
    if (m_armourSprite) m_armourSprite->setPosition(p);
    if (m_leafSprite) m_leafSprite->setPosition(engine::Vec2(p.x, p.y + 200.0f));
    if (m_dashSprite && m_dashSprite->isVisible()) {
        // The dash picture takes the place of the glow. Only the sprite is hidden; m_isInvincible
        // and its timer are untouched.
        if (m_invincibleSprite) m_invincibleSprite->setVisible(false);
        // The pet skill is tested before riding, so its higher offset wins if both hold.
        if (m_state == PetSkill) {
            m_dashSprite->setPosition(engine::Vec2(p.x - 130.0f, p.y + 220.0f));
        } else if (m_isRiding) {
            m_dashSprite->setPosition(engine::Vec2(p.x - 90.0f, p.y - 10.0f));
        } else {
            m_dashSprite->setPosition(engine::Vec2(p.x - 130.0f, p.y + 10.0f));
        }
    }
}

// ---- Armature events ----

void Player::playCallBack(engine::Ref* ref) {
    auto* event = dynamic_cast<ArmatureEventData*>(ref);
    if (!event || !m_armature) return;
    // During this rise every armature event, whatever its type or id, is passed on and nothing
    // below is reached.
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
        // Type 2 reports a finished loop, which the idle movement does again and again; the flag
        // keeps later loops from starting the count anew.
        if (id == m_armature->getIdleStr() && !m_isCountDownStarted) {
            m_countDownNum = 3;
            countDown();
        }
        return;
    }
    // From here on only the end of a movement counts. An empty id is dropped, since it would match
    // any movement name that was left unset.
    if (event->m_movementType != 1 || id.empty()) return;
    const playAnimationData* a = m_animationData;

    // There is no return here: the id goes on to the tests below, where a revive movement in the
    // list also sends the hero back to running.
    if (id == m_armature->getReviviStr()) {
        m_isInvincible = false;
        Invincible(2.0f, true);
    }
    if (id == m_armature->getJump3Str() || id == m_armature->getFlyFloorStr() || id == m_armature->getSlowTurnedStr() ||
        id == m_armature->getTurnedStr() || id == m_armature->getStumStr() || id == "fuhuo" || id == "swim_fuhuo") {
        // A hero who died during one of these movements must not be put back into the run by its
        // end.
        if (m_state != Dead) playRun();
        return;
    }
    if (id == "paoqian") {
        if (a) m_armature->preparation(a->m_ready);
        return;
    }
    if (id == m_armature->getReadyStr()) {
        // The same conditions as in update(): the higher roles do not wait for this movement and
        // are started there.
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
    if (id == "rid_cunz_zhua" || id == "rid_cunz_loss" || id == "rid_cunz_gongji") onChiefMovementEnd(id);
    // Water movements arrive with the water phase.
}

// Picks the box by situation, in the order pet skill or pet catching, riding, swimming, and the
// base size if none applies. m_contactSize changes at once, the fixture perhaps only after the
// step, so for a moment the two can differ.
void Player::changePlayerBoxSize() {
    engine::Size size = m_baseContactSize;
    if ((m_state == PetSkill || m_state == CatchPet) && m_skillPet) {
        // The pet's fixture carries the hero; the tiger's box is his own, grown by its height.
        if (m_skillPet->getPetKindId() == Pet::TIGER) {
            // With a base height of 100 and a tiger 80 px tall, the box becomes 100 + 72 = 172 px
            // high.
            size = engine::Size(m_baseContactSize.width,
                                m_baseContactSize.height + 0.9f * m_skillPet->getContactSize().height);
        } else {
            size = engine::Size(1.0f, 1.0f);
        }
    } else if (m_isRiding) {
        size = engine::Size(m_contactSize.width, m_contactSize.height + 35.0f);
    } else if (m_isWaterMode) {
        // Width and height change places because the swimmer lies flat: 60 x 120 becomes 120 x 60.
        size = engine::Size(m_baseContactSize.height, m_baseContactSize.width);
    }
    m_contactSize = size;
    if (!m_mainFixture) return;
    // Reshaping a fixture inside the world step is not allowed: it waits for the step's end.
    engine::WeakRef<Player> self(this);
    // The size is copied, since the local is gone when a queued call runs. The hero, his fixture
    // and his body are checked again because each may have gone in the meantime.
    auto reshape = [self, size]() {
        Player* p = self.get();
        if (!p || !p->m_mainFixture || !p->m_body) return;
        // The cast holds because physicalize() gives the main fixture a polygon shape; another
        // kind of shape there would break it.
        auto* box = static_cast<b2PolygonShape*>(p->m_mainFixture->GetShape());
        // The box is centred on the body again, so extra height goes half up and half down: from
        // 120 to 155 px, the lower edge sinks by 17.5 px.
        box->SetAsBox(std::max(size.width, 1.0f) / 2.0f * PIXELS_TO_METERS,
                      std::max(size.height, 1.0f) / 2.0f * PIXELS_TO_METERS);
        // Mass follows the area of the box, and the jump impulse is worked out from the mass, so a
        // stale mass would change the jump height.
        p->m_body->ResetMassData();
        // Box2D does not update the contacts of a sleeping body, so without this the new shape
        // could go unnoticed.
        p->m_body->SetAwake(true);
    };
    if (m_layer) {
        // Contact handlers run inside the step, so the layer holds the change back; without a
        // layer there is no queue to wait in.
        m_layer->afterStep(reshape);
    } else {
        reshape();
    }
}
