#pragma once
#include "engine/events/EventListener.h"
#include "engine/nodes/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class EventListenerKeyboard;

// A window-sized node that ignores its anchor for positioning and can take touches one by one
// (its listener swallows what onTouchBegan claims) and the back key.
class Layer : public Node {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;

    // Enabling twice keeps one listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchListener != nullptr; }
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keyboardListener != nullptr; }

    // A plain layer claims nothing.
    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    // The back key (Escape on the desktop).
    virtual void onKeyReleased(KeyCode key, Event* event) {}

    Layer() = default;

protected:
    EventListenerTouchOneByOne* m_touchListener = nullptr;
    EventListenerKeyboard* m_keyboardListener = nullptr;
    bool m_swallowsTouches = true;
};

// A filled layer; its opacity is the colour's alpha.
class ColorLayer : public Layer {
public:
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    ColorLayer() = default;
};

}  // namespace engine
