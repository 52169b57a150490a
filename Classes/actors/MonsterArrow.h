#pragma once
// What a sky monster shoots at the hero: a sensor that flies straight at its target and, in the
// sky phase, costs the hero sky health on contact (the hero's side is his).
#include <string>

#include <box2d/box2d.h>

#include "actors/PickableItem.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Player;

class MonsterArrow : public PickableItem {
public:
    MonsterArrow();
    ~MonsterArrow() override;

    std::string className() const override { return "MonsterArrow"; }
    ElementKind elementKind() const override { return ElementKind::MonsterArrow; }
    using PickableItem::beginAt;
    using PickableItem::physicalize;
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& from, const engine::Vec2& target);
    b2Body* physicalize(b2World& world, const engine::Vec2& position) override;
    void update(float dt) override;
    engine::Node* node() override;
    void onCollideWith(Player* hero);

    bool isSpent() const { return m_isSpent; }
    float getAngle() const { return m_angle; }
    engine::Sprite* getSprite() const { return m_sprite; }

private:
    bool m_isSpent = false;
    engine::Node* m_node = nullptr;  // retained
    engine::Sprite* m_sprite = nullptr;
    float m_angle = 0.0f;  // radians
    b2Vec2 m_launch;       // m/s, given to the body as it is built
};
