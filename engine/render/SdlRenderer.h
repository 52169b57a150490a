#pragma once
// The SDL back ends: `offscreen` draws into a memory surface with its own rasterizer (no window,
// no video subsystem, works without a display); `window` draws into a resizable window through an
// SDL renderer.
// Design space (y up) is stretched to the target (y down) with exact fit: x and y scale
// independently. The window uploads textures on first draw and keeps them in their back-end slot;
// offscreen reads their pixels where they are, and queues its draws until the frame's pixels are
// wanted (endFrame, captureFrame).
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class OffscreenRasterizer;

class SdlRenderer : public Renderer {
public:
    // Null (with an error logged) when SDL cannot provide the target.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width = 1280, int height = 720);
    static std::unique_ptr<SdlRenderer> createWindow(const std::string& title = "Korvel", int width = 1280,
                                                     int height = 720);
    // Whether SDL can start its video subsystem here (a display is reachable).
    static bool canOpenWindow();
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) override;
    void drawTexture(const TextureQuad& quad) override;
    void drawTriangles(const TriangleBatch& batch) override;
    bool saveFrameAsPNG(const std::string& path) override;

    // A copy of the last frame drawn (RGBA32, target pixels); the caller frees it. Null on failure.
    SDL_Surface* captureFrame();

    bool isWindow() const { return m_window != nullptr; }
    SDL_Window* getWindow() const { return m_window; }
    // The window's SDL renderer; null offscreen (it draws by itself).
    SDL_Renderer* getSdlRenderer() const { return m_renderer; }
    // The target's size in pixels (the window's drawable size follows resizes).
    int getOutputWidth() const { return m_outputWidth; }
    int getOutputHeight() const { return m_outputHeight; }
    // The design space mapped onto the whole target (1280 x 720 by default).
    void setDesignSize(const Size& size);
    const Size& getDesignSize() const { return m_designSize; }
    // Design point to target pixel (y flipped).
    Vec2 designToPixel(const Vec2& design) const;
    // Offscreen: how many threads share out the rows of a big frame (0: one a core, up to 8). The
    // picture is the same for any number.
    void setThreadCount(int threads);
    int getThreadCount() const;
    // Offscreen: blends eight or four pixels at a time with the CPU's vector instructions (on by
    // default), or one by one; the picture is the same either way.
    void setVectorBlending(bool on);

private:
    // Pixels [x0, x1) x [y0, y1) of the offscreen target that may be drawn.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    SdlRenderer();
    bool updateOutputSize();
    void onClipChanged() override;
    SDL_Texture* textureFor(const Texture2D* texture, bool gray);
    // The offscreen target's texels for a texture (its own surface, or a cached grey copy).
    SDL_Surface* surfaceFor(const Texture2D* texture, bool gray);
    // Sets the blend mode on the texture (or the draw colour when null), falling back to the
    // nearest built-in mode when the renderer rejects a composed one.
    void applyBlend(SDL_Texture* texture, const BlendFunc& blend);
    // The mode the offscreen target draws with: the exact one when built in, else the nearest.
    int offscreenBlend(const BlendFunc& blend);
    // Logs (once) and remembers the built-in mode drawn instead of a composed one.
    int noteBlendFallback(const BlendFunc& blend);
    // False when the texture has no texels to read (nothing drawn).
    bool drawTextureOffscreen(const TextureQuad& quad);
    bool drawTrianglesOffscreen(const TriangleBatch& batch);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // offscreen target
    SDL_Texture* m_frameTarget = nullptr;  // window: frames are drawn here, then copied and shown
    int m_targetWidth = 0, m_targetHeight = 0;
    int m_outputWidth = 0, m_outputHeight = 0;
    float m_scaleX = 1, m_scaleY = 1;
    Size m_designSize{1280, 720};
    bool m_inFrame = false;
    bool m_clipEmpty = false;
    PixelBox m_clipBox;  // offscreen: the clip in force, within the target
    std::unique_ptr<OffscreenRasterizer> m_rasterizer;  // offscreen: the frame's draws, run when its pixels are wanted
    bool m_ownsVideo = false;
    // Textures' back-end data check this to know whether their SDL textures still exist.
    std::shared_ptr<SDL_Renderer*> m_alive;
    // Composed modes the renderer refused, with the built-in mode used instead.
    std::map<std::pair<int, int>, int> m_blendFallbacks;
    std::vector<SDL_Vertex> m_vertices;  // window: reused by every triangle batch
};

}  // namespace engine
