#include "engine/platform/Application.h"

#include <chrono>
#include <thread>

#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/platform/GLView.h"

namespace engine {
namespace {
Application* g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

Application::Application() {
    if (g_application) ELOG_WARN("app", "a second application object replaces the first");
    g_application = this;
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

bool Application::launch() {
    if (!m_launched) {
        m_launched = true;
        m_launchResult = applicationDidFinishLaunching();
    }
    return m_launchResult;
}

void Application::enterBackground() {
    if (m_inBackground) return;
    m_inBackground = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    applicationWillEnterForeground();
}

int Application::run(long maxFrames) {
    if (!launch()) {
        ELOG_ERROR("app", "the application did not launch");
        Director::destroyInstance();
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    const bool windowed = view && view->isWindow();
    const long limit = maxFrames >= 0 ? maxFrames : (windowed ? -1 : kHeadlessFrames);

    // Headless frames run faster than real time: the background work started so far is waited
    // for, so its results land on a fixed frame and a run is reproducible.
    auto settle = [windowed] {
        if (!windowed && !BackgroundJob::waitIdle(kHeadlessWaitLimit))
            ELOG_WARN("app", "background work still runs after %lld ms; going on",
                      static_cast<long long>(kHeadlessWaitLimit.count()));
    };
    auto last = Clock::now();
    while (!m_quitRequested && (limit < 0 || m_framesRun < limit)) {
        const double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
        float dt = static_cast<float>(interval);
        if (windowed) {
            view->pollEvents();
            if (view->windowShouldClose()) break;
            // A minimised window is the desktop's way of going to the background.
            if (view->isMinimized()) enterBackground();
            else enterForeground();
            const auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        if (m_frameHook) {
            m_frameHook(m_framesRun);
            // Work the hook started (a replayed tap's request) lands on the frame that follows,
            // whether or not its worker beats that frame's start.
            settle();
        }
        director->mainLoop(dt);
        ++m_framesRun;
        if (m_frameDoneHook) m_frameDoneHook(m_framesRun, m_quitRequested || (limit >= 0 && m_framesRun >= limit));
        settle();  // what the frame started arrives on the next one
        if (windowed) {
            const auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
            std::this_thread::sleep_until(next);
        }
    }
    Director::destroyInstance();
    return 0;
}

}  // namespace engine
