#pragma once
// Hero catalogue: the armature of the current role and the two role abilities the mount rule
// reads.
#include <string>

#include "engine/base/Types.h"

class playAnimationData;

class PlayerData {
public:
    struct BuildInfo {
        std::string m_artName;
        engine::Size m_contactSize;  // pixels
    };

    static PlayerData* getInstance();
    static void destroyInstance();

    // Art "zhujue_dongzuo_" + the current role index, 50 x 120, whatever the name; keeps the
    // name and sets the role abilities.
    BuildInfo retrieveBuildInfo(const std::string& name);
    // A new autoreleased record of the current role's movement names.
    playAnimationData* getPlayAnimationData();

    const std::string& getBuildName() const { return m_buildName; }
    bool canChangeToBall() const { return m_canChangeToBall; }
    bool canChangeToFlyer() const { return m_canChangeToFlyer; }

    std::string m_buildName;
    bool m_canChangeToBall = false;
    bool m_canChangeToFlyer = false;

private:
    PlayerData() = default;
    static PlayerData* s_instance;
};
