#include "Base/BaseBg.h"

#include "Base/BaseDialog.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Director.h"

BaseBg* BaseBg::create() { return engine::createWithInit<BaseBg>(); }

BaseBg::~BaseBg() = default;

bool BaseBg::init() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return initWithColor(engine::Color4B(0, 0, 0, 50), size.width, size.height);
}

void BaseBg::onEnterTransitionDidFinish() {
    engine::ColorLayer::onEnterTransitionDidFinish();
    // Enabling again on a later entry keeps the one listener.
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

bool BaseBg::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!isVisible()) return false;
    auto* dialog = dynamic_cast<BaseDialog*>(getParent());
    // The click node's position is the rectangle's lower-left corner; its anchor is not used.
    engine::Rect inside;
    if (dialog && dialog->m_clickBg) {
        const engine::Vec2& at = dialog->m_clickBg->getPosition();
        const engine::Size& size = dialog->m_clickBg->getContentSize();
        inside = engine::Rect(at.x, at.y, size.width, size.height);
    }
    if (inside.containsPoint(touch->getLocation())) return false;
    if (!dialog || !dialog->m_autoClose) return false;
    if (m_touchBegan) {
        // The callback may free this background with its dialog.
        const std::function<void()> callback = m_touchBegan;
        callback();
    }
    return true;
}
