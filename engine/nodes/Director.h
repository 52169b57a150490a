#pragma once
// Runs the frame loop: scene changes, scheduler updates, actions, the render-thread queue,
// drawing, then the autorelease pool. Design space 1280 x 720, stretched to the window.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    // Inline: the frame asks for it many times.
    static Director* getInstance() { return s_instance ? s_instance : createInstance(); }
    // Ends the running scene (onExit) and frees the engine's singletons' scene state.
    static void destroyInstance();

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

    // Scenes. The change happens at the start of the next frame; the last request in a frame wins.
    void runWithScene(Scene* scene);
    // Through a transition scene when `scene` is one. A change asked for during a fade
    // finishes the running fade at once, then starts the new one.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene; }
    bool isInTransition() const;

    // One frame with the given dt (the host passes the measured or the fixed frame time).
    void mainLoop(float dt);
    // The time the host should wait between frames.
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    // Stopping halts frames; the first frame after a restart gets no catch-up dt.
    void stopAnimation();
    void startAnimation();
    bool isAnimationRunning() const { return m_animating; }
    // The dt the next frame will really use (0 right after a restart).
    float adjustDeltaTime(float measured);
    unsigned long getTotalFrames() const { return m_totalFrames; }

    // Design resolution and window (frame) size; with exact fit x and y scale independently.
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return m_designSize; }
    Size getWinSize() const { return m_designSize; }
    Size getVisibleSize() const { return m_designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }
    // Window pixels (y down) to design coordinates (y up).
    Vec2 convertToDesign(float windowX, float windowY) const;
    void setDisplayStats(bool on) { m_displayStats = on; }

    // The view (retained): its renderer becomes the one used for drawing and its size the frame
    // size. Null lets go of the view and draws nothing.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_openGLView; }

    // The renderer used for drawing; null means nothing is drawn. Not owned.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }
    // Called after drawing, before the pool drains (screenshots).
    void setAfterDrawHook(std::function<void()> hook) { m_afterDraw = std::move(hook); }
    // Writes the last frame drawn as a PNG file; false without a renderer that has pixels.
    bool saveScreenshot(const std::string& pngPath);

private:
    static Director* s_instance;
    static Director* createInstance();

    Director();
    ~Director();
    void setNextScene();
    void finishTransitionNow();

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_eventDispatcher;
    Renderer* m_renderer = nullptr;
    GLView* m_openGLView = nullptr;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    double m_animationInterval = 1.0 / 60.0;
    bool m_animating = true;
    bool m_nextDeltaTimeZero = false;
    bool m_displayStats = false;
    unsigned long m_totalFrames = 0;
    Size m_designSize{1280, 720};
    Size m_frameSize{1280, 720};
    std::function<void()> m_afterDraw;
};

}  // namespace engine
