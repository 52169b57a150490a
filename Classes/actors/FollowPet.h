#pragma once
// The player's current pet shown small, running behind the hero for the whole run. It keeps pace
// with the hero and stands once it has caught up (within 150 px), follows the hero's pet during
// the pet skill and the catch-pet event, and stops when the hero dies. The devil prop makes it
// dash ahead at three times the hero's speed, knocking over barriers and villagers on its way
// (the contact listener lets only a knocking companion do that), until it is 1100 px ahead; it
// then turns round and waits for the hero to pass it.
//
// The run mode builds it from a PetInfo (the shared pet record's art name), places it with
// beginAt and keeps a pointer that it clears when the host layer frees it.
#include <string>

#include <box2d/box2d.h>

#include "actors/Korvel.h"
#include "engine/base/Types.h"
#include "run/PetInfo.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class PetAnimationData;
class Player;
class RunwayElementsLayer;

class FollowPet : public Korvel {
public:
    // Distances along x, pixels.
    static constexpr float STAND_DISTANCE = 150.0f;      // the hero at most this far ahead: stand
    static constexpr float DASH_TURN_DISTANCE = 1100.0f;  // the dash ends this far ahead of the hero
    static constexpr float DEAD_STOP_DISTANCE = -200.0f;  // a dead hero this close: stop at once
    static constexpr float DASH_FACTOR = 3.0f;
    // Creep towards a dead hero still ahead: wanted speed in px/s and the velocity set in m/s.
    static constexpr float DEAD_CREEP_SPEED = 20.0f;
    // Every kind answers contacts with the same box.
    static constexpr float CONTACT_WIDTH = 350.0f;
    static constexpr float CONTACT_HEIGHT = 250.0f;

    explicit FollowPet(const PetInfo& info);
    ~FollowPet() override;

    std::string className() const override { return "FollowPet"; }
    ElementKind elementKind() const override { return ElementKind::FollowPet; }
    using Korvel::physicalize;
    void update(float dt) override;
    // The base's placement; then the first "Player" on the layer becomes the hero it follows.
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* sender) override;
    // A sensor box of the contact size on a dynamic bullet body without gravity; a y of 0 puts
    // it at half the contact height plus 80 px.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    engine::Node* node() override;

    // The devil prop: face forward at base scale, run, and dash with knocking on.
    void doDevilSkill();
    void endDevelSkill() {}
    void setVisble(bool visible);
    // Sets the current speed scale only.
    void setVelScale(float scale) { Korvel::setVelScale(scale, false); }
    engine::Vec2 getPositon() const { return position(); }

    int getPetKindId() const { return m_petKindId; }
    bool isDashing() const { return m_isDashing; }
    // Read by the contact listener: only a knocking companion knocks things over.
    bool isKnocking() const { return m_isKnocking; }
    bool isWaiting() const { return m_isWaiting; }
    bool isStoppedAfterDeath() const { return m_isStoppedAfterDeath; }
    float getBaseScale() const { return m_baseScale; }
    Player* getPlayer() const { return m_player; }
    b2Fixture* getFixture() const { return m_fixture; }
    const std::string& getIdleMovement() const { return m_idleMovement; }
    const std::string& getRunMovement() const { return m_runMovement; }
    // The movement the armature was last asked to play (empty before the first).
    const std::string& getPlayingMovement() const { return m_playing; }

    // The armature's scale and height offset for a pet kind id (10086-10095).
    static float scaleForKind(int kindId);
    static float armatureOffsetForKind(int kindId);

private:
    // Plays `name` unless it is already the one playing; an empty name plays nothing.
    void playMovement(const std::string& name);
    void faceForward(bool forward);
    void followHero(float d);
    // The current speed of the pet carrying the hero, or the hero's own without one.
    float heroPetSpeed() const;

    int m_petKindId = 0;
    bool m_isDashing = false;
    bool m_isKnocking = false;
    engine::Node* m_node = nullptr;  // retained
    b2World* m_world = nullptr;
    b2Fixture* m_fixture = nullptr;
    Player* m_player = nullptr;  // the layer owns it; dropped when the layer frees it
    bool m_isWaiting = true;
    float m_baseScale = 0.6f;
    bool m_isStoppedAfterDeath = false;
    PetAnimationData* m_animationData = nullptr;  // retained

    std::string m_idleMovement;
    std::string m_runMovement;
    std::string m_playing;
};
