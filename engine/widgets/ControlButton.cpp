/*
 * Implements a touch control with state flags and event handlers, and a button that shows a title
 * over one background per state. The button's setters store a value and call needsLayout, which
 * works out title, colour, background and sizes from the current state at once. Touch callbacks
 * update m_pushed and the highlight before they send control events, so handlers see the new
 * state. Until initialisation sets m_ready, needsLayout does nothing.
 */
#include "engine/widgets/ControlButton.h"

#include <algorithm>

#include "engine/actions/ActionInterval.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"

namespace engine {

// ---- Control ----

Control* Control::create() { return createWithInit<Control>(); }

bool Control::init() {
    if (!Layer::init()) return false;
    // With the anchor honoured and centred, the control's position is its middle, and scaling
    // grows it evenly on all sides.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    return true;
}

// The events value is a bit mask, so one registration can serve several events. An empty handler
// or an empty mask is ignored.
void Control::addTargetWithActionForControlEvents(Handler handler, EventType events) {
    if (!handler || static_cast<unsigned int>(events) == 0) return;
    m_handlers.push_back(Registration{static_cast<unsigned int>(events), std::move(handler)});
}

void Control::removeAllTargetsForControlEvents(EventType events) {
    const unsigned int bits = static_cast<unsigned int>(events);
    // Only the given bits are taken away: a handler on mask 5 that loses bit 1 stays registered
    // for bit 4.
    for (Registration& r : m_handlers) r.events &= ~bits;
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [](const Registration& r) { return r.events == 0; }),
                     m_handlers.end());
}

void Control::sendActionsForControlEvents(EventType events) {
    RefPtr<Control> self(this);  // a handler may remove the control from the scene
    const unsigned int bits = static_cast<unsigned int>(events);
    // Sends one event per set bit, lowest first, so mask 5 calls handlers with 1 and then 4. The
    // test for 0 ends the loop when the shift runs off the top bit; without it, a mask with that
    // bit set would loop forever.
    for (unsigned int bit = 1; bit != 0 && bit <= bits; bit <<= 1) {
        if (!(bits & bit)) continue;
        // Handlers added or removed by a handler take effect with the next event.
        const std::vector<Registration> handlers = m_handlers;
        for (const Registration& r : handlers)
            if (r.events & bit) r.handler(this, static_cast<EventType>(bit));
    }
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

// The order is the precedence: disabled hides everything, and a selected control shows as
// highlighted while pressed.
Control::State Control::getState() const {
    if (!m_enabled) return State::DISABLED;
    if (m_highlighted) return State::HIGHLIGHTED;
    if (m_selected) return State::SELECTED;
    return State::NORMAL;
}

bool Control::isTouchInside(Touch* touch) const {
    Vec2 point = touch->getLocation();
    // The bounding box is in the parent's coordinates, so the touch is taken there too.
    if (m_parent) point = m_parent->convertToNodeSpace(point);
    return getBoundingBox().containsPoint(point);
}

// Walks up the ancestors only, because a node's own flag stays true under a hidden parent. The
// control's own visibility is left to the caller.
bool Control::hasVisibleParents() const {
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

// ---- ControlButton ----

ControlButton* ControlButton::create() { return createWithInit<ControlButton>(); }

ControlButton* ControlButton::create(NineSliceSprite* background) {
    auto* button = new ControlButton();
    if (button->initWithBackgroundSprite(background)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

ControlButton* ControlButton::create(Node* title, NineSliceSprite* background) {
    auto* button = new ControlButton();
    if (button->initWithLabelAndBackgroundSprite(title, background)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return create(Label::createWithSystemFont(title, fontName, fontSize), NineSliceSprite::create());
}

ControlButton::~ControlButton() {
    // Balances the retain that setBackgroundSpriteForState takes for each stored sprite.
    for (auto& entry : m_backgrounds) entry.second->release();
}

bool ControlButton::init() { return initWithLabelAndBackgroundSprite(nullptr, nullptr); }

bool ControlButton::initWithBackgroundSprite(NineSliceSprite* background) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), background);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* title, NineSliceSprite* background) {
    if (!Control::init()) return false;
    setTitleLabel(title ? title : Label::createWithSystemFont("", "Arial", 30));
    // The label's own text becomes the normal title. Otherwise the first layout would replace it
    // with an empty string; the colour is taken over in the same way.
    if (auto* label = dynamic_cast<Label*>(m_title)) m_titles[State::NORMAL] = label->getString();
    m_titleColors[State::NORMAL] = m_title->getColor();
    setBackgroundSpriteForState(background ? background : NineSliceSprite::create(), State::NORMAL);
    // Set only once title and normal background are both in place, so the setters called above
    // cause no layout of a half-built button.
    m_ready = true;
    needsLayout();
    return true;
}

void ControlButton::setTitleLabel(Node* title) {
    // Null is ignored, so once set there is a title node from then on. A Label passed in after
    // initialisation gets the stored title and colour of the current state, not its own.
    if (!title || title == m_title) return;
    if (m_title) removeChild(m_title, true);
    m_title = title;
    m_title->setAnchorPoint(m_labelAnchor);
    addChild(m_title, 1);
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& anchor) {
    m_labelAnchor = anchor;
    if (m_title) m_title->setAnchorPoint(anchor);
    needsLayout();
}

void ControlButton::setBackgroundSpriteForState(NineSliceSprite* sprite, State state) {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) {
        if (it->second == sprite) return;
        NineSliceSprite* old = it->second;
        m_backgrounds.erase(it);
        // Cleared so that the pointer does not outlive the sprite.
        if (old == m_currentBackground) m_currentBackground = nullptr;
        removeChild(old, true);
        // The button's own reference goes last and keeps the sprite alive through removeChild.
        old->release();
    }
    // Null just clears the state, which then falls back to the normal background.
    if (sprite) {
        sprite->retain();
        m_backgrounds[state] = sprite;
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Hidden until needsLayout finds that its state is the one to show.
        sprite->setVisible(false);
        if (!m_adjustBackground) sprite->setPreferredSize(m_preferredSize);
        addChild(sprite, -1);
    }
    needsLayout();
}

NineSliceSprite* ControlButton::getBackgroundSpriteForState(State state) const {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) return it->second;
    it = m_backgrounds.find(State::NORMAL);
    return it != m_backgrounds.end() ? it->second : nullptr;
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    m_titles[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
    // A state without its own title uses the normal one, so setting only NORMAL covers all states.
    auto it = m_titles.find(state);
    if (it == m_titles.end()) it = m_titles.find(State::NORMAL);
    return it != m_titles.end() ? it->second : std::string();
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    m_titleColors[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    auto it = m_titleColors.find(state);
    if (it == m_titleColors.end()) it = m_titleColors.find(State::NORMAL);
    return it != m_titleColors.end() ? it->second : Color3B::WHITE;
}

void ControlButton::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    // Automatic sizing comes on only when neither side is positive. With 200 by 0 it is off, and
    // the layout fills in the missing height from the title.
    m_adjustBackground = size.width <= 0 && size.height <= 0;
    if (!m_adjustBackground)
        for (auto& entry : m_backgrounds) entry.second->setPreferredSize(size);
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    m_adjustBackground = adjust;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    m_marginH = horizontal;
    m_marginV = vertical;
    needsLayout();
}

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // Disabling in mid-press drops the press, so when the finger lifts onTouchEnded sends nothing.
    if (!enabled && m_pushed) {
        m_pushed = false;
        setHighlighted(false);
    }
}

