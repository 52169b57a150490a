#pragma once
// Shows part of a sprite by percentage: a bar growing from its midpoint along the axes whose
// change rate is 1, or a radial fan sweeping clockwise from 12 o'clock around the midpoint.
// The sprite is not a child; the timer draws it. Anchored at its centre; its content size is the sprite's.
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { Radial, Bar };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    bool init(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }
    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }
    // 0..100, clamped.
    void setPercentage(float percentage) override;
    float getPercentage() const override { return m_percentage; }
    // Where the bar grows from, or the radial centre, in 0..1 of the size (clamped); (0.5, 0.5) by default.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Bar only: per axis, 1 shrinks the visible part with the percentage and 0 keeps it full
    // (in between mixes the two); (1, 1) by default.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    // Radial: sweep anticlockwise. Bar: grow from the mirrored midpoint.
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }

    const Size& getContentSize() const override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    ProgressTimer();

private:
    void drawBar(Renderer* renderer, const AffineTransform& transform);
    void drawRadial(Renderer* renderer, const AffineTransform& transform);
    Color4B drawColor() const;

    Sprite* m_sprite = nullptr;  // retained
    Type m_type = Type::Radial;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
};

}  // namespace engine
