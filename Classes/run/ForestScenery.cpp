/*
 * Builds the forest's strips in a fixed order and keeps a pointer to each, so that later calls can
 * show or move them by group. buildLayers must run first. showSceneLayers then picks the land or
 * water group and records the choice in m_sceneKind, which followHeight reads to decide whether
 * the hero's height moves the strips. With m_fusion set, one more tile strip is built and the
 * distant water has ten pictures instead of one.
 */
#include "run/ForestScenery.h"

#include <vector>

#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/RandomLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"

namespace {

using Pictures = std::vector<std::string>;

}  // namespace

ForestScenery::ForestScenery(bool fusion) : m_fusion(fusion) {}

void ForestScenery::buildLayers(RushRun& run, const Perspective::AddLayer& add,
                                const std::function<void()>& addElements) {
    const auto put = [&add](auto* layer, bool visible) {
        add(layer, visible);
        return layer;
    };
    m_skyTop = put(new ContinuousLayer(Pictures{"stage3_sky_top_forest.png"}, 1, 1150, 0, -220, 1.8f, false), true);
    m_highCloudsA = put(new RandomLayer(Pictures{"stage3_land_cloud1_top1.png", "stage3_land_cloud1_top2.png"}, 0.9f,
                                        1352, 200, 250, 0, 0.7f),
                        true);
    m_highCloudsB = put(new RandomLayer(Pictures{"stage3_land_cloud1_top2.png", "stage3_land_cloud1_top1.png"}, 0.85f,
                                        1252, 200, 250, 0, 0.7f),
                        true);
    // The range 1 to 1 yields the single name ending in forest_1.png; with m_fusion it runs to
    // forest_10.png.
    m_waterDistance =
        put(new ContinuousLayer(ContinuousLayer::numbered("stage3_water_bj02_02_forest_%d.png", 1, m_fusion ? 10 : 1),
                                0.9f, 500, 0, 0, 1, false),
            false);
    m_waterBack = put(new ContinuousLayer(Pictures{"stage3_water_bj02_01.png"}, 1, 220, 0, -50, 1, false), false);
    m_waterSurface =
        put(new ContinuousLayer(Pictures{"stage3_water_bj02_shuimian.png"}, 0.8f, 530, 0, -50, 1, false), false);
    m_farFlowers = put(run.tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0), false);
    m_waterFloor = put(new ContinuousLayer(ContinuousLayer::numbered("stage3_water_bj02_dimian_%d.png", 1, 4), 0.2f,
                                           -45, 0, 0, 1, false),
                       false);
    m_midFlowers = put(run.tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0), false);
    m_nearFlowers = put(run.tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0), false);
    m_landSky = put(new ContinuousLayer(Pictures{"stage3_land_bj03_tiankong.png"}, 1, 432, 0, -500, 1, false), false);
    m_farHills = put(new ContinuousLayer(Pictures{"stage3_land_bj03_yj_01_1.png", "stage3_land_bj03_yj_01_2.png"},
                                         0.9f, 225, 0, 0, 1, false),
                     false);
    m_lowCloudsA = put(new RandomLayer(Pictures{"stage3_land_cloud2_top1.png", "stage3_land_cloud2_top2.png"}, 0.75f,
                                       660, 200, 250, -300, 1),
                       false);
    m_lowCloudsB = put(new RandomLayer(Pictures{"stage3_land_cloud2_top2.png", "stage3_land_cloud2_top1.png"}, 0.8f,
                                       600, 100, 450, 0, 1),
                       false);
    m_midTrees = put(new ContinuousLayer(Pictures{"stage3_land_bj03_zj_01_1.png", "stage3_land_bj03_zj_01_3.png",
                                                  "stage3_land_bj03_zj_01_2.png", "stage3_land_bj03_zj_01_3.png"},
                                         0.8f, 115, 0, 0, 1, false),
                     false);
    // %02d pads to two digits: bj3_jinjing_01.png to bj3_jinjing_04.png.
    m_nearTrees = put(
        new ContinuousLayer(ContinuousLayer::numbered("bj3_jinjing_%02d.png", 1, 4), 0.7f, 150, 0, 0, 1, false), false);
    // Added between the near trees and the ground edge; moving this line changes the strip's place
    // in the order of layers.
    if (m_fusion) m_forestTiles = put(run.tileLayer(m_forestTileSource, "ForestTile1.txt", 0.7f, 100, 0, 0), false);
    m_groundEdge =
        put(new ContinuousLayer(Pictures{"stage3_land_bj03_dm_01_1.png"}, 0.7f, 60, -1, 0, 1, false), false);
    m_runwayGround = put(new ContinuousLayer(Pictures{"forest_land_runway_1.png"}, 0, -45, 0, 0, 1, false), false);
    m_farSkyClouds = put(new ContinuousLayer(Pictures{"sky_far_cloud.png"}, 0.9f, 820, 0, 0, 1, false), true);
    m_midSkyClouds = put(new ContinuousLayer(Pictures{"sky_mid_cloud.png"}, 0.8f, 920, 0, 300, 1, false), true);
    // The caller adds the element layer here, after the ground strips and before the near clouds
    // and water covers, so this call must stay between them.
    addElements();
    m_nearSkyClouds = put(new ContinuousLayer(Pictures{"sky_near_cloud.png"}, 0.7f, 800, 0, 0, 1, false), true);
    m_waterCover = put(new ContinuousLayer(Pictures{"stage1_water_cover0.png", "stage1_water_cover1.png"}, 0.2f, 173,
                                           0, 0, 1, false),
                       false);
    m_waterLight = put(new ContinuousLayer(Pictures{"stage1_water_ligter.png"}, 0.2f, 0, 0, 0, 1, true), false);
    m_waterBlue = put(new ContinuousLayer(Pictures{"stage1_water_blue_cover.png"}, 0.2f, 0, 0, 0, 1, true), false);
}

