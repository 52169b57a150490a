#pragma once
// Barrier catalogue: a kind name from a map segment ("short", "boy_girl", "stoneup1" ...) gives
// the art, contact size and type code a barrier builds itself from.
#include <string>

#include "engine/base/Types.h"

class playActionData;

class BarrierData {
public:
    // Type codes (4 to 7 are never produced).
    enum BarrierType {
        TYPE_UNKNOWN = -1,  // a kind the catalogue does not know
        TYPE_SHORT_FENCE = 0,
        TYPE_TALL_FENCE = 1,
        TYPE_BACK_TO_BACK = 2,
        TYPE_BOY_GIRL = 3,
        TYPE_TALL_THORN = 8,
        TYPE_SHORT_THORN = 9,
        TYPE_SHORT_SPIKES = 10,
        TYPE_TALL_SPIKES = 11,
        TYPE_STONE_UP1 = 12,
        TYPE_STONE_UP2 = 13,
        TYPE_STONE_UP3 = 14,
        TYPE_STONE_UP4 = 15,
        TYPE_SPIKE_FIELD = 16,
        TYPE_MUSHROOM = 17,
        TYPE_STONE_BLOCK = 18,
        TYPE_BOULDER = 19,
    };

    struct BuildInfo {
        std::string m_artName;
        engine::Size m_contactSize;  // pixels
        int m_type = TYPE_UNKNOWN;
    };

    static BarrierData* getInstance();
    static void destroyInstance();

    // An unknown kind gives an empty art name, a zero size and TYPE_UNKNOWN. `variant` matters
    // only for the boy-and-girl groups (the animal count: 1, 3 or 5).
    BuildInfo retrieveBuildInfo(const std::string& kind, int variant);
    // A new autoreleased record of the barrier movement names.
    playActionData* getPlayActionData();

private:
    BarrierData() = default;
    static BarrierData* s_instance;
};
