#pragma once
// The stand-by show of a pet armature on the home screens: the first movement loops, and after
// every second loop the second one plays once before the first comes back. The owner forwards
// the armature's events to onEvent.
#include <string>

class ArmaturePlayer;

namespace engine {
class Ref;
}  // namespace engine

class PetShowcase {
public:
    // Starts the loop of `looped` on the armature; `between` may be empty (then it loops on).
    void start(ArmaturePlayer* armature, const std::string& looped, const std::string& between);
    // One event of the armature (an ArmatureEventData); other records are ignored.
    void onEvent(ArmaturePlayer* armature, engine::Ref* event);

    std::string m_looped;
    std::string m_between;
    int m_loops = 0;
};
