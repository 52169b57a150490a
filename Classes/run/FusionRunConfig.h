#pragma once
// The runway of the fusion mode, which switches between the default, cave and forest scenery by
// the blackboard's perspective number: the default stage's scheduler with one land segment
// ("elements1_4.txt") for every band, rest segments one time in twenty, the folder of the current
// perspective, water from 30 m with gold-only segments read like any other and water props
// after the water groups, and segments that advance by 1080 px plus a fifth of their width.
//
// No stage tag builds the fusion stage, so nothing in a run uses it.
#include <string>

#include "engine/scheduler/UpdateRegistration.h"
#include "run/ElementGenerator.h"
#include "run/SegmentSchedulerHost.h"

class FusionRunConfig {
public:
    static constexpr float PLACE_AHEAD = 1080.0f;

    FusionRunConfig() = default;
    // Removes its per-frame update.
    ~FusionRunConfig();
    FusionRunConfig(const FusionRunConfig&) = delete;
    FusionRunConfig& operator=(const FusionRunConfig&) = delete;

    // Not owned.
    void setRushRun(SegmentSchedulerHost* rushRun) { m_rushRun = rushRun; }
    void begin();
    void end();
    void pause();
    void resume();

    void update(float dt);
    // Reads one segment file of the current perspective's folder and spawns its entries.
    void updateRunwayElements(const std::string& fileName);

    // The folder of a perspective: 1 the default stage's, 2 the cave's, any other the forest's.
    static const char* folderFor(int perspective);

    float getTrigger() const { return m_trigger; }
    float getSegmentStart() const { return m_segmentStart; }
    int getGroupNumber() const { return m_groupNumber; }

    // Frames counted while the catch-pet game runs; one for the whole process.
    static int m_catchPetTick;

private:
    void updateLand(float heroX, float metres);
    void updateWater(float metres);

    SegmentSchedulerHost* m_rushRun = nullptr;
    float m_trigger = 0.0f;
    ElementGenerator m_reader;
    int m_advanceCounter = 1;
    float m_segmentStart = 0.0f;
    int m_groupNumber = 0;
    bool m_firstWaterGroup = true;
    engine::UpdateRegistration m_update;
};
