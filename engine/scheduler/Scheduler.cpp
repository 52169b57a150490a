/*
 * Keeps two lists, per-frame updates sorted by priority and timers in the order added, and walks
 * both in update. During that walk neither list changes size: removals only mark entries dead,
 * additions go to pending lists, and the end of update purges and then merges. Pause marks are
 * stored per target, apart from the entries, so one mark covers a target's update and all its
 * timers. The function queue is independent of this and has its own mutex: beginFrame makes other
 * threads' functions due and runRenderThreadFunctions runs them.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Finds the first entry with a higher priority value and inserts before it, so equals keep their
// order: adding 0 to 0, 0, 5 puts it third.
void Scheduler::insertUpdate(UpdateEntry entry) {
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), entry.priority,
                               [](int priority, const UpdateEntry& e) { return priority < e.priority; });
    m_updates.insert(at, std::move(entry));
}

// Skips dead entries, so a target rescheduled under a new priority resolves to its live entry. The
// pointer is good only until the list it points into changes.
Scheduler::UpdateEntry* Scheduler::findUpdate(void* target) {
    for (auto& e : m_updates)
        if (e.target == target && !e.dead) return &e;
    for (auto& e : m_pendingUpdates)
        if (e.target == target && !e.dead) return &e;
    return nullptr;
}

const Scheduler::UpdateEntry* Scheduler::findUpdate(void* target) const {
    return const_cast<Scheduler*>(this)->findUpdate(target);
}

Scheduler::TimerEntry* Scheduler::findTimer(void* target, const std::string& key) {
    for (auto& e : m_timers)
        if (e.target == target && e.key == key && !e.dead) return &e;
    for (auto& e : m_pendingTimers)
        if (e.target == target && e.key == key && !e.dead) return &e;
    return nullptr;
}

const Scheduler::TimerEntry* Scheduler::findTimer(void* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->findTimer(target, key);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    // An existing mark wins over the argument: a target paused earlier stays paused even when
    // scheduled with paused false.
    if (m_paused.find(target) == m_paused.end()) m_paused[target] = paused;
    if (UpdateEntry* existing = findUpdate(target)) {
        // With the same priority the old callback stays and the one passed in is discarded.
        if (existing->priority == priority) return;
        // A new priority needs a new place in the sorted list, so the old entry dies and a new one
        // carries the new callback.
        existing->dead = true;
    }
    UpdateEntry entry{target, priority, std::move(callback), false};
    if (m_updating) {
        m_pendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    if (UpdateEntry* existing = findUpdate(target)) existing->dead = true;
    if (!m_updating) purgeDeadEntries();
}

bool Scheduler::isUpdateScheduled(void* target) const { return findUpdate(target) != nullptr; }

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    if (m_paused.find(target) == m_paused.end()) m_paused[target] = paused;
    if (TimerEntry* existing = findTimer(target, key)) {
        // Elapsed time, repeats, delay and callback are kept. A timer already 0.4 s in that gets
        // an interval of 0.3 fires at the next update, unless it still waits for its delay.
        existing->interval = interval;
        return;
    }
    TimerEntry entry{target, key, std::move(callback), interval, repeat, delay, 0.0f, 0, delay > 0.0f, false};
    if (m_updating) {
        m_pendingTimers.push_back(std::move(entry));
    } else {
        m_timers.push_back(std::move(entry));
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (TimerEntry* existing = findTimer(target, key)) existing->dead = true;
    if (!m_updating) purgeDeadEntries();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const { return findTimer(target, key) != nullptr; }

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& e : *list)
            if (e.target == target) e.dead = true;
    for (auto* list : {&m_timers, &m_pendingTimers})
        for (auto& e : *list)
            if (e.target == target) e.dead = true;
    // With the mark gone, the next schedule call for this target decides its pause state afresh.
    m_paused.erase(target);
    if (!m_updating) purgeDeadEntries();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& e : *list) e.dead = true;
    for (auto* list : {&m_timers, &m_pendingTimers})
        for (auto& e : *list) e.dead = true;
    m_paused.clear();
    if (!m_updating) purgeDeadEntries();
}

// Creates the mark even for a target with no entries, so a later schedule call starts it paused;
// resumeTarget only changes a mark that exists.
void Scheduler::pauseTarget(void* target) { m_paused[target] = true; }

void Scheduler::resumeTarget(void* target) {
    auto it = m_paused.find(target);
    if (it != m_paused.end()) it->second = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = m_paused.find(target);
    return it != m_paused.end() && it->second;
}

// Keeps the survivors' order, which insertUpdate's search relies on. Must not run while update
// walks the lists, since the indexes would shift. Dead pending entries are dropped at the merge
// instead.
void Scheduler::purgeDeadEntries() {
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const UpdateEntry& e) { return e.dead; }),
                    m_updates.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const TimerEntry& e) { return e.dead; }),
                   m_timers.end());
}

void Scheduler::update(float dt) {
    dt *= m_timeScale;
    m_updating = true;

    // Index loops: callbacks may schedule (into the pending lists) or unschedule (mark dead).
    for (size_t i = 0; i < m_updates.size(); ++i) {
        if (m_updates[i].dead || isTargetPaused(m_updates[i].target)) continue;
        Callback callback = m_updates[i].callback;  // the entry may be dropped while it runs
        callback(dt);
    }

    for (size_t i = 0; i < m_timers.size(); ++i) {
        TimerEntry& timer = m_timers[i];
        if (timer.dead || isTargetPaused(timer.target)) continue;
        // Reached only by running timers, so time spent paused counts towards neither delay nor
        // interval.
        timer.elapsed += dt;
        bool fire = false;
        if (timer.waitingForDelay) {
            if (timer.elapsed >= timer.delay) {
                timer.waitingForDelay = false;
                fire = true;
            }
        } else if (timer.elapsed >= timer.interval) {
            fire = true;
        }
        if (!fire) continue;
        const float elapsed = timer.elapsed;
        // Restarts from zero instead of subtracting the interval, so a timer fires at most once a
        // frame: interval 0.5 with frames of 0.2 fires at 0.6 and passes 0.6 to the callback.
        timer.elapsed = 0.0f;
        // Tested before the count goes up, so repeat 2 gives three calls, with counts 0, 1 and 2.
        const bool last = timer.repeat != REPEAT_FOREVER && timer.timesExecuted >= timer.repeat;
        ++timer.timesExecuted;
        // Marked before the callback runs, so the callback can schedule the same key again and get
        // a new entry.
        if (last) timer.dead = true;
        Callback callback = timer.callback;
        callback(elapsed);
    }

    m_updating = false;
    purgeDeadEntries();
    std::vector<UpdateEntry> pendingUpdates;
    pendingUpdates.swap(m_pendingUpdates);
    for (auto& e : pendingUpdates)
        if (!e.dead) insertUpdate(std::move(e));
    std::vector<TimerEntry> pendingTimers;
    pendingTimers.swap(m_pendingTimers);
    for (auto& e : pendingTimers)
        if (!e.dead) m_timers.push_back(std::move(e));
}

void Scheduler::performFunctionInRenderThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Before the first beginFrame no render thread is known, so functions from every thread go
    // straight into m_queue.
    const bool otherThread = m_renderThread != std::thread::id() && std::this_thread::get_id() != m_renderThread;
    (otherThread ? m_nextFrame : m_queue).push_back(std::move(function));
}

void Scheduler::beginFrame() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_renderThread = std::this_thread::get_id();
    for (auto& function : m_nextFrame) m_queue.push_back(std::move(function));
    m_nextFrame.clear();
}

void Scheduler::runRenderThreadFunctions() {
    std::vector<std::function<void()>> functions;
    {
        // The lock covers only the swap. A queued function may itself queue another, which would
        // lock the same non-recursive mutex again.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        functions.swap(m_queue);
    }
    for (auto& function : functions) function();
}

}  // namespace engine
