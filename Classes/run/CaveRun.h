#pragma once
// The run mode of the cave stage: the cave's backdrop (CaveScenery) with the runway element
// layer in front, the sub-scenes "default" and "water", and the cave's height rules.
#include <string>

#include "run/CaveScenery.h"
#include "run/RushRun.h"

class CaveRun : public RushRun, public CaveScenery {
public:
    CaveRun();
    // Ends the update, lets go of the element layer and releases the stack while the world
    // still exists.
    ~CaveRun() override;

    // The argument is not read.
    void buildScene(const std::string& name) override;
    void begin() override;
    void end() override;
    void pause() override;
    void resume() override;
    // "default" shows the near wall and the ground strip, "water" the water scenery; the far
    // walls and the element layer show in both; any other name changes nothing.
    void showScene(std::string name) override;
    void showPerspective(int kind) override;

    void update(float dt) override;
};
