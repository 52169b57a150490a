/*
 * Turns requests such as idle or stumble into a stored movement name and a priority, and sends
 * both through playAnimation, which starts the body and then the face. Engine events come back
 * through three handlers that wrap them in a record for sendEvent; the body's movement handler
 * also reopens the priority bar. Movement names must be set before the calls that play them, and
 * the head bone name before any face call. The touch handlers share the pressed state and end in
 * the click callback.
 */
#include "Base/ArmaturePlayer.h"

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/Bone.h"
#include "engine/base/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"

using engine::Vec2;

namespace {

// Used for the body in init and for the face at each play, so both run at the same pace.
constexpr float kSpeedScale = 0.4f;
constexpr float kPressedScale = 1.05f;
// Face mode 1 alternates this index with a random one.
constexpr int kPhizRestIndex = 28;
// The modulus in mode 2 of playPhizAnimation is the length of this table; change both together.
constexpr int kPhizPicks[] = {5, 31, 22, 7};

}  // namespace

ArmaturePlayer* ArmaturePlayer::create(const std::string& name) { return create(name, EventCallback()); }

ArmaturePlayer* ArmaturePlayer::create(const std::string& name, EventCallback callback) {
    auto* player = new ArmaturePlayer();
    // Set before init, so an event raised during setup would already find its receiver.
    player->m_eventCallback = std::move(callback);
    if (player->init(name)) {
        player->autorelease();
        return player;
    }
    // The object has not been autoreleased yet, so nobody else holds it and it can be deleted
    // directly.
    delete player;
    return nullptr;
}

ArmaturePlayer::~ArmaturePlayer() {
    // The face may outlive us (someone else may hold it): it must not call back into a dead actor.
    if (m_handledHead) m_handledHead->getAnimation()->setMovementEventCallFunc(nullptr);
    m_handledHead = engine::RefPtr<engine::Armature>();
    // Balances the retain in setTouchedImage.
    if (m_touchedImage) m_touchedImage->release();
    m_touchedImage = nullptr;
    m_eventCallback = nullptr;
    m_onClicked = nullptr;
}

bool ArmaturePlayer::init(const std::string& name) {
    // The engine armature never fails for missing data: it is then simply empty.
    engine::Armature::init(name);
    getAnimation()->setMovementEventCallFunc(this, &ArmaturePlayer::onMovementEvent);
    getAnimation()->setFrameEventCallFunc(this, &ArmaturePlayer::onFrameEvent);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    getAnimation()->setSpeedScale(kSpeedScale);

    m_touchListener = engine::EventListenerTouchOneByOne::createFor(this, true);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    return true;
}

// ---- movement names ----

#define ARMATURE_PLAYER_SLOT(getter, setter, field)             \
    std::string ArmaturePlayer::getter() { return field; }      \
    void ArmaturePlayer::setter(std::string name) { field = std::move(name); }

// A setter only stores the name. A movement already playing goes on, and the new name counts from
// the next play call.
ARMATURE_PLAYER_SLOT(getIdleStr, setIdleStr, m_idleStr)
ARMATURE_PLAYER_SLOT(getReadyStr, setReadyStr, m_readyStr)
ARMATURE_PLAYER_SLOT(getRunStr, setRunStr, m_runStr)
ARMATURE_PLAYER_SLOT(getStumStr, setStumStr, m_stumStr)
ARMATURE_PLAYER_SLOT(getKnockOutStr, setKnockOutStr, m_knockOutStr)
ARMATURE_PLAYER_SLOT(getSlowTurnedStr, setSlowTurnedStr, m_slowTurnedStr)
ARMATURE_PLAYER_SLOT(getTurnedStr, setTurnedStr, m_turnedStr)
ARMATURE_PLAYER_SLOT(getJump1Str, setJump1Str, m_jump1Str)
ARMATURE_PLAYER_SLOT(getJump2Str, setJump2Str, m_jump2Str)
ARMATURE_PLAYER_SLOT(getJump3Str, setJump3Str, m_jump3Str)
ARMATURE_PLAYER_SLOT(getFlyStr, setFlyStr, m_flyStr)
ARMATURE_PLAYER_SLOT(getFlyFloorStr, setFlyFloorStr, m_flyFloorStr)
ARMATURE_PLAYER_SLOT(getReviviStr, setReviviStr, m_reviviStr)
ARMATURE_PLAYER_SLOT(getSwimDeathDownStr, setSwimDeathDownStr, m_swimDeathDownStr)
ARMATURE_PLAYER_SLOT(getLossAnimalStr, setLossAnimalStr, m_lossAnimalStr)
ARMATURE_PLAYER_SLOT(getLossPetStr, setLossPetStr, m_lossPetStr)
ARMATURE_PLAYER_SLOT(getRidePetStr, setRidePetStr, m_ridePetStr)
ARMATURE_PLAYER_SLOT(getBounceBegin, setBounceBegin, m_bounceBegin)
ARMATURE_PLAYER_SLOT(getBounceDown, setBounceDown, m_bounceDown)
ARMATURE_PLAYER_SLOT(getBounceEnd, setBounceEnd, m_bounceEnd)
ARMATURE_PLAYER_SLOT(getSurpassed, setSurpassed, m_surpassed)
ARMATURE_PLAYER_SLOT(getBeSurpass, setBeSurpass, m_beSurpass)
ARMATURE_PLAYER_SLOT(getAttack, setAttack, m_attack)

