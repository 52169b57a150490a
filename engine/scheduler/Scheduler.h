#pragma once
// Per-frame updates and interval callbacks, keyed by target. Render thread only, except
// performFunctionInRenderThread, which any thread may call.
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler() override;

    // Runs this frame's updates (lower priority first, equal priority in registration order),
    // then the interval callbacks. Entries added during the frame start on the next one.
    void update(float dt);

    // Per-frame update of a target. Scheduling a target again only changes its priority.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    template <typename T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(static_cast<void*>(target), priority, paused, [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // Interval callback under (target, key): first after `delay` (or `interval` when delay is 0),
    // then every `interval` seconds (0: every frame), `repeat` more times (REPEAT_FOREVER: no end).
    // Scheduling an existing key again only updates its interval.
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void unscheduleAllForTarget(void* target);  // updates and interval callbacks
    void unscheduleAll();

    // A paused target keeps its entries but none of them runs.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Queues a function for the render thread; it runs when the director drains the queue. One
    // queued by another thread while a frame runs waits for the next frame, so a result that
    // arrives mid-frame lands in the same frame however fast the worker was.
    void performFunctionInRenderThread(std::function<void()> function);
    // Runs the queued functions, in the order queued (functions queued meanwhile wait for the next drain).
    void runRenderThreadFunctions();
    // The director starts a frame on the calling thread, the render thread: what other threads
    // queued since the last frame began becomes due.
    void beginFrame();

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // A stable key for a member-function callback.
    template <typename M>
    static std::string keyForMember(M member) {
        char bytes[sizeof(M)];
        std::memcpy(bytes, &member, sizeof(M));
        return std::string("member:") + std::string(bytes, sizeof(M));
    }

private:
    struct UpdateEntry {
        void* target;
        int priority;
        Callback callback;
        bool dead;
    };
    struct TimerEntry {
        void* target;
        std::string key;
        Callback callback;
        float interval;
        unsigned int repeat;
        float delay;
        float elapsed;
        unsigned int timesExecuted;
        bool waitingForDelay;
        bool dead;
    };

    void insertUpdate(UpdateEntry entry);
    UpdateEntry* findUpdate(void* target);
    const UpdateEntry* findUpdate(void* target) const;
    TimerEntry* findTimer(void* target, const std::string& key);
    const TimerEntry* findTimer(void* target, const std::string& key) const;
    void purgeDeadEntries();

    std::vector<UpdateEntry> m_updates;
    std::vector<UpdateEntry> m_pendingUpdates;
    std::vector<TimerEntry> m_timers;
    std::vector<TimerEntry> m_pendingTimers;
    std::unordered_map<void*, bool> m_paused;
    bool m_updating = false;
    float m_timeScale = 1.0f;

    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    std::vector<std::function<void()>> m_nextFrame;  // from other threads during a frame
    std::thread::id m_renderThread;                  // none before the first frame
};

}  // namespace engine
