/*
 * Draws the wrapped sprite's picture on the sprite's behalf, cut down to the current percentage.
 * draw() drops the cases with nothing to show, then hands over to drawBar, which sends one clipped
 * quad, or drawRadial, which sends a fan of triangles. Both cut the shape in node space first and
 * convert the resulting points with TextureMapping, so geometry and texture are trimmed together
 * and the picture is never squeezed. Texture, flips, blend and render state are read from the
 * sprite at each draw, so a change to the sprite shows without telling the timer.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Maps points of the sprite's drawn rectangle (node space, y up) to texture pixels, flips included.
struct TextureMapping {
    Rect drawn;
    Rect texture;
    bool flipX, flipY;

    // Node y runs up and texture y runs down, so an unflipped y is measured from the top edge.
    // With drawn at (10, 5) sized 100x50 and a texture rectangle of that size at (200, 300), the
    // point (10, 55) maps to (200, 300); with flipX it maps to (300, 300). The drawn size must not
    // be zero, which draw() ensures.
    Vec2 operator()(const Vec2& p) const {
        const float sx = texture.size.width / drawn.size.width, sy = texture.size.height / drawn.size.height;
        const float x = flipX ? drawn.getMaxX() - p.x : p.x - drawn.getMinX();
        const float y = flipY ? p.y - drawn.getMinY() : drawn.getMaxY() - p.y;
        return {texture.origin.x + x * sx, texture.origin.y + y * sy};
    }
};

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return createWithInit<ProgressTimer>(sprite); }

ProgressTimer::ProgressTimer() { m_ownContentSize = true; }

ProgressTimer::~ProgressTimer() {
    if (m_sprite) m_sprite->release();
}

bool ProgressTimer::init(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

// Retains the new sprite before releasing the old one. Null is accepted: the timer then draws
// nothing and reports Node's content size.
void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
}

const Size& ProgressTimer::getContentSize() const {
    return m_sprite ? m_sprite->getContentSize() : Node::getContentSize();
}

void ProgressTimer::setPercentage(float percentage) { m_percentage = clampf(percentage, 0, 100); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_midpoint = Vec2(clampf(midpoint.x, 0, 1), clampf(midpoint.y, 0, 1));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = Vec2(clampf(rate.x, 0, 1), clampf(rate.y, 0, 1));
}

// The sprite is not a child, so no colour cascades to it and the two tints are multiplied here.
// 255 leaves the other factor unchanged, while 128 with 128 gives 64. Needs a sprite; draw() has
// checked for one.
Color4B ProgressTimer::drawColor() const {
    const Color3B own = getDisplayedColor(), sprite = m_sprite->getColor();
    return Color4B(static_cast<uint8_t>(own.r * sprite.r / 255), static_cast<uint8_t>(own.g * sprite.g / 255),
                   static_cast<uint8_t>(own.b * sprite.b / 255),
                   static_cast<uint8_t>(getDisplayedOpacity() * m_sprite->getOpacity() / 255));
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!m_sprite || !m_sprite->getTexture() || m_percentage <= 0) return;
    const Rect& rect = m_sprite->getTextureRect();
    // An empty rectangle would make TextureMapping divide by zero.
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    if (m_type == Type::Bar) drawBar(renderer, transform);
    else drawRadial(renderer, transform);
}

void ProgressTimer::drawBar(Renderer* renderer, const AffineTransform& transform) {
    const Size& size = getContentSize();
    const float p = m_percentage / 100;
    // Mirroring turns a midpoint of (0, 0.5) into (1, 0.5), so a bar growing from the left grows
    // from the right. The default centre maps to itself.
    const Vec2 mid = m_reverse ? Vec2(1 - m_midpoint.x, 1 - m_midpoint.y) : m_midpoint;
    // Per axis: the visible fraction, placed around the midpoint (0: from the low edge, 1: from the high one).
    const float fx = 1 - m_barChangeRate.x * (1 - p), fy = 1 - m_barChangeRate.y * (1 - p);
    // For a width of 200, midpoint 0.5, rate 1 and 25 percent, fx is 0.25 and the bar spans 75 to
    // 125. With midpoint 0 it spans 0 to 50; with rate 0, fx is 1 and the full width stays.
    const float x0 = (mid.x - fx * mid.x) * size.width, x1 = (mid.x + fx * (1 - mid.x)) * size.width;
    const float y0 = (mid.y - fy * mid.y) * size.height, y1 = (mid.y + fy * (1 - mid.y)) * size.height;

    const Rect& textureRect = m_sprite->getTextureRect();
    const Vec2& offset = m_sprite->getOffsetPosition();
    const Rect drawn(offset.x, offset.y, textureRect.size.width, textureRect.size.height);
    // Only the part of the visible rectangle the (possibly trimmed) picture covers.
    const float vx0 = std::max(x0, drawn.getMinX()), vx1 = std::min(x1, drawn.getMaxX());
    const float vy0 = std::max(y0, drawn.getMinY()), vy1 = std::min(y1, drawn.getMaxY());
    // A low percentage may not reach a trimmed picture yet: a bar over 0 to 10 and a picture
    // starting at 20 give an inverted range.
    if (vx1 <= vx0 || vy1 <= vy0) return;
    const TextureMapping map{drawn, textureRect, m_sprite->isFlippedX(), m_sprite->isFlippedY()};
    const Vec2 a = map(Vec2(vx0, vy0)), b = map(Vec2(vx1, vy1));

    TextureQuad quad;
    quad.texture = m_sprite->getTexture();
    // The mapped corners can come out in either order, since y is inverted and flips swap sides,
    // so the rectangle is rebuilt with a positive size. That loses the direction, which is why the
    // flip flags are still passed below.
    quad.textureRect = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    quad.rect = Rect(vx0, vy0, vx1 - vx0, vy1 - vy0);
    quad.transform = transform;
    quad.color = drawColor();
    quad.blend = m_sprite->getBlendFunc();
    quad.state = m_sprite->getRenderState();
    quad.flipX = m_sprite->isFlippedX();
    quad.flipY = m_sprite->isFlippedY();
    renderer->drawTexture(quad);
}

void ProgressTimer::drawRadial(Renderer* renderer, const AffineTransform& transform) {
    const Rect& textureRect = m_sprite->getTextureRect();
    const Vec2& offset = m_sprite->getOffsetPosition();
    const Rect r(offset.x, offset.y, textureRect.size.width, textureRect.size.height);
    const Size& size = getContentSize();
    // Clamping into the drawn rectangle keeps the centre inside it even when the midpoint falls in
    // a trimmed margin, so the distances in edgePoint are never negative.
    const Vec2 c(clampf(m_midpoint.x * size.width, r.getMinX(), r.getMaxX()),
                 clampf(m_midpoint.y * size.height, r.getMinY(), r.getMaxY()));
    // Angles run clockwise from 12 o'clock; reversing mirrors x.
    const float s = m_reverse ? -1.0f : 1.0f;
    // Passing x before y to atan2 measures from straight up: a point to the right gives a quarter
    // turn, and one to the left gives minus a quarter, lifted to three quarters.
    auto angleOf = [&](const Vec2& p) {
        float a = std::atan2(s * (p.x - c.x), p.y - c.y);
        return a < 0 ? a + kTwoPi : a;
    };
    // Follows a ray from the centre to the nearest side it heads for. Sides nearly parallel to the
    // ray are skipped to avoid dividing by almost zero. If the centre lies on a side and the ray
    // points outwards, the result is the centre itself.
    auto edgePoint = [&](float angle) {
        const Vec2 d(s * std::sin(angle), std::cos(angle));
        float t = 1e30f;
        if (d.x > 1e-6f) t = std::min(t, (r.getMaxX() - c.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.getMinX() - c.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.getMaxY() - c.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.getMinY() - c.y) / d.y);
        return Vec2(c.x + d.x * t, c.y + d.y * t);
    };
    const float sweep = m_percentage / 100 * kTwoPi;
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2& corner : {Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMinY()),
                               Vec2(r.getMaxX(), r.getMaxY()), Vec2(r.getMinX(), r.getMaxY())}) {
        if (corner == c) continue;  // the centre on a corner adds no area there
        const float a = angleOf(corner);
        // Both comparisons are strict because a corner exactly at the start or end angle is
        // already supplied by edgePoint.
        if (a > 0 && a < sweep) corners.emplace_back(a, corner);
    }
    // The angular order depends on the midpoint and the direction, and the fan needs its rim in
    // sweep order.
    std::sort(corners.begin(), corners.end(),
              [](const std::pair<float, Vec2>& x, const std::pair<float, Vec2>& y) { return x.first < y.first; });
    std::vector<Vec2> rim;
    rim.push_back(edgePoint(0));
    for (const auto& corner : corners) rim.push_back(corner.second);
    rim.push_back(edgePoint(sweep));

    const TextureMapping map{r, textureRect, m_sprite->isFlippedX(), m_sprite->isFlippedY()};
    TriangleBatch batch;
    batch.texture = m_sprite->getTexture();
    batch.transform = transform;
    batch.color = drawColor();
    batch.blend = m_sprite->getBlendFunc();
    batch.state = m_sprite->getRenderState();
    const TexturedVertex centre{c, map(c)};
    // Each neighbouring pair on the rim forms a triangle with the centre. A centred 100x100
    // picture at 25 percent has the rim (50, 100), (100, 100), (100, 50), hence two triangles; at
    // 100 percent four corners and two end points give five.
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        batch.vertices.push_back(centre);
        batch.vertices.push_back({rim[i], map(rim[i])});
        batch.vertices.push_back({rim[i + 1], map(rim[i + 1])});
    }
    renderer->drawTriangles(batch);
}

}  // namespace engine
