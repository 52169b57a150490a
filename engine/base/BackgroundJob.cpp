/*
 * Counts running jobs across threads under one mutex and wakes waiters when the count reaches
 * zero. Each active token stands for one count, which a move hands over and done() or the
 * destructor gives back once.
 */
#include "engine/base/BackgroundJob.h"

#include <condition_variable>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
std::condition_variable g_idle;
int g_running = 0;
}  // namespace

BackgroundJob BackgroundJob::start() {
    BackgroundJob job;
    job.m_active = true;
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_running;
    return job;
}

BackgroundJob::~BackgroundJob() { done(); }

BackgroundJob::BackgroundJob(BackgroundJob&& other) noexcept : m_active(other.m_active) { other.m_active = false; }

BackgroundJob& BackgroundJob::operator=(BackgroundJob&& other) noexcept {
    if (this != &other) {
        // Ends the job this token already held; otherwise its count would never drop and
        // waitIdle() would run to its limit.
        done();
        m_active = other.m_active;
        other.m_active = false;
    }
    return *this;
}

void BackgroundJob::done() {
    if (!m_active) return;
    m_active = false;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_running == 0) g_idle.notify_all();
}

int BackgroundJob::running() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running;
}

bool BackgroundJob::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_idle.wait_for(lock, limit, [] { return g_running == 0; });
}

}  // namespace engine
