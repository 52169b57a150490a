// The hero's pet skill: the pet is placed beside him, he rides it unhurt over the pet's reach,
// and gets off again; and the shape of his box in the special states.
#include "actors/Player.h"

#include <algorithm>

#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqGameTipsManager.h"
#include "actors/Pet.h"
#include "actors/PlayerShared.h"
#include "actors/RidableAnimal.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/PropInfo.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

namespace {

constexpr int kSpeedLineCount = 60;
constexpr unsigned kTipSkillEnd = 16;
// Current pet 4 (the tortoise) rides this far, metres; every other pet its own reach.
constexpr int kPetTortoise = 4;
constexpr float kTortoiseReach = 500.0f;
constexpr int kPetShieldGift = 2;
// The tiger runs off once it is this far ahead of the hero after its skill.
constexpr float kTigerRunOffAhead = 640.0f * 0.6f;

// One pet kind with the movement names for running with the hero, being mounted and being left;
// changePetAnimation() copies them into the hero's armature.
struct RideNames {
    int kind;
    const char* run;
    const char* ride;
    const char* loss;
};

// Looked up by kind, so the order is free but a kind should appear once: the first match wins. A
// kind without a row leaves the armature's names as they were.
constexpr RideNames kRideNames[] = {
    {Pet::TIGER, "rid_tiger_run", "rid_tiger", "rid_tiger_loss"},
    {Pet::LONG, "rid_long_run", "rid_long", "rid_long_loss"},
    {Pet::APE, "rid_xingxing_fiy", "rid_xingxing", "rid_xingxing_loss"},
    {Pet::TORTOISE, "rid_wugui_swim", "rid_wugui", "rid_wugui_loss"},
    {Pet::MAONIU, "rid_maoniu_run", "rid_maoniu", "rid_maoniu_loss"},
    {Pet::PIAOCHONG, "rid_piaochong_run", "rid_piaochong2", "rid_piaochong_loss"},
    {Pet::DUJIAOSHOU, "rid_dujiaoshou_run", "rid_dujiaoshou2", "rid_dujiaoshou_loss"},
    {Pet::GUANGYISHI, "rid_guangyishi_run", "rid_guangyishi", "rid_guangyishi_loss"},
    {Pet::SHUANGTOULONG, "rid_shuangtoulong_fly", "rid_shuangtoulong", "rid_shuangtoulong_loss"},
    {Pet::XUNMENGLONG, "xunmenglong_run", "rid_xunmenglong", "rid_xunmenglong_loss"},
};

// A hidden effect sprite on `parent`, and its animation when asked for (both retained).
engine::Sprite* hiddenEffect(engine::Node* parent, const std::string& first, const std::string& format, int from,
                             int to, engine::Animation** animation) {
    engine::Sprite* sprite = Tools::spriteOfFrame(first);
    // The caller keeps the pointer in a member, so the sprite needs a reference of its own besides
    // the parent's; there may be no parent at all.
    sprite->retain();
    sprite->setVisible(false);
    if (parent) parent->addChild(sprite);
    // An animation that exists already is kept, so both dust clouds share one. Callers passing
    // nullptr want a still picture, and their format and range are not used.
    if (animation && !*animation) {
        *animation = Tools::animationOfFrames(format, from, to, 0.05f, true);
        (*animation)->retain();
    }
    return sprite;
}

void play(engine::Sprite* sprite, engine::Animation* animation, bool forever) {
    if (!sprite) return;
    // Old actions go first; a Hide left over from an earlier single run would otherwise blank the
    // sprite in the middle of the new one.
    sprite->stopAllActions();
    sprite->setVisible(true);
    // With no frames to show, the sprite stays visible as a still picture until hide() is called.
    if (!animation || animation->getFrameCount() == 0) return;
    if (forever) {
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    } else {
        sprite->runAction(engine::Sequence::create(engine::Animate::create(animation), engine::Hide::create()));
    }
}

void hide(engine::Sprite* sprite) {
    if (!sprite) return;
    sprite->stopAllActions();
    sprite->setVisible(false);
}

}  // namespace

