#pragma once
// The run mode that holds the backdrops of three stages at once and switches between them during
// a run by the blackboard's perspective number (the teleport's switch of scenery): 0 the forest,
// 1 the default stage's islands, 2 the cave. Each backdrop lives in a group of its own behind the
// one runway element layer (its strips in front of the elements in a second group over it); the
// group shown follows its share of the camera travel, the hidden ones stand by fixed to the
// screen, where they need no new pictures. Each frame the height rules of the backdrop shown
// apply. Only the stage loader's fusion branch builds it.
#include <string>

#include "run/CaveScenery.h"
#include "run/ForestScenery.h"
#include "run/IslandScenery.h"
#include "run/RushRun.h"

class FusionRun : public RushRun {
public:
    static constexpr int PERSPECTIVE_FOREST = 0;
    static constexpr int PERSPECTIVE_ISLAND = 1;
    static constexpr int PERSPECTIVE_CAVE = 2;
    static constexpr int PERSPECTIVE_COUNT = 3;

    FusionRun();
    // Ends the update, lets go of the element layer and releases the groups and every strip
    // while the world still exists.
    ~FusionRun() override;

    // The main group with one group per backdrop, then loadAllPerspective(); the name is not read.
    void buildScene(const std::string& name) override;
    void begin() override;
    void end() override;
    void pause() override;
    void resume() override;
    // Stores the name and shows that sub-scene in the backdrop of the current perspective.
    void showScene(std::string name) override;
    // Shows backdrop `kind` (0 to 2) and hides the other two, then shows the stored sub-scene
    // again; any other number changes nothing.
    void showPerspective(int kind) override;

    void update(float dt) override;

    // Fills the three backdrops.
    void loadAllPerspective();
    void loadForestScene();
    void loadIslandScene();
    void loadCaveScene();
    void showScene_forest(const std::string& name);
    void showScene_island(const std::string& name);
    void showScene_cave(const std::string& name);

    // The group of a backdrop behind the runway elements, and the one over them; null for
    // another number or before buildScene.
    Perspective* getSubPerspective(int kind) const;
    Perspective* getFrontPerspective(int kind) const;
    bool isPerspectiveShown(int kind) const;
    const std::string& getSceneName() const { return m_sceneName; }

    // The islands' rushes follow 0.3 of the hero's height and their near land 0.42.
    ForestScenery m_forest{true};
    IslandScenery m_island{0.3f, 0.42f};
    CaveScenery m_cave;

private:
    // Stacks one backdrop's strips in its two groups, the element layer between them.
    template <typename Scenery>
    void loadScenery(Scenery& scenery, int kind);
    void releaseGroups();

    Perspective* m_back[PERSPECTIVE_COUNT] = {};
    Perspective* m_front[PERSPECTIVE_COUNT] = {};
    // Shows `name` in backdrop `kind`'s strips.
    void showSceneIn(int kind, const std::string& name);

    // The sub-scene last shown; at first a name no backdrop knows, so nothing changes.
    std::string m_sceneName = "defalut";
};
