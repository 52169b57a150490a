#pragma once
// Movement names of one pet's armature; an empty name means the pet has no such movement.
#include <string>

#include "engine/base/Ref.h"

class PetAnimationData : public engine::Ref {
public:
    static PetAnimationData* create();
    virtual bool init();

    std::string m_idleA;
    std::string m_idleB;
    std::string m_run;
    std::string m_rideRun;
};
