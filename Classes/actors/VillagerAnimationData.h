#pragma once
// Movement names of one villager's armature.
#include <string>

#include "engine/base/Ref.h"

class VillagerAnimationData : public engine::Ref {
public:
    static VillagerAnimationData* create();
    virtual bool init();

    // Run B on draws 0-50, else run A.
    std::string getRandRunStr() const;

    std::string m_spare;
    std::string m_runA;
    std::string m_runB;
    std::string m_jump;
    std::string m_fall;
    std::string m_landingBuffer;
    std::string m_beOvertaken;
    std::string m_overtake;
    std::string m_death;
    std::string m_swim;
    std::string m_swimHit;
    std::string m_headArt;
    std::string m_roll;
};
