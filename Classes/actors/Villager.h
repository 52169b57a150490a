#pragma once
// A person running along the runway: an old woman, a boy, a girl, a man, an old man or a small
// girl. A villager runs at its spawn speed, jumps the standing barriers ahead of it and is knocked
// over by the hero, the pets, the mounts, barriers, thrown skills and other knocked villagers; a
// knocked-down villager is hinged to the ground and ends lying there. Two villagers that part
// taunt each other; in the water stage they swim; during the catch-pet event they may cry for help.
//
// The run mode builds it from the kind name of a VillagerInfo and places it with
// beginAt(layer, position, speed). Contact handlers run inside the physics step: they change
// impulses, flags and animations only; the ground hinge is made in the next update.
#include <string>

#include <box2d/box2d.h>

#include "actors/Korvel.h"
#include "actors/Timer.h"
#include "actors/VillagerData.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine

class ArmaturePlayer;
class AttackSkill;
class Barrier;
class DustEffects;
class FollowPet;
class Pet;
class Player;
class RidableAnimal;
class Runway;
class RunwayElementsLayer;
class VillagerAnimationData;

class Villager : public Korvel {
public:
    // 3 is never used.
    enum VillagerState {
        Run = 0,
        Jump = 1,
        KnockedDown = 2,
        Dead = 4,
    };

    // Jump lifts in metres: the short fence, anything else.
    static constexpr float LOW_JUMP_HEIGHT = 5.0f;
    static constexpr float HIGH_JUMP_HEIGHT = 7.0f;
    // A standing barrier closer than this ahead (pixels) is jumped.
    static constexpr float JUMP_DISTANCE = 120.0f;
    // How long the cry for help stays up, seconds.
    static constexpr float EMOTION_SECONDS = 2.0f;
    // Tint of a villager lying on the ground.
    static constexpr unsigned char KNOCKED_TINT_R = 176;
    static constexpr unsigned char KNOCKED_TINT_G = 230;
    static constexpr unsigned char KNOCKED_TINT_B = 229;

    // A villager of a kind name ("oldWoman", "boy", "girl", "man", "oldMan", "girlChild"); an
    // unknown kind repeats the catalogue's previous lookup.
    explicit Villager(const std::string& kind);
    ~Villager() override;

    std::string className() const override { return "Villager"; }
    ElementKind elementKind() const override { return ElementKind::Villager; }
    using Korvel::physicalize;
    void update(float dt) override;
    // Remembers the ground body, places the element with that speed, stands the armature on the
    // body and applies the land or water play mode.
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* sender) override;
    // A dynamic body turning freely, starting at (speed, 0); on land 10 m plus half the contact
    // height up, in water at the given height. One box of the contact size, friction 0.2.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    virtual int getVillagerState() const { return m_state; }
    virtual void setVillagerState(int state) { m_state = state; }
    engine::Node* node() override;

    // Land: gravity 1 and the box upright; water: gravity 0 and the box on its side.
    void changePlayMode();
    // Only while running: a jump of 5 m over the short fence (type 0), 7 m over anything else.
    void jump(int barrierType);
    // The knock-over: sounds, knocked down, knock-out movement.
    void hurt();
    // The knock-over plus a throw forward.
    void beenPushedByPlayer();
    // The cry for help during the catch-pet event: at even odds, once per villager, not when dead.
    void addEmotion();
    // Height y lies below the villager's centre.
    bool isPlayerBackCollide(float y) const;
    bool isKnockedOrDead() const { return m_state == KnockedDown || m_state == Dead; }

    // Contact handlers (called by the contact listener).
    void onCollideWith(Player* player);
    void onCollideWith(Pet* pet);
    void onCollideWith(RidableAnimal* animal);
    void onCollideWith(Barrier* barrier);
    void onCollideWith(Villager* villager);
    void onCollideWith(AttackSkill* skill);
    void onCollideWith(FollowPet* pet);
    void onCollideWith(Runway* runway);
    void onCollideWith(RunwayElementsLayer* runway);
    void onCollideEnd(Villager* villager);

    // Readers for the run, the HUD and tests.
    int getType() const { return m_buildInfo.m_type; }
    const VillagerData::BuildInfo& getBuildInfo() const { return m_buildInfo; }
    bool isEmotionShown() const { return m_isEmotionShown; }
    bool isInWater() const { return m_isInWater; }
    bool isPinned() const { return m_isPinned; }
    b2Fixture* getFixture() const { return m_fixture; }
    b2RevoluteJoint* getJoint() const { return m_joint; }
    DustEffects* getDust() const { return m_dust; }
    const std::string& getOvertakeMovement() const { return m_overtakeMovement; }
    const std::string& getBeOvertakenMovement() const { return m_beOvertakenMovement; }

private:
    void runAgain();
    void pinToGround();
    void removeEmotion();
    void scheduleRunChange();
    // Reshapes the box (width x height pixels) in place, so it is safe inside the step.
    void setBox(float width, float height);

    bool m_isEmotionShown = false;
    int m_state = Run;
    engine::Node* m_node = nullptr;  // retained; dust, shadow and armature live under it
    b2Fixture* m_fixture = nullptr;
    bool m_runChangePending = true;
    bool m_isInWater = false;
    bool m_isPinned = false;
    VillagerData::BuildInfo m_buildInfo;
    VillagerAnimationData* m_animationData = nullptr;  // retained
    DustEffects* m_dust = nullptr;                      // owned
    b2Body* m_groundBody = nullptr;

    b2World* m_world = nullptr;
    b2RevoluteJoint* m_joint = nullptr;
    bool m_hasCried = false;  // the cry for help comes once per villager
    Timer m_emotionTimer;
    Timer m_runChangeTimer;
    engine::Sprite* m_helpBubble = nullptr;     // child of the armature while shown
    ArmaturePlayer* m_emotionArmature = nullptr;  // child of the armature while shown
    std::string m_overtakeMovement;
    std::string m_beOvertakenMovement;
};
