#pragma once
// The forest's backdrop: sky and clouds above everything, the water scenery, the land sky, hills,
// clouds, trees and ground, sky clouds around the runway element layer and three water covers
// never shown; which strips the sub-scenes "default" and "water" show, and how each land strip
// follows its share of the hero's height. The forest's run mode and the fusion mode build it; the
// fusion mode's forest has ten water distance pictures instead of one and a strip of forest tiles
// in front of the near trees.
#include <memory>
#include <string>

#include "run/ElementGenerator.h"
#include "run/Perspective.h"

class ContinuousLayer;
class MornLayer;
class RandomLayer;
class RushRun;
class RunwayElementsLayer;

class ForestScenery {
public:
    // The sub-scene last shown.
    static constexpr int SCENE_DEFAULT = 1;
    static constexpr int SCENE_WATER = 3;
    // Share of the hero's height the fusion mode's forest tiles follow, as the near trees do.
    static constexpr float TILE_HEIGHT_SHARE = 0.4f;

    explicit ForestScenery(bool fusion);

    // Hands the strips to `add`, back to front, and calls `addElements` where the runway element
    // layer lies in the stack (the near sky clouds and the water covers come after it).
    void buildLayers(RushRun& run, const Perspective::AddLayer& add, const std::function<void()>& addElements);
    // "default" or "water"; any other name changes nothing. The sky and cloud strips always show,
    // the water covers never.
    void showSceneLayers(const std::string& name);
    // On land each land strip and `elements` follow their shares of the hero's height.
    void followHeight(float heroY, RunwayElementsLayer* elements);

    int getSceneKind() const { return m_sceneKind; }

    // The stack, back to front.
    ContinuousLayer* m_skyTop = nullptr;        // 1
    RandomLayer* m_highCloudsA = nullptr;       // 2
    RandomLayer* m_highCloudsB = nullptr;       // 3
    ContinuousLayer* m_waterDistance = nullptr; // 4
    ContinuousLayer* m_waterBack = nullptr;     // 5
    ContinuousLayer* m_waterSurface = nullptr;  // 6
    MornLayer* m_farFlowers = nullptr;          // 7
    ContinuousLayer* m_waterFloor = nullptr;    // 8
    MornLayer* m_midFlowers = nullptr;          // 9
    MornLayer* m_nearFlowers = nullptr;         // 10
    ContinuousLayer* m_landSky = nullptr;       // 11
    ContinuousLayer* m_farHills = nullptr;      // 12
    RandomLayer* m_lowCloudsA = nullptr;        // 13
    RandomLayer* m_lowCloudsB = nullptr;        // 14
    ContinuousLayer* m_midTrees = nullptr;      // 15
    ContinuousLayer* m_nearTrees = nullptr;     // 16
    MornLayer* m_forestTiles = nullptr;         // the fusion mode's only
    ContinuousLayer* m_groundEdge = nullptr;    // 17
    ContinuousLayer* m_runwayGround = nullptr;  // 18
    ContinuousLayer* m_farSkyClouds = nullptr;  // 19
    ContinuousLayer* m_midSkyClouds = nullptr;  // 20
    // 21 is the runway element layer.
    ContinuousLayer* m_nearSkyClouds = nullptr; // 22
    ContinuousLayer* m_waterCover = nullptr;    // 23
    ContinuousLayer* m_waterLight = nullptr;    // 24
    ContinuousLayer* m_waterBlue = nullptr;     // 25

private:
    bool m_fusion;
    int m_sceneKind = 0;
    std::unique_ptr<ElementGenerator> m_farFlowerTiles;
    std::unique_ptr<ElementGenerator> m_midFlowerTiles;
    std::unique_ptr<ElementGenerator> m_nearFlowerTiles;
    std::unique_ptr<ElementGenerator> m_forestTileSource;
};
