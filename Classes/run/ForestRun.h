#pragma once
// The run mode of the forest stage: its 25-strip stack (sky and clouds above everything, the
// water scenery, the land sky, hills, clouds, trees and ground, sky clouds around the runway
// element layer, and three water covers never shown), the sub-scenes "default" and "water", and
// the height rules: on land each land strip follows its share of the hero's height.
#include <memory>
#include <string>

#include "run/RushRun.h"

class ContinuousLayer;
class MornLayer;
class RandomLayer;

class ForestRun : public RushRun {
public:
    // The sub-scene last shown.
    static constexpr int SCENE_DEFAULT = 1;
    static constexpr int SCENE_WATER = 3;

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
    ContinuousLayer* m_groundEdge = nullptr;    // 17
    ContinuousLayer* m_runwayGround = nullptr;  // 18
    ContinuousLayer* m_farSkyClouds = nullptr;  // 19
    ContinuousLayer* m_midSkyClouds = nullptr;  // 20
    // 21 is RushRun::m_elementsLayer.
    ContinuousLayer* m_nearSkyClouds = nullptr; // 22
    ContinuousLayer* m_waterCover = nullptr;    // 23
    ContinuousLayer* m_waterLight = nullptr;    // 24
    ContinuousLayer* m_waterBlue = nullptr;     // 25

private:
    void loadAllLayer();

    int m_sceneKind = 0;
    std::unique_ptr<ElementGenerator> m_farFlowerTiles;
    std::unique_ptr<ElementGenerator> m_midFlowerTiles;
    std::unique_ptr<ElementGenerator> m_nearFlowerTiles;
};
