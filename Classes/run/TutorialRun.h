#pragma once
// The run mode of the tutorial stage: a scripted run in the forest scenery. It builds the
// stage's fifteen parallax strips, steps the physics and the camera like every mode, and drives
// the script by the hero's x: an obstacle to jump, a high one to double-jump, a row of villagers,
// a mount and a group obstacle, each explained by a guide bubble that halts the run until it is
// tapped away. The script ends with 1000 gold, the reward display and the run result.
//
// A step moves on only when the bubble (or the reward display) that it opened has been closed:
// a resume from anywhere else (the pause dialog) neither skips a talk nor pays the reward early,
// and the run stays halted while a bubble is up.
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "run/RushRun.h"

class ContinuousLayer;
class RandomLayer;
class MornLayer;
class BaseDialog;

class TutorialRun : public RushRun {
public:
    // Scene modes set by showScene.
    static constexpr int SCENE_NONE = 0;
    static constexpr int SCENE_LAND = 1;
    static constexpr int SCENE_WATER = 3;

    // Dialogs the script opens.
    static constexpr int GUIDE_DIALOG_ID = 30011;
    static constexpr int REWARD_DIALOG_ID = 30010;
    static constexpr int RESULT_DIALOG_ID = 20002;
    static constexpr int REWARD_GOLD = 1000;

    TutorialRun();
    // Ends the update, forgets the elements, takes the parallax group off the view and releases
    // it and every strip while the world still exists.
    ~TutorialRun() override;

    // The argument is not read.
    void buildScene(const std::string& name) override;
    // Registers the update, places the hero at x 300 with a wanted speed of 300, then initTutor.
    void begin() override;
    // Pet-skill button off, step "tutor_msg_0", the hero invincible.
    void initTutor();
    // Removes the update, then unloads the run's resources.
    void end() override;
    void pause() override;
    // Refused while the bubble or reward display of the step is still up; otherwise resumes the
    // element layer and the update, then tutorResumeBack().
    void resume() override;
    // "default" (land strips) or "water" (water strips); the runway strip shows for any name.
    void showScene(std::string name) override;
    void showPerspective(int kind) override;

    // Opens the guide bubble (dialog 30011) with the text at offset (x, y).
    void showTalk(const std::string& text);
    void showTalk(const std::string& text, float x, float y);

    // The script, once a frame after the camera and the magnet.
    void updateTutor(float dt);
    // The step change after the step's bubble or reward display was closed.
    void tutorResumeBack();

    void update(float dt) override;

    const std::string& getStep() const { return m_step; }
    bool isTalkShown() const { return m_talkShown; }
    bool isSpawned() const { return m_spawned; }
    int getSceneMode() const { return m_sceneMode; }
    bool isModePaused() const { return m_modePaused; }
    // The bubble or reward display the step waits for, while it is up.
    BaseDialog* getWaitDialog() const { return m_waitDialog.get(); }

    // The strips, in the order they are added (later ones drawn over earlier ones).
    ContinuousLayer* m_skyTop = nullptr;        // 1, always shown
    RandomLayer* m_cloud = nullptr;             // 2, always shown
    ContinuousLayer* m_waterForest = nullptr;   // 3, water
    ContinuousLayer* m_waterBack = nullptr;     // 4, water
    ContinuousLayer* m_waterSurface = nullptr;  // 5, water
    MornLayer* m_farFlowers = nullptr;          // 6, water
    MornLayer* m_midFlowers = nullptr;          // 7, water
    ContinuousLayer* m_landSky = nullptr;       // 8, land
    ContinuousLayer* m_farWood = nullptr;       // 9, land, height 0.1
    ContinuousLayer* m_midWood = nullptr;       // 10, land, height 0.2
    ContinuousLayer* m_nearWood = nullptr;      // 11, land, height 0.4
    ContinuousLayer* m_ground = nullptr;        // 12, land, height 0.42
    ContinuousLayer* m_runway = nullptr;        // 13, always shown, height 0.42
    // 14 is RushRun::m_elementsLayer (always shown, height 0.42).
    MornLayer* m_nearFlowers = nullptr;         // 15, water

    std::unique_ptr<ElementGenerator> m_farFlowerTiles;
    std::unique_ptr<ElementGenerator> m_midFlowerTiles;
    std::unique_ptr<ElementGenerator> m_nearFlowerTiles;

private:
    void loadAllLayer();
    void releaseLayers();
    // Sets talk shown, halts the run and opens the bubble of the step's language text.
    void talk(const std::string& step);
    void talk(const std::string& step, float x, float y);
    void openReward();
    void openResult();
    // The step is over: the next one starts with nothing shown or spawned.
    void setStep(const std::string& step);
    void spawnBarrier(const char* kind, float x, float y, int variants);
    void spawnCoinArc(float centreX, float top, float drop);
    void spawnVillager(const char* kind, float x);
    void updatePetSkillButton();
    // "41008" and "41007": the bubble or reward display the step waits for has closed.
    void onDialogClosed(engine::Ref* sender);
    void waitFor(BaseDialog* dialog);

    int m_sceneMode = SCENE_NONE;
    std::string m_step;
    bool m_talkShown = false;
    bool m_spawned = false;
    bool m_modePaused = false;
    bool m_waiting = false;
    engine::WeakRef<BaseDialog> m_waitDialog;
};
