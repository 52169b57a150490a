/*
 * Drives the cave stage by joining the run mode RushRun with the layer stack of CaveScenery.
 * update steps the world first, then hands the hero's new distance and height to the layers, and
 * ends with the camera and the magnet area.
 */
#include "run/CaveRun.h"

#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "run/Perspective.h"
#include "run/RunwayElementsLayer.h"

namespace {

constexpr float kScrollBehind = 300.0f;

}  // namespace

CaveRun::CaveRun() = default;

CaveRun::~CaveRun() {
    end();
    detachFromElements();
    releaseOwnedLayers();
}

void CaveRun::buildScene(const std::string& name) {
    (void)name;
    buildStageScenery(static_cast<CaveScenery&>(*this));
}

void CaveRun::begin() { beginStage(); }

void CaveRun::end() { unscheduleModeUpdate(); }

void CaveRun::pause() { pauseStage(); }

void CaveRun::resume() { resumeStage(); }

void CaveRun::showScene(std::string name) { showSceneLayers(name); }

void CaveRun::showPerspective(int kind) { (void)kind; }

void CaveRun::update(float dt) {
    const std::string scene = ZelqData::getInstance()->getCurrentSceneName();
    stepWorld();

    // A dead hero no longer moves the scenery, yet the layers are still updated below.
    if (m_perspective && m_player && playerState() != Player::Dead) {
        // A hero at distance 1000 scrolls the layers to 700.
        m_perspective->setHorizontalDistance(playerDistance() - kScrollBehind);
        followHeight(scene, playerDistanceY(), m_player->shouldMoveCamera(), m_elementsLayer);
    }

    if (m_perspective) m_perspective->update(dt);
    updateVHeadAndPlayer();
    updateCamera();
    checkUpdateMagnetArea();
}
