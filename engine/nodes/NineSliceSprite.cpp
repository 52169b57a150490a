/*
 * Draws a sprite frame as a 3 x 3 grid so that it can be resized without stretching its corners.
 * The cap insets mark the centre cell in frame pixels; the cells around it are the caps. Setting a
 * frame also sets the insets and resets the preferred size, and draw then cuts each axis into
 * three spans and sends one textured quad per non-empty cell. Without a frame or its texture
 * nothing is drawn.
 */
#include "engine/nodes/NineSliceSprite.h"

#include <algorithm>

#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

NineSliceSprite::NineSliceSprite() = default;
NineSliceSprite::~NineSliceSprite() = default;

NineSliceSprite* NineSliceSprite::create() { return createWithInit<NineSliceSprite>(); }

NineSliceSprite* NineSliceSprite::create(const std::string& fileName, const Rect& capInsets) {
    NineSliceSprite* sprite = create();
    // An image that fails to load still gives a sprite, only without a frame, whereas an unknown
    // frame name below gives null.
    if (Texture2D* texture = TextureCache::getInstance()->addImage(fileName))
        sprite->setSpriteFrame(SpriteFrame::createWithTexture(texture), capInsets);
    return sprite;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame ? createWithSpriteFrame(frame, capInsets) : nullptr;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWithInit<NineSliceSprite>(frame, capInsets);
}

bool NineSliceSprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame, capInsets);
    return true;
}

// createWithInit calls init(frame, insets).
bool NineSliceSprite::init(SpriteFrame* frame, const Rect& capInsets) { return initWithSpriteFrame(frame, capInsets); }

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    // The frame has to be in place before setCapInsets, which fits the insets to its size. The
    // preferred size goes back to the frame's own, so a custom size must be set after this call.
    m_frame = frame;
    setCapInsets(capInsets);
    setPreferredSize(frame->getRect().size);
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) {
    if (!m_frame) {
        // With no frame to measure against, the insets are stored as given.
        m_insets = capInsets;
        return;
    }
    const Size frame = m_frame->getRect().size;
    if (capInsets.size.width <= 0 || capInsets.size.height <= 0) {
        // An empty centre means equal thirds: a 90 x 60 frame gets a centre of 30 x 20 at (30,
        // 20).
        m_insets = Rect(frame.width / 3, frame.height / 3, frame.width / 3, frame.height / 3);
        return;
    }
    // Keep the centre inside the frame.
    const float x = clampf(capInsets.origin.x, 0, frame.width);
    const float y = clampf(capInsets.origin.y, 0, frame.height);
    // The size is cut to what is left after the origin: in a frame 30 wide, x = 20 with width 15
    // leaves a width of 10 and no right cap.
    m_insets = Rect(x, y, std::min(capInsets.size.width, frame.width - x),
                    std::min(capInsets.size.height, frame.height - y));
}

namespace {

// One axis: the source spans (in frame pixels, from the frame's first edge) and the drawn spans.
struct Spans {
    float source[4];
    float drawn[4];
};

// Caps keep their source length and the centre takes the rest. For a frame of 30 with capStart 10
// and capLength 10, drawn at 100, source is 0, 10, 20, 30 and drawn is 0, 10, 90, 100.
Spans spans(float frameLength, float capStart, float capLength, float drawnLength) {
    const float first = capStart, last = frameLength - capStart - capLength;
    Spans s{{0, first, first + capLength, frameLength}, {0, 0, 0, 0}};
    float a = first, b = last, centre = drawnLength - first - last;
    if (centre < 0) {
        // When the caps alone are too long, both shrink by one factor and the centre vanishes:
        // caps of 10 and 20 drawn at 12 give fit 0.4, so 4 and 8. The test avoids dividing by
        // zero.
        const float fit = first + last > 0 ? drawnLength / (first + last) : 0;
        a *= fit;
        b *= fit;
        centre = 0;
    }
    s.drawn[1] = a;
    s.drawn[2] = a + centre;
    s.drawn[3] = a + centre + b;
    return s;
}

}  // namespace

void NineSliceSprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!m_frame || !m_frame->getTexture()) return;
    const Rect& f = m_frame->getRect();
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const Spans columns = spans(f.size.width, m_insets.origin.x, m_insets.size.width, size.width);
    // Rows: the texture counts from the top, the node from the bottom.
    const Spans rows = spans(f.size.height, m_insets.origin.y, m_insets.size.height, size.height);
    // Texture, transform, colour, blend and state are the same for all cells; the loops change
    // only the two rectangles.
    TextureQuad quad;
    quad.texture = m_frame->getTexture();
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    quad.blend = m_blend;
    quad.state = m_state;
    for (int row = 0; row < 3; ++row) {
        const float drawnHeight = rows.drawn[row + 1] - rows.drawn[row];
        const float sourceHeight = rows.source[row + 1] - rows.source[row];
        // Skips rows with no height, such as a centre squeezed to zero or a cap whose inset
        // touches the frame's edge.
        if (drawnHeight <= 0 || sourceHeight <= 0) continue;
        // Flips the row to the node's upward y axis: at height 100 with drawn rows 0, 10, 90, 100,
        // the first row has top 100 and its rectangle starts at y = 90.
        const float top = size.height - rows.drawn[row];
        for (int column = 0; column < 3; ++column) {
            const float drawnWidth = columns.drawn[column + 1] - columns.drawn[column];
            const float sourceWidth = columns.source[column + 1] - columns.source[column];
            if (drawnWidth <= 0 || sourceWidth <= 0) continue;
            quad.textureRect = Rect(f.origin.x + columns.source[column], f.origin.y + rows.source[row], sourceWidth,
                                    sourceHeight);
            quad.rect = Rect(columns.drawn[column], top - drawnHeight, drawnWidth, drawnHeight);
            renderer->drawTexture(quad);
        }
    }
}

}  // namespace engine
