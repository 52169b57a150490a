/*
 * Turns Box2D's debug shapes into coloured triangle batches. begin() stores the renderer and
 * transform that submit() uses, and end() clears the renderer, after which each Draw method
 * returns at once. Circles become polygons of 16 points, outlines become lines, and addLine()
 * makes two triangles of a line. Shapes arrive in metres and go through toPixels(), while line
 * widths and point sizes are already pixels.
 */
#include "Gbox/GLESDebugDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCircleSegments = 16;
constexpr float kAxisLength = 0.4f;  // metres

engine::Color4B toColor(const b2Color& c, float alpha) {
    // Clamped first, since a value above 1 would not fit the byte; 0.5 gives 127.5, rounded to
    // 128.
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return engine::Color4B(channel(c.r), channel(c.g), channel(c.b), channel(alpha));
}

void addTriangle(engine::TriangleBatch& batch, const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c) {
    batch.vertices.push_back({a, engine::Vec2()});
    batch.vertices.push_back({b, engine::Vec2()});
    batch.vertices.push_back({c, engine::Vec2()});
}

}  // namespace

GLESDebugDraw::GLESDebugDraw() = default;

GLESDebugDraw::GLESDebugDraw(float ratio) : m_ratio(ratio) {}

void GLESDebugDraw::begin(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    m_renderer = renderer;
    m_transform = transform;
}

void GLESDebugDraw::end() { m_renderer = nullptr; }

// A band of the line width along a to b.
void GLESDebugDraw::addLine(engine::TriangleBatch& batch, const engine::Vec2& a, const engine::Vec2& b) const {
    // (-dy, dx) / len is the unit normal, scaled here to half the line width. From (0, 0) to (10,
    // 0) at width 1.5 it is (0, 0.75), so the band's corners are (0, 0.75), (0, -0.75), (10,
    // -0.75) and (10, 0.75).
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float half = m_lineWidth * 0.5f;
    // A zero-length line still shows as a dot.
    const float nx = len > 0.0f ? -dy / len * half : 0.0f;
    const float ny = len > 0.0f ? dx / len * half : half;
    // Only a zero-length line is widened along x: with half 0.75 its corners lie 0.75 to each side
    // of the point, a square of 1.5 px. The length test also keeps the normal from dividing by
    // zero.
    const float ex = len > 0.0f ? 0.0f : half;
    const engine::Vec2 p1(a.x + nx - ex, a.y + ny), p2(a.x - nx - ex, a.y - ny);
    const engine::Vec2 p3(b.x - nx + ex, b.y - ny), p4(b.x + nx + ex, b.y + ny);
    addTriangle(batch, p1, p2, p3);
    addTriangle(batch, p1, p3, p4);
}

void GLESDebugDraw::submit(engine::TriangleBatch& batch, const b2Color& color, float alpha) {
    // An empty batch comes from a solid polygon of fewer than three corners, which has no fill.
    if (!m_renderer || batch.vertices.empty()) return;
    batch.texture = nullptr;
    batch.transform = m_transform;
    batch.color = toColor(color, alpha);
    m_renderer->drawTriangles(batch);
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (!m_renderer || !vertices || vertexCount <= 0) return;
    engine::TriangleBatch batch;
    for (int32 i = 0; i < vertexCount; ++i) {
        // The modulo closes the outline: with four corners the last line runs from 3 back to 0. A
        // single corner gives a line to itself, drawn as a dot.
        addLine(batch, toPixels(vertices[i]), toPixels(vertices[(i + 1) % vertexCount]));
    }
    submit(batch, color, 1.0f);
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (!m_renderer || !vertices || vertexCount <= 0) return;
    engine::TriangleBatch fill;
    const engine::Vec2 first = toPixels(vertices[0]);
    // A fan around the first corner, n - 2 triangles for n corners. It fills the shape correctly
    // because Box2D's polygons are convex.
    for (int32 i = 1; i + 1 < vertexCount; ++i) {
        addTriangle(fill, first, toPixels(vertices[i]), toPixels(vertices[i + 1]));
    }
    // The fill is half as bright and half transparent, and goes out before the outline so that the
    // outline lies on top.
    submit(fill, b2Color(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f), 0.5f);
    DrawPolygon(vertices, vertexCount, color);
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    if (!m_renderer) return;
    b2Vec2 points[kCircleSegments];
    for (int i = 0; i < kCircleSegments; ++i) {
        // Steps of 22.5 degrees. The last point is at 337.5, and DrawPolygon() closes the ring
        // back to the first.
        const float angle = 2.0f * b2_pi * static_cast<float>(i) / kCircleSegments;
        points[i] = center + radius * b2Vec2(std::cos(angle), std::sin(angle));
    }
    DrawPolygon(points, kCircleSegments, color);
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
    if (!m_renderer) return;
    b2Vec2 points[kCircleSegments];
    for (int i = 0; i < kCircleSegments; ++i) {
        const float angle = 2.0f * b2_pi * static_cast<float>(i) / kCircleSegments;
        points[i] = center + radius * b2Vec2(std::cos(angle), std::sin(angle));
    }
    DrawSolidPolygon(points, kCircleSegments, color);
    // A line from the centre to the rim along the body's own axis, without which a turning circle
    // would look still.
    DrawSegment(center, center + radius * axis, color);
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    if (!m_renderer) return;
    engine::TriangleBatch batch;
    addLine(batch, toPixels(p1), toPixels(p2));
    submit(batch, color, 1.0f);
}

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    if (!m_renderer) return;
    // Red is the x axis and green the y axis; at 32 px a metre each is 0.4 * 32 = 12.8 px long.
    DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetXAxis(), b2Color(1.0f, 0.0f, 0.0f));
    DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetYAxis(), b2Color(0.0f, 1.0f, 0.0f));
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    if (!m_renderer) return;
    const engine::Vec2 c = toPixels(p);
    // The size is in pixels and is not scaled by the ratio. A size under 1 is drawn as 1, so the
    // square is never empty; 5 reaches 2.5 px to each side.
    const float h = std::max(size, 1.0f) * 0.5f;
    engine::TriangleBatch batch;
    addTriangle(batch, engine::Vec2(c.x - h, c.y - h), engine::Vec2(c.x + h, c.y - h), engine::Vec2(c.x + h, c.y + h));
    addTriangle(batch, engine::Vec2(c.x - h, c.y - h), engine::Vec2(c.x + h, c.y + h), engine::Vec2(c.x - h, c.y + h));
    submit(batch, color, 1.0f);
}

void GLESDebugDraw::DrawAABB(b2AABB* aabb, const b2Color& color) {
    if (!m_renderer || !aabb) return;
    // Counterclockwise from the lower left, so that neighbours in the array share an edge.
    const b2Vec2 corners[4] = {aabb->lowerBound, b2Vec2(aabb->upperBound.x, aabb->lowerBound.y), aabb->upperBound,
                               b2Vec2(aabb->lowerBound.x, aabb->upperBound.y)};
    DrawPolygon(corners, 4, color);
}
