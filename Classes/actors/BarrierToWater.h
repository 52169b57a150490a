#pragma once
// A fish or a jellyfish in the water stretch of a run: a swimming actor that drifts at its spawn
// speed with gravity off. When the hero touches a fish, the fish dies and sinks slowly; a touched
// jellyfish is pushed on and drifts up or down. Each touch counts on the blackboard's fish-hit
// counter; the hero's own side (the hurt) is in Player.
#include <box2d/box2d.h>

#include <string>

#include "actors/Korvel.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Player;

class BarrierToWater : public Korvel {
public:
    enum Type { Fish = 0, Jellyfish = 1 };

    // Contact sizes, pixels.
    static constexpr float FISH_WIDTH = 90.0f;
    static constexpr float FISH_HEIGHT = 40.0f;
    static constexpr float JELLYFISH_WIDTH = 105.0f;
    static constexpr float JELLYFISH_HEIGHT = 70.0f;
    // Seconds a jellyfish frame shows.
    static constexpr float JELLYFISH_FRAME_SECONDS = 1.0f / 12.0f;

    // 0 a fish, any other type a jellyfish.
    explicit BarrierToWater(int type);
    ~BarrierToWater() override;

    std::string className() const override { return "BarrierToWater"; }
    ElementKind elementKind() const override { return ElementKind::BarrierToWater; }
    void update(float dt) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* sender) override;
    using Korvel::physicalize;
    // A dynamic body moving at (speed, 0), free to turn, with one sensor box of the contact size
    // and gravity off.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    engine::Node* node() override { return m_node; }

    bool getIsDeath() const { return m_isDeath; }
    void setIsDeath(bool dead) { m_isDeath = dead; }
    int getType() const { return m_type; }
    engine::Sprite* getJellyfishSprite() const { return m_jellyfish; }
    // The knock-out movement this fish plays when touched.
    const std::string& getKnockOutMovement() const { return m_knockOut; }

    // The hero touched it (the contact listener calls it only while it is alive).
    void onCollideWith(Player* hero);

private:
    bool m_isDeath = false;
    engine::Node* m_node = nullptr;  // retained
    b2Fixture* m_fixture = nullptr;
    int m_type;
    engine::Sprite* m_jellyfish = nullptr;  // a child of m_node
    std::string m_knockOut;
    // The sunk fish has been put out of sight; it no longer follows its body.
    bool m_isOutOfSight = false;
};