using namespace player_shared;

// ---- effect sprites ----

void Player::preLaunchPetSkill() {
    // The trail sprite marks the whole set as made, so a second call does not create and retain
    // everything again.
    if (m_petTrailSprite) return;
    m_petTrailSprite = hiddenEffect(m_node, "chongci1.png", "chongci%d.png", 1, 12, &m_petTrailAnimation);
    m_petTrailSprite->setAnchorPoint(engine::Vec2(0.2f, 0.4f));
    m_afterimageSprite = hiddenEffect(m_node, "huanying.png", "", 0, -1, nullptr);
    m_jumpFlashSprite = hiddenEffect(m_node, "tiao1.png", "tiao%d.png", 1, 10, &m_jumpFlashAnimation);
    for (int i = 0; i < 2; ++i)
        m_dustCloudSprites[i] = hiddenEffect(m_node, "chen1.png", "chen%d.png", 1, 17, &m_dustCloudAnimation);
    // The same cloud picture serves both sides: the second is mirrored by the negative scale, then
    // tilted and made a little flatter.
    m_dustCloudSprites[1]->setScaleX(-1.0f);
    m_dustCloudSprites[1]->setRotation(-25.0f);
    m_dustCloudSprites[1]->setScaleY(0.9f);

    engine::Node* scene = runScene();
    // The speed lines hang on the run scene rather than on the hero's node. Without a scene the
    // holder stays unset, which is why its users test it for null.
    if (!scene) return;
    m_speedLineAnimation = Tools::animationOfFrames("suduxian%d.png", 1, 7, 0.05f, true);
    m_speedLineAnimation->retain();
    m_speedLineHolder = engine::Node::create();
    m_speedLineHolder->retain();
    m_speedLineHolder->setName(Player::SPEED_LINES);
    m_speedLineHolder->setVisible(false);
    scene->addChild(m_speedLineHolder);
    for (int i = 0; i < kSpeedLineCount; ++i) {
        engine::Sprite* line = hiddenEffect(m_speedLineHolder, "suduxian1.png", "", 0, -1, nullptr);
        // The difference of two random numbers ranges from -999 to 999 and falls near 0 most
        // often, so the lines crowd around the screen's centre. Rolls of 900 and 200 give 700,
        // hence x = 1340.
        const float a = static_cast<float>(engine::Random::range(0, 999) - engine::Random::range(0, 999));
        const float b = static_cast<float>(engine::Random::range(0, 719) - engine::Random::range(0, 719));
        line->setPosition(engine::Vec2(640.0f + a, 360.0f + b));
        m_speedLines.push_back(line);
    }
}

// ---- the skill's course ----

void Player::changePetAnimation() {
    if (!m_skillPet || !m_armature) return;
    for (const RideNames& names : kRideNames) {
        if (names.kind != m_skillPet->getPetKindId()) continue;
        m_armature->setRunStr(names.run);
        m_armature->setRidePetStr(names.ride);
        m_armature->setLossPetStr(names.loss);
        return;
    }
}

void Player::setAnimationVisible(bool visible) {
    if (m_armature) m_armature->setVisible(visible);
}

