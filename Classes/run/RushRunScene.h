#pragma once
// The screen of one run (scene tag 2). It resets the run's counters on the blackboard, creates the
// HUD and the stage loader that builds the stage, and owns the first of the run's three per-frame
// updates: distance, score, the HUD's score text, the task progress, the exit from a water
// stretch and the blackboard's clock. It also offers the camera effects of the catch-pet flow.
#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class TaskModel;
class RoomUiLayer;
class GameStageLoader;
class RushRun;

class RushRunScene : public engine::Layer {
public:
    static constexpr int SCENE_TAG = 2;
    static constexpr int HUD_Z = 100;
    static constexpr int HUD_TAG = 1001;
    static constexpr int SHAKE_X_TAG = 10086;
    static constexpr int SHAKE_Y_TAG = 10087;

    // A new autoreleased scene holding one run scene (tag 2); null when the run scene's init fails.
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(RushRunScene)

    RushRunScene();
    // Frees the stage (scheduler, then run mode) and the task.
    ~RushRunScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Does nothing while no stage, run mode or hero exists.
    void update(float dt) override;
    void taskModeHandle();

    float getTeleportationDistance() const { return m_teleportationDistance; }
    // Adds the metres to the teleport distance.
    void setTeleportationDistance(float metres);

    void CameraZoomIn();
    void CameraZoomOut();
    void shakeScreen();

    void warp();
    void warpBack();
    void setTaskGetNum(int n);
    int getCurrentTaskProgress();

    // The stage's run mode, null before the stage is built or when the tag builds none.
    RushRun* rushRun() const;

    float m_petPointPlus = 0.0f;
    float m_scorePlusPer = 0.0f;
    float m_teleportationDistance = 0.0f;
    TaskModel* m_taskModel = nullptr;
    int m_taskTargetNum = 0;
    int m_taskGetNum = 0;
    RoomUiLayer* m_roomUiLayer = nullptr;
    GameStageLoader* m_stageLoader = nullptr;

    // Frames since the score text was last redrawn; one counter for the whole process.
    static int scoreRefreshFrame;

private:
    // The HUD's score text and challenge bar.
    void refreshScore(int score);

    // The run mode, held for as long as the scene lives.
    engine::RefPtr<RushRun> m_rushRunHold;
};
