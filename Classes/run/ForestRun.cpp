#include "run/ForestRun.h"

#include <vector>

#include "actors/Player.h"
#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"
#include "run/RandomLayer.h"
#include "run/RunwayElementsLayer.h"

namespace {

constexpr float kScrollBehind = 300.0f;

using Pictures = std::vector<std::string>;

}  // namespace

ForestRun::ForestRun() = default;

ForestRun::~ForestRun() {
    end();
    detachFromElements();
    releaseOwnedLayers();
}

void ForestRun::buildScene(const std::string& name) {
    (void)name;
    if (buildPerspective()) loadAllLayer();
}

void ForestRun::loadAllLayer() {
    m_skyTop = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_sky_top_forest.png"}, 1, 1150, 0, -220, 1.8f, false), true);
    m_highCloudsA = addOwnedLayer(
        new RandomLayer(Pictures{"stage3_land_cloud1_top1.png", "stage3_land_cloud1_top2.png"}, 0.9f, 1352, 200,
                        250, 0, 0.7f),
        true);
    m_highCloudsB = addOwnedLayer(
        new RandomLayer(Pictures{"stage3_land_cloud1_top2.png", "stage3_land_cloud1_top1.png"}, 0.85f, 1252, 200,
                        250, 0, 0.7f),
        true);
    m_waterDistance = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_water_bj02_02_forest_1.png"}, 0.9f, 500, 0, 0, 1, false), false);
    m_waterBack =
        addOwnedLayer(new ContinuousLayer(Pictures{"stage3_water_bj02_01.png"}, 1, 220, 0, -50, 1, false), false);
    m_waterSurface = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_water_bj02_shuimian.png"}, 0.8f, 530, 0, -50, 1, false), false);
    m_farFlowers = addOwnedLayer(tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0), false);
    m_waterFloor = addOwnedLayer(
        new ContinuousLayer(ContinuousLayer::numbered("stage3_water_bj02_dimian_%d.png", 1, 4), 0.2f, -45, 0, 0, 1,
                            false),
        false);
    m_midFlowers = addOwnedLayer(tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0), false);
    m_nearFlowers = addOwnedLayer(tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0), false);
    m_landSky = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_land_bj03_tiankong.png"}, 1, 432, 0, -500, 1, false), false);
    m_farHills = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_land_bj03_yj_01_1.png", "stage3_land_bj03_yj_01_2.png"}, 0.9f, 225, 0, 0,
                            1, false),
        false);
    m_lowCloudsA = addOwnedLayer(
        new RandomLayer(Pictures{"stage3_land_cloud2_top1.png", "stage3_land_cloud2_top2.png"}, 0.75f, 660, 200,
                        250, -300, 1),
        false);
    m_lowCloudsB = addOwnedLayer(
        new RandomLayer(Pictures{"stage3_land_cloud2_top2.png", "stage3_land_cloud2_top1.png"}, 0.8f, 600, 100, 450,
                        0, 1),
        false);
    m_midTrees = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_land_bj03_zj_01_1.png", "stage3_land_bj03_zj_01_3.png",
                                     "stage3_land_bj03_zj_01_2.png", "stage3_land_bj03_zj_01_3.png"},
                            0.8f, 115, 0, 0, 1, false),
        false);
    m_nearTrees = addOwnedLayer(
        new ContinuousLayer(ContinuousLayer::numbered("bj3_jinjing_%02d.png", 1, 4), 0.7f, 150, 0, 0, 1, false),
        false);
    m_groundEdge = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage3_land_bj03_dm_01_1.png"}, 0.7f, 60, -1, 0, 1, false), false);
    m_runwayGround =
        addOwnedLayer(new ContinuousLayer(Pictures{"forest_land_runway_1.png"}, 0, -45, 0, 0, 1, false), false);
    m_farSkyClouds =
        addOwnedLayer(new ContinuousLayer(Pictures{"sky_far_cloud.png"}, 0.9f, 820, 0, 0, 1, false), true);
    m_midSkyClouds =
        addOwnedLayer(new ContinuousLayer(Pictures{"sky_mid_cloud.png"}, 0.8f, 920, 0, 300, 1, false), true);
    m_elementsLayer = addOwnedLayer(new RunwayElementsLayer(*m_world), true);
    watchElementsLayer();
    m_nearSkyClouds =
        addOwnedLayer(new ContinuousLayer(Pictures{"sky_near_cloud.png"}, 0.7f, 800, 0, 0, 1, false), true);
    m_waterCover = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage1_water_cover0.png", "stage1_water_cover1.png"}, 0.2f, 173, 0, 0, 1, false),
        false);
    m_waterLight =
        addOwnedLayer(new ContinuousLayer(Pictures{"stage1_water_ligter.png"}, 0.2f, 0, 0, 0, 1, true), false);
    m_waterBlue =
        addOwnedLayer(new ContinuousLayer(Pictures{"stage1_water_blue_cover.png"}, 0.2f, 0, 0, 0, 1, true), false);
}

void ForestRun::begin() { beginStage(); }

void ForestRun::end() { unscheduleModeUpdate(); }

void ForestRun::pause() { pauseStage(); }

void ForestRun::resume() { resumeStage(); }

void ForestRun::showScene(std::string name) {
    bool land;
    if (name == "default") {
        m_sceneKind = SCENE_DEFAULT;
        land = true;
    } else if (name == "water") {
        m_sceneKind = SCENE_WATER;
        land = false;
    } else {
        return;
    }
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_waterDistance, m_waterBack, m_waterSurface,
                                                                  m_farFlowers, m_waterFloor, m_midFlowers,
                                                                  m_nearFlowers})
        show(layer, !land);
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_landSky, m_farHills, m_lowCloudsA, m_lowCloudsB,
                                                                  m_midTrees, m_nearTrees, m_groundEdge,
                                                                  m_runwayGround})
        show(layer, land);
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_waterCover, m_waterLight, m_waterBlue})
        show(layer, false);
}

void ForestRun::showPerspective(int kind) { (void)kind; }

void ForestRun::update(float dt) {
    stepWorld();

    if (m_perspective && m_player && playerState() != Player::Dead) {
        m_perspective->setHorizontalDistance(playerDistance() - kScrollBehind);
        if (m_sceneKind == SCENE_DEFAULT) {
            const float y = playerDistanceY();
            if (m_elementsLayer) m_elementsLayer->setHeight(y * 0.42f);
            if (m_groundEdge) m_groundEdge->setHeight(y * 0.42f);
            if (m_runwayGround) m_runwayGround->setHeight(y * 0.42f);
            if (m_nearTrees) m_nearTrees->setHeight(y * 0.4f);
            if (m_midTrees) m_midTrees->setHeight(y * 0.2f);
            if (m_farHills) m_farHills->setHeight(y * 0.1f);
            if (m_nearSkyClouds) m_nearSkyClouds->setHeight(y * 0.01f);
            if (m_lowCloudsA) m_lowCloudsA->setHeight(y * 0.1f);
            if (m_lowCloudsB) m_lowCloudsB->setHeight(y * 0.1f);
        }
    }

    if (m_perspective) m_perspective->update(dt);
    updateVHeadAndPlayer();
    updateCamera();
    checkUpdateMagnetArea();
}
