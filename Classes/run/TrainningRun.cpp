#include "run/TrainningRun.h"

#include <vector>

#include "actors/Player.h"
#include "engine/nodes/Node.h"
#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"
#include "run/RandomLayer.h"
#include "run/Runway.h"
#include "run/RunwayElementsLayer.h"

namespace {

constexpr int kStateDead = 7;
constexpr float kHeroStartX = 300.0f;
// Share of the hero's height the distant and the near land strips follow.
constexpr float kFarHeightShare = 0.1f;
constexpr float kNearHeightShare = 0.22f;

using Pictures = std::vector<std::string>;

}  // namespace

TrainningRun::TrainningRun() = default;

TrainningRun::~TrainningRun() {
    end();
    detachFromElements();
    releaseLayers();
}

void TrainningRun::releaseLayers() {
    // The element layer frees its elements and the ground body: the world must still be there,
    // and it is (RushRun's destructor deletes it after this).
    releasePerspective();
    releaseLayer(m_skyTop);
    releaseLayer(m_highCloud1);
    releaseLayer(m_highCloud2);
    releaseLayer(m_waterBack);
    releaseLayer(m_waterSurface);
    releaseLayer(m_waterMiddle);
    releaseLayer(m_farFlowers);
    releaseLayer(m_waterFloor);
    releaseLayer(m_midFlowers);
    releaseLayer(m_nearFlowers);
    releaseLayer(m_secondGround);
    releaseLayer(m_landSky);
    releaseLayer(m_farHills);
    releaseLayer(m_landWater);
    releaseLayer(m_farClouds);
    releaseLayer(m_midClouds);
    releaseLayer(m_lowCloudsA);
    releaseLayer(m_lowCloudsB);
    releaseLayer(m_smallIslands);
    releaseLayer(m_bigIslands);
    releaseLayer(m_rushLayer);
    releaseLayer(m_nearGround);
    releaseLayer(m_runway);
    releaseLayer(m_elementsLayer);
    releaseLayer(m_nearClouds);
    releaseLayer(m_waterCover);
    releaseLayer(m_waterLight);
    releaseLayer(m_waterBlue);
}

void TrainningRun::buildScene(const std::string& name) {
    (void)name;
    if (buildPerspective()) loadAllLayer();
}

void TrainningRun::loadAllLayer() {

    m_skyTop = new ContinuousLayer(Pictures{"stage1_sky_top.png"}, 1, 922, -1, -420, 1.8f, false);
    addLayer(m_skyTop, true);
    m_highCloud1 = new RandomLayer(Pictures{"stage3_land_cloud1_top1.png"}, 0.9f, 1352, 200, 250, 0, 0.7f);
    addLayer(m_highCloud1, true);
    m_highCloud2 = new RandomLayer(Pictures{"stage3_land_cloud1_top2.png"}, 0.85f, 1252, 200, 250, 0, 0.7f);
    addLayer(m_highCloud2, true);
    m_waterBack = new ContinuousLayer(Pictures{"stage1_water_bj02_01.png"}, 1, 220, 0, -50, 1, false);
    addLayer(m_waterBack, false);
    m_waterSurface = new ContinuousLayer(Pictures{"stage1_water_bj02_shuimian.png"}, 0.8f, 530, 0, -50, 1, false);
    addLayer(m_waterSurface, false);
    m_waterMiddle = new ContinuousLayer(Pictures{"stage1_water_bj02_02.png", "stage1_water_bj02_03.png"}, 0.9f, 550,
                                        0, 0, 1, false);
    addLayer(m_waterMiddle, false);
    m_farFlowers = tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0);
    addLayer(m_farFlowers, false);
    m_waterFloor = new ContinuousLayer(Pictures{"stage1_water_bj02_dimian.png"}, 0.2f, -45, 0, -50, 1, false);
    addLayer(m_waterFloor, false);
    m_midFlowers = tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0);
    addLayer(m_midFlowers, false);
    m_nearFlowers = tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0);
    addLayer(m_nearFlowers, false);
    m_secondGround = new ContinuousLayer(Pictures{"stage1_land_bj05_dimian_2.png"}, 0, 0, 0, 0, 1, false);
    addLayer(m_secondGround, false);
    m_landSky = new ContinuousLayer(Pictures{"stage1_land_bj05_tiankong.png"}, 0.9f, 204, -10, 0, 1, false);
    addLayer(m_landSky, false);
    m_farHills = new ContinuousLayer(
        Pictures{"stage1_land_bj05_yuanshan_1_1.png", "stage1_land_bj05_yuanshan_1_2.png",
                 "stage1_land_bj05_yuanshan_1_3.png", "stage1_land_bj05_yuanshan_1_4.png",
                 "stage1_land_bj05_yuanshan_1_5.png", "stage1_land_bj05_yuanshan_1_6.png"},
        0.9f, 110, 0, 0, 1, false);
    addLayer(m_farHills, false);
    m_landWater = new ContinuousLayer(Pictures{"stage1_land_bj05_shuimian_1.png"}, 0.9f, 90, 0, 0, 1.3f, false);
    addLayer(m_landWater, false);
    m_farClouds = new ContinuousLayer(Pictures{"sky_far_cloud.png"}, 0.9f, 440, 0, 0, 1, false);
    addLayer(m_farClouds, true);
    m_midClouds = new ContinuousLayer(Pictures{"sky_mid_cloud.png"}, 0.8f, 430, 0, 300, 1, false);
    addLayer(m_midClouds, true);
    const Pictures lowClouds{"stage3_land_cloud2_top1.png", "stage3_land_cloud2_top2.png"};
    m_lowCloudsA = new RandomLayer(lowClouds, 0.9f, 600, 200, 250, -300, 1);
    addLayer(m_lowCloudsA, true);
    m_lowCloudsB = new RandomLayer(lowClouds, 0.85f, 570, 100, 550, -500, 1);
    addLayer(m_lowCloudsB, true);
    m_smallIslands = tileLayer(m_smallIslandTiles, "stage1_land_islandsmalltile.txt", 0.85f, 30, 1, 50);
    addLayer(m_smallIslands, false);
    m_bigIslands = tileLayer(m_bigIslandTiles, "stage1_land_islandbigtile.txt", 0.8f, 10, 1, 50);
    addLayer(m_bigIslands, false);
    m_rushLayer = tileLayer(m_rushTiles, "stage1_land_rushlayertile.txt", 0.7f, -30, 0, 0);
    addLayer(m_rushLayer, false);
    m_nearGround = new ContinuousLayer(Pictures{"stage1_land_bj05_dimian_1.png"}, 0.7f, -35, -1, 0, 1, false);
    addLayer(m_nearGround, false);
    m_runway = new Runway(*m_world, this, "default");
    addLayer(m_runway, false);
    m_elementsLayer = new RunwayElementsLayer(*m_world);
    addLayer(m_elementsLayer, true);
    watchElementsLayer();
    m_nearClouds = new ContinuousLayer(Pictures{"sky_near_cloud.png"}, 0.7f, 800, 0, 0, 1, false);
    addLayer(m_nearClouds, true);
    m_waterCover = new ContinuousLayer(Pictures{"stage1_water_cover0.png", "stage1_water_cover1.png"}, 0.2f, 173, 0,
                                       0, 1, false);
    addLayer(m_waterCover, false);
    m_waterLight = new ContinuousLayer(Pictures{"stage1_water_ligter.png"}, 0.2f, 0, 0, 0, 1, true);
    addLayer(m_waterLight, false);
    m_waterBlue = new ContinuousLayer(Pictures{"stage1_water_blue_cover.png"}, 0.2f, 0, 0, 0, 1, true);
    addLayer(m_waterBlue, false);

    // The second ground is built shown and hidden once the stack stands.
    m_secondGround->setVisable(false);
}

