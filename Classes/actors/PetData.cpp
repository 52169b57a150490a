/*
 * Holds the fixed catalogue of pets: build values by name and movement names by kind id. The two
 * lookups share m_last, so call retrieveBuildInfo for a pet first and getPetAnimationData right
 * after it, as the second takes its kind id from the row the first one found.
 */
#include "actors/PetData.h"

#include <unordered_map>

#include "actors/PetAnimationData.h"

PetData* PetData::s_instance = nullptr;

PetData* PetData::getInstance() {
    if (!s_instance) s_instance = new PetData();
    return s_instance;
}

void PetData::destroyInstance() {
    delete s_instance;
    // Cleared so that the next getInstance builds a new catalogue, with no row remembered from the
    // old one.
    s_instance = nullptr;
}

PetData::BuildInfo PetData::retrieveBuildInfo(const std::string& kind) {
    static const std::unordered_map<std::string, BuildInfo> kRows = {
        {"tiger", {1, "tiger", engine::Size(250, 130), 10086, false}},
        {"long", {2, "long", engine::Size(118, 150), 10087, false}},
        {"ape", {3, "theape", engine::Size(145, 280), 10088, false}},
        {"tortoise", {4, "tortoise", engine::Size(140, 121), 10089, false}},
        {"maoniu", {5, "maoniu", engine::Size(300, 340), 10090, true}},
        {"piaochong", {6, "piaochong", engine::Size(250, 230), 10091, true}},
        {"dujiaoshou", {7, "dujiaoshou", engine::Size(270, 320), 10092, true}},
        {"guangyishi", {8, "guangyishi", engine::Size(300, 225), 10093, false}},
        {"shuangtoulong", {9, "shuangtoulong", engine::Size(300, 180), 10094, false}},
        {"xunmenglong", {10, "xunmenglong", engine::Size(320, 330), 10095, false}},
    };
    auto it = kRows.find(kind);
    // An unknown name leaves m_last alone, so asking for "tiger" and then for a name not in the
    // table returns the tiger's row twice.
    if (it != kRows.end()) m_last = it->second;
    return m_last;
}

PetAnimationData* PetData::getPetAnimationData() {
    struct Names {
        const char* idleA;
        const char* idleB;
        const char* run;
        const char* rideRun;
    };
    // Keyed by the kind ids of the rows above. Only the three catchable kinds have a rideRun name.
    static const std::unordered_map<int, Names> kNames = {
        {10086, {"standby_a", "standby_c", "run", ""}},
        {10087, {"fly_long", "fly_long", "fly_long", ""}},
        {10088, {"xingxing_daiji_a", "xingxing_daiji_b", "", ""}},
        {10089, {"swim_a", "swim_tuichu", "swim_a", ""}},
        {10090, {"maoniu_daiji1", "maoniu_daiji", "maoniu_run", "rid_maoniu_run"}},
        {10091, {"piaochong_daiji_zhayan", "piaochong_daiji", "piaochong_run", "rid_piaochong_run"}},
        {10092, {"dujiaoshou_daiji1", "dujiaoshou_daiji2", "dujiaoshou_run", "rid_dujiaoshou_run"}},
        {10093, {"", "guangyishi_daiji", "guangyishi_run", ""}},
        {10094, {"", "shuangtoulong_daiji", "shuangtoulong_fly", ""}},
        {10095, {"", "xunmenglong_daiji", "xunmenglong_run", ""}},
    };
    // A new object on each call, so callers do not share one; Pet retains its own. An id without
    // an entry leaves the names empty.
    PetAnimationData* data = PetAnimationData::create();
    if (!data) return nullptr;
    auto it = kNames.find(m_last.m_petKindId);
    if (it != kNames.end()) {
        data->m_idleA = it->second.idleA;
        data->m_idleB = it->second.idleB;
        data->m_run = it->second.run;
        data->m_rideRun = it->second.rideRun;
    }
    return data;
}
