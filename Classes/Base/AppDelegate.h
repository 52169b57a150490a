#pragma once
// The application object: its launch, background and foreground callbacks and its destruction
// frame the whole life of the game.
#include "engine/platform/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate();
    // Frees the scene and dialog managers, then the engine's shared caches.
    ~AppDelegate() override;

    // Makes the view when there is none, sets the 1280 x 720 design space (exact fit) and the
    // 1/60 s frame interval, and asks for the logo screen.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop; nothing else (music keeps its state).
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
