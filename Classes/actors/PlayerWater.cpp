// The hero's water mode: going in, swimming by dragging, the eddy and the spout, and going out.
#include "actors/Player.h"

#include <algorithm>

#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/DustEffects.h"
#include "actors/PetData.h"
#include "actors/PlayerShared.h"
#include "actors/playAnimationData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Node.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RunwayElementsLayer.h"

using namespace player_shared;

namespace {

// Metres of water from the point of entry to the way out.
constexpr float kWaterLength = 2000.0f;
// The highest a drag takes the hero (lower while riding the skill pet).
constexpr float kSwimTop = 480.0f;
constexpr float kSwimTopOnPet = 340.0f;
// The spout plays the first time the hero reaches this height.
constexpr float kSpoutHeight = 540.0f;
// Leaving: the float up, the leap after it, and the height where land comes back (1.7 x 720).
constexpr float kFloatSpeed = 0.6f;
constexpr float kLeapDelay = 0.8f;
// This is an impulse, so the upward speed it gives is 200 divided by the mass of the hero's body;
// a heavier box leaps more slowly.
constexpr float kLeapImpulse = 200.0f;
constexpr float kLeapTop = 1224.0f;
// Stage 2 draws the runway 22 px lower.
constexpr float kForestLift = 22.0f;
// goInWaterMode starts the loop under this path and goOutWaterStart stops it by the same one, so
// both must keep using the constant.
const char* const kWaterLoop = "sound/34.ogg";
const char* const kWaterMusic = "sound/bgm/water_bgm.ogg";
const char* const kWaterGuide = "ui/guide/ui_gonggong_newyingdao_1.png";

}  // namespace

// Moves the picture, not the body: updateWaterMode carries the new height over to the body on its
// next run. m_lastTouchY has to hold the start of the touch before the first call, or the first
// step is a jump.
void Player::moveContrl(engine::Vec2 touch) {
    if (!m_isWaterMode) return;
    m_isDragging = true;
    const float dy = touch.y - m_lastTouchY;
    if (m_armature) {
        const float y = m_armature->getPositionY();
        const float top = m_state == PetSkill ? kSwimTopOnPet : kSwimTop;
        // The limits test the height before the step, so one step can overshoot: from 470 a drag
        // of 30 gives 500, which updateWaterMode brings back to 480 for the body.
        if ((dy > 0.0f && y < top) || (dy < 0.0f && y > m_contactSize.height))
            m_armature->setPositionY(y + dy);
    }
    // Stored even when the step was refused, so movement past a limit isn't saved up: after 100 px
    // too far up, the first 10 px down already lower the hero by 10.
    m_lastTouchY = touch.y;
}

void Player::onCollideWith(BarrierToWater*) {
    if (m_state == Dead) return;
    playEffectSound("sound/38.ogg");
    hurt();
}