#undef ARMATURE_PLAYER_SLOT

// ---- playing ----

void ArmaturePlayer::playAnimation(const std::string& name, int priority) {
    if (name.empty()) return;
    // With a stumble at 3 holding the bar, a jump at 3 is refused but ridePet at 5 gets through.
    // The bar is never below 0, so a priority of 0 or less plays nothing.
    if (m_curPriority >= priority) return;
    // Raised before play, so that a start event sent from inside play can still lower it; raised
    // afterwards, the bar would stay up until a later event.
    m_curPriority = priority;
    engine::ArmatureAnimation* animation = getAnimation();
    animation->stop();
    animation->play(name, -1, -1);
    // The face follows when its package has a movement of the same name.
    playPhizAnimation(name, -1, 0);
}

void ArmaturePlayer::CustomPlayer(const std::string& name, int priority) { playAnimation(name, priority); }

void ArmaturePlayer::preparation(const std::string& name) { playAnimation(name, 1); }

void ArmaturePlayer::idle() { playAnimation(m_idleStr, 1); }
void ArmaturePlayer::ready() { playAnimation(m_readyStr, 1); }
void ArmaturePlayer::run(int priority) { playAnimation(m_runStr, priority); }
void ArmaturePlayer::stumble() { playAnimation(m_stumStr, 3); }

void ArmaturePlayer::knockout() {
    // Set even when the bar refuses the movement or its name is empty: the flag records the call,
    // not what is on screen.
    m_isKnockOut = true;
    playAnimation(m_knockOutStr, 3);
}

void ArmaturePlayer::turned(float value) {
    // Compared exactly: 2 gives the slow turn, while 2.5 falls between the two cases and plays
    // nothing.
    if (value == 2.0f) {
        playAnimation(m_slowTurnedStr, 2);
    } else if (value >= 3.0f) {
        playAnimation(m_turnedStr, 2);
    }
}

void ArmaturePlayer::jumpBegin() { playAnimation(m_jump1Str, 3); }
void ArmaturePlayer::downBegin() { playAnimation(m_jump2Str, 1); }

void ArmaturePlayer::contactFloor(int type) {
    if (type == DOWN_JUMP) {
        playAnimation(m_jump3Str, 1);
    } else if (type == DOWN_FLY) {
        playAnimation(m_flyFloorStr, 1);
    }
}

void ArmaturePlayer::fly() { playAnimation(m_flyStr, 1); }
void ArmaturePlayer::revivi() { playAnimation(m_reviviStr, 1); }
void ArmaturePlayer::swimDeathDown() { playAnimation(m_swimDeathDownStr, 1); }
void ArmaturePlayer::lossAnimal() { playAnimation(m_lossAnimalStr, 1); }
void ArmaturePlayer::lossPet() { playAnimation(m_lossPetStr, 1); }
// The highest of the fixed priorities, so it can cut into a stumble, knockout or jump that still
// holds the bar at 3.
void ArmaturePlayer::ridePet() { playAnimation(m_ridePetStr, 5); }
void ArmaturePlayer::bounceBegin() { playAnimation(m_bounceBegin, 1); }
void ArmaturePlayer::bounceDown() { playAnimation(m_bounceDown, 1); }
void ArmaturePlayer::villagerSurpassed() { playAnimation(m_surpassed, 1); }
void ArmaturePlayer::villagerBeSurpass() { playAnimation(m_beSurpass, 1); }
void ArmaturePlayer::attack() { playAnimation(m_attack, 1); }

