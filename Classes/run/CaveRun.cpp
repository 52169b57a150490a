#include "run/CaveRun.h"

#include <vector>

#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/Perspective.h"
#include "run/Runway.h"
#include "run/RunwayElementsLayer.h"

namespace {

constexpr float kScrollBehind = 300.0f;
// Share of the hero's height the ground strip, the near wall and the element layer follow.
constexpr float kNearHeightShare = 0.42f;

using Pictures = std::vector<std::string>;
const auto numbered = &ContinuousLayer::numbered;

}  // namespace

CaveRun::CaveRun() = default;

CaveRun::~CaveRun() {
    end();
    detachFromElements();
    releaseOwnedLayers();
}

float CaveRun::farWallDistance(float heroY) {
    // As the walls were tuned: computed in double precision, then kept as a float.
    float v = static_cast<float>(static_cast<double>(heroY) * 0.6 - 581.26);
    if (v < 0) v = 0;
    if (v + 1236.0f - heroY < 400.0f) v = heroY + 400.0f - 1236.0f;
    return v;
}

void CaveRun::buildScene(const std::string& name) {
    (void)name;
    if (buildPerspective()) loadAllLayer();
}

void CaveRun::loadAllLayer() {
    m_farWallA = addOwnedLayer(
        new ContinuousLayer(numbered("stage2_land_zhongjing_3_%d.png", 1, 12), 0.98f, 0, 0, -200, 1, false), true);
    m_farWallB = addOwnedLayer(
        new ContinuousLayer(numbered("stage2_land_zhongjing_4_%d.png", 1, 15), 0.9f, 0, 0, -200, 1, false), true);
    m_waterBack = addOwnedLayer(new ContinuousLayer(Pictures{"stage1_water_bj02_01.png"}, 1, 230, 0, -50, 1, false),
                                false);
    m_waterSurface = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage1_water_bj02_shuimian.png"}, 0.8f, 525, 0, -50, 1, false), false);
    m_farFlowers = addOwnedLayer(tileLayer(m_farFlowerTiles, "water_farFlowerTile.txt", 0.2f, 0, 0, 0), false);
    m_waterFloor = addOwnedLayer(
        new ContinuousLayer(Pictures{"stage1_water_bj02_dimian.png"}, 0.2f, -45, 0, -50, 1, false), false);
    m_midFlowers = addOwnedLayer(tileLayer(m_midFlowerTiles, "water_midFlowerTile.txt", 0.2f, 5, 0, 0), false);
    m_nearFlowers = addOwnedLayer(tileLayer(m_nearFlowerTiles, "water_nearFlowerTile.txt", 0.2f, 40, 0, 0), false);
    m_nearWall = addOwnedLayer(
        new ContinuousLayer(numbered("stage2_land_bj03_jinjing_1_%d.png", 1, 8), 0.3f, 52, 0, 0, 1, false), true);
    m_runway = addOwnedLayer(new Runway(*m_world, this, "cave"), true);
    m_elementsLayer = addOwnedLayer(new RunwayElementsLayer(*m_world), true);
    watchElementsLayer();
}

void CaveRun::begin() { beginStage(); }

void CaveRun::end() { unscheduleModeUpdate(); }

void CaveRun::pause() { pauseStage(); }

void CaveRun::resume() { resumeStage(); }

void CaveRun::showScene(std::string name) {
    bool land;
    if (name == "default") {
        land = true;
    } else if (name == "water") {
        land = false;
    } else {
        return;
    }
    show(m_nearWall, land);
    show(m_runway, land);
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_waterBack, m_waterSurface, m_farFlowers,
                                                                  m_waterFloor, m_midFlowers, m_nearFlowers})
        show(layer, !land);
}

void CaveRun::showPerspective(int kind) { (void)kind; }

void CaveRun::update(float dt) {
    const std::string scene = ZelqData::getInstance()->getCurrentSceneName();
    stepWorld();

    if (m_perspective && m_player && playerState() != Player::Dead) {
        m_perspective->setHorizontalDistance(playerDistance() - kScrollBehind);
        const float y = playerDistanceY();
        if (scene == "default") {
            if (m_runway) m_runway->setHeight(y * kNearHeightShare);
            if (m_nearWall) m_nearWall->setHeight(y * kNearHeightShare);
            if (m_elementsLayer) m_elementsLayer->setHeight(y * kNearHeightShare);
        }
        if (m_player->shouldMoveCamera()) {
            const float v = farWallDistance(y);
            if (m_farWallA) m_farWallA->setVerticalDistance(v);
            if (m_farWallB) m_farWallB->setVerticalDistance(v);
        }
    }

    if (m_perspective) m_perspective->update(dt);
    updateVHeadAndPlayer();
    updateCamera();
    checkUpdateMagnetArea();
}
