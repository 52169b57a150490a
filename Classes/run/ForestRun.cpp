/*
 * Passes most calls on to the shared stage code and fixes the order of a frame: step the world,
 * place the backdrop from the hero's new distance and height, then update layers, head, camera and
 * magnet area. A dead hero skips the placing step alone.
 */
#include "run/ForestRun.h"

#include "actors/Player.h"
#include "run/Perspective.h"

namespace {

constexpr float kScrollBehind = 300.0f;

}  // namespace

ForestRun::ForestRun() : ForestScenery(false) {}

ForestRun::~ForestRun() {
    end();
    detachFromElements();
    releaseOwnedLayers();
}

void ForestRun::buildScene(const std::string& name) {
    (void)name;
    buildStageScenery(static_cast<ForestScenery&>(*this));
}

void ForestRun::begin() { beginStage(); }

void ForestRun::end() { unscheduleModeUpdate(); }

void ForestRun::pause() { pauseStage(); }

void ForestRun::resume() { resumeStage(); }

void ForestRun::showScene(std::string name) { showSceneLayers(name); }

void ForestRun::showPerspective(int kind) { (void)kind; }

void ForestRun::update(float dt) {
    stepWorld();

    if (m_perspective && m_player && playerState() != Player::Dead) {
        // With the hero at distance 1000 the backdrop is set to 700.
        m_perspective->setHorizontalDistance(playerDistance() - kScrollBehind);
        followHeight(playerDistanceY(), m_elementsLayer);
    }

    if (m_perspective) m_perspective->update(dt);
    updateVHeadAndPlayer();
    updateCamera();
    checkUpdateMagnetArea();
}
