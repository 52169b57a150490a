/*
 * Swaps the whole screen by tag, using a table of scene factories that is filled through
 * registerScene. A change checks the tag, records it, builds the scene, makes it current and only
 * then hands it to the director. A factory therefore has to be registered before its tag is asked
 * for, or an empty scene appears. The manager is created on first use, and its constructor sets
 * the texture key before any scene is built here.
 */
#include "Base/SceneManager.h"

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/TransitionFade.h"
#include "engine/render/TextureCache.h"

#ifndef KORVEL_TEXTURE_KEY
#error "KORVEL_TEXTURE_KEY (four 32-bit words) is a build setting"
#endif

namespace {

SceneManager* g_sceneManager = nullptr;

const float kFadeSeconds = 0.5f;

// A function-local static exists from its first use, so registering works at any time, even during
// static initialisation.
std::map<int, SceneManager::SceneFactory>& factories() {
    static std::map<int, SceneManager::SceneFactory> table;
    return table;
}

bool isScreenTag(int tag) { return tag >= SceneManager::TAG_LOGO && tag <= SceneManager::TAG_LOADING; }

}  // namespace

SceneManager* SceneManager::getInstance() {
    if (!g_sceneManager) g_sceneManager = new SceneManager();
    return g_sceneManager;
}

// The next getInstance starts over with a null scene and tag -1.
void SceneManager::destoryInstance() {
    delete g_sceneManager;
    g_sceneManager = nullptr;
}

SceneManager::SceneManager() : m_curScene(nullptr), m_curTag(-1) {
    // In place before the first scene loads a texture.
    static const uint32_t key[4] = {KORVEL_TEXTURE_KEY};
    engine::TextureCache::setEncryptionKey(key[0], key[1], key[2], key[3]);
}

bool SceneManager::registerScene(SceneTag tag, SceneFactory factory) {
    if (!isScreenTag(tag)) {
        ELOG_WARN("scene", "%d is not a scene tag; not registered", tag);
        return false;
    }
    // Clearing a tag that had no factory is harmless and still returns true.
    if (factory) factories()[tag] = std::move(factory);
    else factories().erase(tag);
    return true;
}

engine::Scene* SceneManager::buildScene(SceneTag tag) {
    auto it = factories().find(tag);
    if (it != factories().end()) {
        // Running a copy lets the factory replace or clear its own registration without destroying
        // the function being executed.
        const SceneFactory factory = it->second;
        if (engine::Scene* scene = factory()) return scene;
        ELOG_ERROR("scene", "the screen of tag %d could not be built; showing an empty one", tag);
    } else {
        engine::logOnce("scene-missing-" + std::to_string(tag), engine::LogLevel::Info, "scene",
                        "scene tag %d has no screen yet; showing an empty one", tag);
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    return scene;
}

void SceneManager::changeScene(SceneTag tag) { switchTo(tag, false); }

void SceneManager::replaceScene(SceneTag tag) { switchTo(tag, true); }

void SceneManager::switchTo(SceneTag tag, bool alwaysFade) {
    if (tag == TAG_NONE) return;
    if (!isScreenTag(tag)) {
        ELOG_WARN("scene", "scene tag %d ignored", tag);
        return;
    }
    // Set before the build: a factory that looks at the manager sees the new tag but still the old
    // m_curScene.
    m_curTag = tag;
    engine::Scene* scene = buildScene(tag);
    // Current at once: whatever opens from now on goes into the incoming scene.
    m_curScene = scene;
    engine::Director* director = engine::Director::getInstance();
    if (alwaysFade || director->getRunningScene()) {
        // The director gets the transition, while m_curScene points at the scene inside it, so the
        // two differ during the fade.
        director->replaceScene(engine::TransitionFade::create(kFadeSeconds, scene, engine::Color3B(0, 0, 0)));
    } else {
        director->runWithScene(scene);
    }
}