// ---- face ----

engine::Armature* ArmaturePlayer::headArmature() const {
    if (m_headStr.empty()) return nullptr;
    // Looked up on each call instead of being cached, so a child armature put on the bone later is
    // found.
    engine::Bone* bone = getBone(m_headStr);
    return bone ? bone->getChildArmature() : nullptr;
}

void ArmaturePlayer::setHeadStr(const std::string& name) {
    if (name.empty()) return;
    // Kept even if the bone has no child armature yet: later face calls and getPlayerCenterPoint
    // look it up again. Our handler is installed only when the face exists at this moment.
    m_headStr = name;
    engine::Armature* face = headArmature();
    if (!face) return;
    // A previous face must stop reporting here, or its events would mix with those of the new one.
    // The same face needs no removal, since its handler is simply set again below.
    if (m_handledHead && m_handledHead.get() != face)
        m_handledHead->getAnimation()->setMovementEventCallFunc(nullptr);
    face->getAnimation()->setMovementEventCallFunc(this, &ArmaturePlayer::onHeadMovementEvent);
    // Holding a reference keeps the face valid until the destructor takes the handler off.
    m_handledHead = engine::RefPtr<engine::Armature>(face);
}

engine::ArmatureAnimation* ArmaturePlayer::getChildArmature() const {
    engine::Armature* face = headArmature();
    return face ? face->getAnimation() : nullptr;
}

void ArmaturePlayer::playPhizAnimation(const std::string& name, int loop, int mode) {
    engine::ArmatureAnimation* face = getChildArmature();
    if (!face) return;
    face->setSpeedScale(kSpeedScale);
    // Stopped whatever follows, so in mode 0 a name the face lacks leaves it still instead of
    // running on with its old movement.
    face->stop();
    switch (mode) {
        case 0:
            if (face->getAnimationData()->getMovement(name)) face->play(name, -1, loop);
            break;
        case 1: {
            const int count = face->getMovementCount();
            // A face without movements has nothing to pick from.
            if (count <= 0) break;
            // The index starts at -1, so the first call plays 28, the second a random index below
            // count, the third 28 again. If the random pick happens to be 28, the next call picks
            // at random once more.
            m_phizIndex = m_phizIndex == kPhizRestIndex ? static_cast<int>(engine::Random::next() % count)
                                                        : kPhizRestIndex;
            face->playWithIndex(m_phizIndex, -1, -1);
            break;
        }
        case 2:
            // Leaves m_phizIndex alone, so the alternation of mode 1 resumes where it stood.
            face->playWithIndex(kPhizPicks[engine::Random::next() % 4], -1, -1);
            break;
        default:
            break;
    }
}

Vec2 ArmaturePlayer::getPlayerCenterPoint() const {
    // A missing name and an unknown bone both give (0, 0), which a caller can't tell from a real
    // point there.
    if (m_headStr.empty()) return Vec2::ZERO;
    engine::Bone* bone = getBone(m_headStr);
    if (!bone) return Vec2::ZERO;
    const engine::BoneWorldInfo info = bone->getWorldInfo();
    return convertToNodeSpace(Vec2(info.x, info.y));
}

// ---- events ----

void ArmaturePlayer::sendEvent(ArmatureEventData* data) {
    // The record lives for this one call; a receiver that retains it anyway keeps it safely.
    if (m_eventCallback) {
        // Called through a copy, because the receiver may set another callback while it runs,
        // which would destroy the function being executed.
        EventCallback callback = m_eventCallback;
        callback(data);
    }
    // Drops the maker's reference, so the handlers must not touch the record after passing it in.
    data->release();
}

