#pragma once
// Prop catalogue: a prop name gives the art name the prop picks its picture and type by.
#include <string>

#include "engine/base/Types.h"

class PropData {
public:
    struct BuildInfo {
        std::string m_artName;
        engine::Size m_contactSize;  // pixels
    };

    static PropData* getInstance();
    static void destroyInstance();

    // Every name gives a record: an unknown one is its own art name, 80 x 90.
    BuildInfo retrieveBuildInfo(const std::string& name);

private:
    PropData() = default;
    static PropData* s_instance;
};
