#include "run/CaveRunConfig.h"

int CaveRunConfig::m_catchPetTick = 0;

CaveRunConfig::CaveRunConfig()
    : RushRunConfig(Rules{FOLDER, 0, false, 30.0f, "watergold_", 80.0f, &CaveRunConfig::getErrorX, true,
                          &CaveRunConfig::m_catchPetTick}) {}

float CaveRunConfig::getErrorX(const BarrierInfo& info) {
    const std::string& kind = info.m_name;
    if (kind == "shortstonebottom" || kind == "tallstonebottom" || kind == "boy_girl") return 50.0f;
    if (kind == "obstacles_40") return 40.0f;
    if (kind == "stoneup1" || kind == "stoneup2" || kind == "stoneup3") return -200.0f;
    // No map names this kind (code 28 is "stoneup3"); kept for stored maps that might.
    if (kind == "obstacles_28") return -170.0f;
    return 0.0f;
}
