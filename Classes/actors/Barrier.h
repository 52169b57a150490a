#pragma once
// An obstacle standing on the runway on a hinge: fences, animal groups, thorn bushes, spikes,
// hanging stones, a mushroom, a stone block and a boulder. It does not move by itself and is
// knocked over once by whatever runs into it; an animal barrier then releases its animals as
// mounts that fly off in an arc.
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "actors/BarrierData.h"
#include "actors/Timer.h"
#include "engine/base/Types.h"
#include "run/RunwayElementsLayer.h"

class ArmaturePlayer;
class AttackSkill;
class BarrierInfo;
class FollowPet;
class Pet;
class Player;
class RidableAnimal;
class Villager;

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine

class Barrier : public RunwayElementsLayer::Element {
public:
    explicit Barrier(const BarrierInfo& info);
    // Releases the display and the armature and destroys the hinge (after the step when the
    // world is stepping).
    ~Barrier() override;

    std::string className() const override { return "Barrier"; }
    ElementKind elementKind() const override { return ElementKind::Barrier; }
    engine::Vec2 position() const override;
    b2Body* physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) override;
    void onRemove() override;
    void update(float dt) override;
    // Places the element with zero velocity and the display at (x, contact height / 2), z -1.
    virtual void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position);
    engine::Node* node() override;

    // Hinges the barrier to the ground body: fences may turn +-90 degrees, the rest stay upright.
    // Without a body (not placed yet, or built after the step) the hinge follows the body.
    void bindToRunway(b2World* world, b2Body* groundBody);
    // The knock-over; `hitter` may be null (the hanging stones bombed by the run).
    void hurt(Physicalize* hitter);

    void onCollideWith(Player* player);
    void onCollideWith(Villager* villager);
    void onCollideWith(RidableAnimal* animal);
    void onCollideWith(Pet* pet);
    void onCollideWith(FollowPet* pet);
    void onCollideWith(Barrier* barrier);
    // The thrown skills arrive with the projectiles; hurtBySkill carries their rule.
    void onCollideWith(AttackSkill* skill);
    // "SKILL_ARROW" knocks over only types 1, 8, 11 and 19; any other skill every type.
    void hurtBySkill(const std::string& skillName, Physicalize* skill);

    bool hasFallen() const { return m_fallen == 1; }
    // The contact height.
    float tall() const { return m_contactSize.height; }
    // Height `y` lies below the barrier's centre.
    bool isPlayerBackCollide(float y) const;
    void changeAcitonStr(const std::string& name);
    // The mount kind an animal barrier releases ("pig", "qiuyu", "caonima"), empty otherwise.
    std::string getCurrentAnimalType() const;

    int getType() const { return m_type; }
    int getBarrierType() const { return m_type; }
    int getVariant() const { return m_variant; }
    const engine::Size& getContactSize() const { return m_contactSize; }
    const std::string& getArtName() const { return m_artName; }
    ArmaturePlayer* getArmature() const { return m_armature; }
    const std::string& getIdleMovement() const { return m_idleMovement; }
    const std::string& getKnockMovement() const { return m_knockMovement; }
    b2RevoluteJoint* getJoint() const { return m_joint; }
    b2Fixture* getTopFixture() const { return m_topFixture; }
    bool isFlyPending() const { return m_flyPending; }
    // Animals released so far (types 2 and 3).
    int getReleasedAnimals() const { return m_releasedAnimals; }

    // Where the animals of a knocked-over animal barrier start and the impulse each gets, for a
    // barrier at `p`: four for type 2; 1, 3 or 5 for type 3 by variant; none otherwise.
    struct FlyOut {
        engine::Vec2 place;
        engine::Vec2 impulse;
    };
    static std::vector<FlyOut> flyOutPlan(int type, int variant, const engine::Vec2& p);

private:
    void buildDisplay();
    void playCallBack(engine::Ref* ref);
    void releaseAnimals(Timer* timer);
    void makeJointFor(b2Body* body);
    void playKnock();

    engine::Size m_contactSize;
    int m_fallen = 0;
    engine::Node* m_node = nullptr;  // retained
    b2World* m_world = nullptr;
    b2Fixture* m_topFixture = nullptr;
    b2RevoluteJoint* m_joint = nullptr;
    b2Body* m_groundBody = nullptr;
    bool m_wantJoint = false;
    engine::Sprite* m_shadow = nullptr;  // child of the display node
    bool m_flyPending = false;
    int m_variant = 0;
    ArmaturePlayer* m_armature = nullptr;  // retained
    RunwayElementsLayer* m_host = nullptr;
    Timer m_flyTimer;
    std::string m_artName;
    engine::Size m_catalogueSize;
    int m_type = BarrierData::TYPE_UNKNOWN;

    std::string m_idleMovement;
    std::string m_knockMovement;
    float m_flyDelay = 0.0f;
    int m_releasedAnimals = 0;
};
