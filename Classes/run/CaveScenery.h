#pragma once
// The cave's backdrop: two far walls, the water scenery, the near wall and the cave's ground
// strip (the runway element layer goes over them), which strips the sub-scenes "default" and
// "water" show, and the height rules: on land the near strips follow the hero's height, and while
// the camera follows him the far walls rise with him once he is high up. The cave's run mode and
// the fusion mode build it.
#include <memory>
#include <string>

#include "run/ElementGenerator.h"
#include "run/Perspective.h"

class ContinuousLayer;
class MornLayer;
class Runway;
class RushRun;
class RunwayElementsLayer;

class CaveScenery {
public:
    // Vertical distance of the far walls for a hero at height y: the larger of 0 and y - 836.
    static float farWallDistance(float heroY);

    // Hands the strips to `add`, back to front, then calls `addElements` (the element layer lies
    // in front of them all).
    void buildLayers(RushRun& run, const Perspective::AddLayer& add, const std::function<void()>& addElements);
    // "default" shows the near wall and the ground strip, "water" the water scenery; the far
    // walls show in both; any other name changes nothing.
    void showSceneLayers(const std::string& name);
    // In the sub-scene "default" the near strips and `elements` follow the hero's height; while
    // the camera follows him the far walls take farWallDistance.
    void followHeight(const std::string& sceneName, float heroY, bool cameraFollows, RunwayElementsLayer* elements);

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
    // 11 is the runway element layer.

private:
    std::unique_ptr<ElementGenerator> m_farFlowerTiles;
    std::unique_ptr<ElementGenerator> m_midFlowerTiles;
    std::unique_ptr<ElementGenerator> m_nearFlowerTiles;
};