void TrainningRun::begin() { beginStage(); }

void TrainningRun::end() { unscheduleModeUpdate(); }

void TrainningRun::pause() { pauseStage(); }

void TrainningRun::resume() { resumeStage(); }

void TrainningRun::showScene(std::string name) {
    bool land;
    bool water;
    if (name == "default") {
        m_sceneCode = SCENE_DEFAULT;
        land = true;
        water = false;
    } else if (name == "sky") {
        m_sceneCode = SCENE_SKY;
        land = true;
        water = false;
    } else if (name == "water") {
        m_sceneCode = SCENE_WATER;
        land = false;
        water = true;
    } else {
        return;
    }
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_landSky, m_farHills, m_smallIslands, m_bigIslands,
                                                                  m_rushLayer, m_nearGround, m_runway})
        show(layer, land);
    show(m_landWater, false);
    for (PerspectiveLayer* layer :
         std::vector<PerspectiveLayer*>{m_farClouds, m_midClouds, m_lowCloudsA, m_lowCloudsB, m_nearClouds})
        show(layer, land);
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_waterBack, m_waterSurface, m_waterMiddle,
                                                                  m_waterFloor, m_farFlowers, m_midFlowers,
                                                                  m_nearFlowers})
        show(layer, water);
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_waterCover, m_waterLight, m_waterBlue})
        show(layer, false);
}

void TrainningRun::showPerspective(int kind) { (void)kind; }

void TrainningRun::update(float dt) {
    stepWorld();

    if (m_perspective && m_player && playerState() != kStateDead) {
        m_perspective->setHorizontalDistance(playerDistance() - kHeroStartX);
        if (m_sceneCode == SCENE_DEFAULT) {
            const float y = playerDistanceY();
            if (m_farHills) m_farHills->setHeight(y * kFarHeightShare);
            if (m_bigIslands) m_bigIslands->setHeight(y * kFarHeightShare);
            if (m_smallIslands) m_smallIslands->setHeight(y * kFarHeightShare);
            if (m_landWater) m_landWater->setHeight(y * kFarHeightShare);
            if (m_rushLayer) m_rushLayer->setHeight(y * kNearHeightShare);
            if (m_runway) m_runway->setHeight(y * kNearHeightShare);
            if (m_nearGround) m_nearGround->setHeight(y * kNearHeightShare);
            if (m_elementsLayer) m_elementsLayer->setHeight(y * kNearHeightShare);
        }
    }

    if (m_rootNode) m_rootNode->setVisible(true);
    if (m_perspective) m_perspective->update(dt);
    if (m_rootNode) m_rootNode->setVisible(true);
    updateVHeadAndPlayer();
    if (m_rootNode) m_rootNode->setVisible(true);
    updateCamera();
    if (m_rootNode) m_rootNode->setVisible(true);
    checkUpdateMagnetArea();
}
