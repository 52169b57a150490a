/*
 * Builds a clickable node around one inner picture and turns touches on it into a click callback.
 * Both create functions fall back to an empty picture and go through initWithInner, which adds the
 * child and binds the listener. The listener's lambdas lead to the onTouch methods, which share
 * m_pressed: for the click to run, a touch must begin on the enabled picture and end on it, with
 * its last move on it too.
 */
#include "Base/ZelqSprite.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

using engine::Vec2;

ZelqSprite* ZelqSprite::createScale9Sprite(const std::string& frameName, bool hitByPosition) {
    engine::NineSliceSprite* inner = engine::NineSliceSprite::createWithSpriteFrameName(frameName);
    if (!inner) inner = engine::NineSliceSprite::create();
    auto* node = new ZelqSprite();
    if (!inner || !node->initWithInner(inner, KIND_SCALE9, hitByPosition)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ZelqSprite* ZelqSprite::createSprite(const std::string& frameName) {
    engine::Sprite* inner = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!inner) inner = engine::Sprite::create();
    auto* node = new ZelqSprite();
    if (!inner || !node->initWithInner(inner, KIND_SPRITE, false)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ZelqSprite::~ZelqSprite() { m_onClick = nullptr; }

bool ZelqSprite::initWithInner(engine::Node* inner, int kind, bool hitByPosition) {
    if (!Node::init()) return false;
    m_kind = kind;
    m_hitByPosition = hitByPosition;
    m_inner = inner;
    if (kind == KIND_SCALE9) {
        // The cast is unchecked, so kind must match the real type of inner.
        m_scale9 = static_cast<engine::NineSliceSprite*>(inner);
    } else {
        m_sprite = static_cast<engine::Sprite*>(inner);
    }
    // Centred on the origin, because the node-space test in hit assumes a rectangle around it.
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(Vec2::ZERO);
    addChild(inner);

    m_touchListener = engine::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // The listener lives on the picture, which someone may keep after this node is gone.
    engine::WeakRef<ZelqSprite> self(this);
    m_touchListener->onTouchBegan = [self](engine::Touch* t, engine::Event* e) {
        ZelqSprite* node = self.get();
        // With the node gone the touch is not claimed and can go on to others.
        return node && node->onTouchBegan(t, e);
    };
    m_touchListener->onTouchMoved = [self](engine::Touch* t, engine::Event* e) {
        if (ZelqSprite* node = self.get()) node->onTouchMoved(t, e);
    };
    m_touchListener->onTouchEnded = [self](engine::Touch* t, engine::Event* e) {
        if (ZelqSprite* node = self.get()) node->onTouchEnded(t, e);
    };
    m_touchListener->onTouchCancelled = [self](engine::Touch* t, engine::Event* e) {
        if (ZelqSprite* node = self.get()) node->onTouchCancelled(t, e);
    };
    // Bound to the picture, so the touch order follows where the picture is drawn.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, inner);
    return true;
}

void ZelqSprite::setPreferredSize(const engine::Size& size) {
    if (m_scale9) m_scale9->setPreferredSize(size);
}

const engine::Size& ZelqSprite::getContentSize() const {
    return m_inner ? m_inner->getContentSize() : Node::getContentSize();
}

bool ZelqSprite::hit(const Vec2& worldPoint) const {
    const engine::Size& size = getContentSize();
    // An empty picture (a missing frame) covers nothing, not even its own corner.
    if (size.width <= 0 || size.height <= 0) return false;
    // Adds up positions only, without scale, rotation or any node above the parent. A 100 x 40
    // picture at (200, 100) under a parent at (50, 0) has its centre at (250, 100): at y = 100, x
    // = 201 hits, while x = 200 lies on the edge and misses.
    if (m_hitByPosition) {
        Vec2 centre = getPosition();
        if (const Node* parent = getParent()) centre = centre + parent->getPosition();
        return worldPoint.x > centre.x - size.width / 2 && worldPoint.x < centre.x + size.width / 2 &&
               worldPoint.y > centre.y - size.height / 2 && worldPoint.y < centre.y + size.height / 2;
    }
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height)
        .containsPoint(convertToNodeSpace(worldPoint));
}

bool ZelqSprite::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // m_enabled is read only here, so disabling the picture during a press does not stop that
    // click.
    if (!m_enabled || !hit(touch->getLocation())) return false;
    m_pressed = true;
    return true;
}

// Sliding off drops the press and sliding back on takes it up again.
void ZelqSprite::onTouchMoved(engine::Touch* touch, engine::Event*) { m_pressed = hit(touch->getLocation()); }

void ZelqSprite::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!m_pressed || !hit(touch->getLocation())) return;
    // The callback may drop the last other reference to this node; this one keeps it alive until
    // the method returns.
    engine::RefPtr<ZelqSprite> keep(this);
    m_pressed = false;
    if (m_onClick) {
        // Called through a copy, since the callback may replace m_onClick while it runs.
        ClickCallback callback = m_onClick;
        callback();
    }
}

void ZelqSprite::onTouchCancelled(engine::Touch*, engine::Event*) { m_pressed = false; }
