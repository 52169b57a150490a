#pragma once
// The run mode of the default stage: its 28-strip parallax stack (sky, clouds, distant land,
// islands, water scenery, the ground strip and the runway element layer), the switch between the
// sub-scenes "default", "water" and "sky", and the stage's per-frame update with its height rules.
#include <memory>
#include <string>

#include "run/RushRun.h"

class ContinuousLayer;
class RandomLayer;
class MornLayer;
class Runway;

class TrainningRun : public RushRun {
public:
    // Sub-scene codes set by showScene.
    static constexpr int SCENE_DEFAULT = 1;
    static constexpr int SCENE_WATER = 3;
    static constexpr int SCENE_SKY = 4;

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
    // 24 is RushRun::m_elementsLayer.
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
    void loadAllLayer();
    void releaseLayers();

    int m_sceneCode = -1;
};