// Puts hero and pet into the skill. The order matters: the mount is left, the state changes, the
// names are chosen, and only then is the pet told which movement to play.
void Player::launchPetSkill(Pet* pet) {
    if (!pet || m_isHoldVHead) return;
    ZelqData* data = ZelqData::getInstance();
    RoomUiLayer* ui = hud();
    if (ui && ui->getPetSkillsBtn()) ui->getPetSkillsBtn()->setEnabled(false);
    const std::string sceneName = data->getCurrentSceneName();
    // In the water scene the jump control stays enabled; elsewhere it is off for the length of the
    // skill and endPetSkill() brings it back later.
    if (sceneName != "water") {
        if (ControlButton* control = jumpControl()) control->setEnabled(false);
    }

    m_skillPet = pet;
    if (m_dashSprite) m_dashSprite->setVisible(false);
    // Must come before changePetAnimation(): leaving a mount rewrites the hero's run name, which
    // would otherwise replace the pet's.
    releaseAnimal();
    m_state = PetSkill;
    if (m_magnetSprite) m_magnetSprite->setVisible(false);
    if (m_invincibleSprite) m_invincibleSprite->setVisible(false);
    changePetAnimation();
    changePlayerBoxSize();

    pet->bindPlayer(this);
    pet->setVelScale(1.5f);
    // The starting point for measuring how far the skill has carried the hero; endPetSkill() sets
    // it back to 0.
    m_skillStartDistance = data->getPlayerDistance();
    // Read after changePetAnimation() has filled it in; without an armature the pet receives an
    // empty name.
    const std::string ride = m_armature ? m_armature->getRidePetStr() : std::string();
    pet->playPetTexiao(ride, false);
    pet->playRide(ride);

    m_runEffectTimer.stop();
    startPetSkill();

    if (sceneName != "default") {
        playEffectSound("sound/23.ogg");
    } else {
        playEffectSound("sound/22.ogg");
        // This sound is stopped by name in endPetSkill(), so the two paths have to stay the same.
        if (data->getLandPetNo() == 1) Tools::getInstance()->playEffect("sound/49.ogg", true, 0.8f, false);
        const int stage = data->getCurrentStage();
        if (stage == 0) playEffectSound("sound/voice/19.ogg");
        if (stage == kStageForest) playEffectSound("sound/voice/20.ogg");
    }
    showLayerColor();

    if (data->getCurrentPet() == kPetShieldGift) {
        data->setPropShieldNum(data->getPropShieldNum() + 1);
        playEffectSound("sound/27.ogg");
        // The tech bonus is added to one basic hit, and a negative value counts as none: -1 and 0
        // both give 1, and 3 gives 4.
        m_shieldTimes = std::max(0, TechModel(5005).getAddDefenseTime()) + 1;
        m_isShield = true;
        m_shieldShowNum = m_shieldTimes;
        showTips(kTipShield, Tools::getInstance()->intToString(m_shieldTimes));
        if (ui) ui->showProsIcon(kIconShield, static_cast<float>(m_shieldTimes));
    }
}

// Shows the skill's effects and hands out the extras tied to the pet's kind. It relies on
// m_skillPet, which launchPetSkill() sets beforehand.
void Player::startPetSkill() {
    ZelqData* data = ZelqData::getInstance();
    RoomUiLayer* ui = hud();
    if (ui && ui->getPetSkillsBtn()) {
        // Hidden for the whole skill; endPetSkill() starts its waiting time and shows it again 2
        // seconds later.
        ui->getPetSkillsBtn()->setVisible(false);
        ui->getPetSkillsBtn()->setEnabled(false);
    }
    if (m_skillPet && m_skillPet->getPetKindId() == Pet::TIGER) {
        play(m_jumpFlashSprite, m_jumpFlashAnimation, false);
        if (ui) ui->showTigerShadow(false);
    }
    if (m_skillPet && m_skillPet->getPetKindId() == Pet::GUANGYISHI) {
        data->setPropMagnetNum(data->getPropMagnetNum() + 1);
        playEffectSound("sound/27.ogg");
        absorbCoin();
        showTips(kTipMagnet, "11");
    }
    if (ui) ui->showPetPushWords();
    if (m_speedLineHolder) m_speedLineHolder->setVisible(true);
    for (engine::Sprite* line : m_speedLines) play(line, m_speedLineAnimation, true);
}

