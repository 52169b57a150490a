#pragma once
// The segment scheduler of the tutorial stage. It keeps the shape of the default stage's
// scheduler (trigger, segment start, advance counter, group number) but reads no segment: the
// tutorial's runway holds only what the tutorial's own script places. Once the hero reaches the
// trigger on land it names the one segment the stage would use and marks itself done.
//
// A plain object owned by the stage loader, which gives it the run mode and starts it before
// the run mode, so each frame it runs first.
#include <string>

#include "engine/base/Ref.h"
#include "engine/scheduler/UpdateRegistration.h"
#include "run/ElementGenerator.h"
#include "run/SegmentSchedulerHost.h"

class TutorialRunConfig {
public:
    static constexpr float SEGMENT_LENGTH = 1280.0f;
    // Entries are placed this far past the segment start, beyond the right screen edge.
    static constexpr float PLACE_AHEAD = 1080.0f;
    static constexpr const char* FOLDER = "mapGround/runwayelementsTutorials/";

    TutorialRunConfig();
    // Removes its per-frame update.
    virtual ~TutorialRunConfig();
    TutorialRunConfig(const TutorialRunConfig&) = delete;
    TutorialRunConfig& operator=(const TutorialRunConfig&) = delete;

    // Not owned.
    void setRushRun(SegmentSchedulerHost* rushRun) { m_rushRun = rushRun; }

    // Registers update as a per-frame update of this object at priority 0, not paused.
    void begin();
    void end();
    void pause();
    void resume();

    // Past the trigger and not done: on land names "elements_1.txt" and becomes done; the
    // advance counter grows either way. Nothing is read.
    void update(float dt);
    // Reads one file of the tutorial folder and spawns its entries. Nothing in the run calls it.
    void updateRunwayElements(const std::string& fileName);

    float getTrigger() const { return m_trigger; }
    float getSegmentStart() const { return m_segmentStart; }
    int getAdvanceCounter() const { return m_advanceCounter; }
    int getGroupNumber() const { return m_groupNumber; }
    bool isDone() const { return m_done; }
    // The segment name composed by update ("" until then).
    const std::string& getComposedName() const { return m_composedName; }
    ElementGenerator& reader() { return m_reader; }

private:
    SegmentSchedulerHost* m_rushRun = nullptr;
    float m_trigger = 0.0f;
    ElementGenerator m_reader;
    int m_advanceCounter = 1;
    float m_segmentStart = 0.0f;
    int m_groupNumber = 1;
    bool m_done = false;
    std::string m_composedName;
    // The scheduler the update was registered with, kept so the destructor can always reach it.
    engine::UpdateRegistration m_update;
};