void ControlButton::setSelected(bool selected) { Control::setSelected(selected); }

void ControlButton::setHighlighted(bool highlighted) {
    // Read before the base call overwrites the flag. Setting the same value again must not restart
    // the zoom, as the touch callbacks may clear the highlight repeatedly.
    const bool changed = highlighted != m_highlighted;
    Control::setHighlighted(highlighted);
    if (m_zoomOnTouchDown && changed) {
        // Stops a zoom still under way, so that a quick press and release do not leave two actions
        // driving the scale.
        stopActionByTag(kZoomActionTag);
        Action* zoom = ScaleTo::create(kZoomDuration, highlighted ? kZoomScale : 1.0f);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void ControlButton::needsLayout() {
    if (!m_ready) return;
    const State state = getState();
    if (auto* label = dynamic_cast<Label*>(m_title)) {
        const std::string title = getTitleForState(state);
        if (label->getString() != title) label->setString(title);
    }
    Size titleSize;
    if (m_title) {
        m_title->setColor(getTitleColorForState(state));
        const Size& size = m_title->getContentSize();
        // The content size leaves out the node's own scale: a title 100 wide at scale 0.5 takes up
        // 50.
        titleSize = Size(size.width * m_title->getScaleX(), size.height * m_title->getScaleY());
    }

    NineSliceSprite* background = getBackgroundSpriteForState(state);
    for (auto& entry : m_backgrounds) entry.second->setVisible(entry.second == background);
    m_currentBackground = background;

    Size backgroundSize;
    if (m_adjustBackground) {
        // The margin counts on both sides: an 80 by 30 title with margins 10 and 5 gets a 100 by
        // 40 background.
        backgroundSize = Size(titleSize.width + 2 * m_marginH, titleSize.height + 2 * m_marginV);
    } else {
        backgroundSize = m_preferredSize;
        if (backgroundSize.width <= 0) backgroundSize.width = titleSize.width;
        if (backgroundSize.height <= 0) backgroundSize.height = titleSize.height;
    }
    if (background) background->setPreferredSize(backgroundSize);

    // Covers the larger of the two on each axis: a 120 by 30 title on a 100 by 50 background gives
    // 120 by 50. The touch area follows, since it comes from the bounding box.
    const Size content(std::max(titleSize.width, backgroundSize.width), std::max(titleSize.height, backgroundSize.height));
    // Names Node's version, so no override of setContentSize runs in the middle of the layout.
    Node::setContentSize(content);
    const Vec2 centre(content.width / 2, content.height / 2);
    if (m_title) m_title->setPosition(centre);
    if (background) background->setPosition(centre);
}

bool ControlButton::onTouchBegan(Touch* touch, Event* event) {
    // All the checks come before any state changes, so a refused touch leaves the button as it
    // was.
    if (!isEnabled() || !isVisible() || !hasVisibleParents() || !isTouchInside(touch)) return false;
    m_pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event* event) {
    // A button disabled, released or selected during the drag loses its highlight and sends no
    // drag events.
    if (!isEnabled() || !m_pushed || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    // The highlight records whether the last position was inside. Dragging out sends DRAG_EXIT,
    // then DRAG_OUTSIDE on further moves; coming back sends DRAG_ENTER, then DRAG_INSIDE.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event* event) {
    // Saved because the press is cleared before the handlers run; they find the button released
    // and may disable it or change its state.
    const bool wasPushed = m_pushed;
    m_pushed = false;
    setHighlighted(false);
    if (!wasPushed || !isEnabled()) return;
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch* touch, Event* event) {
    const bool wasPushed = m_pushed;
    m_pushed = false;
    setHighlighted(false);
    // Needs no enabled check, because setEnabled(false) already clears m_pushed.
    if (wasPushed) sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

}  // namespace engine
