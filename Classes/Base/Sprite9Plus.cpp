/*
 * Turns a single touch into a click. The began handler records the start point and arms the click,
 * moves update the press and may disarm the click, and the end runs the callback only if both
 * m_pressed and m_clickValid still hold. Both factories register the listener before they hand the
 * sprite out.
 */
#include "Base/Sprite9Plus.h"

#include <cmath>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using engine::Vec2;

Sprite9Plus* Sprite9Plus::create(const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return nullptr;
    auto* sprite = new Sprite9Plus();
    if (!sprite->initWithSpriteFrame(frame, engine::Rect()) || !sprite->setupTouch()) {
        delete sprite;
        return nullptr;
    }
    // Up to this point a failed sprite is deleted directly; from here the autorelease pool holds
    // the reference made by new, so nobody may delete it by hand.
    sprite->autorelease();
    return sprite;
}

Sprite9Plus* Sprite9Plus::createWithFileName(const std::string& fileName) {
    auto* sprite = new Sprite9Plus();
    if (!sprite->init() || !sprite->setupTouch()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(fileName))
        sprite->setSpriteFrame(engine::SpriteFrame::createWithTexture(texture));
    return sprite;
}

Sprite9Plus::~Sprite9Plus() { m_onClick = nullptr; }

bool Sprite9Plus::setupTouch() {
    m_touchListener = engine::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(false);
    // The handlers capture a bare this, so the listener must not outlive the sprite; it is
    // registered against this node for that reason.
    m_touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    m_touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    m_touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    m_touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    return true;
}

bool Sprite9Plus::hit(const Vec2& worldPoint) const {
    const engine::Size& size = getContentSize();
    // An empty picture (a missing frame) covers nothing, not even its own corner.
    if (size.width <= 0 || size.height <= 0) return false;
    // The point is converted into the node's own space, where the content rectangle starts at (0,
    // 0) whatever the sprite's position, scale or anchor.
    return engine::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Sprite9Plus::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const Vec2 point = touch->getLocation();
    m_touchStart = point;
    m_clickValid = true;
    // Returning false tells the dispatcher to send no move, end or cancel for this touch, so the
    // other handlers run only for touches that began on an enabled sprite.
    if (!m_enabled || !hit(point)) return false;
    m_pressed = true;
    return true;
}

void Sprite9Plus::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const Vec2 point = touch->getLocation();
    // The distance is taken from the start point, not from the last move, and sliding back does
    // not restore the click. From x = 100, reaching 115 keeps it and 116 cancels it.
    if (std::fabs(point.x - m_touchStart.x) > kSlideCancel) m_clickValid = false;
    // A finger that leaves the sprite and returns counts as pressed again.
    m_pressed = hit(point);
}

void Sprite9Plus::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!m_pressed || !hit(touch->getLocation())) return;
    // The callback may remove this sprite from its parent; the extra reference keeps it alive
    // until the handler returns.
    engine::RefPtr<Sprite9Plus> keep(this);
    m_pressed = false;
    if (m_onClick && m_clickValid) {
        // The copy is what runs, so a callback that calls setOnClick does not destroy the function
        // while it is executing.
        ClickCallback callback = m_onClick;
        callback();
    }
}

void Sprite9Plus::onTouchCancelled(engine::Touch*, engine::Event*) { m_pressed = false; }
