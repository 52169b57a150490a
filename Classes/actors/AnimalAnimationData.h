#pragma once
// Movement names of one mount's armature; an empty name means the mount has no such movement.
#include <string>

#include "engine/base/Ref.h"

class AnimalAnimationData : public engine::Ref {
public:
    static AnimalAnimationData* create();
    virtual bool init();

    // The death movement; the pig (kind 0) climbs down instead, the second way on draws 0-50.
    std::string getRandDeathStr() const;

    int m_kind = 0;  // the mount kind the names were filled for
    std::string m_hang;
    std::string m_circle;
    std::string m_takeOff;
    std::string m_run;
    std::string m_jumpUp;
    std::string m_jumpFall;
    std::string m_landingBuffer;
    std::string m_death;
    std::string m_climbDown1;
    std::string m_climbDown2;
    std::string m_spare;
};
