#pragma once
// A power-up floating over the runway. Touching it plays its pick-up effects and does the prop's
// own part of the effect; the hero's part is Player::onCollideWith(Prop*).
#include <string>

#include "actors/PickableItem.h"
#include "actors/Timer.h"

class Player;

namespace engine {
class Animation;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine

class Prop : public PickableItem {
public:
    enum PropStype {
        PROP_NONE = 0,
        PROP_MAGNET = 1,
        PROP_BONE = 2,
        PROP_SHIELD = 3,
        PROP_CDTIME = 4,
        PROP_HEART = 5,
        PROP_GOLDDOUBLE = 6,
        PROP_PETFRAGMENT = 7,
        PROP_GLIDE = 8,
        PROP_DASH = 9,
        PROP_TELEPORTATION = 10,
        PROP_DEVIL = 11,
        PROP_EGG = 12,
    };

    explicit Prop(const std::string& name);
    ~Prop() override;

    std::string className() const override { return "Prop"; }
    ElementKind elementKind() const override { return ElementKind::Prop; }
    void update(float dt) override;
    using PickableItem::physicalize;
    b2Body* physicalize(b2World& world, const engine::Vec2& position) override;

    virtual void onCollideWith(Player* player);
    // Two taken props of the same type touching: the other one plays its delete animation.
    virtual void onCollideWith1(Prop* other);
    virtual void onCollideWith2(Prop* other);
    virtual int getPropType() const { return m_propType; }
    virtual void setPropType(int type) { m_propType = type; }
    engine::Node* node() override;

    void playDeleteAnimation();
    void showPropDiffuse();
    void hidePropDiffuse();
    void setPropFloat() {}

    bool getStateProp() const { return m_stateProp; }
    bool getPropToProp() const { return m_propToProp; }
    bool isFalling() const { return m_falling; }
    int getEggId() const { return m_eggId; }
    const std::string& getArtName() const { return m_artName; }
    const std::string& getPictureName() const { return m_pictureName; }
    engine::Sprite* getSprite() const { return m_sprite; }
    Player* getPlayer() const { return m_player; }

private:
    void buildSprite();
    void updateFalling();

    engine::Node* m_node = nullptr;                // retained
    engine::Sprite* m_sprite = nullptr;            // child of the display node
    engine::ParticleSystem* m_particle = nullptr;  // retained
    Player* m_player = nullptr;
    bool m_stateProp = true;
    bool m_propToProp = false;
    bool m_falling = false;
    Timer m_timer1;
    Timer m_timer2;
    b2World* m_world = nullptr;
    int m_eggId = 0;
    engine::Sprite* m_loopSprite = nullptr;   // child of the display node
    engine::Sprite* m_burstSprite = nullptr;  // child of the display node
    engine::Animation* m_burstAnimation = nullptr;  // retained

    int m_propType = PROP_NONE;
    std::string m_name;
    std::string m_artName;
    std::string m_pictureName;
};
