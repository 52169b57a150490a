/*
 * Keeps three backdrops in one run and drives the one the blackboard's perspective number picks.
 * buildScene has to come first: it adds the back groups, the element layer and the front groups in
 * that order, then lets each scenery fill its pair of groups. showPerspective switches whole
 * groups, while showScene changes strips inside the current backdrop. Each frame steps the world
 * first, so scrolling and height rules work from the hero's new position. Teardown stops the
 * updates, then releases the strips and last the groups.
 */
#include "run/FusionRun.h"

#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/nodes/Node.h"
#include "run/Perspective.h"
#include "run/RunwayElementsLayer.h"

namespace {

// The backdrop scrolls by the hero's distance less this: at 1000 it stands at 700, and below 300
// the value is negative.
constexpr float kScrollBehind = 300.0f;

bool validKind(int kind) { return kind >= 0 && kind < FusionRun::PERSPECTIVE_COUNT; }

}  // namespace

FusionRun::FusionRun() = default;

FusionRun::~FusionRun() {
    end();
    detachFromElements();
    // The element layer goes with the owned strips while the world is still there.
    releaseOwnedLayers();
    releaseGroups();
}

// Entries are null when buildScene never got its main group, hence the tests; clearing them makes
// a second call harmless.
void FusionRun::releaseGroups() {
    for (int k = 0; k < PERSPECTIVE_COUNT; ++k) {
        if (m_back[k]) m_back[k]->release();
        if (m_front[k]) m_front[k]->release();
        m_back[k] = m_front[k] = nullptr;
    }
}

void FusionRun::buildScene(const std::string& name) {
    (void)name;
    if (!buildPerspective()) return;
    // Every backdrop behind the one element layer, and what lies over the elements over it.
    for (Perspective*& group : m_back) {
        group = Perspective::create();
        m_perspective->addPerspective(group);
    }
    addElementsLayer();
    for (Perspective*& group : m_front) {
        group = Perspective::create();
        m_perspective->addPerspective(group);
    }
    loadAllPerspective();
}

void FusionRun::loadAllPerspective() {
    loadForestScene();
    loadIslandScene();
    loadCaveScene();
}

// The scenery hands over its strips back to front, and its addElements call flips the flag, so
// later strips land in the front group. Both callbacks hold the local flag by reference and must
// not be kept after buildLayers returns.
template <typename Scenery>
void FusionRun::loadScenery(Scenery& scenery, int kind) {
    if (!m_back[kind]) return;
    bool overElements = false;
    scenery.buildLayers(
        *this,
        [this, kind, &overElements](PerspectiveLayer* layer, bool visible) {
            m_ownedLayers.push_back(layer);
            layer->setVisable(visible);
            (overElements ? m_front[kind] : m_back[kind])->addPerspectiveLayer(layer);
        },
        [&overElements] { overElements = true; });
}

void FusionRun::loadForestScene() { loadScenery(m_forest, PERSPECTIVE_FOREST); }

void FusionRun::loadIslandScene() { loadScenery(m_island, PERSPECTIVE_ISLAND); }

void FusionRun::loadCaveScene() { loadScenery(m_cave, PERSPECTIVE_CAVE); }

void FusionRun::begin() { beginStage(); }

void FusionRun::end() { unscheduleModeUpdate(); }

void FusionRun::pause() { pauseStage(); }

void FusionRun::resume() { resumeStage(); }

// The name is stored even when the perspective number matches no backdrop, so a later
// showPerspective can still apply it.
void FusionRun::showScene(std::string name) {
    m_sceneName = name;
    showSceneIn(ZelqData::getInstance()->getCurrentPerspective(), name);
}

void FusionRun::showSceneIn(int kind, const std::string& name) {
    switch (kind) {
        case PERSPECTIVE_FOREST: showScene_forest(name); break;
        case PERSPECTIVE_ISLAND: showScene_island(name); break;
        case PERSPECTIVE_CAVE: showScene_cave(name); break;
        default: break;
    }
}

void FusionRun::showScene_forest(const std::string& name) { m_forest.showSceneLayers(name); }

void FusionRun::showScene_island(const std::string& name) { m_island.showSceneLayers(name); }

void FusionRun::showScene_cave(const std::string& name) { m_cave.showSceneLayers(name); }

// This does not write the blackboard's perspective number, which update and showScene read, so the
// caller must keep the two in step.
void FusionRun::showPerspective(int kind) {
    if (!validKind(kind)) return;
    for (int k = 0; k < PERSPECTIVE_COUNT; ++k) {
        const bool shown = k == kind;
        for (Perspective* group : {m_back[k], m_front[k]}) {
            if (!group) continue;
            // The group's own node: each strip keeps the visibility its sub-scene gave it.
            group->node()->setVisible(shown);
            if (shown) {
                group->goNormal();
            } else {
                group->standby();
            }
        }
    }
    // showScene reaches one backdrop at a time, so the one now shown may still carry an older
    // sub-scene.
    showSceneIn(kind, m_sceneName);
}

Perspective* FusionRun::getSubPerspective(int kind) const { return validKind(kind) ? m_back[kind] : nullptr; }

Perspective* FusionRun::getFrontPerspective(int kind) const { return validKind(kind) ? m_front[kind] : nullptr; }

bool FusionRun::isPerspectiveShown(int kind) const {
    Perspective* group = getSubPerspective(kind);
    return group && group->node()->isVisible();
}

void FusionRun::update(float dt) {
    // A devil prop taken since the last frame sends the companion on its dash.
    if (m_isDevil) generateDevil();
    ZelqData* data = ZelqData::getInstance();
    // Copied before the world steps, so the cave's height rule uses the name the frame began with.
    const std::string scene = data->getCurrentSceneName();
    stepWorld();

    // A dead hero freezes scroll distance and heights, while the calls below still run.
    if (m_perspective && m_player && playerState() != Player::Dead) {
        m_perspective->setHorizontalDistance(playerDistance() - kScrollBehind);
        const float y = playerDistanceY();
        switch (data->getCurrentPerspective()) {
            case PERSPECTIVE_FOREST: m_forest.followHeight(y, m_elementsLayer); break;
            case PERSPECTIVE_ISLAND: m_island.followHeight(y, m_elementsLayer); break;
            case PERSPECTIVE_CAVE: m_cave.followHeight(scene, y, m_player->shouldMoveCamera(), m_elementsLayer); break;
            default: break;
        }
    }

    if (m_perspective) m_perspective->update(dt);
    updateVHeadAndPlayer();
    updateCamera();
    checkUpdateMagnetArea();
}
