#pragma once
// One event of an ArmaturePlayer, handed to its event callback: a movement event of the body or
// of the face armature, or a frame event of the body. Made for one call of the callback; a
// receiver reads it during the call and keeps nothing of it.
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Bone;
}  // namespace engine

class ArmatureEventData : public engine::Ref {
public:
    static const int EVENT_MOVEMENT = 10000;
    static const int EVENT_HEAD_MOVEMENT = 10001;
    static const int EVENT_FRAME = 10002;

    int m_type = 0;
    // The engine's movement event kind (0 start, 1 complete, 2 loop complete); movement records only.
    int m_movementType = 0;
    std::string m_movementID;
    // Frame records only.
    std::string m_frameEventName;
    engine::Bone* m_bone = nullptr;  // not owned

    // A record of the given kind with every other field zero or empty; its one reference
    // belongs to whoever made it.
    explicit ArmatureEventData(int type = 0) : m_type(type) {}
    ~ArmatureEventData() override;
};
