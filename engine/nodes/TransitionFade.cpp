/*
 * Runs a fade as a scene that holds counted references to the outgoing scene, the incoming scene
 * and a coloured cover. update() adds up time until finish() hands the incoming scene to the
 * director, while visit() works out from the same elapsed time which scene to draw and how opaque
 * the cover is.
 */
#include "engine/nodes/TransitionFade.h"

#include <algorithm>

#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/render/Renderer.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!scene || !Scene::init()) return false;
    m_duration = std::max(duration, 0.0f);
    m_inScene = scene;
    m_inScene->retain();
    m_cover = ColorLayer::create(Color4B(color, 0));
    m_cover->retain();
    return true;
}

TransitionFade::~TransitionFade() {
    if (m_inScene) m_inScene->release();
    if (m_outScene) m_outScene->release();
    if (m_cover) m_cover->release();
}

void TransitionFade::setOutScene(Scene* scene) {
    if (scene) scene->retain();
    if (m_outScene) m_outScene->release();
    m_outScene = scene;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    // The outgoing scene must be set by now, or it misses this call.
    if (m_outScene) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    Scene::onExit();
    unscheduleUpdate();
}

void TransitionFade::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    if (m_elapsed >= m_duration) finish();
}

void TransitionFade::finish() {
    if (m_finished) return;
    // Set before the scenes are called, so a finish() made from one of their callbacks returns at
    // once.
    m_finished = true;
    // Replacing the running scene may drop the last other reference to this transition, so it
    // holds itself until the end.
    retain();
    if (m_outScene) {
        m_outScene->onExit();
        m_outScene->cleanup();
        setOutScene(nullptr);
    }
    m_inScene->onEnterTransitionDidFinish();
    Director::getInstance()->replaceScene(m_inScene);
    release();
}

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // First half: the old scene under a cover turning opaque; second half: the new one under a
    // cover clearing again.
    const float half = m_duration / 2;
    const bool firstHalf = m_elapsed < half && !m_finished && m_outScene;
    Scene* shown = firstHalf ? m_outScene : m_inScene;
    float coverage = 0.0f;
    // With a duration of 2, coverage is 0.5 at 0.5 s, 1 at 1 s and 0.5 again at 1.5 s. Without an
    // outgoing scene the early values exceed 1 and are clamped to full cover; a zero duration
    // skips the division.
    if (half > 0 && !m_finished) coverage = firstHalf ? m_elapsed / half : 1.0f - (m_elapsed - half) / half;
    shown->visit(renderer, parentTransform);
    m_cover->setOpacity(static_cast<uint8_t>(clampf(coverage, 0.0f, 1.0f) * 255));
    m_cover->visit(renderer, parentTransform);
}

}  // namespace engine
