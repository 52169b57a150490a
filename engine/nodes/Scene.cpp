/*
 * Builds a scene node that takes its size from the director's window once, when init runs.
 */
#include "engine/nodes/Scene.h"

#include "engine/nodes/Director.h"

namespace engine {

Scene* Scene::create() { return createWithInit<Scene>(); }

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
