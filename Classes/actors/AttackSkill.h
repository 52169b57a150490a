#pragma once
// What the hero throws: an arrow, a bone or a flower. It flies forward, knocks over the villagers
// and barriers it meets (an arrow only the barriers it can break, and it is used up by the first
// one) and may turn a hit into two extra coins.
#include <string>

#include <box2d/box2d.h>

#include "actors/PickableItem.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Barrier;
class Player;
class RunwayElementsLayer;
class Villager;

class AttackSkill : public PickableItem {
public:
    // "SKILL_ARROW", "SKILL_BONE" or "SKILL_FLOWER".
    explicit AttackSkill(const std::string& name);
    ~AttackSkill() override;

    std::string className() const override { return "AttackSkill"; }
    ElementKind elementKind() const override { return ElementKind::AttackSkill; }
    using PickableItem::beginAt;
    using PickableItem::physicalize;
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, const engine::Vec2& direction);
    b2Body* physicalize(b2World& world, const engine::Vec2& position) override;
    void update(float dt) override;
    engine::Node* node() override;

    void onCollideWith(Player* hero) {}
    void onCollideWith(Villager* villager);
    void onCollideWith(Barrier* barrier);
    void onCollideWith(RunwayElementsLayer* runway);
    // 31 draws in 10000 add two coins to the run.
    void genGold();

    bool isSpent() const { return m_isSpent; }
    const std::string& getName() const { return m_name; }
    const b2Vec2& getLaunch() const { return m_launch; }
    float getGravityScale() const { return m_gravityScale; }

private:
    void setRoation(const engine::Vec2& v);

    bool m_isSpent = false;
    engine::Node* m_node = nullptr;  // retained
    engine::Sprite* m_sprite = nullptr;
    float m_angle = 0.0f;  // radians while turned along the flight, degrees while spinning
    std::string m_name;
    engine::Vec2 m_direction;
    b2Vec2 m_launch;  // m/s, given to the body as it is built
    float m_gravityScale = 0.0f;
};
