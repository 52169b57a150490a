#include "engine/scheduler/UpdateRegistration.h"

#include "engine/nodes/Director.h"

namespace engine {

void UpdateRegistration::start(void* target, Scheduler::Callback callback) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (m_scheduler && (m_scheduler.get() != scheduler || m_target != target)) stop();
    m_target = target;
    m_scheduler = scheduler;
    scheduler->scheduleUpdate(target, 0, false, std::move(callback));
}

void UpdateRegistration::stop() {
    // The target's pause mark goes too: kept, it would pause a later object at the same address.
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(m_target);
}

void UpdateRegistration::pause() {
    if (m_scheduler) m_scheduler->pauseTarget(m_target);
}

void UpdateRegistration::resume() {
    if (m_scheduler) m_scheduler->resumeTarget(m_target);
}

}  // namespace engine
