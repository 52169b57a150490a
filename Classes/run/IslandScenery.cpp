/*
 * Keeps one set of scenery strips for three scenes and switches between them by visibility instead
 * of rebuilding. buildLayers() creates the strips and stores them in members, so it has to run
 * before the other two methods, which work on those members. showSceneLayers() picks the visible
 * group by name and records the scene code. followHeight() reads that code and shifts strips with
 * the hero's height in the default scene alone.
 */
#include "run/IslandScenery.h"

#include <vector>

#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/RandomLayer.h"
#include "run/Runway.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"

namespace {

// Share of the hero's height that the distant strips follow; the shares for the closer ones come
// from the constructor.
constexpr float kFarHeightShare = 0.1f;

using Pictures = std::vector<std::string>;

}  // namespace

// Both shares are factors on the hero's y: rushShare for the rush layer, nearShare for the runway,
// the near ground and the run's elements.
IslandScenery::IslandScenery(float rushShare, float nearShare) : m_rushShare(rushShare), m_nearShare(nearShare) {}

void IslandScenery::buildLayers(RushRun& run, const Perspective::AddLayer& add,
                                const std::function<void()>& addElements) {
    // Generic on the layer type, so the concrete pointer comes back and one statement can both
    // hand the strip to `add` and store it in its typed member.
    const auto put = [&add](auto* layer, bool visible) {
        add(layer, visible);
        return layer;
    };
    // This strip and the two high cloud strips start visible and are in none of the lists of
    // showSceneLayers(), so a scene change leaves them as they are.
    m_skyTop = put(new ContinuousLayer(Pictures{"stage1_sky_top.png"}, 1, 922, -1, -420, 1.8f, false), true);
    m_highCloud1 = put(new RandomLayer(Pictures{"stage3_land_cloud1_top1.png"}, 0.9f, 1352, 200, 250, 0, 0.7f), true);
    m_highCloud2 = put(new RandomLayer(Pictures{"stage3_land_cloud1_top2.png"}, 0.85f, 1252, 200, 250, 0, 0.7f), true);
    // Water and ground strips start hidden; the first showSceneLayers() call decides which group
    // appears.
    m_waterBack = put(new ContinuousLayer(Pictures{"stage1_water_bj02_01.png"}, 1, 220, 0, -50, 1, false), false);
    m_waterSurface =
        put(new ContinuousLayer(Pictures{"stage1_water_bj02_shuimian.png"}, 0.8f, 530, 0, -50, 1, false), false);
    m_waterMiddle = put(new ContinuousLayer(Pictures{"stage1_water_bj02_02.png", "stage1_water_bj02_03.png"}, 0.9f,
                                            550, 0, 0, 1, false),
                        false);
    m_farFlowers = put(run.tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0), false);
    m_waterFloor =
        put(new ContinuousLayer(Pictures{"stage1_water_bj02_dimian.png"}, 0.2f, -45, 0, -50, 1, false), false);
    m_midFlowers = put(run.tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0), false);
    m_nearFlowers = put(run.tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0), false);
    m_secondGround = put(new ContinuousLayer(Pictures{"stage1_land_bj05_dimian_2.png"}, 0, 0, 0, 0, 1, false), false);
    m_landSky = put(new ContinuousLayer(Pictures{"stage1_land_bj05_tiankong.png"}, 0.9f, 204, -10, 0, 1, false), false);
    m_farHills = put(new ContinuousLayer(ContinuousLayer::numbered("stage1_land_bj05_yuanshan_1_%d.png", 1, 6), 0.9f,
                                         110, 0, 0, 1, false),
                     false);
    m_landWater =
        put(new ContinuousLayer(Pictures{"stage1_land_bj05_shuimian_1.png"}, 0.9f, 90, 0, 0, 1.3f, false), false);
    m_farClouds = put(new ContinuousLayer(Pictures{"sky_far_cloud.png"}, 0.9f, 440, 0, 0, 1, false), true);
    m_midClouds = put(new ContinuousLayer(Pictures{"sky_mid_cloud.png"}, 0.8f, 430, 0, 300, 1, false), true);
    // Two strips draw on the same pair of pictures with different numbers, so they do not run as
    // one.
    const Pictures lowClouds{"stage3_land_cloud2_top1.png", "stage3_land_cloud2_top2.png"};
    m_lowCloudsA = put(new RandomLayer(lowClouds, 0.9f, 600, 200, 250, -300, 1), true);
    m_lowCloudsB = put(new RandomLayer(lowClouds, 0.85f, 570, 100, 550, -500, 1), true);
    m_smallIslands =
        put(run.tileLayer(m_smallIslandTiles, "stage1_land_islandsmalltile.txt", 0.85f, 30, 1, 50), false);
    m_bigIslands = put(run.tileLayer(m_bigIslandTiles, "stage1_land_islandbigtile.txt", 0.8f, 10, 1, 50), false);
    m_rushLayer = put(run.tileLayer(m_rushTiles, "stage1_land_rushlayertile.txt", 0.7f, -30, 0, 0), false);
    m_nearGround =
        put(new ContinuousLayer(Pictures{"stage1_land_bj05_dimian_1.png"}, 0.7f, -35, -1, 0, 1, false), false);
    // The run's world is dereferenced here, so it must exist before buildLayers() is called.
    m_runway = put(new Runway(*run.m_world, &run, "default"), false);
    // The caller's elements are added at exactly this point, after the runway and before the near
    // clouds and water covers; moving the call would change their place in the order of layers.
    addElements();
    m_nearClouds = put(new ContinuousLayer(Pictures{"sky_near_cloud.png"}, 0.7f, 800, 0, 0, 1, false), true);
    m_waterCover = put(new ContinuousLayer(Pictures{"stage1_water_cover0.png", "stage1_water_cover1.png"}, 0.2f, 173,
                                           0, 0, 1, false),
                       false);
    m_waterLight = put(new ContinuousLayer(Pictures{"stage1_water_ligter.png"}, 0.2f, 0, 0, 0, 1, true), false);
    m_waterBlue = put(new ContinuousLayer(Pictures{"stage1_water_blue_cover.png"}, 0.2f, 0, 0, 0, 1, true), false);
}

