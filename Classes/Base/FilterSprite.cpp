/*
 * Builds a sprite from a cached frame, attaches the shader once the frame is set, and hands the
 * sprite over autoreleased.
 */
#include "Base/FilterSprite.h"

#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"

FilterSprite* FilterSprite::createWithSpriteFrameName(const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return nullptr;
    auto* sprite = new FilterSprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        // Not in the pool yet, so a plain delete is right here.
        delete sprite;
        return nullptr;
    }
    sprite->initShader();
    sprite->autorelease();
    return sprite;
}
