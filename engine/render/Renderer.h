#pragma once
// What nodes draw through. The back end (null, offscreen, window) is chosen by the director's host;
// node code never knows which one it talks to.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Texture2D;

// Named render states standing in for shader programs: grey draws the texture in greyscale,
// colour-black draws its shape in black.
enum class RenderState { Normal, Gray, ColorBlack };

// Blend factors of the source and destination colour.
enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusDstColor, SrcColor, OneMinusSrcColor };

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // src alpha, one minus src alpha
    static const BlendFunc ALPHA_PREMULTIPLIED;      // one, one minus src alpha
    static const BlendFunc ADDITIVE;                 // src alpha, one
    static const BlendFunc SCREEN;                   // one minus dst colour, one
    static const BlendFunc DISABLE;                  // one, zero
};

// One textured quad: `textureRect` in texture pixels (origin top-left, as images are stored),
// drawn over `rect` in the node's space, mapped to design space by `transform`.
struct TextureQuad {
    const Texture2D* texture = nullptr;
    Rect textureRect;
    Rect rect;
    AffineTransform transform;
    Color4B color = Color4B::WHITE;  // tint and opacity
    BlendFunc blend;
    RenderState state = RenderState::Normal;
    bool flipX = false;
    bool flipY = false;
};

// One corner of a textured triangle: `position` in the node's space, `texCoord` in texture pixels
// (origin top-left).
struct TexturedVertex {
    Vec2 position;
    Vec2 texCoord;
};

// Textured triangles (three vertices each), for shapes a quad cannot give (radial progress).
struct TriangleBatch {
    const Texture2D* texture = nullptr;
    std::vector<TexturedVertex> vertices;
    AffineTransform transform;
    Color4B color = Color4B::WHITE;
    BlendFunc blend;
    RenderState state = RenderState::Normal;
};

struct DrawStats {
    unsigned int frames = 0;
    unsigned int drawCalls = 0;
    unsigned int vertices = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Color4B& clearColor) = 0;
    virtual void endFrame() = 0;
    // A filled rectangle given in the node's space, mapped to design space by `transform`.
    virtual void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) = 0;
    virtual void drawTexture(const TextureQuad& quad) = 0;
    virtual void drawTriangles(const TriangleBatch& batch) {
        ++m_stats.drawCalls;
        m_stats.vertices += static_cast<unsigned int>(batch.vertices.size());
    }

    // Clip rectangles in design space. A pushed rectangle is intersected with the one in force;
    // pop restores the previous one. Back ends apply the result in onClipChanged.
    void pushClipRect(const Rect& designRect);
    void popClipRect();
    bool isClipping() const { return !m_clips.empty(); }
    // The rectangle in force (meaningful while isClipping()); may be empty (nothing drawn).
    const Rect& getClipRect() const { return m_clips.back(); }
    size_t getClipDepth() const { return m_clips.size(); }

    // Writes the last frame drawn as a PNG file; back ends without pixels return false.
    virtual bool saveFrameAsPNG(const std::string& path) { return false; }
    // Whether textures need their pixels: a back end that never draws them lets the texture cache
    // skip decoding and keep only each picture's size.
    virtual bool needsPixels() const { return true; }

    const DrawStats& getStats() const { return m_stats; }
    void resetStats() { m_stats = DrawStats(); }

protected:
    virtual void onClipChanged() {}
    // True when the clip in force is empty, so draws can be skipped.
    bool isClippedAway() const {
        return !m_clips.empty() && (m_clips.back().size.width <= 0 || m_clips.back().size.height <= 0);
    }

    DrawStats m_stats;
    std::vector<Rect> m_clips;
};

// Walks the tree and counts what would be drawn, without pixels (tests, benchmarks, headless runs).
// Pictures are not decoded unless `keepPixels` asks for them (tests that look at what they load).
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(bool keepPixels = false) : m_keepPixels(keepPixels) {}
    bool needsPixels() const override { return m_keepPixels; }
    void beginFrame(const Color4B&) override { ++m_stats.frames; }
    void endFrame() override {}
    void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&) override {
        ++m_stats.drawCalls;
        m_stats.vertices += 4;
    }
    void drawTexture(const TextureQuad&) override {
        ++m_stats.drawCalls;
        m_stats.vertices += 4;
    }

private:
    bool m_keepPixels;
};

// "null" | "offscreen" | "window" (the host reads the kind from KORVEL_RENDERER). An unknown kind
// logs an error and gives the null renderer; a back end that cannot start logs and gives null.
std::unique_ptr<Renderer> createRenderer(const std::string& kind);

}  // namespace engine
