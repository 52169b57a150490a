#pragma once
// First screen of every launch: the maker's logo on white with a jingle. Hands over to the
// loading screen (start-up path) once the logo movement has completed; there is no skip.
#include "engine/nodes/Layer.h"

namespace engine {
class Ref;
class Scene;
}  // namespace engine

class ZelqLogoScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(ZelqLogoScene)

    bool init() override;
    void onEnter() override;

    void playLogo();
    // Receives the logo actor's ArmatureEventData.
    void playCallBack(engine::Ref* event);
    // Counts the launch, sets loading tag 0 and asks for the loading screen.
    void goLoding();
};