// Stops the body where it is and takes its gravity away, so the hero neither sinks nor drifts
// while the revive movement plays under two seconds of invincibility.
void Player::waterReviveRise() {
    m_isWaterReviveRise = false;
    if (m_body) {
        m_body->SetGravityScale(0.0f);
        m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    if (m_armature && m_animationData) m_armature->CustomPlayer(m_animationData->m_swimRevive, 1);
    Invincible(2.0f, true);
}

void Player::switchPetRecord(const char* scene) {
    // Copied before changePetData, so the HUD effect gets the picture name as it was before the
    // switch.
    const std::string picture = PetData::getInstance()->getPicName();
    if (m_rushRun) m_rushRun->changePetData(scene);
    if (RoomUiLayer* ui = hud()) ui->addSwitchSkillEffect(picture);
}

void Player::goInWaterMode() {
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    switchPetRecord("water");
    tools->playEffect(kWaterLoop, true);

    // Set before the animation and box calls below; goOutWaterModeOver keeps the same order when
    // it clears the flag.
    m_isWaterMode = true;
    setRunAnimation();
    changePlayerBoxSize();
    data->setIsInWater(true);
    if (m_dust) m_dust->stopAllAction();
    if (m_body) m_body->SetGravityScale(0.0f);

    if (m_magnetSprite) m_magnetSprite->setAnchorPoint(engine::Vec2(0.47f, 0.345f));
    if (m_invincibleSprite) m_invincibleSprite->setAnchorPoint(engine::Vec2(0.5f, 0.18f));
    if (m_armature) m_armature->setAnchorPoint(engine::Vec2(0.85f, -0.3f));

    data->setWaterStartPoint(data->getPlayerDistance());
    // Entering at 3500 m puts the way out at 5500 m. showEddy reads this point, so it has to be
    // called after this line.
    data->setWaterEndPoint(data->getWaterStartPoint() + kWaterLength);

    if (RoomUiLayer* ui = hud()) ui->setPetSkillBtn(true);
    if (ControlButton* control = jumpControl()) control->setEnabled(true);
    m_shouldMoveCamera = false;
    showEddy();

    // Noted before the water music starts; goOutWaterModeOver plays it again on land and leaves
    // the music alone if the name is empty.
    m_musicAfterWater = tools->m_currentMusic;
    tools->playBackgroundMusic(kWaterMusic, true);

    if (m_armature) {
        // Lets go of bubbles left from an earlier entry, whose pointer would otherwise be
        // overwritten while its reference is still held.
        releaseBubbles();
        m_bubbles = engine::ParticleSystem::create("particle/manblow.plist");
        if (m_bubbles) {
            m_bubbles->retain();
            m_bubbles->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            const engine::Size size = m_node ? m_node->getContentSize() : engine::Size();
            m_bubbles->setPosition(size.width / 2.0f + 30.0f, size.height / 2.0f);
            m_armature->addChild(m_bubbles, 100);
        }
    }

    data->setWaterPetNo(4);
    if (m_rushRun) m_rushRun->buildFollowPet();

    GameUserData* user = data->m_userData;
    // The guide is shown while the saved value is below 2, and each showing is reported through
    // saveGuide.
    if (user && user->getGuide("water") < 2) {
        showGuide(kWaterGuide);
        user->saveGuide("water");
    }
}

// Either the body or the picture leads. Without a drag, or when dead, the picture follows the
// body; during a drag the body follows the picture.
void Player::updateWaterMode(float) {
    if (!m_isDragging || m_state == Dead) {
        if (m_armature) m_armature->setPosition(position());
    } else if (m_body && m_armature) {
        float y = m_armature->getPositionY();
        if (y > kSwimTop) y = kSwimTop;
        if (y < 0.0f) y = m_contactSize.height;
        if (ZelqData::getInstance()->getCurrentStage() == kStageForest) y += kForestLift;
        // Only the height comes from the drag, while x stays with the body so the run goes on. In
        // the forest stage a picture at 480 puts the body at 502.
        m_body->SetTransform(b2Vec2(position().x * PIXELS_TO_METERS, y * PIXELS_TO_METERS), 0.0f);
        // Vertical speed is dropped, or the physics step would pull the body away from the height
        // just set; the forward speed is kept.
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    }

    const float y = position().y;
    // Ends the exit that goOutWaterStart began. Clearing m_isLeap first makes it happen once, and
    // the return keeps the water checks below from running on land.
    if (m_isLeap && y > kLeapTop) {
        m_isLeap = false;
        m_state = JumpDown;
        goOutWaterModeOver();
        return;
    }
    // A drag can't trigger this, as it ends at 480, or 502 in the forest; the hero has to rise by
    // other means, such as the float on the way out.
    if (y >= kSpoutHeight && m_isSpoutReady) showSpout();

    if (m_isDragging && m_hurtMark && m_body && m_body->GetLinearVelocity().y > 0.0f) {
        m_hurtMark = false;
        m_body->SetLinearVelocity(b2Vec2(m_body->GetLinearVelocity().x, 0.0f));
    }
}

// First step of the exit: the hero floats up for 0.8 s, leapOutOfWater throws him higher, and
// updateWaterMode calls goOutWaterModeOver above 1224. m_isWaterMode stays true until then.
void Player::goOutWaterStart() {
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    tools->stopEffect(kWaterLoop);
    tools->playEffect("sound/36.ogg");
    m_isRunUpdatePaused = true;

    if (m_state == PetSkill) {
        ridePetOver();
        endPetSkill();
        LossPetOK();
    }
    releaseBubbles();

    RoomUiLayer* ui = hud();
    if (ui) {
        ui->hidePetCover();
        ui->setPetSkillBtn(false);
    }
    ControlButton* control = jumpControl();
    if (control) control->setEnabled(false);
    // With a drag still marked, updateWaterMode would set the body's height and zero its vertical
    // speed each time, and the float below would never lift him.
    m_isDragging = false;

    if (m_body) {
        m_body->SetGravityScale(0.0f);
        // With gravity off the speed holds, so 0.6 over the 0.8 s delay lifts the body about 0.48
        // physics metres before the leap.
        m_body->SetLinearVelocity(b2Vec2(0.0f, kFloatSpeed));
    }
    data->setWaterEndPoint(ZelqData::NO_WATER_AHEAD);
    m_shouldMoveCamera = true;

    // On the jump control, so it pauses with the HUD's own actions.
    engine::Node* clock = control ? static_cast<engine::Node*>(control) : m_node;
    if (!clock) return;
    engine::WeakRef<Player> self(this);
    clock->runAction(engine::Sequence::create(engine::DelayTime::create(kLeapDelay), engine::CallFunc::create([self]() {
                                                  if (Player* hero = self.get()) hero->leapOutOfWater();
                                              })));
}

void Player::leapOutOfWater() {
    // The delayed call can arrive after water mode has ended; a leap then would throw a hero who
    // is already on land.
    if (!m_isWaterMode) return;
    playEffectSound("sound/46.ogg");
    if (m_armature) m_armature->jumpBegin();
    // Gravity is still off, so he keeps rising until goOutWaterModeOver turns it back on.
    if (m_body) m_body->ApplyLinearImpulse(b2Vec2(0.0f, kLeapImpulse), m_body->GetWorldCenter(), true);
    m_isLeap = true;
}

void Player::goOutWaterModeOver() {
    ZelqData* data = ZelqData::getInstance();
    data->setWaterTimes(data->getWaterTimes() + 1);
    switchPetRecord("land");

    data->setCurrentSceneName("default");
    if (m_rushRun) m_rushRun->showScene("default");
    if (!m_musicAfterWater.empty()) Tools::getInstance()->playBackgroundMusic(m_musicAfterWater, true);
    data->setStartPointOnLand(data->getPlayerDistance());

    // Inside the element walk the layer takes them out after it; the companion built below stays.
    if (RunwayElementsLayer* layer = getLayer()) layer->deleteAllElements(false);

    m_isWaterMode = false;
    m_isRunUpdatePaused = false;
    setRunAnimation();
    changePlayerBoxSize();
    data->setIsInWater(false);
    if (m_body) m_body->SetGravityScale(1.0f);
    // Undoes the anchor shifts of goInWaterMode; a new shift there needs its counterpart here.
    if (m_magnetSprite) m_magnetSprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (m_invincibleSprite) m_invincibleSprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (m_armature) m_armature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));

    if (m_rushRun) m_rushRun->buildFollowPet();

    // The companion's rebuild shows the skill button; the first land pet has no skill.
    RoomUiLayer* ui = hud();
    if (!ui) return;
    engine::WeakRef<RoomUiLayer> hudRef(ui);
    // Three checks catch a button that appears up to a second after the exit. Each reads the
    // current pet at its own time, so a pet changed meanwhile keeps its button.
    for (float seconds : {0.2f, 0.5f, 1.0f}) {
        ui->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([hudRef]() {
                                                   RoomUiLayer* hud = hudRef.get();
                                                   if (hud && ZelqData::getInstance()->getCurrentPet() == 1)
                                                       hud->setPetSkillBtn(false);
                                               })));
    }
}

