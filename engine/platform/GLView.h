#pragma once
// The view the director draws into: a renderer and, for the window kind, the SDL window with its
// event host. The kind comes from the setting KORVEL_RENDERER (window | offscreen | null); by
// default a window when a display is available, else the offscreen renderer. A kind that cannot
// start falls back (window -> offscreen -> null), so a view always exists.
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Renderer;
class WindowHost;

// How the design space maps onto the frame; our renderers always stretch it to the whole target.
enum class ResolutionPolicy { EXACT_FIT };

class GLView : public Ref {
public:
    // A view of the rectangle's size times the zoom (the position is not used).
    static GLView* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);
    // A view over a given renderer (no window); null renderer gives null.
    static GLView* createWithRenderer(std::unique_ptr<Renderer> renderer, const Size& frameSize,
                                      const std::string& viewName = "");
    // The kind the setting names, or the default for this machine.
    static std::string configuredRendererKind();
    ~GLView() override;

    Renderer* getRenderer() const { return m_renderer.get(); }
    // "window", "offscreen" or "null": the kind really in use after any fallback.
    const std::string& getRendererKind() const { return m_kind; }
    const std::string& getViewName() const { return m_viewName; }
    bool isWindow() const { return m_host != nullptr; }
    // Null unless this is a window.
    WindowHost* getWindowHost() const { return m_host.get(); }
    Size getFrameSize() const { return m_frameSize; }

    // Sets the director's design size and has the renderer stretch it over the frame.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);

    // Window events (input, resizes, close); nothing for views without a window.
    void pollEvents();
    // The window was closed.
    bool windowShouldClose() const;
    // The window is minimised (the host treats that as going to the background).
    bool isMinimized() const;

private:
    GLView() = default;

    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<WindowHost> m_host;
    std::string m_kind;
    std::string m_viewName;
    Size m_frameSize;
};

}  // namespace engine
