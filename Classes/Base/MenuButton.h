#pragma once
// A two-frame picture toggle: each tap flips it between its normal and selected frame and
// reports the new state. With the zoom flag the selected state also shows at 1.2 scale.
// A disabled or hidden toggle lets the touch through to what lies below.
#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/Sprite.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class SpriteFrame;
class Touch;
}  // namespace engine

class MenuButton : public engine::Sprite {
public:
    using ClickCallback = std::function<void(bool)>;

    // Two sprite-frame names; starts deselected. A missing normal frame gives an empty toggle.
    static MenuButton* create(const std::string& normalFrame, const std::string& selectedFrame, bool zoom);
    ~MenuButton() override;
    bool init(const std::string& normalFrame, const std::string& selectedFrame);

    // Given the new state after a tap.
    void setOnClicked(ClickCallback callback) { m_onClicked = std::move(callback); }
    // Shows the state without calling back (owners show a stored switch with it).
    void setSelect(bool selected);
    bool isSelected() const { return m_selected; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isPressed() const { return m_pressed; }
    // The point (screen coordinates) lies in the content rectangle, borders included.
    bool hit(const engine::Vec2& point) const;

    // An "Arial" caption in `color`, centred, at z 10; the second colour is not used.
    engine::Node* setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color);
    engine::Node* setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color,
                                const engine::Color3B& color2);

    MenuButton() = default;

    // Public so the engine's forwarding touch listener can reach them.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:
    ClickCallback m_onClicked;
    std::string m_pictureName;
    bool m_pressed = false;
    bool m_enabled = true;
    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;
    bool m_selected = false;
    bool m_zoom = true;
    engine::SpriteFrame* m_normalFrame = nullptr;    // retained
    engine::SpriteFrame* m_selectedFrame = nullptr;  // retained
};
