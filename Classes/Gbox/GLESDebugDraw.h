#pragma once
// Box2D debug drawing through the engine's renderer: every shape becomes untextured triangles
// (outlines as thin bands) in design space at `ratio` pixels a metre. The drawing happens only
// between begin() and end(), with the renderer and transform of the frame being drawn.
#include <box2d/box2d.h>

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

class GLESDebugDraw : public b2Draw {
public:
    GLESDebugDraw();
    explicit GLESDebugDraw(float ratio);

    void begin(engine::Renderer* renderer, const engine::AffineTransform& transform);
    void end();

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;
    void DrawAABB(b2AABB* aabb, const b2Color& color);

    float getRatio() const { return m_ratio; }
    void setRatio(float ratio) { m_ratio = ratio; }
    // Width of outlines in pixels.
    void setLineWidth(float width) { m_lineWidth = width; }

private:
    engine::Vec2 toPixels(const b2Vec2& v) const { return engine::Vec2(v.x * m_ratio, v.y * m_ratio); }
    void addLine(engine::TriangleBatch& batch, const engine::Vec2& a, const engine::Vec2& b) const;
    void submit(engine::TriangleBatch& batch, const b2Color& color, float alpha);

    float m_ratio = 32.0f;
    float m_lineWidth = 1.5f;
    engine::Renderer* m_renderer = nullptr;
    engine::AffineTransform m_transform;
};