void ArmaturePlayer::onMovementEvent(engine::Armature*, engine::MovementEventType type,
                                     const std::string& movementID) {
    // The receiver may let go of the last reference to this actor; the local one keeps it alive
    // until the handler returns.
    engine::RefPtr<ArmaturePlayer> keep(this);
    // Lowered before the check below, so priorities also work without a callback, and before the
    // receiver runs, so it can start a follow-up movement at priority 1.
    m_curPriority = 0;
    if (!m_eventCallback) return;
    auto* data = new ArmatureEventData(ArmatureEventData::EVENT_MOVEMENT);
    data->m_movementType = type;
    data->m_movementID = movementID;
    sendEvent(data);
}

void ArmaturePlayer::onHeadMovementEvent(engine::Armature*, engine::MovementEventType type,
                                         const std::string& movementID) {
    // Unlike the body's handler, this one leaves m_curPriority alone: a face event never opens the
    // bar for the body.
    engine::RefPtr<ArmaturePlayer> keep(this);
    if (!m_eventCallback) return;
    auto* data = new ArmatureEventData(ArmatureEventData::EVENT_HEAD_MOVEMENT);
    data->m_movementType = type;
    data->m_movementID = movementID;
    sendEvent(data);
}

void ArmaturePlayer::onFrameEvent(engine::Bone* bone, const std::string& eventName, int, int) {
    engine::RefPtr<ArmaturePlayer> keep(this);
    if (!m_eventCallback) return;
    auto* data = new ArmatureEventData(ArmatureEventData::EVENT_FRAME);
    data->m_frameEventName = eventName;
    data->m_bone = bone;
    sendEvent(data);
}

// ---- tap-button use ----

void ArmaturePlayer::setTouchedImage(const std::string& frameName, const Vec2& position) {
    engine::Sprite* image = engine::Sprite::createWithSpriteFrameName(frameName);
    // An unknown frame keeps the picture already in place.
    if (!image) return;
    if (m_touchedImage) {
        // Our own reference keeps the old picture valid through the removal, so the release has to
        // come second.
        m_touchedImage->removeFromParent();
        m_touchedImage->release();
    }
    m_touchedImage = image;
    m_touchedImage->retain();
    m_touchedImage->setVisible(false);
    m_touchedImage->setPosition(position);
    addChild(m_touchedImage, -1);
}

bool ArmaturePlayer::hit(const Vec2& point) const {
    const engine::Size& size = getContentSize();
    const Vec2& position = getPosition();
    // At position (100, 50) with size 40 x 20, x must lie between 80 and 120 and y between 40 and
    // 60, edges excluded; an actor of zero size is never hit. The scale is not counted, so the
    // pressed look doesn't widen the area.
    return point.x > position.x - size.width / 2 && point.x < position.x + size.width / 2 &&
           point.y > position.y - size.height / 2 && point.y < position.y + size.height / 2;
}

void ArmaturePlayer::showPressed(bool pressed) {
    if (m_touchedImage) m_touchedImage->setVisible(pressed);
    m_pressed = pressed;
    // Sets an absolute scale: a release always goes back to 1, whatever the actor had before.
    setScale(pressed ? kPressedScale : 1.0f);
}

bool ArmaturePlayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !m_enabled || !hit(touch->getLocation())) return false;
    showPressed(true);
    return true;
}

void ArmaturePlayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const bool inside = hit(touch->getLocation());
    // Acts only when the finger crosses the edge. Sliding out drops the pressed look and sliding
    // back in restores it, so the tap can still count.
    if (inside && !m_pressed) {
        showPressed(true);
    } else if (!inside && m_pressed) {
        showPressed(false);
    }
}

void ArmaturePlayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // A finger that slid out has already cleared m_pressed in onTouchMoved, so lifting it there
    // makes no click.
    if (!m_pressed || !hit(touch->getLocation())) return;
    engine::RefPtr<ArmaturePlayer> keep(this);
    // The look is reset before the callback, which may remove the actor or change its state.
    showPressed(false);
    if (m_onClicked) {
        ClickCallback callback = m_onClicked;
        callback();
    }
}

void ArmaturePlayer::onTouchCancelled(engine::Touch*, engine::Event*) {
    // A cancelled press must not leave the actor stuck in its pressed look.
    if (m_pressed) showPressed(false);
}
