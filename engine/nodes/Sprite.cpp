/*
 * Keeps a texture, the rectangle of it to show and that rectangle's place in the content, and
 * sends them as one quad per draw. Whole textures, partial rectangles and sprite frames all end in
 * setRectInternal, which keeps rectangle, offset and content size in step, while useTexture
 * handles the texture reference. A given frame is remembered in m_frame; choosing a texture or
 * rectangle directly clears it, and getSpriteFrame then builds a matching one on demand.
 */
#include "engine/nodes/Sprite.h"

#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create() { return createWithInit<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
    Sprite* sprite = create();
    // The cache logs a missing file once; the screen still builds, with an empty sprite.
    if (Texture2D* texture = TextureCache::getInstance()->addImage(fileName)) sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    Sprite* sprite = create(fileName);
    // After a failed load the rectangle is not applied, so the sprite keeps its zero size.
    if (sprite->getTexture()) sprite->setTextureRect(rect);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    // Only a successfully initialised sprite is autoreleased; a failed one is deleted directly,
    // and must not also be waiting in the release pool.
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    const Size size = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, size.width, size.height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    if (sprite->initWithTexture(texture, rect)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite::Sprite() {
    m_drawsInRect = true;
    m_plainVisit = true;
}

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture || !init()) return false;
    useTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

// Swaps the reference only, retaining the new texture before releasing the old. The rectangle
// still describes the previous texture afterwards, so callers follow up by setting a new one.
void Sprite::useTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

// For an original of 100x80, a trimmed rectangle of 60x40 and an offset of (5, -10), the margins
// of 20 and 20 become a draw offset of (25, 10).
void Sprite::setRectInternal(const Rect& rect, const Vec2& offset, const Size& originalSize) {
    m_rect = rect;
    m_frameOffset = offset;
    // The trimmed rectangle is centred in the original, then moved by the offset.
    m_drawOffset = Vec2((originalSize.width - rect.size.width) / 2 + offset.x,
                        (originalSize.height - rect.size.height) / 2 + offset.y);
    setContentSize(originalSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    RefPtr<SpriteFrame> keep(frame);  // the frame may be the one we are about to let go
    useTexture(frame->getTexture());
    setRectInternal(frame->getRect(), frame->getOffset(), frame->getOriginalSize());
    m_frame = keep;
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) setSpriteFrame(frame);
}

// The frame made here is kept, so repeated calls return the same object until the texture or
// rectangle is set again. Without a frame or a texture the result is null.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (!m_frame && m_texture)
        m_frame = SpriteFrame::createWithTexture(m_texture, m_rect, false, m_frameOffset, getContentSize());
    return m_frame.get();
}

// Compares the picture, not the object: another frame with the same texture and rectangle also
// counts as displayed, whatever its trimming offset.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect;
}

void Sprite::setTexture(Texture2D* texture) {
    useTexture(texture);
    // The old frame would no longer match what is shown. A null texture also leads to an empty
    // rectangle, which draw() skips.
    m_frame = nullptr;
    const Size size = texture ? texture->getContentSize() : Size::ZERO;
    setRectInternal(Rect(0, 0, size.width, size.height), Vec2::ZERO, size);
}

void Sprite::setTexture(const std::string& fileName) {
    if (Texture2D* texture = TextureCache::getInstance()->addImage(fileName)) setTexture(texture);
}

// Treats the rectangle as untrimmed: any earlier frame offset is dropped and the content shrinks
// or grows to the rectangle's size. The texture stays.
void Sprite::setTextureRect(const Rect& rect) {
    m_frame = nullptr;
    setRectInternal(rect, Vec2::ZERO, rect.size);
}

void Sprite::setDisplayFrameObject(Ref* frame) {
    // The cast gives null for a null object or one of another type, and the current picture then
    // stays.
    if (auto* spriteFrame = dynamic_cast<SpriteFrame*>(frame)) setSpriteFrame(spriteFrame);
}

Ref* Sprite::getDisplayFrameObject() const { return getSpriteFrame(); }

// With content 100 wide, a draw offset of 25 and a picture 60 wide, the right margin is 15, so a
// horizontal flip puts the picture at 100 - 25 - 60 = 15.
Rect Sprite::drawnRect() const {
    const Size& size = getContentSize();
    // A flip mirrors the whole content, trimming offset included.
    const float x = m_flippedX ? size.width - m_drawOffset.x - m_rect.size.width : m_drawOffset.x;
    const float y = m_flippedY ? size.height - m_drawOffset.y - m_rect.size.height : m_drawOffset.y;
    return Rect(x, y, m_rect.size.width, m_rect.size.height);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    TextureQuad quad;
    quad.texture = m_texture;
    quad.textureRect = m_rect;
    quad.rect = cachedDrawnRect();
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    quad.blend = m_blend;
    quad.state = m_state;
    // drawnRect only moves the rectangle for a flip; these flags tell the renderer to mirror the
    // picture inside it.
    quad.flipX = m_flippedX;
    quad.flipY = m_flippedY;
    renderer->drawTexture(quad);
}

}  // namespace engine
