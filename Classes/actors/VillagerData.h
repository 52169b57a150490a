#pragma once
// Villager catalogue. It remembers its last lookup: an unknown kind returns the previous record,
// and getVillagerAnimationData() fills the names of that type.
#include <string>

#include "engine/base/Types.h"

class VillagerAnimationData;

class VillagerData {
public:
    struct BuildInfo {
        std::string m_artName;
        std::string m_secondName;  // always empty
        engine::Size m_contactSize;  // pixels
        int m_type = 0;              // 0-5
    };

    static VillagerData* getInstance();
    static void destroyInstance();

    BuildInfo retrieveBuildInfo(const std::string& kind);
    VillagerAnimationData* getVillagerAnimationData();

    BuildInfo m_last;

private:
    VillagerData() = default;
    static VillagerData* s_instance;
};