// For the tiger, the clouds play once and hide themselves, while the trail repeats until
// endPetSkill() hides it.
void Player::ridePetOver() {
    runLayerColorAction(1.0f);
    if (m_skillPet && m_skillPet->getPetKindId() == Pet::TIGER) {
        for (engine::Sprite* cloud : m_dustCloudSprites) play(cloud, m_dustCloudAnimation, false);
        play(m_petTrailSprite, m_petTrailAnimation, true);
    }
}

void Player::ridePetOK() {
    ridePetOver();
    if (!m_skillPet || !m_armature) return;
    m_skillPet->playPetTexiao(m_armature->getRunStr(), false);
    // By now the hero's run name is the pet's run movement, put there by changePetAnimation(), so
    // both calls use the pet's own picture set.
    m_skillPet->rideRun(m_armature->getRunStr());
}

void Player::updatePetSkill() {
    const engine::Vec2 p = position();
    // Placed before the state test because the flag is set when the skill ends and the tiger runs
    // on after the hero is back in Run. petGone() clears the flag together with the pointer.
    if (m_isTigerRunOff && m_skillPet->getPetKindId() == Pet::TIGER &&
        m_skillPet->position().x - p.x > kTigerRunOffAhead && m_skillPet->node() &&
        m_skillPet->node()->isVisible()) {
        // Once: the tiger dashes out of sight, leaving its afterimage and its shadow on the HUD.
        playEffectSound("sound/24.ogg");
        const engine::Vec2 tiger = m_skillPet->position();
        if (m_afterimageSprite) {
            m_afterimageSprite->setPosition(engine::Vec2(tiger.x - 15.0f, tiger.y + 75.0f));
            m_afterimageSprite->setVisible(true);
        }
        // The tiger is hidden but its speed is raised as well, so it goes on drawing away from the
        // hero unseen.
        m_skillPet->setVelScale(10.0f);
        if (RoomUiLayer* ui = hud()) ui->showTigerShadow(true);
        m_skillPet->setVisble(false);
    }
    if (m_state != PetSkill) return;
    // These sprites hang on m_node, so their places are worked out anew from the hero's position
    // on each update of the skill.
    if (m_petTrailSprite) m_petTrailSprite->setPosition(engine::Vec2(p.x - 160.0f, p.y - 50.0f));
    if (m_dustCloudSprites[1]) m_dustCloudSprites[1]->setPosition(engine::Vec2(p.x - 100.0f, p.y - 60.0f));
    if (m_dustCloudSprites[0]) m_dustCloudSprites[0]->setPosition(engine::Vec2(p.x + 220.0f, p.y));
    if (m_jumpFlashSprite) m_jumpFlashSprite->setPosition(engine::Vec2(p.x - 20.0f, p.y + 80.0f));
}

// The tortoise is recognised by the current pet number, not by the kind of m_skillPet, so the
// answer holds before a skill is launched too.
float Player::petSkillReach() const {
    return ZelqData::getInstance()->getCurrentPet() == kPetTortoise ? kTortoiseReach : m_petSkillDistance;
}

