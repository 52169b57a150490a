/*
 * Builds the cave's layer stack and then controls it through the kept pointers. buildLayers must
 * run first, since it sets them; showSceneLayers switches between the land and the water strips,
 * and followHeight passes the hero's height on, with one rule for the near strips and another for
 * the far walls.
 */
#include "run/CaveScenery.h"

#include <vector>

#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/Runway.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"

namespace {

// Share of the hero's height the ground strip, the near wall and the element layer follow.
constexpr float kNearHeightShare = 0.42f;

using Pictures = std::vector<std::string>;
const auto numbered = &ContinuousLayer::numbered;

}  // namespace

float CaveScenery::farWallDistance(float heroY) {
    // As the walls were tuned: computed in double precision, then kept as a float.
    float v = static_cast<float>(static_cast<double>(heroY) * 0.6 - 581.26);
    if (v < 0) v = 0;
    // Keeps 1236 plus the result at least 400 above the hero. At height 900 the first formula
    // gives -41.26, which becomes 0; 1236 - 900 is 336, so the result is raised to 64. Wherever
    // the first formula is positive, this step overrides it.
    if (v + 1236.0f - heroY < 400.0f) v = heroY + 400.0f - 1236.0f;
    return v;
}

void CaveScenery::buildLayers(RushRun& run, const Perspective::AddLayer& add, const std::function<void()>& addElements) {
    // Returns the layer with its own type, so it can be added and stored in one statement. The
    // order of these statements is the depth order, and the flags match the sub-scene "default".
    const auto put = [&add](auto* layer, bool visible) {
        add(layer, visible);
        return layer;
    };
    m_farWallA =
        put(new ContinuousLayer(numbered("stage2_land_zhongjing_3_%d.png", 1, 12), 0.98f, 0, 0, -200, 1, false), true);
    m_farWallB =
        put(new ContinuousLayer(numbered("stage2_land_zhongjing_4_%d.png", 1, 15), 0.9f, 0, 0, -200, 1, false), true);
    m_waterBack = put(new ContinuousLayer(Pictures{"stage1_water_bj02_01.png"}, 1, 230, 0, -50, 1, false), false);
    m_waterSurface =
        put(new ContinuousLayer(Pictures{"stage1_water_bj02_shuimian.png"}, 0.8f, 525, 0, -50, 1, false), false);
    m_farFlowers = put(run.tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0), false);
    m_waterFloor =
        put(new ContinuousLayer(Pictures{"stage1_water_bj02_dimian.png"}, 0.2f, -45, 0, -50, 1, false), false);
    m_midFlowers = put(run.tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0), false);
    m_nearFlowers = put(run.tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0), false);
    m_nearWall =
        put(new ContinuousLayer(numbered("stage2_land_bj03_jinjing_1_%d.png", 1, 8), 0.3f, 52, 0, 0, 1, false), true);
    m_runway = put(new Runway(*run.m_world, &run, "cave"), true);
    addElements();
}

void CaveScenery::showSceneLayers(const std::string& name) {
    bool land;
    if (name == "default") {
        land = true;
    } else if (name == "water") {
        land = false;
    } else {
        return;
    }
    // The two groups get opposite values from one flag, so land and water strips are not shown
    // together.
    Perspective::showLayers({m_nearWall, m_runway}, land);
    Perspective::showLayers({m_waterBack, m_waterSurface, m_farFlowers, m_waterFloor, m_midFlowers, m_nearFlowers},
                            !land);
}

void CaveScenery::followHeight(const std::string& sceneName, float heroY, bool cameraFollows,
                               RunwayElementsLayer* elements) {
    if (sceneName == "default") {
        // A hero at height 500 lifts the near strips by 210. In other sub-scenes they keep their
        // last height.
        Perspective::followHeight(m_runway, heroY * kNearHeightShare);
        Perspective::followHeight(m_nearWall, heroY * kNearHeightShare);
        Perspective::followHeight(elements, heroY * kNearHeightShare);
    }
    // Applies in every sub-scene, as the far walls stay visible in the water too; while the camera
    // does not follow, they hold their last height.
    if (cameraFollows) {
        const float v = farWallDistance(heroY);
        if (m_farWallA) m_farWallA->setVerticalDistance(v);
        if (m_farWallB) m_farWallB->setVerticalDistance(v);
    }
}
