#pragma once
// The run mode of the forest stage: the forest's backdrop (ForestScenery) around the runway
// element layer, the sub-scenes "default" and "water", and the forest's height rules.
#include <string>

#include "run/ForestScenery.h"
#include "run/RushRun.h"

class ForestRun : public RushRun, public ForestScenery {
public:
    ForestRun();
    // Ends the update, lets go of the element layer and releases the stack while the world
    // still exists.
    ~ForestRun() override;

    // The argument is not read.
    void buildScene(const std::string& name) override;
    void begin() override;
    void end() override;
    void pause() override;
    void resume() override;
    // "default" or "water"; any other name changes nothing. The sky and cloud strips always show,
    // the water covers never.
    void showScene(std::string name) override;
    void showPerspective(int kind) override;

    void update(float dt) override;
};
