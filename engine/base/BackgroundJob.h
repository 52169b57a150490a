#pragma once
// A token for work running off the render thread whose result will be queued for it (a texture
// decode, an armature parse, an HTTP transfer, a platform callback). While any token is alive the
// engine has results still to come; a headless frame loop waits for them so that a run is the same
// frame by frame however fast the machine is.
#include <chrono>

namespace engine {

class BackgroundJob {
public:
    BackgroundJob() = default;  // an empty token: no work
    static BackgroundJob start();  // the work starts
    ~BackgroundJob();  // ends it, unless done() already did
    BackgroundJob(BackgroundJob&& other) noexcept;
    BackgroundJob& operator=(BackgroundJob&& other) noexcept;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Call once the result is queued for the render thread (or dropped).
    void done();

    static int running();
    // Blocks until no job runs or the limit passes; true when idle.
    static bool waitIdle(std::chrono::milliseconds limit);

private:
    bool m_active = false;
};

}  // namespace engine
