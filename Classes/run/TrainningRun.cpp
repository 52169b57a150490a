#include "run/TrainningRun.h"

#include "actors/Player.h"
#include "engine/nodes/Node.h"
#include "run/Perspective.h"
#include "run/RunwayElementsLayer.h"

namespace {

constexpr float kHeroStartX = 300.0f;
// Share of the hero's height the rushes and the near land follow on this stage.
constexpr float kNearHeightShare = 0.22f;

}  // namespace

TrainningRun::TrainningRun() : IslandScenery(kNearHeightShare, kNearHeightShare) {}

TrainningRun::~TrainningRun() {
    end();
    detachFromElements();
    // The element layer frees its elements and the ground body: the world must still be there,
    // and it is (RushRun's destructor deletes it after this).
    releaseOwnedLayers();
}

void TrainningRun::buildScene(const std::string& name) {
    (void)name;
    buildStageScenery(static_cast<IslandScenery&>(*this));
}

void TrainningRun::begin() { beginStage(); }

void TrainningRun::end() { unscheduleModeUpdate(); }

void TrainningRun::pause() { pauseStage(); }

void TrainningRun::resume() { resumeStage(); }

void TrainningRun::showScene(std::string name) { showSceneLayers(name); }

void TrainningRun::showPerspective(int kind) { (void)kind; }

void TrainningRun::update(float dt) {
    stepWorld();

    if (m_perspective && m_player && playerState() != Player::Dead) {
        m_perspective->setHorizontalDistance(playerDistance() - kHeroStartX);
        followHeight(playerDistanceY(), m_elementsLayer);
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
