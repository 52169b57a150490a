#pragma once
// What a segment scheduler needs of its run mode beyond the four runway callbacks: the hero's
// x and state, the spawners of props and water obstacles, the village-chief, catch-pet and
// task-mode hooks. The run mode implements it; tests use a recording fake.
#include <string>

#include "run/BarrierToWaterInfo.h"
#include "run/PropInfo.h"
#include "run/RunwayGenerator.h"
#include "run/Seat.h"

class SegmentSchedulerHost : public RunwayGenerator {
public:
    // Metres between two village-chief visits when the run mode does not say otherwise.
    static constexpr int VILLAGE_HEAD_PERIOD = 1500;

    // A hero exists and is not dead.
    virtual bool isCanGo() = 0;
    // The hero's x in pixels.
    virtual float playerDistance() = 0;
    // The hero is held by the village chief (from the catch until the chief lets go).
    virtual bool isPlayerHoldVHead() = 0;

    // A catchable pet is on the runway (the run mode's catch flag).
    virtual bool hasCatchPet() = 0;
    virtual void generateCatchPetBarrier() = 0;
    virtual int villageHeadPeriod() { return VILLAGE_HEAD_PERIOD; }
    virtual void onGenerateVHead(const float& x) = 0;

    virtual void handleTaskModeProp() = 0;
    // First segment number of the next group in task mode; `seq` unchanged otherwise.
    virtual int getTaskModeSeq(int seq) = 0;
    // The runway prop kind of the current task ("" for none): such props are not spawned.
    virtual std::string taskPropKind() = 0;

    // Set by the run mode to restart the segments at the hero.
    virtual bool getIsUpdateDis() = 0;
    virtual void setIsUpdateDis(bool value) = 0;
    // The segment file just read, for the HUD.
    virtual void updataMapInfo(std::string text) = 0;

    virtual void onGenerateProp(const PropInfo& info) = 0;
    virtual void onGenerateWBarrier(const BarrierToWaterInfo& info) = 0;

    // Spawns a water seat ("watergold", "waterobstacles", "watervillager") standing still at
    // (x, y); false for any other category, which is left to the caller.
    bool generateWaterSeat(const Seat& seat, float x, float y);
    // A land villager of the seat's kind at (x, 0) running at `speed`.
    void generateLandVillager(const Seat& seat, float x, float speed);
    // A mount of the seat's kind from x at 150 px/s, announced by its call.
    void generateMountSeat(const Seat& seat, float x);
};
