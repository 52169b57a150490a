#pragma once
// A few coloured layers moving with actions: shows the engine running before the game exists.
#include "engine/nodes/Scene.h"

namespace korvel {

engine::Scene* createDemoScene();

}  // namespace korvel
