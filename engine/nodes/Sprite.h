#pragma once
// A textured rectangle: a whole texture, part of one, or a sprite frame. Its content size is the
// frame's original (untrimmed) size; anchored at its centre.
#include <string>

#include "engine/actions/Animation.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node, public FrameDisplay {
public:
    // Empty: no texture, zero size; draws nothing until given one.
    static Sprite* create();
    // A missing or unreadable file is logged once and gives an empty sprite, not null.
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rect);
    // Null when the frame is missing.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    // Null for a null frame or texture.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the frame (its texture, rectangle and trimming); null is ignored.
    void setSpriteFrame(SpriteFrame* frame);
    // A missing name is logged once (by the frame cache) and leaves the sprite as it is.
    void setSpriteFrame(const std::string& frameName);
    // The frame shown (made from the texture and rectangle when the sprite was not given one).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // The whole texture (null empties the sprite). A file that cannot be loaded leaves the sprite as it is.
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& fileName);
    Texture2D* getTexture() const { return m_texture; }
    // The part of the texture shown, in texture pixels (origin top-left); the content size follows it.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }
    // Where the drawn rectangle sits in the content (non-zero for trimmed frames).
    const Vec2& getOffsetPosition() const { return m_drawOffset; }

    // A flip moves a trimmed picture within the content, so the drawn bounds are rebuilt.
    void setFlippedX(bool flipped) {
        m_flippedX = flipped;
        transformChanged();
    }
    void setFlippedY(bool flipped) {
        m_flippedY = flipped;
        transformChanged();
    }
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    // Gray and ColorBlack stand in for the greyscale and silhouette shader programs.
    void setRenderState(RenderState state) { m_state = state; }
    RenderState getRenderState() const { return m_state; }

    // Node's own, final so that a parent may draw a leaf sprite without calling it.
    void visit(Renderer* renderer, const AffineTransform& parentTransform) final { Node::visit(renderer, parentTransform); }
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    // FrameDisplay: animation frames are SpriteFrame objects; others are ignored.
    void setDisplayFrameObject(Ref* frame) override;
    Ref* getDisplayFrameObject() const override;

    Sprite();

protected:
    Rect drawnRect() const override;

private:
    void useTexture(Texture2D* texture);
    void setRectInternal(const Rect& rect, const Vec2& offset, const Size& originalSize);

    // What a draw reads, together.
    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendFunc m_blend;  // straight alpha, as our textures are
    RenderState m_state = RenderState::Normal;
    Vec2 m_frameOffset;  // the trimmed rectangle's offset from the content's centre
    Vec2 m_drawOffset;   // lower-left corner of the drawn rectangle in the content
    mutable RefPtr<SpriteFrame> m_frame;
};

}  // namespace engine
