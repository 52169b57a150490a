/*
 * Holds the fixed table of villager kinds and turns a kind name into a build record, then into
 * movement names. The two steps are linked through m_last, so retrieveBuildInfo() must come before
 * getVillagerAnimationData().
 */
#include "actors/VillagerData.h"

#include <unordered_map>

#include "actors/VillagerAnimationData.h"

VillagerData* VillagerData::s_instance = nullptr;

VillagerData* VillagerData::getInstance() {
    if (!s_instance) s_instance = new VillagerData();
    return s_instance;
}

void VillagerData::destroyInstance() {
    // The remembered lookup goes too; the next getInstance() starts with an empty record of type
    // 0.
    delete s_instance;
    s_instance = nullptr;
}

VillagerData::BuildInfo VillagerData::retrieveBuildInfo(const std::string& kind) {
    static const std::unordered_map<std::string, BuildInfo> kRows = {
        {"oldWoman", {"old_woman", "", engine::Size(50, 100), 0}},
        {"boy", {"boy", "", engine::Size(60, 150), 1}},
        {"girl", {"girl", "", engine::Size(60, 120), 2}},
        {"man", {"manB", "", engine::Size(70, 120), 3}},
        {"oldMan", {"old_man", "", engine::Size(60, 95), 4}},
        {"girlChild", {"baby", "", engine::Size(40, 90), 5}},
    };
    auto it = kRows.find(kind);
    // A miss leaves m_last alone, so an unknown kind on a fresh catalogue yields an empty art
    // name.
    if (it != kRows.end()) m_last = it->second;
    return m_last;
}

// Each call makes a new record, which Villager retains.
VillagerAnimationData* VillagerData::getVillagerAnimationData() {
    static const char* const kHeads[] = {"old_woman_tou", "boy_tou", "girl_tou", "manB_tou", "old_man_tou", "baby_tou"};
    VillagerAnimationData* data = VillagerAnimationData::create();
    if (!data) return nullptr;
    data->m_runA = "run_a";
    data->m_runB = "run_b";
    data->m_jump = "jump";
    data->m_fall = "fall";
    data->m_landingBuffer = "buffer";
    data->m_beOvertaken = "run_be_super";
    data->m_overtake = "run_super";
    data->m_death = "death";
    data->m_swim = "swim";
    data->m_swimHit = "swim_shouji";
    data->m_roll = "roll";
    // Type 3 gives "manB_tou"; a type outside 0-5 leaves the head name empty.
    if (m_last.m_type >= 0 && m_last.m_type < 6) data->m_headArt = kHeads[m_last.m_type];
    return data;
}
