/*
 * Draws solid rectangles, textured quads and triangle lists either into a memory surface or into a
 * window. Offscreen draws become raster::Draw records queued on the rasterizer, and their pixels
 * exist only after a flush in endFrame, captureFrame or the next beginFrame. Window draws go at
 * once through SDL_RenderGeometry, normally into a frame texture that endFrame copies to the
 * window. Both paths share the design-to-pixel mapping, the clip state and the map of blend
 * fallbacks. SDL copies of a texture are cached on the texture itself and tied to this renderer by
 * the m_alive token.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested instead of joined to the line above with &&: a preprocessor that lacks __has_feature
// would fail to parse the call even where the defined() half is false.
#define KORVEL_LSAN 1
#endif
#endif
#ifdef KORVEL_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/base/Log.h"
#include "engine/render/OffscreenRasterizer.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

const char* const kTag = "render";

// D-Bus and the GL driver keep allocations made while a window and its context open, and on the
// first present, for the rest of the process (SDL_Quit does not free them); leak-checked builds
// are told to ignore them.
class IgnoreSystemLeaks {
public:
#ifdef KORVEL_LSAN
    // Disable and enable calls nest, so a guard inside another guarded scope does not switch leak
    // tracking back on early.
    IgnoreSystemLeaks() { __lsan_disable(); }
    ~IgnoreSystemLeaks() { __lsan_enable(); }
#else
    IgnoreSystemLeaks() {}  // user-provided, so a scope guard is not an unused variable
    ~IgnoreSystemLeaks() {}
#endif
};

// A texture's copies for one renderer. When the renderer goes first, SDL has already freed its
// textures with it, so the data only destroys them while its renderer is alive.
struct SdlTextureData : Texture2D::BackendData {
    // Watches the renderer's m_alive token. It expires when that renderer is destroyed, and
    // comparing it with m_alive tells a renderer whether this cached data is its own.
    std::weak_ptr<SDL_Renderer*> owner;
    SDL_Texture* texture = nullptr;
    SDL_Texture* gray = nullptr;          // window: created the first time the texture is drawn grey
    SDL_Surface* graySurface = nullptr;   // offscreen: the same, as texels

    // The grey surface is plain memory that belongs to no SDL renderer, so it is freed before the
    // owner test. The SDL textures come after it: with the owner gone they are already freed, and
    // destroying them here would free them twice.
    ~SdlTextureData() override {
        if (graySurface) SDL_FreeSurface(graySurface);
        if (owner.expired()) return;
        if (texture) SDL_DestroyTexture(texture);
        if (gray) SDL_DestroyTexture(gray);
    }
};

SDL_BlendFactor toSdl(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    }
    return SDL_BLENDFACTOR_ONE;
}

// The built-in mode that is exactly this function, or the composed one.
SDL_BlendMode exactMode(const BlendFunc& f) {
    using F = BlendFactor;
    // The pairs are tested before anything is composed because software targets accept the
    // built-in modes but not a composed equivalent.
    if (f.src == F::SrcAlpha && f.dst == F::OneMinusSrcAlpha) return SDL_BLENDMODE_BLEND;
    if (f.src == F::SrcAlpha && f.dst == F::One) return SDL_BLENDMODE_ADD;
    if (f.src == F::One && f.dst == F::Zero) return SDL_BLENDMODE_NONE;
    // Both pairs give source times destination: 0.5 over 0.8 is 0.5 * 0.8 + 0 in the first and 0 +
    // 0.8 * 0.5 in the second, 0.4 either way.
    if ((f.src == F::DstColor && f.dst == F::Zero) || (f.src == F::Zero && f.dst == F::SrcColor))
        return SDL_BLENDMODE_MOD;
    // Alpha accumulates as "over" unless the colour is additive, which keeps the target's alpha.
    const bool additive = f.dst == F::One;
    // The first three arguments blend colour, the last three alpha. For SCREEN the destination
    // factor is One, so the target's alpha stays as it was. For ALPHA_PREMULTIPLIED, alpha 0.5
    // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    return SDL_ComposeCustomBlendMode(toSdl(f.src), toSdl(f.dst), SDL_BLENDOPERATION_ADD,
                                      additive ? SDL_BLENDFACTOR_ZERO : SDL_BLENDFACTOR_ONE,
                                      additive ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD);
}

bool isBuiltIn(SDL_BlendMode mode) {
    return mode == SDL_BLENDMODE_NONE || mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD ||
           mode == SDL_BLENDMODE_MOD;
}

// What to use when a composed mode is refused (the software targets take built-in modes only).
SDL_BlendMode nearestBuiltIn(const BlendFunc& f) {
    using F = BlendFactor;
    if (f.dst == F::One) return SDL_BLENDMODE_ADD;  // screen and other brightening modes
    // The order of the tests decides mixed pairs: (DstColor, One) has already left as ADD and does
    // not reach this line.
    if (f.src == F::DstColor || f.dst == F::SrcColor) return SDL_BLENDMODE_MOD;
    if (f.dst == F::Zero) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

const char* factorName(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero: return "ZERO";
        case BlendFactor::One: return "ONE";
        case BlendFactor::SrcAlpha: return "SRC_ALPHA";
        case BlendFactor::OneMinusSrcAlpha: return "ONE_MINUS_SRC_ALPHA";
        case BlendFactor::DstColor: return "DST_COLOR";
        case BlendFactor::OneMinusDstColor: return "ONE_MINUS_DST_COLOR";
        case BlendFactor::SrcColor: return "SRC_COLOR";
        case BlendFactor::OneMinusSrcColor: return "ONE_MINUS_SRC_COLOR";
    }
    return "?";
}

const char* modeName(SDL_BlendMode mode) {
    switch (mode) {
        case SDL_BLENDMODE_NONE: return "NONE";
        case SDL_BLENDMODE_BLEND: return "BLEND";
        case SDL_BLENDMODE_ADD: return "ADD";
        case SDL_BLENDMODE_MOD: return "MOD";
        default: return "custom";
    }
}

// Returns a new surface that the caller must free, or null when the conversion fails. The
// conversion makes a copy, so the source keeps its colours.
SDL_Surface* grayCopy(SDL_Surface* source) {
    SDL_Surface* gray = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!gray) return nullptr;
    SDL_LockSurface(gray);
    for (int y = 0; y < gray->h; ++y) {
        // Rows are stepped by pitch, not by width * 4, because a surface may pad its rows.
        auto* row = static_cast<uint8_t*>(gray->pixels) + y * gray->pitch;
        for (int x = 0; x < gray->w; ++x) {
            uint8_t* p = row + x * 4;
            // Rec. 601 luma, in fixed point.
            const uint8_t luma = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
            // Alpha in p[3] is left alone, so the grey picture keeps its outline. The weights add
            // up to 1000: white gives (255000 + 500) / 1000 = 255, and pure red (76245 + 500) /
            // 1000 = 76.
            p[0] = p[1] = p[2] = luma;
        }
    }
    SDL_UnlockSurface(gray);
    return gray;
}

// A quarter turn (possibly scaled or mirrored): texture x runs along the target's y.
bool isTransposed(const AffineTransform& t) {
    // The tolerance is relative, so scale does not matter: a quarter turn whose cosine comes out
    // near 4e-8 passes against a sine of 1, while a 45 degree turn fails. The strict comparison
    // also makes an all-zero matrix fail.
    return std::fabs(t.a) < 1e-4f * std::fabs(t.b) && std::fabs(t.d) < 1e-4f * std::fabs(t.c);
}

SDL_Color vertexColor(const Color4B& color, RenderState state) {
    // Multiplying texels by a zero colour turns them black while their alpha still applies, which
    // leaves the texture's silhouette. Gray takes the normal tint below, as its greyness comes
    // from the grey copy.
    if (state == RenderState::ColorBlack) return SDL_Color{0, 0, 0, color.a};
    return SDL_Color{color.r, color.g, color.b, color.a};
}

}  // namespace

// The token exists from the start and holds null until createWindow stores its renderer. Offscreen
// it stays null, since there only its identity and lifetime count.
SdlRenderer::SdlRenderer() : m_alive(std::make_shared<SDL_Renderer*>(nullptr)) {}

SdlRenderer::~SdlRenderer() {
    m_rasterizer.reset();  // before the target it draws into
    // Textures outliving us must not free what SDL_DestroyRenderer frees.
    m_alive.reset();
    // SDL objects go in reverse order of creation: the renderer before its window, the window
    // before the video subsystem. The frame texture needs no call of its own because
    // SDL_DestroyRenderer frees it. The tests let createWindow drop a half-built object at any
    // step.
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Needs neither the video subsystem nor an SDL_Renderer, as the rasterizer writes straight into
// the surface. Returns null when the surface cannot be created.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->m_surface) {
        ELOG_ERROR(kTag, "cannot create a %dx%d offscreen surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    r->updateOutputSize();
    r->m_clipBox = PixelBox{0, 0, width, height};
    // The rasterizer is handed the bare surface pointer, so the surface has to exist before it and
    // outlive it.
    r->m_rasterizer = std::make_unique<OffscreenRasterizer>(r->m_surface);
    return r;
}

// Only tries to start SDL video; no window is opened. SDL counts subsystem starts, so the matching
// quit does not shut down video that another user has running.
bool SdlRenderer::canOpenWindow() {
    IgnoreSystemLeaks ignore;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createWindow(const std::string& title, int width, int height) {
    IgnoreSystemLeaks ignore;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ELOG_ERROR(kTag, "cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    // Set as soon as the subsystem is up, so that each early return below balances the start
    // through the destructor.
    r->m_ownsVideo = true;
    r->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE);
    if (!r->m_window) {
        ELOG_ERROR(kTag, "cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    // The target-texture flag asks for a renderer that can draw into the frame texture used by
    // beginFrame.
    r->m_renderer = SDL_CreateRenderer(r->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r->m_renderer) {
        ELOG_WARN(kTag, "no accelerated renderer (%s); using the software one", SDL_GetError());
        r->m_renderer = SDL_CreateRenderer(r->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->m_renderer) {
        ELOG_ERROR(kTag, "cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    *r->m_alive = r->m_renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->m_renderer, &info) == 0) ELOG_INFO(kTag, "window renderer: %s", info.name);
    r->updateOutputSize();
    return r;
}

void SdlRenderer::setDesignSize(const Size& size) {
    // Both sizes are divisors in updateOutputSize, so zero or negative values are dropped and the
    // former design size stays in force.
    if (size.width <= 0 || size.height <= 0) return;
    m_designSize = size;
    updateOutputSize();
}

// Refreshes the pixel size and the design-to-pixel scale, and returns whether the pixel size
// changed. An output 1280 pixels wide with a design width of 640 gives m_scaleX = 2.
bool SdlRenderer::updateOutputSize() {
    int w = 0, h = 0;
    if (m_surface) {
        w = m_surface->w;
        h = m_surface->h;
    } else if (m_window) {
        // While a texture is the render target, SDL reports that texture's size as the output
        // size. The target is therefore unbound for the query and put back afterwards.
        SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        SDL_SetRenderTarget(m_renderer, target);
    }
    const bool changed = w != m_outputWidth || h != m_outputHeight;
    m_outputWidth = w;
    m_outputHeight = h;
    m_scaleX = m_outputWidth / m_designSize.width;
    m_scaleY = m_outputHeight / m_designSize.height;
    return changed;
}

// Design space has y pointing up from the bottom, pixels have y pointing down from the top. With a
// design height of 640 and a vertical scale of 2, y = 600 lands on row (640 - 600) * 2 = 80.
Vec2 SdlRenderer::designToPixel(const Vec2& p) const {
    return {p.x * m_scaleX, (m_designSize.height - p.y) * m_scaleY};
}

void SdlRenderer::beginFrame(const Color4B& clearColor) {
    ++m_stats.frames;
    // Clips left on the stack by the previous frame are dropped without onClipChanged, so the
    // flag, the clip box and SDL's clip are each reset by hand in this method.
    m_clips.clear();
    m_clipEmpty = false;
    if (m_surface) {
        m_rasterizer->flush();  // a frame left unended
        m_clipBox = PixelBox{0, 0, m_surface->w, m_surface->h};
        // The clear is only noted here and runs at the next flush, ahead of the queued draws. That
        // is why the flush above comes first: older draws still in the queue would otherwise be
        // painted over this frame's background.
        m_rasterizer->clear(SDL_MapRGBA(m_surface->format, clearColor.r, clearColor.g, clearColor.b, clearColor.a));
        m_inFrame = true;
        return;
    }
    IgnoreSystemLeaks ignore;  // only SDL calls here (the driver's lazy set-up)
    // The window can be resized between frames, so size and scale are read again before the frame
    // texture is checked against them.
    updateOutputSize();
    if (m_window && SDL_RenderTargetSupported(m_renderer)) {
        // Frames go through a texture so that a screenshot can read the finished frame after it
        // was shown (the window's back buffer is undefined after a present).
        if (!m_frameTarget || m_targetWidth != m_outputWidth || m_targetHeight != m_outputHeight) {
            if (m_frameTarget) SDL_DestroyTexture(m_frameTarget);
            m_frameTarget = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                              m_outputWidth, m_outputHeight);
            // The size is recorded even if creation failed. The null pointer alone makes the next
            // frame try again, and meanwhile draws go directly to the window.
            m_targetWidth = m_outputWidth;
            m_targetHeight = m_outputHeight;
            if (!m_frameTarget) logOnce("render-target", LogLevel::Warn, kTag, "no frame texture: %s", SDL_GetError());
        }
        if (m_frameTarget) SDL_SetRenderTarget(m_renderer, m_frameTarget);
    }
    // When there is no frame texture, the last frame's clip rectangle is still set on the window
    // and would cut this frame's draws.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(m_renderer);
    m_inFrame = true;
}

void SdlRenderer::endFrame() {
    m_inFrame = false;
    if (m_rasterizer) {
        m_rasterizer->flush();
        return;
    }
    IgnoreSystemLeaks ignore;  // only SDL calls here: the driver sets up its swap chain on the first present
    if (m_frameTarget) {
        // The frame texture must stop being the render target before it can be read as the source
        // of the copy.
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        // Without blending the copy replaces the window's pixels whatever alpha the frame ended up
        // with; blending would mix in the undefined back buffer.
        SDL_SetTextureBlendMode(m_frameTarget, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_renderer, m_frameTarget, nullptr, nullptr);
    }
    SDL_RenderPresent(m_renderer);
}

void SdlRenderer::onClipChanged() {
    if (m_clips.empty()) {
        m_clipEmpty = false;
        if (m_surface) m_clipBox = PixelBox{0, 0, m_surface->w, m_surface->h};
        else SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const Rect& clip = m_clips.back();
    // Since y is flipped, the top edge in pixels comes from the rectangle's largest design y and
    // the bottom edge from its smallest.
    const Vec2 topLeft = designToPixel(Vec2(clip.getMinX(), clip.getMaxY()));
    const Vec2 bottomRight = designToPixel(Vec2(clip.getMaxX(), clip.getMinY()));
    // Edges are rounded, not origin and size, so neighbouring clips meet without gap or overlap:
    // at scale 1, 10.4 to 20.4 becomes [10, 20) and 20.4 to 30.4 becomes [20, 30).
    const int x0 = static_cast<int>(std::lround(topLeft.x)), y0 = static_cast<int>(std::lround(topLeft.y));
    const int x1 = static_cast<int>(std::lround(bottomRight.x)), y1 = static_cast<int>(std::lround(bottomRight.y));
    if (m_surface) {
        // The box is half-open and held to the surface. A clip from -5 to 30 on a surface 20 wide
        // gives [0, 20); one lying wholly outside comes out inverted and sets m_clipEmpty.
        m_clipBox = PixelBox{std::max(x0, 0), std::max(y0, 0), std::min(x1, m_surface->w), std::min(y1, m_surface->h)};
        m_clipEmpty = m_clipBox.x1 <= m_clipBox.x0 || m_clipBox.y1 <= m_clipBox.y0;
        return;
    }
    // SDL treats an empty rectangle as "no clipping", so an empty clip is kept as a flag instead.
    m_clipEmpty = x1 <= x0 || y1 <= y0;
    // SDL keeps its former rectangle here. That does no harm because the draw methods return early
    // while m_clipEmpty is set, and the next non-empty clip overwrites it.
    if (m_clipEmpty) return;
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(m_renderer, &rect);
}

// Returns the SDL copy for the window path, uploading it on first use. The texture's backend data
// owns the result, so callers must not destroy it. Null means that there are no pixels or that the
// upload failed.
SDL_Texture* SdlRenderer::textureFor(const Texture2D* texture, bool gray) {
    if (!texture || !texture->getSurface()) return nullptr;
    auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
    if (!data || data->owner.lock() != m_alive) {
        // First draw here (or the copy belongs to another renderer): upload. The slot is the
        // texture's cache, so filling it does not change the picture the const texture is.
        auto fresh = std::make_unique<SdlTextureData>();
        fresh->owner = m_alive;
        fresh->texture = SDL_CreateTextureFromSurface(m_renderer, texture->getSurface());
        if (!fresh->texture) {
            // The key holds the texture's address, so a failing texture is reported once although
            // the upload is tried again at each draw: nothing is cached on this path.
            logOnce("upload:" + std::to_string(reinterpret_cast<uintptr_t>(texture)), LogLevel::Error, kTag,
                    "cannot upload a %dx%d texture '%s': %s", texture->getPixelsWide(), texture->getPixelsHigh(),
                    texture->getPath().c_str(), SDL_GetError());
            return nullptr;
        }
        if (m_window) SDL_SetTextureScaleMode(fresh->texture, SDL_ScaleModeLinear);
        // The raw pointer is taken before the move, which leaves fresh empty.
        data = fresh.get();
        const_cast<Texture2D*>(texture)->setBackendData(std::move(fresh));
    }
    if (!gray) return data->texture;
    if (!data->gray) {
        if (SDL_Surface* g = grayCopy(texture->getSurface())) {
            // SDL copies the pixels into the texture, so the temporary grey surface can be freed
            // right after.
            data->gray = SDL_CreateTextureFromSurface(m_renderer, g);
            SDL_FreeSurface(g);
            if (data->gray && m_window) SDL_SetTextureScaleMode(data->gray, SDL_ScaleModeLinear);
        }
        // If no grey copy can be made, the coloured texture is drawn instead of nothing, and the
        // next grey draw tries again.
        if (!data->gray) return data->texture;
    }
    return data->gray;
}

// Offscreen counterpart of textureFor: returns texels to read in place, or null when the surface
// has another layout or needs locking. The result is borrowed, either from the texture or from its
// cached grey copy, so callers must not free it.
SDL_Surface* SdlRenderer::surfaceFor(const Texture2D* texture, bool gray) {
    SDL_Surface* surface = texture ? texture->getSurface() : nullptr;
    // Textures hold plain RGBA32 surfaces; anything else (RLE, say) is not read as texels.
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(surface) || !surface->pixels ||
        surface->pitch % 4 != 0 || surface->w <= 0 || surface->h <= 0 || surface->w > 32767 || surface->h > 32767)
        return nullptr;
    if (!gray) return surface;
    auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
    if (!data || data->owner.lock() != m_alive) {
        // Only the grey surface is filled in for this data. Offscreen draws do not go through
        // textureFor, so the SDL texture pointers stay null.
        auto fresh = std::make_unique<SdlTextureData>();
        fresh->owner = m_alive;
        data = fresh.get();
        const_cast<Texture2D*>(texture)->setBackendData(std::move(fresh));
    }
    if (!data->graySurface) data->graySurface = grayCopy(surface);
    // A failed grey conversion falls back to the coloured surface, as in textureFor.
    return data->graySurface ? data->graySurface : surface;
}

int SdlRenderer::noteBlendFallback(const BlendFunc& blend) {
    // Noted once per renderer and function: the map then answers directly.
    const SDL_BlendMode fallback = nearestBuiltIn(blend);
    m_blendFallbacks[std::make_pair(static_cast<int>(blend.src), static_cast<int>(blend.dst))] = fallback;
    ELOG_INFO(kTag, "this renderer cannot compose the blend (%s, %s); drawing with %s instead", factorName(blend.src),
              factorName(blend.dst), modeName(fallback));
    return fallback;
}

// Sets the blend mode on the texture, or on the renderer's draw colour when texture is null, which
// is what SDL uses for untextured geometry. SDL's refusal is the signal to fall back: the
// substitute is set at once and remembered.
void SdlRenderer::applyBlend(SDL_Texture* texture, const BlendFunc& blend) {
    const auto key = std::make_pair(static_cast<int>(blend.src), static_cast<int>(blend.dst));
    auto known = m_blendFallbacks.find(key);
    // A pair that was refused before goes straight to its substitute, which avoids a failing SDL
    // call and a second log line for each later draw.
    SDL_BlendMode mode = known != m_blendFallbacks.end() ? static_cast<SDL_BlendMode>(known->second) : exactMode(blend);
    const int result =
        texture ? SDL_SetTextureBlendMode(texture, mode) : SDL_SetRenderDrawBlendMode(m_renderer, mode);
    if (result == 0) return;
    const auto fallback = static_cast<SDL_BlendMode>(noteBlendFallback(blend));
    if (texture) SDL_SetTextureBlendMode(texture, fallback);
    else SDL_SetRenderDrawBlendMode(m_renderer, fallback);
}

// The rasterizer is given built-in modes only, so a composed mode is replaced here without asking
// SDL. SCREEN, for example, is not built in and becomes ADD through nearestBuiltIn.
int SdlRenderer::offscreenBlend(const BlendFunc& blend) {
    if (blend == BlendFunc::ALPHA_NON_PREMULTIPLIED) return SDL_BLENDMODE_BLEND;  // nearly every draw
    const SDL_BlendMode mode = exactMode(blend);
    if (isBuiltIn(mode)) return mode;
    auto known = m_blendFallbacks.find(std::make_pair(static_cast<int>(blend.src), static_cast<int>(blend.dst)));
    return known != m_blendFallbacks.end() ? known->second : noteBlendFallback(blend);
}

void SdlRenderer::drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) {
    if (m_clipEmpty || rect.size.width <= 0 || rect.size.height <= 0) return;
    // The corners run round the outline. The rasterizer needs that order for a convex shape, and
    // the window path's triangles 0-1-2 and 0-2-3 rely on it to share the diagonal 0-2.
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()}, {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()}, {rect.getMinX(), rect.getMaxY()}};
    ++m_stats.drawCalls;
    m_stats.vertices += 4;
    if (m_surface) {
        // Zeroed, so textured is false and the unused texel fields hold no stray values.
        raster::Draw c{};
        c.count = 4;
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = designToPixel(transform.apply(corners[i]));
            c.points[i] = SDL_FPoint{p.x, p.y};
        }
        c.tint = raster::Tint{color.r, color.g, color.b, color.a};
        c.mode = SDL_BLENDMODE_BLEND;
        m_rasterizer->add(c, nullptr, m_clipBox.x0, m_clipBox.y0, m_clipBox.x1, m_clipBox.y1);
        return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = designToPixel(transform.apply(corners[i]));
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    applyBlend(nullptr, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    SDL_RenderGeometry(m_renderer, nullptr, v, 4, kIndices, 6);
}

// Returns false only when the texels cannot be read. A quad without area returns true, so
// drawTexture still counts it.
bool SdlRenderer::drawTextureOffscreen(const TextureQuad& quad) {
    SDL_Surface* source = surfaceFor(quad.texture, quad.state == RenderState::Gray);
    if (!source) return false;
    const Rect& tr = quad.textureRect;
    // The texels the quad may read: its rectangle, within the texture.
    // Held to the texture while still floating point: a wild rectangle has no int value.
    auto texel = [](double v, int lo, int hi) { return static_cast<int>(std::clamp(v, double(lo), double(hi))); };
    raster::Texels texels{};
    texels.pitch = source->pitch;
    // Turns the half-open rectangle into inclusive texel limits: x from 10.5 to 20 gives minX =
    // floor(10.5) = 10 and maxX = ceil(20) - 1 = 19. This keeps sampling off neighbouring pictures
    // in a shared texture. Using minX as the lower bound for maxX leaves at least one texel, even
    // for a rectangle outside the image.
    texels.minX = texel(std::floor(tr.getMinX()), 0, source->w - 1);
    texels.minY = texel(std::floor(tr.getMinY()), 0, source->h - 1);
    texels.maxX = texel(std::ceil(tr.getMaxX()) - 1, texels.minX, source->w - 1);
    texels.maxY = texel(std::ceil(tr.getMaxY()) - 1, texels.minY, source->h - 1);
    float u0 = tr.getMinX(), u1 = tr.getMaxX(), vTop = tr.getMinY(), vBottom = tr.getMaxY();
    // A flip swaps only the coordinates given to the corners; the range of readable texels above
    // stays the same.
    if (quad.flipX) std::swap(u0, u1);
    if (quad.flipY) std::swap(vTop, vBottom);
    const Rect& r = quad.rect;
    const Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()},
                             {r.getMaxX(), r.getMaxY()}, {r.getMinX(), r.getMaxY()}};
    raster::Draw c{};
    c.count = 4;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = designToPixel(quad.transform.apply(corners[i]));
        c.points[i] = SDL_FPoint{p.x, p.y};
    }
    // Corners 0, 1 and 3 fix the map (the fourth follows: the quad is a parallelogram).
    const SDL_FPoint at[3] = {c.points[0], c.points[1], c.points[3]};
    // Corner 0 has the smallest design y, the bottom of the quad, while texture y grows downwards.
    // It therefore takes vBottom, which keeps the picture upright.
    const SDL_FPoint uv[3] = {{u0, vBottom}, {u1, vBottom}, {u0, vTop}};
    if (!raster::mapThrough(at, uv, &c.map)) return true;  // no area: nothing to fill
    texels.pixels = static_cast<const uint8_t*>(source->pixels);
    c.textured = true;
    c.texels = texels;
    const SDL_Color color = vertexColor(quad.color, quad.state);
    c.tint = raster::Tint{color.r, color.g, color.b, color.a};
    c.mode = static_cast<SDL_BlendMode>(offscreenBlend(quad.blend));
    m_rasterizer->add(c, source, m_clipBox.x0, m_clipBox.y0, m_clipBox.x1, m_clipBox.y1);
    return true;
}

void SdlRenderer::setThreadCount(int threads) {
    // Thread count and vector blending concern the rasterizer only, so on a window these setters
    // do nothing and getThreadCount reports 1.
    if (m_rasterizer) m_rasterizer->setThreadCount(threads);
}

int SdlRenderer::getThreadCount() const { return m_rasterizer ? m_rasterizer->getThreadCount() : 1; }

void SdlRenderer::setVectorBlending(bool on) {
    if (m_rasterizer) m_rasterizer->setVectorBlending(on);
}

void SdlRenderer::drawTexture(const TextureQuad& quad) {
    // Rejected before the texture is looked up, so a clipped or empty quad causes no upload and is
    // not counted.
    if (m_clipEmpty || !quad.texture || quad.rect.size.width == 0 || quad.rect.size.height == 0 ||
        quad.textureRect.size.width <= 0 || quad.textureRect.size.height <= 0)
        return;
    if (m_surface) {
        if (!drawTextureOffscreen(quad)) return;
        ++m_stats.drawCalls;
        m_stats.vertices += 4;
        return;
    }
    SDL_Texture* texture = textureFor(quad.texture, quad.state == RenderState::Gray);
    if (!texture) return;
    // SDL_RenderGeometry takes coordinates as fractions of the texture: x = 64 in a texture 256
    // wide becomes 0.25. The offscreen path keeps texels and does not divide.
    const float tw = static_cast<float>(quad.texture->getPixelsWide());
    const float th = static_cast<float>(quad.texture->getPixelsHigh());
    float u0 = quad.textureRect.getMinX() / tw, u1 = quad.textureRect.getMaxX() / tw;
    float vTop = quad.textureRect.getMinY() / th, vBottom = quad.textureRect.getMaxY() / th;
    if (quad.flipX) std::swap(u0, u1);
    if (quad.flipY) std::swap(vTop, vBottom);
    const Rect& r = quad.rect;
    const Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()},
                             {r.getMaxX(), r.getMaxY()}, {r.getMinX(), r.getMaxY()}};
    const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    const SDL_Color color = vertexColor(quad.color, quad.state);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = designToPixel(quad.transform.apply(corners[i]));
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = color;
        v[i].tex_coord = uv[i];
    }
    // The mode is stored on the SDL texture, which different draws share, so it is set again
    // before each draw.
    applyBlend(texture, quad.blend);
    if (isTransposed(quad.transform)) {
        // SDL's software renderer draws two triangles that make an upright rectangle as a blit,
        // which cannot turn the picture a quarter: a fan around the centre is drawn as triangles.
        SDL_Vertex fan[5] = {v[0], v[1], v[2], v[3], v[0]};
        // The fifth vertex starts as a copy of v[0] for its colour, and then gets the midpoint of
        // the diagonal 0-2 and the middle of the texture rectangle. For a parallelogram these
        // match, so the picture is not distorted.
        fan[4].position = SDL_FPoint{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
        fan[4].tex_coord = SDL_FPoint{(u0 + u1) / 2, (vTop + vBottom) / 2};
        static const int kFan[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
        SDL_RenderGeometry(m_renderer, texture, fan, 5, kFan, 12);
    } else {
        static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(m_renderer, texture, v, 4, kIndices, 6);
    }
    ++m_stats.drawCalls;
    m_stats.vertices += 4;
}

// Queues one draw per triangle. Tint, blend mode and texel limits are the same for the whole batch
// and are set once; points and texel map change with each triangle. Returns false, with nothing
// queued, when the batch has a texture that cannot be read.
bool SdlRenderer::drawTrianglesOffscreen(const TriangleBatch& batch) {
    SDL_Surface* source = nullptr;
    if (batch.texture) {
        source = surfaceFor(batch.texture, batch.state == RenderState::Gray);
        if (!source) return false;
    }
    const SDL_Color color = vertexColor(batch.color, batch.state);
    raster::Draw c{};
    c.count = 3;
    c.tint = raster::Tint{color.r, color.g, color.b, color.a};
    c.mode = static_cast<SDL_BlendMode>(offscreenBlend(batch.blend));
    if (source) {
        c.textured = true;
        // Triangles carry no texture rectangle, so the whole image may be read. The limits are
        // inclusive, hence the - 1.
        c.texels = raster::Texels{static_cast<const uint8_t*>(source->pixels), source->pitch, 0, 0, source->w - 1,
                                  source->h - 1};
    }
    // Integer division drops an unfinished triangle at the end: 8 vertices give 8 / 3 * 3 = 6.
    const size_t count = batch.vertices.size() / 3 * 3;
    for (size_t i = 0; i < count; i += 3) {
        SDL_FPoint uv[3];
        for (int k = 0; k < 3; ++k) {
            const TexturedVertex& in = batch.vertices[i + k];
            const Vec2 p = designToPixel(batch.transform.apply(in.position));
            c.points[k] = SDL_FPoint{p.x, p.y};
            uv[k] = SDL_FPoint{in.texCoord.x, in.texCoord.y};
        }
        // Three corners without area have no texel map, so that triangle is skipped and the rest
        // still draw. Untextured triangles need no map and go straight to the queue.
        if (source && !raster::mapThrough(c.points, uv, &c.map)) continue;
        m_rasterizer->add(c, source, m_clipBox.x0, m_clipBox.y0, m_clipBox.x1, m_clipBox.y1);
    }
    return true;
}

void SdlRenderer::drawTriangles(const TriangleBatch& batch) {
    const size_t count = batch.vertices.size() / 3 * 3;
    if (m_clipEmpty || count == 0) return;
    if (m_surface) {
        if (!drawTrianglesOffscreen(batch)) return;
        ++m_stats.drawCalls;
        m_stats.vertices += static_cast<unsigned int>(count);
        return;
    }
    SDL_Texture* texture = nullptr;
    // A divisor of 1 leaves the coordinates of an untextured batch as they are, so the loop below
    // needs no special case.
    float tw = 1, th = 1;
    if (batch.texture) {
        texture = textureFor(batch.texture, batch.state == RenderState::Gray);
        if (!texture) return;
        tw = static_cast<float>(batch.texture->getPixelsWide());
        th = static_cast<float>(batch.texture->getPixelsHigh());
    }
    const SDL_Color color = vertexColor(batch.color, batch.state);
    // The member vector keeps its capacity between calls, which saves an allocation per batch.
    m_vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const TexturedVertex& in = batch.vertices[i];
        const Vec2 p = designToPixel(batch.transform.apply(in.position));
        m_vertices[i].position = SDL_FPoint{p.x, p.y};
        m_vertices[i].color = color;
        m_vertices[i].tex_coord = SDL_FPoint{in.texCoord.x / tw, in.texCoord.y / th};
    }
    applyBlend(texture, batch.blend);
    if (texture && isTransposed(batch.transform)) {
        // One triangle per call, so that none pairs up into a blit (see drawTexture).
        for (size_t i = 0; i < count; i += 3) SDL_RenderGeometry(m_renderer, texture, &m_vertices[i], 3, nullptr, 0);
    } else {
        // With no index array SDL takes the vertices three by three, so count has to be a multiple
        // of three.
        SDL_RenderGeometry(m_renderer, texture, m_vertices.data(), static_cast<int>(count), nullptr, 0);
    }
    ++m_stats.drawCalls;
    m_stats.vertices += static_cast<unsigned int>(count);
}

// Returns a new surface that the caller must free, or null on failure. It may be called in the
// middle of a frame and then shows what has been drawn so far.
SDL_Surface* SdlRenderer::captureFrame() {
    if (m_surface) {
        // The surface lacks the queued draws until they run. Draws added later in the frame go on
        // top of these, so flushing early does not change the order.
        m_rasterizer->flush();
        return SDL_ConvertSurfaceFormat(m_surface, SDL_PIXELFORMAT_RGBA32, 0);
    }
    if (!m_renderer) return nullptr;
    // The window: read the frame texture (the frame in progress or the last one shown).
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    if (m_frameTarget) SDL_SetRenderTarget(m_renderer, m_frameTarget);
    // The frame texture keeps the size it was made with, which can differ from the current output
    // size after a resize; the copy has to match whichever is read.
    const int w = m_frameTarget ? m_targetWidth : m_outputWidth;
    const int h = m_frameTarget ? m_targetHeight : m_outputHeight;
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (copy && SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, copy->pixels, copy->pitch) != 0) {
        ELOG_ERROR(kTag, "cannot read the frame back: %s", SDL_GetError());
        SDL_FreeSurface(copy);
        copy = nullptr;
    }
    // Restored after a failed read too, so a capture in mid-frame does not redirect the draws that
    // follow.
    SDL_SetRenderTarget(m_renderer, previous);
    // Changing the target resets the clip; keep the one in force for the rest of the frame.
    if (m_inFrame) onClipChanged();
    return copy;
}

bool SdlRenderer::saveFrameAsPNG(const std::string& path) {
    SDL_Surface* frame = captureFrame();
    if (!frame) return false;
    const bool ok = IMG_SavePNG(frame, path.c_str()) == 0;
    if (!ok) ELOG_ERROR(kTag, "cannot write the screenshot '%s': %s", path.c_str(), SDL_GetError());
    // The capture is owned here and is freed whether or not the PNG could be written.
    SDL_FreeSurface(frame);
    return ok;
}

}  // namespace engine
