#pragma once
// Movement names of a barrier's armature. The three "%d" names are formats that the barrier
// fills with a number.
#include <string>

#include "engine/base/Ref.h"

class playActionData : public engine::Ref {
public:
    // Handed to the autorelease pool; the caller retains what it keeps.
    static playActionData* create();
    virtual bool init();

    std::string m_backA = "back_a";
    std::string m_backB = "back_b";
    std::string m_fallen = "fallen";
    std::string m_pull = "pull_%d";
    std::string m_fallenFormat = "fallen_%d";
    std::string m_idle = "idle";
    std::string m_dao = "dao%d";
};
