#pragma once
// Turns a stage number into a running stage: the stage's segment scheduler and run mode, the
// hero and the companion pet, the stage music, and the per-frame updates started in the order the
// run's frame relies on (run scene, then scheduler, then run mode). A plain object owned by the
// run scene; it owns the scheduler and keeps one reference to the run mode.
#include "engine/base/Ref.h"

class RushRunScene;
class Player;
class RushRun;
class RushRunConfig;
class CaveRunConfig;
class ForestRunConfig;
class FusionRunConfig;
class TutorialRunConfig;

class GameStageLoader {
public:
    // 0 default stage, 1 cave, 2 forest, 3 tutorial.
    typedef int StageTag;
    static constexpr StageTag STAGE_DEFAULT = 0;
    static constexpr StageTag STAGE_CAVE = 1;
    static constexpr StageTag STAGE_FOREST = 2;
    static constexpr StageTag STAGE_TUTORIAL = 3;

    explicit GameStageLoader(RushRunScene* scene);
    // Stops and frees the scheduler, ends the run mode and releases it.
    virtual ~GameStageLoader();
    GameStageLoader(const GameStageLoader&) = delete;
    GameStageLoader& operator=(const GameStageLoader&) = delete;

    // Stores the tag; 0 to 3 build that stage, any other tag nothing more.
    virtual void loadStagebyTag(int tag);
    virtual void loadDefaultStage();
    virtual void loadCaveStage();
    virtual void loadForestStage();
    virtual void loadFusionStage();
    virtual void loadTutorialsStage();

    // Nothing to do: the scene's destructor frees the stage.
    void removeALL();

    RushRunScene* m_scene = nullptr;
    int m_stageTag = 0;
    // The hero; the run mode's element layer owns it (cleared when it is freed).
    Player* m_player = nullptr;
    RushRun* m_rushRun = nullptr;
    RushRunConfig* m_rushRunConfig = nullptr;
    CaveRunConfig* m_caveRunConfig = nullptr;
    ForestRunConfig* m_forestRunConfig = nullptr;
    FusionRunConfig* m_fusionRunConfig = nullptr;
    TutorialRunConfig* m_tutorialRunConfig = nullptr;

private:
    // Keeps the new mode, puts it under the scene and builds the hero and the strip stack.
    void placeRun(RushRun* run);
    // When the run mode starts: before its sub-scene "default" is shown, after it, or after it
    // and the blackboard's perspective are shown.
    enum class StartOrder { BeginFirst, SceneFirst, SceneAndPerspectiveFirst };
    // One stage built in the order the frame relies on: scheduler (kept in `field`), mode, hero
    // and strips, the scheduler started, the music, the mode started in `order`, the companion.
    // False when a stage is already loaded.
    template <typename Config, typename Run>
    bool loadStage(Config*& field, const char* music, StartOrder order);
};
