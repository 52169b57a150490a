#pragma once
// The game's skeletal-animation actor: an engine armature with a table of named movements played
// by priority, a face armature on a head bone driven alongside the body, every movement and frame
// event relayed to one callback as an ArmatureEventData, and an optional tap-button use.
//
// Priority: a movement replaces the one playing only with a strictly higher priority, and every
// movement event of the body (its START included) lowers the bar back to 0. So a high priority
// only protects a movement until the body's next event, usually the next frame.
#include <functional>
#include <string>

#include "Base/ArmatureEventData.h"
#include "engine/armature/Armature.h"
#include "engine/base/Types.h"

namespace engine {
class ArmatureAnimation;
class Bone;
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace engine

class ArmaturePlayer : public engine::Armature {
public:
    // The argument of contactFloor.
    enum downType {
        DOWN_JUMP = 100,  // landing after a jump
        DOWN_FLY = 101,   // landing after flight
    };

    // Receives every ArmatureEventData (valid only during the call).
    using EventCallback = std::function<void(engine::Ref*)>;
    using ClickCallback = std::function<void()>;

    // `name` is the armature name of a package already loaded; a missing package gives an actor
    // without bones or movements, never null.
    static ArmaturePlayer* create(const std::string& name);
    static ArmaturePlayer* create(const std::string& name, EventCallback callback);

    ~ArmaturePlayer() override;
    virtual bool init(const std::string& name);

    // Movement names, in table order; an empty name plays nothing.
    virtual std::string getIdleStr();
    virtual void setIdleStr(std::string name);
    virtual std::string getReadyStr();
    virtual void setReadyStr(std::string name);
    virtual std::string getRunStr();
    virtual void setRunStr(std::string name);
    virtual std::string getStumStr();
    virtual void setStumStr(std::string name);
    virtual std::string getKnockOutStr();
    virtual void setKnockOutStr(std::string name);
    virtual std::string getSlowTurnedStr();
    virtual void setSlowTurnedStr(std::string name);
    virtual std::string getTurnedStr();
    virtual void setTurnedStr(std::string name);
    virtual std::string getJump1Str();
    virtual void setJump1Str(std::string name);
    virtual std::string getJump2Str();
    virtual void setJump2Str(std::string name);
    virtual std::string getJump3Str();
    virtual void setJump3Str(std::string name);
    virtual std::string getFlyStr();
    virtual void setFlyStr(std::string name);
    virtual std::string getFlyFloorStr();
    virtual void setFlyFloorStr(std::string name);
    virtual std::string getReviviStr();
    virtual void setReviviStr(std::string name);
    virtual std::string getSwimDeathDownStr();
    virtual void setSwimDeathDownStr(std::string name);
    virtual std::string getLossAnimalStr();
    virtual void setLossAnimalStr(std::string name);
    virtual std::string getLossPetStr();
    virtual void setLossPetStr(std::string name);
    virtual std::string getRidePetStr();
    virtual void setRidePetStr(std::string name);
    virtual std::string getBounceBegin();
    virtual void setBounceBegin(std::string name);
    virtual std::string getBounceDown();
    virtual void setBounceDown(std::string name);
    virtual std::string getBounceEnd();
    virtual void setBounceEnd(std::string name);
    virtual std::string getSurpassed();
    virtual void setSurpassed(std::string name);
    virtual std::string getBeSurpass();
    virtual void setBeSurpass(std::string name);
    virtual std::string getAttack();
    virtual void setAttack(std::string name);

    // Priority play: see the note at the top.
    void playAnimation(const std::string& name, int priority);
    void CustomPlayer(const std::string& name, int priority);
    void preparation(const std::string& name);

    // The table's movements at their fixed priorities.
    void idle();
    void ready();
    void run(int priority);
    void stumble();
    void knockout();
    // 2 plays the slow turn, 3 or more the turn, anything else nothing.
    void turned(float value);
    void jumpBegin();
    void downBegin();
    // DOWN_JUMP or DOWN_FLY; other values play nothing.
    void contactFloor(int type);
    void fly();
    void revivi();
    void swimDeathDown();
    void lossAnimal();
    void lossPet();
    void ridePet();
    void bounceBegin();
    void bounceDown();
    void villagerSurpassed();
    void villagerBeSurpass();
    void attack();

    // The face: a child armature on the named head bone. An empty name is ignored.
    void setHeadStr(const std::string& name);
    const std::string& getHeadStr() const { return m_headStr; }
    // The face armature's animation, or null without head bone name, bone or child armature.
    engine::ArmatureAnimation* getChildArmature() const;
    // mode 0: the named movement, when the face has it; 1: alternately index 28 and a random
    // index; 2: one of the indexes 5, 31, 22, 7 at random. `loop` is used by mode 0 only.
    void playPhizAnimation(const std::string& name, int loop, int mode);
    void playPhizAnimation(const std::string& name) { playPhizAnimation(name, -1, 0); }
    // The head bone's point in the actor's own space; (0, 0) without a head bone.
    engine::Vec2 getPlayerCenterPoint() const;

    // Tap-button use; a new actor takes no tap until enabled.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isPressed() const { return m_pressed; }
    bool isKnockOut() const { return m_isKnockOut; }
    int getCurPriority() const { return m_curPriority; }
    void setOnClicked(ClickCallback callback) { m_onClicked = std::move(callback); }
    void setEventCallback(EventCallback callback) { m_eventCallback = std::move(callback); }
    // A picture shown behind the actor while it is pressed.
    void setTouchedImage(const std::string& frameName, const engine::Vec2& position);
    // Strictly inside the content rectangle centred on the position (parent coordinates, taken
    // as screen coordinates).
    bool hit(const engine::Vec2& point) const;

    ArmaturePlayer() = default;

protected:
    void onMovementEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& movementID);
    void onHeadMovementEvent(engine::Armature* armature, engine::MovementEventType type,
                             const std::string& movementID);
    void onFrameEvent(engine::Bone* bone, const std::string& eventName, int originFrameIndex, int currentFrameIndex);
    void sendEvent(ArmatureEventData* data);
    engine::Armature* headArmature() const;

public:
    // Public so the engine's forwarding touch listener can reach them.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:
    void showPressed(bool pressed);

    std::string m_idleStr;
    std::string m_readyStr;
    std::string m_runStr;
    std::string m_stumStr;
    std::string m_knockOutStr;
    std::string m_slowTurnedStr;
    std::string m_turnedStr;
    std::string m_jump1Str;
    std::string m_jump2Str;
    std::string m_jump3Str;
    std::string m_flyStr;
    std::string m_flyFloorStr;
    std::string m_reviviStr;
    std::string m_swimDeathDownStr;
    std::string m_lossAnimalStr;
    std::string m_lossPetStr;
    std::string m_ridePetStr;
    std::string m_bounceBegin;
    std::string m_bounceDown;
    std::string m_bounceEnd;
    std::string m_surpassed;
    std::string m_beSurpass;
    std::string m_attack;

    std::string m_headStr;
    int m_phizIndex = -1;
    EventCallback m_eventCallback;
    bool m_isKnockOut = false;
    int m_curPriority = 0;
    bool m_enabled = false;
    bool m_pressed = false;
    ClickCallback m_onClicked;
    engine::Sprite* m_touchedImage = nullptr;  // retained

    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;
    // The face armature our head handler is installed on; it is taken off when we go.
    engine::RefPtr<engine::Armature> m_handledHead;
};
