#pragma once
// The run mode of the cave stage: its eleven-strip stack (two far walls, the water scenery, the
// near wall, the cave's ground strip and the runway element layer), the sub-scenes "default"
// and "water", and the height rules: on land the near strips follow the hero's height, and
// while the camera follows him the far walls rise with him once he is high up.
#include <memory>
#include <string>

#include "run/RushRun.h"

class ContinuousLayer;
class MornLayer;
class Runway;

class CaveRun : public RushRun {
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

    // Vertical distance of the far walls for a hero at height y: the larger of 0 and y - 836.
    static float farWallDistance(float heroY);

    // The stack, back to front.
    ContinuousLayer* m_farWallA = nullptr;     // 1
    ContinuousLayer* m_farWallB = nullptr;     // 2
    ContinuousLayer* m_waterBack = nullptr;    // 3
    ContinuousLayer* m_waterSurface = nullptr; // 4
    MornLayer* m_farFlowers = nullptr;         // 5
    ContinuousLayer* m_waterFloor = nullptr;   // 6
    MornLayer* m_midFlowers = nullptr;         // 7
    MornLayer* m_nearFlowers = nullptr;        // 8
    ContinuousLayer* m_nearWall = nullptr;     // 9
    Runway* m_runway = nullptr;                // 10
    // 11 is RushRun::m_elementsLayer.

private:
    void loadAllLayer();

    std::unique_ptr<ElementGenerator> m_farFlowerTiles;
    std::unique_ptr<ElementGenerator> m_midFlowerTiles;
    std::unique_ptr<ElementGenerator> m_nearFlowerTiles;
};
