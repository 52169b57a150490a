#include "Base/EventData.h"

void EventData::CallBack::clear() {
    m_target.reset();
    m_invoke = nullptr;
}

bool EventData::CallBack::call() const {
    if (!m_invoke || !m_target.get()) return false;
    // The member may free the record that holds this pair (a dialog hiding itself), so it runs
    // from a copy.
    const std::function<void()> invoke = m_invoke;
    invoke();
    return true;
}

EventData::EventData() { autorelease(); }

EventData::~EventData() = default;
