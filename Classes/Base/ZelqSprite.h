#pragma once
// A clickable picture: a plain node holding a nine-slice (or plain) sprite centred on its origin.
// Its touch listener swallows what it claims. Two hit tests:
//   - by node space: the point, in this node's space, lies in the inner picture's rectangle
//     centred on the origin;
//   - by position (for pictures moved by their parent's position alone): strictly inside the
//     rectangle of the inner picture's size around this node's position plus its parent's.
// It reports the inner picture's size as its own.
#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class NineSliceSprite;
class Sprite;
class Touch;
}  // namespace engine

class ZelqSprite : public engine::Node {
public:
    enum Kind { KIND_SPRITE = 100, KIND_SCALE9 = 101 };
    using ClickCallback = std::function<void()>;

    // A missing frame gives an empty picture of zero size, which nothing hits.
    static ZelqSprite* createScale9Sprite(const std::string& frameName, bool hitByPosition);
    static ZelqSprite* createSprite(const std::string& frameName);
    ~ZelqSprite() override;

    // Sizes the nine-slice; a plain sprite keeps its size.
    void setPreferredSize(const engine::Size& size);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isPressed() const { return m_pressed; }
    void setOnClickListener(ClickCallback callback) { m_onClick = std::move(callback); }

    const engine::Size& getContentSize() const override;
    // A world point on the picture, by the hit rule chosen at creation.
    bool hit(const engine::Vec2& worldPoint) const;
    int getKind() const { return m_kind; }
    engine::Node* getInnerNode() const { return m_inner; }

    ZelqSprite() { m_ownContentSize = true; }

protected:
    bool initWithInner(engine::Node* inner, int kind, bool hitByPosition);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    engine::Node* m_inner = nullptr;  // a child
    bool m_enabled = true;
    bool m_pressed = false;
    engine::Sprite* m_sprite = nullptr;             // the inner node when a plain sprite
    engine::NineSliceSprite* m_scale9 = nullptr;    // the inner node when a nine-slice
    bool m_hitByPosition = false;
    int m_kind = KIND_SCALE9;
    ClickCallback m_onClick;
    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;
};
