#pragma once
// A mount on the runway: the pig, the qiuyu, the bouncing ball, the flyer and the yangtuo. It runs
// by itself at its spawn speed, jumps the standing barriers just ahead, is tripped by barriers,
// villagers, pets, other mounts and the hero, and carries the hero when he lands on it (the
// hero's riding rules live in Player). The flyer hangs at the top of the screen until the hero
// comes near, then flies along a wave.
//
// A record with speed 0 and x 0 makes a start mount (thrown out of an animal barrier or out of
// the catch-pet event): it tumbles, other mounts do not trip it, and after its second landing it
// stops colliding with anything but the ground.
//
// While ridden the mount's own body is gone and it moves with the rider's body, to which it adds
// one fixture of the hero's category; that body stays the hero's: the mount never destroys it.
#include <cstdint>
#include <functional>
#include <string>

#include <box2d/box2d.h>

#include "actors/Korvel.h"
#include "actors/Timer.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class Barrier;
class DustEffects;
class Pet;
class Player;
class Runway;
class Villager;
struct RidableAnimalInfo;

namespace engine {
class Node;
}  // namespace engine

class RidableAnimal : public Korvel {
public:
    enum AnimalState {
        Free = 10000,      // runs by itself
        Ridden = 10001,
        Released = 10002,  // the hero got off; trips at the next update
        Tripped = 10003,
        Out = 10004,       // finished: the contact listener ignores it
        Waiting = 10005,   // a flyer before it takes off
    };

    // Kind numbers (the catalogue's): 0 pig, 1 qiuyu, 2 ball, 3 flyer, 4 yangtuo.
    enum Kind { PIG = 0, QIUYU = 1, BALL = 2, FLYER = 3, YANGTUO = 4 };

    // Jump clearance in metres, and the distance ahead (px) within which a barrier is jumped.
    static constexpr float JUMP_HEIGHT = 5.0f;
    static constexpr float JUMP_DISTANCE = 100.0f;
    // The flyer takes off once the hero is this close (px), then waves around FLY_HEIGHT.
    static constexpr float FLYER_WAKE_DISTANCE = 949.5f;
    static constexpr float FLY_HEIGHT = 504.0f;
    static constexpr float FLY_WAVE = 50.0f;
    // The start mount's last tint.
    static constexpr unsigned char OUT_TINT_R = 176;
    static constexpr unsigned char OUT_TINT_G = 230;
    static constexpr unsigned char OUT_TINT_B = 229;

    explicit RidableAnimal(const RidableAnimalInfo& info);
    // Releases the display and the riding armature. A ridden mount takes its fixture off the
    // rider's body and leaves that body alone.
    ~RidableAnimal() override;

    std::string className() const override { return "RidableAnimal"; }
    ElementKind elementKind() const override { return ElementKind::RidableAnimal; }
    engine::Vec2 position() const override;
    using Korvel::physicalize;
    // Dynamic body, rotation allowed, velocity (speed, 0); y = the given y, or 100 px plus half the
    // contact height for 0; the flyer floats (gravity 0) at 720 minus half its height.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    void update(float dt) override;
    // Keeps the layer's ground body, places the element and puts the armature at its feet.
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* ref) override;
    engine::Node* node() override { return m_node; }

    int state() const { return m_state; }
    int getAnimalState() const { return m_state; }
    bool isRiddenByPlayer() const { return m_state == Ridden; }
    int getKind() const { return m_kind; }
    bool isStartMount() const { return m_isStartMount; }
    bool isJumping() const { return m_isJumping; }
    // Whether the current role (blackboard) may ride this kind.
    bool checkCanRide() const;
    // The riding armature's name (art name + "_" + the role word) and the hero's face art.
    std::string getRideStr() const;
    std::string getHeadStr() const;
    // The hero drawn on this mount; null when the role may not ride it.
    ArmaturePlayer* getRideArmature() const { return m_rideArmature; }

    // Calls from the hero.
    void beenRidden(b2Body* riderBody);
    void beenRelease();
    void RideRun();
    void trampled();
    void beenPushedByPlayer();
    // The armature's upper-left corner in world coordinates.
    engine::Vec2 leftTopPointInWorld() const;
    // The hero's body is about to go: forget it (the mount keeps no body until released).
    void riderGone();

    void trip();
    void jumpBegin(int barrierType);
    void downBegin();
    void frontImpulse();
    // Only the runway still collides.
    void collideFilter();

    // Contact handlers (called by the contact listener).
    void onCollideWith(Player* player);
    void onCollideWith(RidableAnimal* other);
    void onCollideWith(Barrier* barrier);
    void onCollideWith(Villager* villager);
    void onCollideWith(Pet* pet);
    void onCollideWith(Runway* runway);
    void onCollideWith(RunwayElementsLayer* runway);

    // For the run world and tests.
    b2Fixture* getFixture() const { return m_fixture; }
    b2Fixture* getRiderFixture() const { return m_riderFixture; }
    b2Body* getRiderBody() const { return m_riderBody; }
    b2Joint* getPin() const { return m_pin; }
    bool isBodyTaken() const { return m_isBodyTaken; }
    Player* getPlayer() const { return m_player.get(); }
    const Timer& getTimer() const { return m_timer; }

private:
    // The body swaps of riding and release, outside the physics step.
    void handleEvent();
    // The hero whose body this mount rides on still has it.
    bool riderAlive() const;
    void playVoice() const;
    // Runs `change` after the step when the world is stepping, else now.
    void afterStep(std::function<void()> change);
    // Rewrites the own fixture's filter (after the step when needed).
    void setMask(uint16_t clearBits, uint16_t setBits);
    void setCategory(uint16_t category, uint16_t clearBits, uint16_t setBits);
    void pinToGround();
    void onOutTimer(Timer* timer);

    int m_kind = PIG;
    bool m_isBodyTaken = false;
    bool m_isReleasedBodyMade = false;
    bool m_isJumping = false;
    bool m_isStartMount = false;
    bool m_isFrontPushPending = true;

    engine::Node* m_node = nullptr;  // retained
    int m_state = Free;
    Timer m_timer;

    b2World* m_world = nullptr;
    b2Fixture* m_fixture = nullptr;       // the own body's box
    b2Fixture* m_riderFixture = nullptr;  // on the rider's body while ridden
    b2Body* m_riderBody = nullptr;
    b2Body* m_groundBody = nullptr;
    b2Joint* m_pin = nullptr;
    engine::WeakRef<Player> m_player;  // the hero met last

    DustEffects* m_dust = nullptr;
    ArmaturePlayer* m_rideArmature = nullptr;  // retained

    std::string m_artName;
    std::string m_idleMovement;
    std::string m_readyMovement;
    std::string m_hangMovement;
    std::string m_knockMovement;
};