// Ends the effects and tells the pet to leave, but m_state stays PetSkill: releasePet() changes it
// to Run once LossPetOK() is called.
void Player::endPetSkill() {
    ZelqData* data = ZelqData::getInstance();
    m_skillStartDistance = 0.0f;
    showTips(kTipSkillEnd, "");
    playEffectSound("sound/24.ogg");
    Tools* tools = Tools::getInstance();
    tools->stopEffect("sound/49.ogg");
    if (data->getCurrentStage() == 1 && data->getCurrentSceneName() == "default") tools->stopEffect("sound/25.ogg");

    changeRunEffectHz();
    engine::WeakRef<Player> self(this);
    // launchPetSkill() stopped this timer, so the running sound has to be started anew, with the
    // interval refreshed just before.
    m_runEffectTimer.start([self](Timer* timer) {
        if (Player* p = self.get()) p->onRunEffect(timer);
    });

    if (m_skillPet && m_armature) m_skillPet->lossPet(m_armature->getLossPetStr());
    restoreVelScale();
    RoomUiLayer* ui = hud();
    if (ui && ui->getPetSkillsBtn()) ui->getPetSkillsBtn()->startTimeProgress();

    // Hero, HUD and button are looked up again when the 2 seconds are over, as each of them may be
    // gone by then.
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::CallFunc::create([self]() {
                                                   Player* p = self.get();
                                                   RoomUiLayer* hud = p ? p->hud() : nullptr;
                                                   if (!hud || !hud->getPetSkillsBtn()) return;
                                                   hud->getPetSkillsBtn()->setVisible(true);
                                                   hud->getPetSkillsBtn()->setEnabled(true);
                                               })));
    if (ui) {
        ui->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::CallFunc::create([self]() {
                                                   Player* p = self.get();
                                                   // The state and scene are judged at the end of the
                                                   // wait, not now: a hero dropping from the sky or in
                                                   // another scene keeps his jump control as it is.
                                                   if (!p || p->m_state == DropFromSky) return;
                                                   if (ZelqData::getInstance()->getCurrentSceneName() != "default")
                                                       return;
                                                   if (ControlButton* control = p->jumpControl())
                                                       control->setEnabled(true);
                                               })));
    }

    if (m_skillPet && m_skillPet->getPetKindId() == Pet::TIGER) {
        // Arms the check in updatePetSkill(), which waits until the tiger is more than 384 px
        // ahead.
        m_isTigerRunOff = true;
        hide(m_petTrailSprite);
    }
    if (m_skillPet && m_skillPet->getPetKindId() == Pet::LONG && m_rushRun) {
        PropInfo shield;
        shield.m_name = "shield";
        // This pet leaves a shield behind, placed 20 px ahead of the hero and 20 px below his
        // position.
        shield.m_position = position() + engine::Vec2(20.0f, -20.0f);
        m_rushRun->onGenerateProp(shield);
    }
    for (engine::Sprite* line : m_speedLines) hide(line);
    if (m_speedLineHolder) m_speedLineHolder->setVisible(false);
}

void Player::releasePet() {
    if (!m_skillPet) return;
    // A local copy stays usable for the calls below even if petGone() clears m_skillPet meanwhile.
    // The member is not cleared here, since a tiger still has to run off.
    Pet* pet = m_skillPet;
    m_state = Run;
    if (pet->getPetKindId() != Pet::APE && m_armature) pet->playPetTexiao(m_armature->getLossPetStr(), false);
    pet->bindRelease();
    if (pet->isCatchPet()) exitCatchPet();
    changePlayerBoxSize();
    // Two seconds of invincibility cover the change back to running, when the skill's protection
    // has just ended.
    Invincible(2.0f, true);
    // launchPetSkill() hid the magnet sprite, so its effect is started again if the hero is still
    // absorbing.
    if (m_isAbsorb) absorbEffect();
}

void Player::LossPetOK() {
    setAnimationVisible(true);
    // Has to come before playRun(), which does nothing while the state is still PetSkill.
    releasePet();
    if (!m_isRunUpdatePaused) playRun();
    RoomUiLayer* ui = hud();
    if (ui && ui->getPetSkillsBtn()) ui->getPetSkillsBtn()->setEnabled(true);
}

void Player::setTmpPetToNull() { m_skillPet = nullptr; }

void Player::petGone(Pet* pet) {
    // A pet of an earlier skill may leave after the next one began: only ours clears the link.
    if (!pet || pet != m_skillPet) return;
    if (RoomUiLayer* ui = hud()) ui->hideTigerShadow();
    m_isTigerRunOff = false;
    setTmpPetToNull();
}

bool Player::isCanSwitchPerspective() const {
    return ZelqData::getInstance()->getCurrentSceneName() == "default" && !m_isRiding && m_state != PetSkill &&
           m_state != CatchPet && !m_isHoldVHead;
}
