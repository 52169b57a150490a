#pragma once
// Mount catalogue. Like the pet catalogue it remembers its last lookup: an unknown kind returns
// the previous record, and getAnimalAnimationData() fills the names of that kind.
#include <string>

#include "engine/base/Types.h"

class AnimalAnimationData;

class RidableAnimalData {
public:
    // 0 pig, 1 qiuyu, 2 bouncing ball, 3 flyer, 4 yangtuo.
    enum AnimalKind { KIND_PIG = 0, KIND_QIUYU = 1, KIND_BALL = 2, KIND_FLYER = 3, KIND_YANGTUO = 4 };

    struct BuildInfo {
        std::string m_artName;
        engine::Size m_contactSize;  // pixels
        int m_kind = KIND_PIG;
    };

    static RidableAnimalData* getInstance();
    static void destroyInstance();

    BuildInfo retrieveBuildInfo(const std::string& kind);
    AnimalAnimationData* getAnimalAnimationData();

    BuildInfo m_last;

private:
    RidableAnimalData() = default;
    static RidableAnimalData* s_instance;
};
