/*
 * Input for a layer is a pair of listeners that exist only while touch or keypad handling is on.
 * Each setter creates and registers its listener with the event dispatcher, or removes and drops
 * it, and the member pointer doubles as the on/off flag. ColorLayer adds a filled rectangle that
 * covers its content size, drawn in the displayed colour and opacity.
 */
#include "engine/nodes/Layer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Layer* Layer::create() { return createWithInit<Layer>(); }

Layer::~Layer() {
    // The keyboard callback captures this, so the listeners have to be unregistered before the
    // object goes. In a destructor these virtual calls run Layer's own versions, not a subclass's.
    setTouchEnabled(false);
    setKeypadEnabled(false);
}

bool Layer::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == isTouchEnabled()) return;
    if (enabled) {
        m_touchListener = EventListenerTouchOneByOne::createFor(this, m_swallowsTouches);
        // The member is a raw pointer; this retain is paired with the release in the other branch.
        m_touchListener->retain();
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    } else {
        // Unregister before releasing, as the release may drop the last reference.
        getEventDispatcher()->removeEventListener(m_touchListener);
        m_touchListener->release();
        m_touchListener = nullptr;
    }
}

void Layer::setSwallowsTouches(bool swallow) {
    // The flag is kept even without a listener, so the next setTouchEnabled(true) picks it up.
    m_swallowsTouches = swallow;
    if (m_touchListener) m_touchListener->setSwallowTouches(swallow);
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == isKeypadEnabled()) return;
    if (enabled) {
        m_keyboardListener = EventListenerKeyboard::create();
        m_keyboardListener->retain();
        m_keyboardListener->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_keyboardListener, this);
    } else {
        getEventDispatcher()->removeEventListener(m_keyboardListener);
        m_keyboardListener->release();
        m_keyboardListener = nullptr;
    }
}

ColorLayer* ColorLayer::create() { return createWithInit<ColorLayer>(); }

ColorLayer* ColorLayer::create(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    auto* layer = new ColorLayer();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ColorLayer::init() {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    // Calls Layer::init by name: the virtual init() leads back here and would recurse without end.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::draw(Renderer* renderer, const AffineTransform& transform) {
    const Color3B color = getDisplayedColor();
    const Size& size = getContentSize();
    renderer->drawSolidRect(transform, Rect(0, 0, size.width, size.height),
                            Color4B(color, getDisplayedOpacity()));
}

}  // namespace engine
