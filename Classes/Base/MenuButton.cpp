/*
 * Builds a sprite that swaps between two frames and tracks a press from touch to release. init
 * takes a reference on both frames so that setSelect can swap them at will, and the destructor
 * gives them back. The touch handlers share m_pressed, and only onTouchEnded flips the state and
 * runs the callback.
 */
#include "Base/MenuButton.h"

#include "Base/Button.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"

using engine::Vec2;

namespace {

constexpr float kSelectedZoom = 1.2f;

// A frame that is found comes back with one extra reference, which the caller must release; an
// unknown name gives null.
engine::SpriteFrame* retainedFrame(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame) frame->retain();
    return frame;
}

}  // namespace

MenuButton* MenuButton::create(const std::string& normalFrame, const std::string& selectedFrame, bool zoom) {
    auto* button = new MenuButton();
    button->m_zoom = zoom;
    if (button->init(normalFrame, selectedFrame)) {
        button->autorelease();
        return button;
    }
    // Not autoreleased yet, so a plain delete is right here; the destructor releases whatever
    // frames init had already retained.
    delete button;
    return nullptr;
}

MenuButton::~MenuButton() {
    if (m_normalFrame) m_normalFrame->release();
    if (m_selectedFrame) m_selectedFrame->release();
    m_normalFrame = m_selectedFrame = nullptr;
    m_onClicked = nullptr;
}

bool MenuButton::init(const std::string& normalFrame, const std::string& selectedFrame) {
    m_normalFrame = retainedFrame(normalFrame);
    m_selectedFrame = retainedFrame(selectedFrame);
    if (!(m_normalFrame ? initWithSpriteFrame(m_normalFrame) : Sprite::init())) return false;
    m_pictureName = normalFrame;

    m_touchListener = engine::EventListenerTouchOneByOne::createFor(this, true);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    return true;
}

void MenuButton::setSelect(bool selected) {
    m_selected = selected;
    engine::SpriteFrame* frame = selected ? m_selectedFrame : m_normalFrame;
    // Without a frame for this state the old picture stays, but m_selected and the scale still
    // change.
    if (frame) setSpriteFrame(frame);
    if (m_zoom) setScale(selected ? kSelectedZoom : 1.0f);
}

void MenuButton::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (m_touchListener) m_touchListener->setEnabled(enabled);
    if (!enabled) m_pressed = false;
}

bool MenuButton::hit(const Vec2& point) const {
    const engine::Size& size = getContentSize();
    // The point is tested in the node's own space, so the touch area grows with the zoom: 100 wide
    // at scale 1.2 takes touches over 120.
    return engine::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(point));
}

engine::Node* MenuButton::setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color) {
    return Button::addCaption(this, text, fontSize, color);
}

engine::Node* MenuButton::setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color,
                                        const engine::Color3B&) {
    return setSurfaceTxt(text, fontSize, color);
}

bool MenuButton::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !m_enabled || !hit(touch->getLocation())) return false;
    m_pressed = true;
    return true;
}

// Sliding off drops the press and sliding back restores it, so only where the finger lifts decides
// the tap.
void MenuButton::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const bool inside = hit(touch->getLocation());
    if (inside && !m_pressed) {
        m_pressed = true;
    } else if (!inside && m_pressed) {
        m_pressed = false;
    }
}

void MenuButton::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!m_pressed || !hit(touch->getLocation())) return;
    // The callback may remove this toggle from its parent; the reference keeps it alive until the
    // method returns.
    engine::RefPtr<MenuButton> keep(this);
    m_pressed = false;
    const bool selected = !m_selected;
    setSelect(selected);
    if (m_onClicked) {
        // Runs a copy, because the callback may call setOnClicked and replace m_onClicked while it
        // is still running.
        ClickCallback callback = m_onClicked;
        callback(selected);
    }
}

void MenuButton::onTouchCancelled(engine::Touch*, engine::Event*) {
    if (!m_pressed) return;
    m_pressed = false;
    // A cancelled tap changes nothing: show the state's own picture again.
    setSelect(m_selected);
}
