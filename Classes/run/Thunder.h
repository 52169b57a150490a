#pragma once
// The lightning of the sky fight and of a revive. The HUD owns one and adds its two sprites to
// itself; each strike darkens the world for a moment through the hero's colour overlay.
#include "engine/base/Types.h"

namespace engine {
class Animation;
class Node;
class Sprite;
}  // namespace engine

class RushRunScene;

class Thunder {
public:
    Thunder();
    ~Thunder();
    Thunder(const Thunder&) = delete;
    Thunder& operator=(const Thunder&) = delete;

    bool init();
    void addPlayer(RushRunScene* scene) { m_scene = scene; }
    // Both sprites under `parent` (the HUD).
    void addTo(engine::Node* parent);
    // The monster strike at `target`, a flash on the target 0.4 s later.
    void show(const engine::Vec2& target);
    // The revive strike: no sound, no flash.
    void showReviveThunder(const engine::Vec2& target);
    void hide();
    void hideReviveThunder();
    void addMonsterThunder(const engine::Vec2& target);

    engine::Sprite* getStrike() const { return m_strike; }
    engine::Sprite* getReviveStrike() const { return m_reviveStrike; }

private:
    void initSpriteAniamtion();
    void initReviveAnimation();
    void strike(engine::Sprite* sprite, engine::Animation* animation, const engine::Vec2& origin, float q, float r,
                float fade, bool revive, const engine::Vec2& target);
    void overlay(bool show, float fade);

    engine::Sprite* m_strike = nullptr;             // retained
    engine::Animation* m_strikeAnimation = nullptr;  // retained
    engine::Sprite* m_reviveStrike = nullptr;       // retained
    engine::Animation* m_reviveAnimation = nullptr;  // retained
    RushRunScene* m_scene = nullptr;                 // not owned
};
