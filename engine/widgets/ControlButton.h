#pragma once
// Controls: touchable layers that report what a finger does to them as control events, and the
// nine-slice button built on them. A control is placed by its centre and claims (and swallows)
// touches that start inside its bounding box.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/nodes/Layer.h"

namespace engine {

class NineSliceSprite;

class Control : public Layer {
public:
    // Bit flags: one registration can listen to several.
    enum class EventType : unsigned int {
        TOUCH_DOWN = 1u << 0,
        DRAG_INSIDE = 1u << 1,
        DRAG_OUTSIDE = 1u << 2,
        DRAG_ENTER = 1u << 3,
        DRAG_EXIT = 1u << 4,
        TOUCH_UP_INSIDE = 1u << 5,
        TOUCH_UP_OUTSIDE = 1u << 6,
        TOUCH_CANCEL = 1u << 7,
        VALUE_CHANGED = 1u << 8,
    };
    enum class State { NORMAL, HIGHLIGHTED, DISABLED, SELECTED };
    // Gets the control and the single event that happened.
    using Handler = std::function<void(Ref* sender, EventType event)>;

    static Control* create();
    bool init() override;

    // Handlers run in the order added.
    void addTargetWithActionForControlEvents(Handler handler, EventType events);
    // Drops the handlers of these events (a handler added for several keeps the others).
    void removeAllTargetsForControlEvents(EventType events);
    // Runs the handlers of each event in `events`.
    void sendActionsForControlEvents(EventType events);

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Disabled wins over highlighted, which wins over selected.
    State getState() const;

    // Whether the touch is inside the control's bounding box.
    virtual bool isTouchInside(Touch* touch) const;
    bool hasVisibleParents() const;
    // Updates the look after a state change.
    virtual void needsLayout() {}

    Control() = default;

protected:
    struct Registration {
        unsigned int events;
        Handler handler;
    };
    std::vector<Registration> m_handlers;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

inline Control::EventType operator|(Control::EventType a, Control::EventType b) {
    return static_cast<Control::EventType>(static_cast<unsigned int>(a) | static_cast<unsigned int>(b));
}
inline Control::EventType operator&(Control::EventType a, Control::EventType b) {
    return static_cast<Control::EventType>(static_cast<unsigned int>(a) & static_cast<unsigned int>(b));
}

// A title over a nine-slice background, one background (and title text and colour) per state,
// falling back to the normal one. By default the background fits the title plus margins; a
// preferred size fixes it instead. Its content size covers both.
class ControlButton : public Control {
public:
    // Seconds the touch-down zoom takes, and the scale it zooms to.
    static constexpr float kZoomDuration = 0.05f;
    static constexpr float kZoomScale = 1.1f;
    static constexpr int kZoomActionTag = 0xC0B0;

    static ControlButton* create();
    // An empty system-font title.
    static ControlButton* create(NineSliceSprite* background);
    // The title is usually a Label; any node works (texts and colours then only apply to labels).
    static ControlButton* create(Node* title, NineSliceSprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    ~ControlButton() override;

    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(Node* title, NineSliceSprite* background);
    virtual bool initWithBackgroundSprite(NineSliceSprite* background);

    // Null removes the state's own background (the normal one is then shown in that state).
    void setBackgroundSpriteForState(NineSliceSprite* sprite, State state);
    NineSliceSprite* getBackgroundSpriteForState(State state) const;
    // The background shown now.
    NineSliceSprite* getBackgroundSprite() const { return m_currentBackground; }

    void setTitleForState(const std::string& title, State state);
    std::string getTitleForState(State state) const;
    void setTitleColorForState(const Color3B& color, State state);
    Color3B getTitleColorForState(State state) const;
    Node* getTitleLabel() const { return m_title; }
    void setTitleLabel(Node* title);

    // A non-zero size fixes the backgrounds' size (a zero side follows the title).
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return m_adjustBackground; }
    // Space around the title when the background fits it.
    void setMargins(float horizontal, float vertical);
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
    void setLabelAnchorPoint(const Vec2& anchor);
    // A finger went down on the button and has not lifted yet.
    bool isPushed() const { return m_pushed; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    ControlButton() = default;

protected:
    Node* m_title = nullptr;  // a child
    std::map<State, NineSliceSprite*> m_backgrounds;  // retained, children while set
    NineSliceSprite* m_currentBackground = nullptr;
    std::map<State, std::string> m_titles;
    std::map<State, Color3B> m_titleColors;
    Size m_preferredSize;
    Vec2 m_labelAnchor{0.5f, 0.5f};
    float m_marginH = 24;
    float m_marginV = 12;
    bool m_adjustBackground = true;
    bool m_zoomOnTouchDown = true;
    bool m_pushed = false;
    bool m_ready = false;  // initialised: layout may run
};

}  // namespace engine
