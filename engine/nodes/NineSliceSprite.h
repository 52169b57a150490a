#pragma once
// A frame drawn at any size as nine parts: the corners keep their size, the edges stretch along
// their side and the centre both ways. Its content size is the preferred size; anchored at its centre.
#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteFrame;

class NineSliceSprite : public Node {
public:
    static NineSliceSprite* create();
    // Cap insets are the centre part, in the frame's pixels from its top-left corner; an empty
    // rectangle means a third of the frame on each side. A missing file is logged once and gives
    // an empty sprite.
    static NineSliceSprite* create(const std::string& fileName, const Rect& capInsets = Rect());
    // Null when the frame is missing.
    static NineSliceSprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    ~NineSliceSprite() override;

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool init(SpriteFrame* frame, const Rect& capInsets);

    // The preferred size becomes the frame's size.
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    void setCapInsets(const Rect& capInsets);
    // The insets in use (the default third when none were given).
    const Rect& getCapInsets() const { return m_insets; }

    // Smaller than the two corners together, the corners shrink to fit and the centre vanishes.
    void setPreferredSize(const Size& size) { Node::setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override { Node::setContentSize(size); }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setRenderState(RenderState state) { m_state = state; }
    RenderState getRenderState() const { return m_state; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

    NineSliceSprite();

private:
    RefPtr<SpriteFrame> m_frame;
    Rect m_insets;
    BlendFunc m_blend;
    RenderState m_state = RenderState::Normal;
};

}  // namespace engine
