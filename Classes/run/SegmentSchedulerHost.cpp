/*
 * Turns one seat into the spawn record for its kind and passes it straight to the run mode's
 * callback. Each record is a local that is gone once the method returns.
 */
#include "run/SegmentSchedulerHost.h"

#include "Base/Tools.h"

bool SegmentSchedulerHost::generateWaterSeat(const Seat& seat, float x, float y) {
    const std::string& category = seat.m_category;
    if (category == "watergold") {
        CoinInfo info;
        info.m_name = seat.m_kind;
        info.m_position = engine::Vec2(x, y);
        onGenerateCoin(info);
    } else if (category == "waterobstacles") {
        BarrierToWaterInfo info;
        info.m_type = BarrierToWaterInfo::typeForKind(seat.m_kind);
        info.m_position = engine::Vec2(x, y);
        info.m_speed = 0.0f;
        onGenerateWBarrier(info);
    } else if (category == "watervillager") {
        VillagerInfo info;
        info.m_name = seat.m_kind;
        info.m_position = engine::Vec2(x, y);
        info.m_speed = 0.0f;
        onGenerateVillager(info);
    } else {
        // Nothing has been spawned at this point. RushRunConfig ignores the result, so a seat of
        // an unknown category is dropped silently.
        return false;
    }
    return true;
}

void SegmentSchedulerHost::generateLandVillager(const Seat& seat, float x, float speed) {
    VillagerInfo info;
    info.m_name = seat.m_kind;
    // The seat's own y is not used: one at y 200 still gives a villager at 0.
    info.m_position = engine::Vec2(x, 0.0f);
    info.m_speed = speed;
    onGenerateVillager(info);
}

void SegmentSchedulerHost::generateMountSeat(const Seat& seat, float x) {
    RidableAnimalInfo info;
    info.m_name = seat.m_kind;
    info.m_speed = 150.0f;
    info.m_x = x;
    onGenerateRidableAnimal(info);
    // Played once per mount seat.
    Tools::getInstance()->playEffect("sound/42.ogg", false, 0.8f, false);
}
