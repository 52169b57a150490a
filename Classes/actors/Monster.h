#pragma once
// A flying monster of the sky boss's waves. It flies on an eased path to a spot near the hero (in
// front or, at even odds, behind him), turns to face him and shoots MonsterArrows at a rate its
// level sets. A thunder tap kills it: the run asks each monster whether the tap lies in its hit
// box. It takes part in no contact.
#include <string>

#include <box2d/box2d.h>

#include "actors/Korvel.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class Player;

class Monster : public Korvel {
public:
    enum MonsterLevel { LEVEL_1 = 1, LEVEL_2 = 2, LEVEL_3 = 3 };
    enum State { FLYING = 0, SHOOTING = 2, DEAD = 3 };
    struct LevelInfo {
        float shotInterval;  // seconds
        float moveTime;      // seconds
        int level;
    };
    static LevelInfo getCurrentLevelInfo(int level);

    explicit Monster(int level);
    ~Monster() override;

    std::string className() const override { return "Monster"; }
    using Korvel::beginAt;
    using Korvel::physicalize;
    void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, Player* hero);
    void update(float dt) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* sender) override;
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float speed) override;
    engine::Node* node() override;

    // Whether a live monster's hit box holds `point`.
    bool hit(const engine::Vec2& point) const;
    void onDie();
    void onFly();
    void onAttack(const engine::Vec2& target);

    int getState() const { return m_state; }
    bool isArrived() const { return m_isArrived; }
    bool isBehind() const { return m_isBehind; }
    const LevelInfo& getLevelInfo() const { return m_info; }
    const engine::Vec2& getMoveTarget() const { return m_moveTarget; }

private:
    void move();
    void setRoation();
    engine::Vec2 heroCentre() const;

    engine::Node* m_node = nullptr;  // retained
    b2Fixture* m_fixture = nullptr;
    LevelInfo m_info;
    float m_frameCounter = 0.0f;
    int m_state = FLYING;
    Player* m_player = nullptr;  // not owned
    float m_lastHeroSpeed = 0.0f;
    float m_startHeroSpeed = 0.0f;
    bool m_isArrived = false;
    engine::Vec2 m_moveTarget;
    bool m_isBehind = false;
};
