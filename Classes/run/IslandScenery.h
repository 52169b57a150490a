#pragma once
// The default stage's backdrop: its 27 strips around the runway element layer (sky, clouds,
// distant land, islands, water scenery, the ground strip; near clouds and the never-shown water
// covers in front of the elements), which strips the sub-scenes "default", "water" and "sky"
// show, and how the land strips follow the hero's height. The default stage's run mode and the
// fusion mode build it; the fusion mode lets the near land follow more of the height.
#include <memory>
#include <string>

#include "run/ElementGenerator.h"
#include "run/Perspective.h"

class ContinuousLayer;
class RandomLayer;
class MornLayer;
class Runway;
class RushRun;
class RunwayElementsLayer;

class IslandScenery {
public:
    // Sub-scene codes set by showSceneLayers.
    static constexpr int SCENE_DEFAULT = 1;
    static constexpr int SCENE_WATER = 3;
    static constexpr int SCENE_SKY = 4;

    // Shares of the hero's height the tile strip of rushes and the near land (ground strip, near
    // ground, element layer) follow; the four far land strips follow 0.1.
    IslandScenery(float rushShare, float nearShare);

    // Hands the strips to `add`, back to front, and calls `addElements` where the runway element
    // layer lies in the stack.
    void buildLayers(RushRun& run, const Perspective::AddLayer& add, const std::function<void()>& addElements);
    // "default", "water" or "sky"; any other name changes nothing.
    void showSceneLayers(const std::string& name);
    // After "default": the land strips and `elements` follow their shares of the hero's height.
    void followHeight(float heroY, RunwayElementsLayer* elements);

    int getSceneCode() const { return m_sceneCode; }

    // The stack, in the order it is added (later strips drawn over earlier ones).
    ContinuousLayer* m_skyTop = nullptr;          // 1
    RandomLayer* m_highCloud1 = nullptr;          // 2
    RandomLayer* m_highCloud2 = nullptr;          // 3
    ContinuousLayer* m_waterBack = nullptr;       // 4
    ContinuousLayer* m_waterSurface = nullptr;    // 5
    ContinuousLayer* m_waterMiddle = nullptr;     // 6
    MornLayer* m_farFlowers = nullptr;            // 7
    ContinuousLayer* m_waterFloor = nullptr;      // 8
    MornLayer* m_midFlowers = nullptr;            // 9
    MornLayer* m_nearFlowers = nullptr;           // 10
    ContinuousLayer* m_secondGround = nullptr;    // 11
    ContinuousLayer* m_landSky = nullptr;         // 12
    ContinuousLayer* m_farHills = nullptr;        // 13
    ContinuousLayer* m_landWater = nullptr;       // 14
    ContinuousLayer* m_farClouds = nullptr;       // 15
    ContinuousLayer* m_midClouds = nullptr;       // 16
    RandomLayer* m_lowCloudsA = nullptr;          // 17
    RandomLayer* m_lowCloudsB = nullptr;          // 18
    MornLayer* m_smallIslands = nullptr;          // 19
    MornLayer* m_bigIslands = nullptr;            // 20
    MornLayer* m_rushLayer = nullptr;             // 21
    ContinuousLayer* m_nearGround = nullptr;      // 22
    Runway* m_runway = nullptr;                   // 23
    // 24 is the runway element layer.
    ContinuousLayer* m_nearClouds = nullptr;      // 25
    ContinuousLayer* m_waterCover = nullptr;      // 26
    ContinuousLayer* m_waterLight = nullptr;      // 27
    ContinuousLayer* m_waterBlue = nullptr;       // 28

    // Tile sources of the six tile strips.
    std::unique_ptr<ElementGenerator> m_farFlowerTiles;
    std::unique_ptr<ElementGenerator> m_midFlowerTiles;
    std::unique_ptr<ElementGenerator> m_nearFlowerTiles;
    std::unique_ptr<ElementGenerator> m_smallIslandTiles;
    std::unique_ptr<ElementGenerator> m_bigIslandTiles;
    std::unique_ptr<ElementGenerator> m_rushTiles;

private:
    float m_rushShare;
    float m_nearShare;
    int m_sceneCode = -1;
};
