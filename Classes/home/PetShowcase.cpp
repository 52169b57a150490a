/*
 * Alternates two movements of an armature by counting the loop events its owner forwards. start()
 * stores the names and sets the looped one as idle movement, which is why a plain idle() in
 * onEvent() brings it back.
 */
#include "home/PetShowcase.h"

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"

namespace {
const int kComplete = 1;
const int kLoopComplete = 2;
}  // namespace

void PetShowcase::start(ArmaturePlayer* armature, const std::string& looped, const std::string& between) {
    m_looped = looped;
    m_between = between;
    m_loops = 0;
    if (!armature) return;
    armature->setIdleStr(looped);
    armature->idle();
}

void PetShowcase::onEvent(ArmaturePlayer* armature, engine::Ref* event) {
    auto* record = dynamic_cast<ArmatureEventData*>(event);
    if (!armature || !record || record->m_type != ArmatureEventData::EVENT_MOVEMENT) return;
    if (record->m_movementType == kLoopComplete && record->m_movementID == m_looped) {
        // The first loop end makes the count 1, the second makes it 2: the count restarts and the
        // other movement plays once.
        if (++m_loops >= 2 && !m_between.empty()) {
            m_loops = 0;
            armature->CustomPlayer(m_between, 1);
        }
    } else if (record->m_movementType == kComplete) {
        // A looped movement that ends with a plain completion goes straight to the second one,
        // without counting.
        if (record->m_movementID == m_between)
            armature->idle();
        else if (record->m_movementID == m_looped && !m_between.empty())
            armature->CustomPlayer(m_between, 1);
    }
}
