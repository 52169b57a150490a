/*
 * Runs one frame at a time through mainLoop and owns the objects that frame needs: the scheduler,
 * the action manager and the event dispatcher. replaceScene only stores a retained scene in
 * m_nextScene, and setNextScene moves that same reference into m_runningScene between updating and
 * drawing, so callbacks can ask for a change while the old scene is still in use. A fade is itself
 * a running scene, which later asks for its incoming scene through the same route.
 */
#include "engine/nodes/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/TransitionFade.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {
Director* Director::s_instance = nullptr;

namespace {
// A frame longer than this (a debugger stop, a stall) counts as one normal frame.
constexpr float kLongestFrame = 0.2f;
}  // namespace

Director* Director::createInstance() {
    s_instance = new Director();
    return s_instance;
}

// The running scene is unhooked before its exit calls, so getRunningScene() gives null during
// them. A fade's two scenes are ended here as well as the fade itself. The pointer to the instance
// is cleared last, since getInstance() would otherwise build a new director in the middle of the
// teardown.
void Director::destroyInstance() {
    if (!s_instance) return;
    Director* director = s_instance;
    if (director->m_nextScene) {
        director->m_nextScene->release();
        director->m_nextScene = nullptr;
    }
    if (Scene* running = director->m_runningScene) {
        director->m_runningScene = nullptr;
        if (auto* transition = dynamic_cast<TransitionFade*>(running)) {
            if (Scene* out = transition->getOutScene()) {
                out->onExit();
                out->cleanup();
            }
            transition->getInScene()->onExit();
            transition->getInScene()->cleanup();
        }
        running->onExit();
        running->cleanup();
        running->release();
    }
    // Whatever the managers still hold is let go while the director can still be reached.
    director->m_actionManager->removeAllActions();
    director->m_eventDispatcher->removeAllEventListeners();
    director->m_scheduler->unscheduleAll();
    AutoreleasePool::getInstance()->clear();
    delete director;
    s_instance = nullptr;
}

Director::Director()
    : m_scheduler(new Scheduler()), m_actionManager(new ActionManager()), m_eventDispatcher(new EventDispatcher()) {}

Director::~Director() {
    setOpenGLView(nullptr);
    m_eventDispatcher->release();
    m_actionManager->release();
    m_scheduler->release();
}

// The new view is retained before the old one is released. Passing null drops the renderer only if
// it came from the old view, so one given to setRenderer stays.
void Director::setOpenGLView(GLView* view) {
    if (view == m_openGLView) return;
    if (view) view->retain();
    GLView* old = m_openGLView;
    m_openGLView = view;
    if (view) {
        m_renderer = view->getRenderer();
        setFrameSize(view->getFrameSize().width, view->getFrameSize().height);
    } else if (old && m_renderer == old->getRenderer()) {
        m_renderer = nullptr;
    }
    if (old) old->release();
}

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

// A finished fade no longer counts, even while it is still the running scene; its own request for
// the incoming scene is then simply stored.
bool Director::isInTransition() const {
    auto* transition = dynamic_cast<TransitionFade*>(m_runningScene);
    return transition && !transition->isFinished();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // Must come before the new scene is stored: finishing the fade fills and empties m_nextScene
    // itself, and would overwrite the request.
    if (isInTransition()) finishTransitionNow();
    scene->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

void Director::finishTransitionNow() {
    auto* transition = static_cast<TransitionFade*>(m_runningScene);
    transition->finish();  // asks for its incoming scene
    setNextScene();
}

void Director::setNextScene() {
    Scene* next = m_nextScene;
    // Emptied before any scene callback runs, so a replaceScene made in onEnter is kept for the
    // next frame.
    m_nextScene = nullptr;
    if (!next) return;
    const bool runningIsTransition = m_runningScene && m_runningScene->isTransition();
    const bool nextIsTransition = next->isTransition();
    if (m_runningScene && !nextIsTransition) {
        // A transition already exited its outgoing scene; a plain scene goes now.
        if (!runningIsTransition) m_runningScene->onExitTransitionDidStart();
        m_runningScene->onExit();
        m_runningScene->cleanup();
    }
    // Handed over before the release below, while the old scene is certainly alive.
    if (nextIsTransition) static_cast<TransitionFade*>(next)->setOutScene(m_runningScene);
    if (m_runningScene) m_runningScene->release();
    m_runningScene = next;  // keeps the reference taken by replaceScene
    // A plain scene that follows a fade gets no enter calls here.
    if (!runningIsTransition) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    m_eventDispatcher->setTouchesIgnored(nextIsTransition);
}

// Uses up the restart flag, so a second call gives the measured time. With the default interval,
// 0.5 s becomes 1/60 s, while 0.1 s passes unchanged.
float Director::adjustDeltaTime(float measured) {
    if (m_nextDeltaTimeZero) {
        m_nextDeltaTimeZero = false;
        return 0.0f;
    }
    if (measured < 0.0f) return 0.0f;
    if (measured > kLongestFrame) return static_cast<float>(m_animationInterval);
    return measured;
}

void Director::mainLoop(float dt) {
    if (!m_animating) return;
    m_scheduler->beginFrame();
    dt = adjustDeltaTime(dt);
    m_scheduler->update(dt);
    m_actionManager->update(dt);
    m_scheduler->runRenderThreadFunctions();
    if (m_nextScene) setNextScene();
    if (m_renderer) {
        m_renderer->beginFrame(Color4B::BLACK);
        if (m_runningScene) m_runningScene->visit(m_renderer, AffineTransform::IDENTITY);
        m_renderer->endFrame();
    }
    if (m_afterDraw) m_afterDraw();
    // Drained after drawing, so objects autoreleased during the updates last through the frame.
    AutoreleasePool::getInstance()->clear();
    ++m_totalFrames;
}

void Director::stopAnimation() { m_animating = false; }

void Director::startAnimation() {
    if (m_animating) return;
    m_animating = true;
    m_nextDeltaTimeZero = true;
}

void Director::setDesignResolutionSize(float width, float height) {
    if (width > 0 && height > 0) m_designSize = Size(width, height);
}

// Zero, negative and NaN sizes are ignored, which keeps the divisions in convertToDesign valid.
void Director::setFrameSize(float width, float height) {
    if (width > 0 && height > 0) m_frameSize = Size(width, height);
}

bool Director::saveScreenshot(const std::string& pngPath) {
    return m_renderer && m_renderer->saveFrameAsPNG(pngPath);
}

// In a 640 x 360 window with a 1280 x 720 design, (320, 90) becomes (640, 540).
Vec2 Director::convertToDesign(float windowX, float windowY) const {
    const float x = windowX * m_designSize.width / m_frameSize.width;
    const float y = (m_frameSize.height - windowY) * m_designSize.height / m_frameSize.height;
    return {x, y};
}

}  // namespace engine
