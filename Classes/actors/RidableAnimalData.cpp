/*
 * Turns a mount's key into its art name, size and kind number, then into the movement names for
 * that kind. The two lookups share one remembered row in a single lazily built instance:
 * retrieveBuildInfo stores it and getAnimalAnimationData reads its kind. Call them in that order
 * for each mount, since a lookup for another mount in between changes the second result.
 */
#include "actors/RidableAnimalData.h"

#include <unordered_map>

#include "actors/AnimalAnimationData.h"

RidableAnimalData* RidableAnimalData::s_instance = nullptr;

RidableAnimalData* RidableAnimalData::getInstance() {
    if (!s_instance) s_instance = new RidableAnimalData();
    return s_instance;
}

// Clearing the pointer lets the next getInstance build a new object; the remembered row is lost
// and pointers fetched earlier dangle.
void RidableAnimalData::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

RidableAnimalData::BuildInfo RidableAnimalData::retrieveBuildInfo(const std::string& kind) {
    // Keys may differ from art names: "tiaodan" gives "lvqiu", 70 by 70, KIND_BALL.
    static const std::unordered_map<std::string, BuildInfo> kRows = {
        {"pig", {"pig", engine::Size(80, 60), KIND_PIG}},
        {"qiuyu", {"qiuyu", engine::Size(80, 50), KIND_QIUYU}},
        {"tiaodan", {"lvqiu", engine::Size(70, 70), KIND_BALL}},
        {"bianfu", {"bianfu", engine::Size(75, 135), KIND_FLYER}},
        {"caonima", {"yangtuo", engine::Size(80, 60), KIND_YANGTUO}},
    };
    auto it = kRows.find(kind);
    // An unknown key leaves m_last alone, so after "pig" it returns the pig row again.
    if (it != kRows.end()) m_last = it->second;
    return m_last;
}

AnimalAnimationData* RidableAnimalData::getAnimalAnimationData() {
    AnimalAnimationData* data = AnimalAnimationData::create();
    if (!data) return nullptr;
    data->m_kind = m_last.m_kind;
    switch (m_last.m_kind) {
        case KIND_PIG:
            data->m_circle = "circle";
            data->m_run = "slow_run";
            data->m_jumpUp = "jump_up";
            data->m_jumpFall = "jump_fall";
            data->m_landingBuffer = "jump_buffer";
            data->m_death = "death";
            data->m_climbDown1 = "climb_down1";
            data->m_climbDown2 = "climb_down2";
            break;
        case KIND_QIUYU:
            data->m_circle = "qiuyu_circle";
            data->m_run = "qiuyu_run";
            data->m_jumpUp = "qiuyu_qitiao";
            data->m_jumpFall = "qiuyu_luoxia";
            data->m_landingBuffer = "qiuyu_zhaodi";
            data->m_death = "qiuyu_death";
            break;
        // No circle or landing name is set here, so those fields keep what create() gave them.
        case KIND_BALL:
            data->m_run = "lvqiu_run";
            data->m_jumpUp = "lvqiu_qitiao";
            data->m_jumpFall = "lvqiu_luoxia";
            data->m_death = "lvqiu_death";
            break;
        // The flyer gets hang and take-off movements in place of the jump pair.
        case KIND_FLYER:
            data->m_hang = "bianfu_daogua";
            data->m_takeOff = "bianfu_qifei";
            data->m_run = "bianfu_fly";
            data->m_death = "bianfu_death";
            break;
        case KIND_YANGTUO:
            data->m_circle = "yangtuo_circle";
            data->m_run = "yangtuo_run";
            data->m_jumpUp = "yangtuo_qitiao";
            data->m_jumpFall = "yangtuo_luoxia";
            data->m_landingBuffer = "yangtuo_zhaodi";
            data->m_death = "yangtuo_daeth";
            break;
        default: break;
    }
    return data;
}
