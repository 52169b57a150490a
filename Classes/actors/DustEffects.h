#pragma once
// The ground effects of one running actor: a shadow that shrinks as it rises, a looping dust puff
// behind it, a front puff at top speed and a landing puff. The actor owns it, adds the sprites it
// wants to its own display node and calls it each frame and on landing.
namespace engine {
class Action;
class Node;
class Sprite;
}  // namespace engine

class Korvel;

class DustEffects {
public:
    enum actionType { RUN_DUST = 0, LANDING_DUST = 1 };

    explicit DustEffects(Korvel* actor);
    ~DustEffects();
    DustEffects(const DustEffects&) = delete;
    DustEffects& operator=(const DustEffects&) = delete;

    // Running dust for the animation speed (2.0, 2.25, 2.5); from 2.5 the front puff joins and
    // stays on.
    void setActionContent(float speed);
    void playAction(int type);
    void stopAllAction();
    void updateDust();
    void updateShadows();

    void setShadowsBaseScale(float scale) { m_shadowBaseScale = scale; }
    void setShadowsOffsetX(float x) { m_shadowOffsetX = x; }
    void setShadowsOffsetY(float y) { m_shadowOffsetY = y; }
    void setDustOffsetY(float y) { m_dustOffsetY = y; }

    engine::Sprite* getLandingSprite() const { return m_landingSprite; }
    engine::Sprite* getRunDustSprite() const { return m_runDustSprite; }
    engine::Sprite* getFrontSprite() const { return m_frontSprite; }
    engine::Sprite* getShadowSprite() const { return m_shadowSprite; }
    bool isFrontEnabled() const { return m_frontEnabled; }

private:
    engine::Action* m_landingAction = nullptr;  // retained
    engine::Action* m_runAction = nullptr;      // retained
    engine::Action* m_frontAction = nullptr;    // retained
    engine::Action* m_fadeIn = nullptr;         // retained
    engine::Sprite* m_landingSprite = nullptr;  // retained
    engine::Sprite* m_runDustSprite = nullptr;  // retained
    engine::Sprite* m_frontSprite = nullptr;    // retained
    engine::Sprite* m_shadowSprite = nullptr;   // retained
    bool m_frontEnabled = false;
    Korvel* m_actor = nullptr;
    engine::Node* m_spare = nullptr;
    float m_shadowBaseScale = 0.9f;
    float m_shadowOffsetX = 0.0f;
    float m_shadowOffsetY = 0.0f;
    float m_dustOffsetY = 0.0f;
};
