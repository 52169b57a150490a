#pragma once
// A pet of the catalogue as an actor on the runway. In the pet skill the run spawns the current
// pet beside the hero and the hero rides it; in the catch-pet event catchable pets run on the
// runway and the one the hero reaches carries him through the tap mini-game. While ridden the
// pet has no body of its own: it adds a hero-category fixture to the hero's body, and the hero is
// drawn by the pet's riding armature (the hero on the pet). Released, it gets a body again and
// races off at 120 m/s until the host layer drops it.
//
// The run mode builds it from a PetInfo, sets its catchable flag and places it; the hero binds
// and releases it. Its movement ends call back into the hero (ridePetOK, LossPetOK, LossPet).
#include <string>

#include <box2d/box2d.h>

#include "actors/Korvel.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "run/PetInfo.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class PetAnimationData;
class Player;

class Pet : public Korvel {
public:
    enum PetState {
        Free = 10000,
        Ridden = 10001,
        Released = 10002,
        CatchReleased = 10003,
        Catchable = 10004,
    };
    // Pet kind ids.
    static constexpr int TIGER = 10086;
    static constexpr int LONG = 10087;
    static constexpr int APE = 10088;
    static constexpr int TORTOISE = 10089;
    static constexpr int MAONIU = 10090;
    static constexpr int PIAOCHONG = 10091;
    static constexpr int DUJIAOSHOU = 10092;
    static constexpr int GUANGYISHI = 10093;
    static constexpr int SHUANGTOULONG = 10094;
    static constexpr int XUNMENGLONG = 10095;
    // A released pet races off at this speed, px/s.
    static constexpr float RELEASE_SPEED = 3840.0f;

    explicit Pet(const PetInfo& info);
    // A catchable pet posts "PET_CATCH_DESTROY"; a bound hero forgets it; a fixture on the hero's
    // body goes with it (the body stays the hero's).
    ~Pet() override;

    std::string className() const override { return "Pet"; }
    ElementKind elementKind() const override { return ElementKind::Pet; }
    using Korvel::beginAt;
    using Korvel::physicalize;
    // A catchable long starts at height 150, a catchable shuangtoulong at 200.
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) override;
    void update(float dt) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* sender) override;
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    engine::Node* node() override;

    void setIsCatchPet(bool catchable);
    bool isCatchPet() const { return m_isCatchPet; }
    void changeToCatchPet() { m_state = Catchable; }
    int getState() const { return m_state; }
    int getPetKindId() const { return m_petKindId; }
    int getType() const { return m_type; }
    bool isBodyTaken() const { return m_isBodyTaken; }
    Player* getPlayer() const { return m_player.get(); }
    b2Fixture* getFixture() const { return m_fixture; }

    // Called by the hero.
    void bindPlayer(Player* hero);
    void bindRelease();
    // The hero is being freed: forget him (and his body, which goes with him).
    void playerGone(Player* hero);
    void playRide(const std::string& name);
    void rideRun(const std::string& name);
    void lossPet(const std::string& name);
    void petZhengzha(const std::string& name);
    void playPetTexiao(const std::string& name, bool keep);
    void setVisble(bool visible);
    // Sets the current speed scale only.
    void setVelScale(float scale) { Korvel::setVelScale(scale, false); }
    engine::Vec2 getPositon() const { return position(); }
    // The hero's face art while riding, and the riding armature's name.
    std::string getCUrrentHeadStr() const;
    std::string getRideStr() const;

    // Movement names last set while ridden (prefix included).
    const std::string& getLossMovement() const { return m_lossMovement; }
    const std::string& getRideMovement() const { return m_rideMovement; }
    const std::string& getRideRunMovement() const { return m_rideRunMovement; }
    ArmaturePlayer* getRideArmature() const { return m_rideArmature; }
    ArmaturePlayer* getEffectArmature() const { return m_effectArmature; }
    const engine::Vec2& getEffectOffset() const { return m_effectOffset; }
    // The armature's offset from the pet's position by kind and state.
    engine::Vec2 armatureOffset() const;

private:
    void changeTexiaoPosition();
    void handleEvent();
    void takeHeroBody();
    // Takes our fixture off the hero's body; with `rebuild` we get a body of our own again.
    void giveBackHeroBody(bool rebuild);
    void bindCatchPetRelease();
    // A new dynamic body at `from`'s place and angle with a box of the contact size.
    b2Body* makeOwnBody(const b2Body* from, float lift);
    // Our box of the contact size, friction 0.2, density 1, on `body`; kept as our fixture.
    void addOwnBox(b2Body* body);
    // Plays `name` on `armature`; a movement it lacks ends at once (next frame), so the flow that
    // waits for its end goes on without the picture.
    void playOrEnd(ArmaturePlayer* armature, const std::string& name, int priority);
    void onMovementEnd(const std::string& movement);

    int m_petKindId = 0;
    bool m_isCatchPet = false;
    engine::Node* m_node = nullptr;  // retained
    b2World* m_world = nullptr;
    b2Fixture* m_fixture = nullptr;
    engine::WeakRef<Player> m_player;  // not owned; either may go first
    int m_state = Free;
    bool m_isBodyTaken = false;
    int m_type = 0;
    ArmaturePlayer* m_effectArmature = nullptr;  // retained; none for the tiger
    engine::Vec2 m_effectOffset;
    std::string m_lossMovement;
    std::string m_rideMovement;
    std::string m_rideRunMovement;
    std::string m_struggleMovement;
    PetAnimationData* m_animationData = nullptr;  // retained
    ArmaturePlayer* m_rideArmature = nullptr;     // retained; none for the tiger
};
