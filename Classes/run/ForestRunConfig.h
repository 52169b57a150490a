#pragma once
// The runway of the forest stage: the default stage's scheduler reading the forest's folder,
// with its rest segments, starting water after 30 m, with gold-only wide water segments, props
// 80 px lower, villagers at 100 to 299 px/s and the forest's obstacle shifts.
#include "run/BarrierInfo.h"
#include "run/RushRunConfig.h"

class ForestRunConfig : public RushRunConfig {
public:
    static constexpr const char* FOLDER = "mapGround/runwayelementsForest/";

    ForestRunConfig();

    // The forest's x shift of an obstacle of this kind.
    static float getErrorX(const BarrierInfo& info);

    // Frames counted while the catch-pet game runs; one for the whole process.
    static int m_catchPetTick;
};
