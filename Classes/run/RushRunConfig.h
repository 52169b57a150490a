#pragma once
// Builds the runway of the default stage ahead of the hero. Once a frame it decides, from the
// sub-scene, the hero's distance and its own counters, whether the next 1280 px segment is due
// and which segment file to read; every entry of the file goes to the run mode as a spawn
// record, placed 1080 px past the segment's start. The same update brings the village chief
// every 1500 m, lets the run mode place task props and brings catch-pet barriers.
//
// A plain object owned by the stage loader, which gives it the run mode and starts it before
// the run mode, so each frame it runs first. The cave and forest schedulers are this one with
// the stage's own rules (Rules).
#include <string>

#include "engine/base/Ref.h"
#include "run/BarrierInfo.h"
#include "engine/scheduler/UpdateRegistration.h"
#include "run/ElementGenerator.h"
#include "run/SegmentSchedulerHost.h"

class RushRunConfig {
public:
    static constexpr float SEGMENT_LENGTH = 1280.0f;
    // Entries are placed this far past the segment start, beyond the right screen edge.
    static constexpr float PLACE_AHEAD = 1080.0f;
    static constexpr const char* FOLDER = "mapGround/runwayelementsRush/";

    // Where the stages' schedulers differ.
    struct Rules {
        const char* folder;
        // Group number at the start: 0 draws a group at the first land read.
        int firstGroup;
        // A draw at group number 0 may keep it (a rest segment).
        bool restSegments;
        // Metres into water that are the plain start-of-water stretch.
        float waterStartMetres;
        // The one-in-six wide water segment: stem + (1 to 10) + ".txt".
        const char* wideWaterStem;
        // A prop seat stands this much lower, its fraction dropped.
        float propDrop;
        // The x shift of an obstacle (its kind and figure count are filled in).
        float (*obstacleShift)(const BarrierInfo& info);
        // Land villagers run at 100 to 299 px/s instead of 150.
        bool randomVillagerSpeed;
        // The class's catch-pet tick.
        int* catchPetTick;
    };

    RushRunConfig();
    // Removes its per-frame update.
    virtual ~RushRunConfig();
    RushRunConfig(const RushRunConfig&) = delete;
    RushRunConfig& operator=(const RushRunConfig&) = delete;

    // Not owned.
    void setRushRun(SegmentSchedulerHost* rushRun) { m_rushRun = rushRun; }

    // Registers update as a per-frame update of this object at priority 0, not paused.
    void begin();
    void end();
    void pause();
    void resume();

    void update(float dt);
    // Reads one segment file of the stage's folder and spawns its entries; a wide segment
    // moves the next one on by half its width as well.
    void updateRunwayElements(const std::string& fileName, bool wide);

    float getTrigger() const { return m_trigger; }
    float getSegmentStart() const { return m_segmentStart; }
    int getAdvanceCounter() const { return m_advanceCounter; }
    int getGroupNumber() const { return m_groupNumber; }
    bool isFirstWaterGroup() const { return m_firstWaterGroup; }
    ElementGenerator& reader() { return m_reader; }

    // Frames counted while the catch-pet game runs; one for the whole process.
    static int m_catchPetTick;

    // The default stage's obstacle shift: 100 for single back and boy-girl groups, 60 a figure
    // for larger groups.
    static float defaultObstacleShift(const BarrierInfo& info);

protected:
    explicit RushRunConfig(const Rules& rules);

private:
    void updateLand(float heroX, float metres);
    // False when the frame ends inside (a wide segment was read).
    bool updateWater(float metres);
    void readPropSegment();

    const Rules m_rules;
    SegmentSchedulerHost* m_rushRun = nullptr;
    float m_trigger = 0.0f;
    ElementGenerator m_reader;
    int m_advanceCounter = 1;
    float m_segmentStart = 0.0f;
    int m_groupNumber;
    bool m_firstWaterGroup = true;
    // The scheduler the update was registered with, kept so the destructor can always reach it.
    engine::UpdateRegistration m_update;
};
