#pragma once
// The runway of the cave stage: the default stage's scheduler reading the cave's folder, always
// drawing a new group (the cave has no rest segment), starting water after 30 m, with gold-only
// wide water segments, props 80 px lower, villagers at 100 to 299 px/s and the cave's obstacle
// shifts.
#include "run/BarrierInfo.h"
#include "run/RushRunConfig.h"

class CaveRunConfig : public RushRunConfig {
public:
    static constexpr const char* FOLDER = "mapGround/runwayelementsCave/";

    CaveRunConfig();

    // The cave's x shift of an obstacle of this kind.
    static float getErrorX(const BarrierInfo& info);

    // Frames counted while the catch-pet game runs; one for the whole process.
    static int m_catchPetTick;
};
