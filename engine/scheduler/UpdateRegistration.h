#pragma once
// The per-frame update of an object that is not a node (a run mode, a segment scheduler). It
// remembers the scheduler it was put on, so stopping, pausing and resuming reach that one even
// after the director has changed, and it stops with its owner.
#include "engine/base/Ref.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

class UpdateRegistration {
public:
    UpdateRegistration() = default;
    ~UpdateRegistration() { stop(); }
    UpdateRegistration(const UpdateRegistration&) = delete;
    UpdateRegistration& operator=(const UpdateRegistration&) = delete;

    // Registers `callback` for `target` at priority 0, not paused, on the current director's
    // scheduler; an earlier registration on another scheduler is removed first.
    void start(void* target, Scheduler::Callback callback);
    // Removes the update and forgets the target's pause: the target owns nothing else there.
    void stop();
    void pause();
    void resume();

private:
    void* m_target = nullptr;
    RefPtr<Scheduler> m_scheduler;
};

}  // namespace engine