void ForestScenery::showSceneLayers(const std::string& name) {
    bool land;
    if (name == "default") {
        m_sceneKind = SCENE_DEFAULT;
        land = true;
    } else if (name == "water") {
        m_sceneKind = SCENE_WATER;
        land = false;
    } else {
        // Leaves before m_sceneKind or a layer is touched, so the current scene stays whole.
        return;
    }
    // The two groups get opposite values: "water" sets land to false, which shows this group and
    // hides the next. Strips in neither group, such as m_skyTop and m_nearSkyClouds, are left as
    // they are.
    Perspective::showLayers(
        {m_waterDistance, m_waterBack, m_waterSurface, m_farFlowers, m_waterFloor, m_midFlowers, m_nearFlowers}, !land);
    Perspective::showLayers({m_landSky, m_farHills, m_lowCloudsA, m_lowCloudsB, m_midTrees, m_forestTiles, m_nearTrees,
                             m_groundEdge, m_runwayGround},
                            land);
    Perspective::showLayers({m_waterCover, m_waterLight, m_waterBlue}, false);
}

void ForestScenery::followHeight(float heroY, RunwayElementsLayer* elements) {
    // In the water scene no height is passed on, so the strips stay at the height they last had.
    if (m_sceneKind != SCENE_DEFAULT) return;
    // Elements, ground edge and runway ground share 0.42 so that obstacles and ground shift
    // together; change all three or none. At heroY 500 they get 210, which
    // ContinuousLayer::setHeight turns into (67.98 - 210) * 0.15, about 21.3 px down.
    Perspective::followHeight(elements, heroY * 0.42f);
    Perspective::followHeight(m_groundEdge, heroY * 0.42f);
    Perspective::followHeight(m_runwayGround, heroY * 0.42f);
    Perspective::followHeight(m_nearTrees, heroY * 0.4f);
    Perspective::followHeight(m_forestTiles, heroY * TILE_HEIGHT_SHARE);
    Perspective::followHeight(m_midTrees, heroY * 0.2f);
    // A smaller share means less movement: at heroY 500 the hills get 50, which setHeight places
    // about 2.7 px above their base y.
    Perspective::followHeight(m_farHills, heroY * 0.1f);
    Perspective::followHeight(m_nearSkyClouds, heroY * 0.01f);
    Perspective::followHeight(m_lowCloudsA, heroY * 0.1f);
    Perspective::followHeight(m_lowCloudsB, heroY * 0.1f);
}
