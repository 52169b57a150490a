#pragma once
#include "engine/nodes/Scene.h"

namespace engine {

class ColorLayer;

// Fades the running scene out to a colour and the new scene in over `duration` seconds.
// Both scenes run (and update) during the fade; at its end the outgoing scene exits and the
// incoming one becomes the director's running scene.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    ~TransitionFade() override;

    bool isTransition() const override { return true; }
    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }

    // The director hands over the scene being replaced before the fade starts.
    void setOutScene(Scene* scene);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    // Ends the fade now: the outgoing scene exits, the incoming one is handed to the director.
    void finish();
    bool isFinished() const { return m_finished; }

private:
    TransitionFade() = default;
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    Scene* m_inScene = nullptr;
    Scene* m_outScene = nullptr;
    ColorLayer* m_cover = nullptr;
    float m_duration = 0.5f;
    float m_elapsed = 0.0f;
    bool m_finished = false;
};

}  // namespace engine
