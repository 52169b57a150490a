/*
 * Turns a map segment's kind name into a barrier's art name, contact size and type code, all read
 * from one constant table. The lookup changes no state, so the same kind and variant give the same
 * record again. The single instance is made on first request and lasts until destroyInstance.
 */
#include "actors/BarrierData.h"

#include <unordered_map>

#include "actors/playActionData.h"

BarrierData* BarrierData::s_instance = nullptr;

BarrierData* BarrierData::getInstance() {
    if (!s_instance) s_instance = new BarrierData();
    return s_instance;
}

void BarrierData::destroyInstance() {
    delete s_instance;
    // Clearing the pointer lets a later getInstance build a new instance; pointers taken before
    // the delete are dangling.
    s_instance = nullptr;
}

BarrierData::BuildInfo BarrierData::retrieveBuildInfo(const std::string& kind, int variant) {
    struct Row {
        const char* art;  // null: the kind name itself
        float w, h;
        int type;
    };
    // Built on the first call and kept for later ones. The zero sizes of the boy_girl rows are not
    // final, as the switch below sets the box for that type.
    static const std::unordered_map<std::string, Row> kRows = {
        {"short", {"langan_ai", 10, 70, TYPE_SHORT_FENCE}},
        {"tall", {"langan_gao", 10, 280, TYPE_TALL_FENCE}},
        {"back_pig", {nullptr, 100, 140, TYPE_BACK_TO_BACK}},
        {"back_qiuyu", {nullptr, 100, 140, TYPE_BACK_TO_BACK}},
        {"back_yangtuo", {nullptr, 100, 140, TYPE_BACK_TO_BACK}},
        {"boy_girl", {nullptr, 0, 0, TYPE_BOY_GIRL}},
        {"boy_girl_qiuyu", {nullptr, 0, 0, TYPE_BOY_GIRL}},
        {"boy_girl_yangtuo", {nullptr, 0, 0, TYPE_BOY_GIRL}},
        {"obstacles_14", {"jingji_gao", 10, 220, TYPE_TALL_THORN}},
        {"obstacles_15", {"jingji_ai", 10, 70, TYPE_SHORT_THORN}},
        {"shortstonebottom", {"dici_ai", 10, 70, TYPE_SHORT_SPIKES}},
        {"tallstonebottom", {"dici_gao", 10, 240, TYPE_TALL_SPIKES}},
        {"stoneup1", {"zhangai_daoci", 10, 70, TYPE_STONE_UP1}},
        {"stoneup2", {"zhangai_daoci", 10, 280, TYPE_STONE_UP2}},
        {"stoneup3", {"zhangai_daoci", 10, 70, TYPE_STONE_UP3}},
        {"stoneup4", {"zhangai_daoci", 10, 280, TYPE_STONE_UP4}},
        {"obstacles_40", {"dici", 90, 60, TYPE_SPIKE_FIELD}},
        {"obstacles_41", {"mogu", 130, 40, TYPE_MUSHROOM}},
        {"obstacles_42", {"shikuai", 100, 90, TYPE_STONE_BLOCK}},
        {"obstacles_43", {"jushi", 30, 280, TYPE_BOULDER}},
    };
    BuildInfo info;
    auto it = kRows.find(kind);
    if (it == kRows.end()) return info;
    const Row& row = it->second;
    // "short" gives the art "langan_ai", while "back_pig" has a null art and gives "back_pig".
    info.m_artName = row.art ? row.art : kind;
    info.m_type = row.type;
    // The test is on the type, so the three boy_girl kinds share these boxes: "boy_girl_qiuyu"
    // with variant 3 gets 400 x 100, with variant 2 it gets 0 x 0.
    if (row.type == TYPE_BOY_GIRL) {
        // A group's width follows its animal count; other counts have no box.
        switch (variant) {
            case 1: info.m_contactSize = engine::Size(260, 100); break;
            case 3: info.m_contactSize = engine::Size(400, 100); break;
            case 5: info.m_contactSize = engine::Size(600, 100); break;
            default: info.m_contactSize = engine::Size(0, 0); break;
        }
    } else {
        info.m_contactSize = engine::Size(row.w, row.h);
    }
    return info;
}

playActionData* BarrierData::getPlayActionData() { return playActionData::create(); }
