/*
 * Hands the shared scheduler the forest's fixed rules and supplies its obstacle shifts.
 */
#include "run/ForestRunConfig.h"

int ForestRunConfig::m_catchPetTick = 0;

ForestRunConfig::ForestRunConfig()
    : RushRunConfig(Rules{FOLDER, 0, true, 30.0f, "watergold_", 80.0f, &ForestRunConfig::getErrorX, true,
                          &ForestRunConfig::m_catchPetTick}) {}

// Names are compared whole, so boy_girl is shifted by 240 while boy_girl_yangtuo falls through to
// 0.
float ForestRunConfig::getErrorX(const BarrierInfo& info) {
    const std::string& kind = info.m_name;
    if (kind == "obstacles_40") return 40.0f;
    if (kind == "boy_girl") return 240.0f;
    if (kind == "obstacles_14" || kind == "obstacles_15") return 20.0f;
    if (kind == "obstacles_43") return 100.0f;
    return 0.0f;
}
