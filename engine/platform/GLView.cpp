/*
 * Turns a requested size and a configured kind into a view that owns a renderer and, when that
 * renderer has an SDL window, a host for its events. Creation tries window, then offscreen, then
 * null, and records the kind that started. Afterwards the view mostly forwards: design sizes go to
 * the director and the SDL renderer, event and close queries to the host. Without a host, those
 * queries do nothing or answer false.
 */
#include "engine/platform/GLView.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/nodes/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/WindowHost.h"

namespace engine {
namespace {

const char* const kTag = "view";

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Rounds to the nearest pixel and clamps to 1..16384, so 0.2 gives 1 and 20000 gives 16384; a
// renderer is never asked for an empty target.
int toPixels(float length) {
    const long pixels = std::lround(length);
    if (pixels < 1) return 1;
    if (pixels > 16384) return 16384;
    return static_cast<int>(pixels);
}

}  // namespace

std::string GLView::configuredRendererKind() {
    return settings::get("KORVEL_RENDERER", hasDisplay() ? "window" : "offscreen");
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    // A zero or negative zoom counts as 1; 800 wide at zoom 1.5 asks for 1200 pixels.
    const float zoom = frameZoomFactor > 0 ? frameZoomFactor : 1.0f;
    const int width = toPixels(rect.size.width * zoom);
    const int height = toPixels(rect.size.height * zoom);
    const std::string wanted = configuredRendererKind();

    std::unique_ptr<Renderer> renderer;
    // Follows each fallback, while wanted keeps what was configured.
    std::string kind = wanted;
    if (wanted == "window") {
        renderer = SdlRenderer::createWindow(viewName, width, height);
        if (!renderer) {
            ELOG_WARN(kTag, "no window could be opened; drawing offscreen instead");
            kind = "offscreen";
        }
    }
    if (!renderer && kind == "offscreen") {
        renderer = SdlRenderer::createOffscreen(width, height);
        if (!renderer) {
            ELOG_WARN(kTag, "the offscreen renderer could not start; drawing nothing");
            kind = "null";
        }
    }
    if (!renderer) {
        // "null", or a name no renderer has: createRenderer logs that one and draws nothing.
        renderer = createRenderer(kind == "window" || kind == "offscreen" ? "null" : kind);
        if (!renderer) renderer = std::make_unique<NullRenderer>();
        kind = "null";
    }

    auto* view = new GLView();
    view->m_kind = kind;
    view->m_viewName = viewName;
    // The requested size stands unless a window reports its own below.
    view->m_frameSize = Size(static_cast<float>(width), static_cast<float>(height));
    if (auto* sdl = dynamic_cast<SdlRenderer*>(renderer.get())) {
        if (SDL_Window* window = sdl->getWindow()) {
            view->m_host = std::make_unique<WindowHost>(window);
            // The window manager may not give the size asked for.
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w > 0 && h > 0) view->m_frameSize = Size(static_cast<float>(w), static_cast<float>(h));
        }
    }
    view->m_renderer = std::move(renderer);
    view->autorelease();
    return view;
}

GLView* GLView::createWithRenderer(std::unique_ptr<Renderer> renderer, const Size& frameSize,
                                   const std::string& viewName) {
    if (!renderer) return nullptr;
    auto* view = new GLView();
    // No host is made here, so even an SDL renderer is reported as offscreen.
    view->m_kind = dynamic_cast<SdlRenderer*>(renderer.get()) ? "offscreen" : "null";
    view->m_viewName = viewName;
    view->m_frameSize = frameSize;
    view->m_renderer = std::move(renderer);
    view->autorelease();
    return view;
}

GLView::~GLView() {
    // The host refers to the renderer's window: it goes first.
    m_host.reset();
    m_renderer.reset();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;  // exact fit is the only mapping our renderers draw
    // Checked before anything changes, so director and renderer both keep their earlier design
    // size.
    if (width <= 0 || height <= 0) {
        ELOG_WARN(kTag, "design size %gx%g ignored", width, height);
        return;
    }
    Director::getInstance()->setDesignResolutionSize(width, height);
    if (auto* sdl = dynamic_cast<SdlRenderer*>(m_renderer.get())) sdl->setDesignSize(Size(width, height));
}

void GLView::pollEvents() {
    if (m_host) m_host->pumpEvents();
}

// Always false without a host, so a loop over an offscreen view needs another way to end.
bool GLView::windowShouldClose() const { return m_host && m_host->quitRequested(); }

bool GLView::isMinimized() const {
    auto* sdl = dynamic_cast<SdlRenderer*>(m_renderer.get());
    // SDL's window flags are read only once a window is known to exist.
    if (!m_host || !sdl || !sdl->getWindow()) return false;
    return (SDL_GetWindowFlags(sdl->getWindow()) & SDL_WINDOW_MINIMIZED) != 0;
}

}  // namespace engine
