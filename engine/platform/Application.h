#pragma once
#include <chrono>
#include <functional>
// The application base: the game derives from it and answers the three callbacks of a life
// (launch, background, foreground). The host creates the one application object and drives it,
// either with run() (the desktop loop) or by calling the steps itself (tests, other hosts).
namespace engine {

class Application {
public:
    // A headless run without a frame limit stops after this many frames (10 s of game time).
    static constexpr long kHeadlessFrames = 600;
    // Longest a headless frame waits for background work (above any transfer timeout).
    static constexpr std::chrono::milliseconds kHeadlessWaitLimit{30000};

    // The application object alive now, or null.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sets up the view and the first scene; false ends the run.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app goes out of sight and comes back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Launches once and runs frames until quit(), the window closes or `maxFrames` frames have run
    // (negative: no limit in a window, kHeadlessFrames without one). A window runs at the director's
    // frame interval with the measured time; a headless view runs as fast as it can with the fixed
    // interval as dt, each frame first waiting for the background work started so far (also by
    // the frame hook). At the end the director is ended, so scenes exit while the game's
    // singletons still exist.
    // Returns 0, or 1 when the launch failed.
    int run(long maxFrames = -1);

    // Called by run() before each frame with the number of frames run so far (input replay,
    // screenshots, reports).
    using FrameHook = std::function<void(long framesRun)>;
    void setFrameHook(FrameHook hook) { m_frameHook = std::move(hook); }
    // Called by run() after each frame with the frames run so far, and whether run() stops now
    // (the frame limit or quit()); the last frame's picture is still there (screenshots).
    using FrameDoneHook = std::function<void(long framesRun, bool last)>;
    void setFrameDoneHook(FrameDoneHook hook) { m_frameDoneHook = std::move(hook); }

    // The steps of run(), for hosts that keep their own loop. launch() calls
    // applicationDidFinishLaunching the first time only and returns its answer.
    bool launch();
    // Each calls its callback once per change: a second background without a foreground between is ignored.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_inBackground; }

    // Asks the run loop to end after the current frame.
    void quit() { m_quitRequested = true; }
    bool isQuitRequested() const { return m_quitRequested; }
    // Frames run by run() so far.
    long getFramesRun() const { return m_framesRun; }

private:
    bool m_launched = false;
    bool m_launchResult = false;
    bool m_inBackground = false;
    bool m_quitRequested = false;
    long m_framesRun = 0;
    FrameHook m_frameHook;
    FrameDoneHook m_frameDoneHook;
};

}  // namespace engine
