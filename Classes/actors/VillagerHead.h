#pragma once
// The flying village chief. The run sends him in ahead of the hero; he flies high above the
// runway, a little faster than a hero who is far behind and a little slower than one close by, so
// the hero slowly closes in. A hero who touches him (outside the pet skill and the dash) grabs him
// and is carried up; the chief then leaves the runway. While he is on the runway the blackboard's
// village-chief-present flag is on.
#include <string>

#include <box2d/box2d.h>

#include "actors/Korvel.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class Player;
class RidableAnimal;

class VillagerHead : public Korvel {
public:
    static constexpr float FLY_HEIGHT = 600.0f;
    // He closes in on a point this far ahead of the hero's x. The 300 of the rule's 300 + 9.5 is
    // the hero's start x, which the rule's distance leaves out; counted from the hero's own x the
    // chief would stay 160 px clear of the hero's box and could never be grabbed.
    static constexpr float LEAD = 9.5f;

    explicit VillagerHead(int variant);
    ~VillagerHead() override;

    std::string className() const override { return "VillagerHead"; }
    ElementKind elementKind() const override { return ElementKind::VillagerHead; }
    using Korvel::beginAt;
    using Korvel::physicalize;
    // Placed at (x, 0) with the hero's speed less 10, without gravity; the first "Player" on the
    // layer becomes his hero.
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position);
    void update(float dt) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* sender) override;
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    engine::Node* node() override;

    void onCollideWith(Player* hero);
    void onCollideWith(RidableAnimal* animal);
    int getVariant() const { return m_variant; }
    Player* getPlayer() const { return m_player; }

private:
    engine::Node* m_node = nullptr;  // retained
    b2Fixture* m_fixture = nullptr;
    Player* m_player = nullptr;  // not owned
    float m_startSpeed = 0.0f;
    int m_variant = 0;
};
