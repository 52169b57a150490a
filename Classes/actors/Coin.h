#pragma once
// A gold pickup: a small coin worth 1 or a big spinning coin worth 10, on a sensor body that
// never moves.
#include <string>

#include "actors/PickableItem.h"

class Player;

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine

class Coin : public PickableItem {
public:
    explicit Coin(const std::string& kind);
    ~Coin() override;

    std::string className() const override { return "Coin"; }
    ElementKind elementKind() const override { return ElementKind::Coin; }
    void update(float dt) override {}
    using PickableItem::physicalize;
    b2Body* physicalize(b2World& world, const engine::Vec2& position) override;
    engine::Node* node() override;
    // Taken by the hero: marked taken, hidden, removed next frame.
    virtual void onCollideWith(Player* player);

    void playDeleteAnimation();
    // Gold double: a 1-value coin ahead of the hero shows the double-coin art; `sender` unused.
    void turnDoubleCoin(engine::Ref* sender);

    int getPlusNum() const { return m_plusNum; }
    bool isTaken() const { return m_taken; }
    engine::Sprite* getSprite() const { return m_sprite; }

    bool m_taken = false;

private:
    engine::Node* m_node = nullptr;      // retained
    engine::Sprite* m_sprite = nullptr;  // child of the display node
    engine::Ref* m_extra = nullptr;      // released when set
    int m_plusNum = 1;
};
