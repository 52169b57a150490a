#pragma once
// The run mode of the default stage: the stage's backdrop (IslandScenery) around the runway
// element layer, the switch between the sub-scenes "default", "water" and "sky", and the stage's
// per-frame update with its height rules.
#include <string>

#include "run/IslandScenery.h"
#include "run/RushRun.h"

class TrainningRun : public RushRun, public IslandScenery {
public:
    TrainningRun();
    // Ends the update, clears the element watch, takes the parallax group off the view and
    // releases it and every strip while the world still exists.
    ~TrainningRun() override;

    // The argument is not read.
    void buildScene(const std::string& name) override;
    // Registers the update, then places the hero at x 300 with a wanted speed of 300.
    void begin() override;
    void end() override;
    void pause() override;
    void resume() override;
    // "default", "water" or "sky"; any other name changes nothing.
    void showScene(std::string name) override;
    void showPerspective(int kind) override;

    void update(float dt) override;
};