// An unknown name returns before any change, so the previous scene's strips and code both stay.
void IslandScenery::showSceneLayers(const std::string& name) {
    bool land;
    if (name == "default") {
        m_sceneCode = SCENE_DEFAULT;
        land = true;
    } else if (name == "sky") {
        // Sky shows the same strips as default; only the code differs, and that is what stops
        // followHeight() from moving them.
        m_sceneCode = SCENE_SKY;
        land = true;
    } else if (name == "water") {
        m_sceneCode = SCENE_WATER;
        land = false;
    } else {
        return;
    }
    // One flag drives both groups: for "water", land is false, so these strips and the clouds
    // below are hidden while the seven water strips get !land and appear.
    Perspective::showLayers({m_landSky, m_farHills, m_smallIslands, m_bigIslands, m_rushLayer, m_nearGround, m_runway},
                            land);
    Perspective::showLayers({m_landWater}, false);
    Perspective::showLayers({m_farClouds, m_midClouds, m_lowCloudsA, m_lowCloudsB, m_nearClouds}, land);
    Perspective::showLayers(
        {m_waterBack, m_waterSurface, m_waterMiddle, m_waterFloor, m_farFlowers, m_midFlowers, m_nearFlowers}, !land);
    Perspective::showLayers({m_waterCover, m_waterLight, m_waterBlue}, false);
}

void IslandScenery::followHeight(float heroY, RunwayElementsLayer* elements) {
    // In sky and water nothing is moved from here, so the strips keep the last height they were
    // given in the default scene.
    if (m_sceneCode != SCENE_DEFAULT) return;
    // With the hero at y 200 the far strips get 20, so they move far less than the hero does and
    // look distant.
    const float far = heroY * kFarHeightShare;
    const float near = heroY * m_nearShare;
    Perspective::followHeight(m_farHills, far);
    Perspective::followHeight(m_bigIslands, far);
    Perspective::followHeight(m_smallIslands, far);
    Perspective::followHeight(m_landWater, far);
    Perspective::followHeight(m_rushLayer, heroY * m_rushShare);
    // The runway, the near ground and the elements get the same value; different ones would make
    // the elements drift off the runway they stand on.
    Perspective::followHeight(m_runway, near);
    Perspective::followHeight(m_nearGround, near);
    // The elements layer is passed in because it is not one of the strips built in this class.
    Perspective::followHeight(elements, near);
}