void Player::showEddy() {
    if (!m_eddySprite) return;
    // Clears the endless animation of an earlier visit, so that two don't run on the sprite at
    // once.
    m_eddySprite->stopAllActions();
    m_eddySprite->setPosition(Tools::getInstance()->meterToPixels(ZelqData::getInstance()->getWaterEndPoint()), 0.0f);
    m_eddySprite->setVisible(true);
    if (m_eddyAnimation && m_eddyAnimation->getFrameCount() > 0)
        m_eddySprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_eddyAnimation)));
}

void Player::showSpout() {
    // Cleared before the sprite check, so updateWaterMode doesn't call again even when there is no
    // sprite to show.
    m_isSpoutReady = false;
    if (!m_spoutSprite) return;
    m_spoutSprite->stopAllActions();
    m_spoutSprite->setPosition(position().x, kSpoutHeight);
    m_spoutSprite->setVisible(true);
    if (m_spoutAnimation && m_spoutAnimation->getFrameCount() > 0)
        m_spoutSprite->runAction(
            engine::Sequence::create(engine::Animate::create(m_spoutAnimation), engine::Hide::create()));
}

// Takes the node off the armature, then gives back the reference taken in goInWaterMode. The null
// pointer makes a second call harmless.
void Player::releaseBubbles() {
    if (!m_bubbles) return;
    m_bubbles->removeFromParentAndCleanup(true);
    m_bubbles->release();
    m_bubbles = nullptr;
}
