/*
 * Turns a sprite into a button that follows one touch from press to release and then runs a click
 * or tab callback. Every factory passes through setupTouch, which hooks up the listener and enters
 * the button in the shared ZelqData list that the destructor leaves again. m_pressed links the
 * touch handlers: a release counts only when a press was accepted before it. For a cool-down,
 * control runs from startTimeProgress through the action on the cover to coverDone and then shine,
 * which sets m_cdReady and so opens the button to presses. Stored actions are templates, and the
 * parts run clones of them.
 */
#include "Base/Button.h"

#include <algorithm>
#include <vector>

#include "Base/ZelqData.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using engine::Vec2;

namespace {

constexpr float kPressZoom = 1.2f;
constexpr float kLightPressZoom = 1.05f;
constexpr float kTabCaptionLift = 3.0f;
constexpr float kTabSelectDrop = 3.0f;
constexpr int kSurfaceTextZ = 10;
constexpr int kAnimationFrames = 5;
// With all five frames present the ready animation lasts 5/17, about 0.29 s, one glow loop 0.5 s,
// and the click effect 0.25 s, which is also how long that effect delays the click.
constexpr float kReadyFrameDelay = 1.0f / 17.0f;
constexpr float kGlowFrameDelay = 0.1f;
constexpr float kEffectFrameDelay = 0.05f;

// `format` with its first "%d" replaced by n (the formats are caller texts, so no printf).
std::string formatNumber(const std::string& format, int n) {
    // Only the first "%d" is replaced: "cdok%d.png" with 3 gives "cdok3.png". A format without one
    // comes back unchanged, so every number then names the same frame.
    const size_t at = format.find("%d");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + std::to_string(n) + format.substr(at + 2);
}

// Frames format(first) .. format(last) from the cache; stops at the first missing one or skips it.
std::vector<engine::Ref*> framesOf(const std::string& format, int first, int last, bool stopAtMissing) {
    std::vector<engine::Ref*> frames;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (int i = first; i <= last; ++i) {
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(formatNumber(format, i));
        if (!frame) {
            // Stopping suits a series numbered without gaps; skipping keeps the later frames when
            // one in the middle is absent. Either way the result may be shorter than the range, or
            // empty.
            if (stopAtMissing) break;
            continue;
        }
        frames.push_back(frame);
    }
    return frames;
}

// Takes the pointer by reference so that the field itself becomes null and can't be released a
// second time.
template <typename T>
void releaseAndClear(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// Makes slot hold its own reference to object. The retain comes before the release, so passing the
// object already in the slot can't free it in between. A null object just empties the slot.
template <typename T>
void keep(T*& slot, T* object) {
    if (object) object->retain();
    if (slot) slot->release();
    slot = object;
}

// The result can be null and isn't retained here; a caller that stores it passes it through keep.
engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

}  // namespace

// ---- creation ----

Button* Button::create(const std::string& frameName) {
    // The new object starts with one reference, which autorelease hands to the pool, so the caller
    // must add or retain the button to hold on to it. A failed init is deleted at once, since
    // nothing else owns it yet.
    auto* button = new Button();
    if (button->initWithFrameName(frameName)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Button* Button::createWithFile(const std::string& fileName) {
    auto* button = new Button();
    if (button->initWithFileName(fileName)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Button* Button::create(const std::string& normalBg, const std::string& selectedBg, const std::string& normalCaption,
                       const std::string& selectedCaption) {
    auto* button = new Button();
    if (button->initTab(normalBg, selectedBg, normalCaption, selectedCaption)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Button* Button::create(const std::string& buttonFrame, const std::string& coverFrame, const std::string& markerFrame,
                       float seconds) {
    auto* button = new Button();
    if (button->initCoolDown(buttonFrame, coverFrame, markerFrame, seconds)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Button::~Button() {
    std::vector<Button*>& live = ZelqData::getInstance()->getBtns();
    // The list holds plain pointers, so the button must take itself out or a dangling entry would
    // stay behind. For a button that never got as far as being listed this removes nothing.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Parts may outlive the button (a running action holds its target): their steps call back here.
    for (engine::Node* part : {static_cast<engine::Node*>(m_cover), static_cast<engine::Node*>(m_marker),
                               static_cast<engine::Node*>(m_readySprite), static_cast<engine::Node*>(m_glowSprite),
                               static_cast<engine::Node*>(m_effectSprite)}) {
        if (part) part->stopAllActions();
    }
    stopAllActions();
    // Only what was taken through keep is released here. m_caption and m_surface are held by the
    // button as children, so releasing them too would drop a reference it doesn't own.
    releaseAndClear(m_cover);
    releaseAndClear(m_marker);
    releaseAndClear(m_readySprite);
    releaseAndClear(m_glowSprite);
    releaseAndClear(m_coverAction);
    releaseAndClear(m_readyAction);
    releaseAndClear(m_glowAction);
    releaseAndClear(m_normalBgFrame);
    releaseAndClear(m_selectedBgFrame);
    releaseAndClear(m_normalCaptionFrame);
    releaseAndClear(m_selectedCaptionFrame);
    releaseAndClear(m_effectSprite);
    releaseAndClear(m_effectAnimation);
    m_onClicked = nullptr;
    m_onTabClicked = nullptr;
}

bool Button::initWithFrameName(const std::string& frameName) {
    engine::SpriteFrame* frame = frameNamed(frameName);
    // A missing frame (logged by the cache) leaves an empty button rather than none.
    if (!(frame ? initWithSpriteFrame(frame) : Sprite::init())) return false;
    // initTab and initCoolDown start with this method and set their own kind afterwards; the other
    // order would leave them as plain buttons.
    m_buttonType = TYPE_NORMAL;
    m_pictureName = frameName;
    return setupTouch();
}

bool Button::initWithFileName(const std::string& fileName) {
    if (!Sprite::init()) return false;
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(fileName)) setTexture(texture);
    m_buttonType = TYPE_NORMAL;
    m_pictureName = fileName;
    return setupTouch();
}

bool Button::initTab(const std::string& normalBg, const std::string& selectedBg, const std::string& normalCaption,
                     const std::string& selectedCaption) {
    if (!initWithFrameName(normalBg)) return false;
    m_buttonType = TYPE_TAB;
    // The frames are retained because setSelect swaps them in long after this call, when the cache
    // may no longer hold them.
    keep(m_normalBgFrame, frameNamed(normalBg));
    keep(m_selectedBgFrame, frameNamed(selectedBg));
    keep(m_normalCaptionFrame, frameNamed(normalCaption));
    keep(m_selectedCaptionFrame, frameNamed(selectedCaption));
    m_caption = engine::Sprite::createWithSpriteFrame(m_normalCaptionFrame);
    if (m_caption) {
        const engine::Size& size = getContentSize();
        m_caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_caption->setPosition(size.width / 2, size.height / 2 + kTabCaptionLift);
        addChild(m_caption);
    }
    return true;
}

bool Button::initCoolDown(const std::string& buttonFrame, const std::string& coverFrame,
                          const std::string& markerFrame, float seconds) {
    if (!initWithFrameName(buttonFrame)) return false;
    m_buttonType = TYPE_CD;
    m_cdTime = seconds;
    const engine::Size& size = getContentSize();

    // Without its picture the cover still keeps the time, invisibly.
    engine::Sprite* coverSprite = engine::Sprite::createWithSpriteFrameName(coverFrame);
    if (!coverSprite) coverSprite = engine::Sprite::create();
    keep(m_cover, engine::ProgressTimer::create(coverSprite));
    m_cover->setType(engine::ProgressTimer::Type::Bar);
    // The bar changes in height only and is fixed at its top edge, so the cover shrinks upwards as
    // the percentage falls from 100 to 0. The marker position in update relies on this direction.
    m_cover->setMidpoint(Vec2(0, 1));
    m_cover->setBarChangeRate(Vec2(0, 1));
    m_cover->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_cover->setPosition(size.width / 2, size.height / 2);
    m_cover->setPercentage(100);
    addChild(m_cover);

    // The marker, ready and glow pictures may each be null when their frame is missing, so later
    // code tests them before use.
    keep(m_marker, engine::Sprite::createWithSpriteFrameName(markerFrame));
    if (m_marker) {
        m_marker->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_marker->setVisible(false);
        addChild(m_marker);
    }

    keep(m_readySprite, engine::Sprite::createWithSpriteFrameName(formatNumber("cdok%d.png", 1)));
    if (m_readySprite) {
        m_readySprite->setPosition(size.width / 2 - 8, size.height / 2 + 8);
        m_readySprite->setVisible(false);
        addChild(m_readySprite);
    }
    engine::Animation* ready =
        engine::Animation::create(framesOf("cdok%d.png", 1, kAnimationFrames, true), kReadyFrameDelay, 1);
    // Ends in shine, so the button becomes ready only after the animation has played. The lambda
    // holds a plain this, which is why the destructor stops the actions of the parts.
    keep(m_readyAction, static_cast<engine::Action*>(engine::Sequence::create(
                            engine::Show::create(), engine::Animate::create(ready),
                            engine::CallFunc::create([this]() { shine(); }))));

    keep(m_glowSprite, engine::Sprite::createWithSpriteFrameName(formatNumber("cdrun%d.png", 1)));
    if (m_glowSprite) {
        m_glowSprite->setPosition(size.width / 2 - 1, size.height / 2 + 1);
        m_glowSprite->setVisible(false);
        addChild(m_glowSprite);
    }
    engine::Animation* glow =
        engine::Animation::create(framesOf("cdrun%d.png", 1, kAnimationFrames, true), kGlowFrameDelay, 1);
    keep(m_glowAction, static_cast<engine::Action*>(engine::RepeatForever::create(engine::Animate::create(glow))));

    buildCoverAction();
    return true;
}

bool Button::setupTouch() {
    setContentSize(getContentSize());
    // The guard keeps a second init from adding another listener and a second entry in the shared
    // list.
    if (m_touchListener) return true;
    m_touchListener = engine::EventListenerTouchOneByOne::createFor(this, true);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    ZelqData::getInstance()->getBtns().push_back(this);
    return true;
}

// ---- scale and surface ----

void Button::setScale(float value, bool isBase) {
    // The other branch adds to the base and doesn't multiply: with base 0.5, a value of 1.2 gives
    // 1.2 - 1 + 0.5 = 0.7, and 1.0 gives back 0.5. The one-argument setScale leaves m_baseScale
    // alone, so a scale set that way is lost at the next press or release.
    if (isBase) {
        m_baseScale = value;
        Sprite::setScale(value);
    } else {
        Sprite::setScale(value - 1.0f + m_baseScale);
    }
}

void Button::setSurfacePng(const std::string& frameName, const Vec2& offset, bool keepScale) {
    // The old picture goes before the new frame is looked up, so a missing frame leaves the button
    // with no surface picture.
    if (m_surface) {
        m_surface->removeFromParentAndCleanup(true);
        m_surface = nullptr;
    }
    engine::Sprite* surface = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!surface) return;
    const engine::Size& size = getContentSize();
    surface->setPosition(Vec2(size.width / 2, size.height / 2) + offset);
    // At a button scale of 0.8 the picture gets 1.2, which shows as 0.96 on screen; at scale 1
    // nothing changes. The scale is read once, here, and isn't followed later.
    if (!keepScale) surface->setScale(2.0f - getScale());
    addChild(surface);
    m_surface = surface;
}

void Button::setSurfacePng(const std::string& frameName, bool keepScale) {
    setSurfacePng(frameName, Vec2::ZERO, keepScale);
}

void Button::setSurfacePng(const std::string& frameName) { setSurfacePng(frameName, Vec2::ZERO, true); }

void Button::setSurfacePng(engine::Node* node, bool keepScale) {
    if (!node) return;
    const engine::Size& size = getContentSize();
    node->setPosition(size.width / 2, size.height / 2);
    if (!keepScale) node->setScale(2.0f - getScale());
    // A node has one parent at a time, so it must leave the old one first. Without cleanup its
    // running actions and schedules survive the move.
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    addChild(node);
}

engine::Node* Button::addCaption(engine::Node* owner, const std::string& text, float fontSize,
                                 const engine::Color3B& color) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "Arial", fontSize, engine::Size::ZERO,
                                                               engine::TextHAlignment::CENTER);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(color, 255));
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size& size = owner->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    owner->addChild(label, kSurfaceTextZ);
    return label;
}

engine::Node* Button::setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color) {
    // No field keeps the label, and each call adds another one, so the returned node is the
    // caller's handle for changing or removing the text.
    return addCaption(this, text, fontSize, color);
}

engine::Node* Button::setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color,
                                    const engine::Color3B&) {
    return setSurfaceTxt(text, fontSize, color);
}

// ---- tab ----

void Button::setSelect(bool selected) {
    // Only a change of state moves the tab, so a tab selected twice (by its own release and by
    // its group) does not sink twice and a row of tabs stays level whoever selects them.
    const bool changed = selected != m_selected;
    m_selected = selected;
    if (selected) {
        // The frames are set even when the state is unchanged; only the 3 px step depends on a
        // change. A tab at y 100 goes to 97 when selected and back to 100 when deselected.
        if (m_caption && m_selectedCaptionFrame) m_caption->setSpriteFrame(m_selectedCaptionFrame);
        if (m_selectedBgFrame) setSpriteFrame(m_selectedBgFrame);
        if (changed) setPosition(getPosition() + Vec2(0, -kTabSelectDrop));
    } else {
        if (m_caption && m_normalCaptionFrame) m_caption->setSpriteFrame(m_normalCaptionFrame);
        if (m_normalBgFrame) setSpriteFrame(m_normalBgFrame);
        if (changed) setPosition(getPosition() + Vec2(0, kTabSelectDrop));
    }
    // Done after the frame swap because the two backgrounds may differ in size, which would leave
    // the caption off centre.
    if (m_caption) {
        const engine::Size& size = getContentSize();
        m_caption->setPosition(size.width / 2, size.height / 2 + kTabCaptionLift);
    }
}

// ---- cool-down ----

void Button::buildCoverAction() {
    // The duration is fixed when the action is built, so a new m_cdTime needs a new template.
    keep(m_coverAction, static_cast<engine::Action*>(engine::Sequence::create(
                            engine::ProgressTo::create(m_cdTime, 0),
                            engine::CallFunc::create([this]() { coverDone(); }))));
}

void Button::setCDTime(float seconds) {
    // A countdown already running is a clone and keeps its old duration; the new time applies from
    // the next startTimeProgress. The marker effects in update read m_cdTime directly and follow
    // the new value at once.
    m_cdTime = seconds;
    buildCoverAction();
}

void Button::startTimeProgress() {
    if (!m_cover || !m_coverAction) return;
    m_cover->setPercentage(100);
    m_cover->stopAllActions();
    // Runs a clone so that the template stays unused and can serve every later cool-down. The stop
    // before it prevents two countdowns from driving the same cover.
    m_cover->runAction(m_coverAction->clone());
    // Update only moves the marker; the time itself is kept by the action on the cover. coverDone
    // ends the updates.
    scheduleUpdate();
}

void Button::cleanButtonAction() {
    // Stopping the ready animation also cancels its closing call to shine. The countdown on the
    // cover isn't stopped, so one still running makes the button ready when it ends.
    m_cdReady = false;
    for (engine::Sprite* sprite : {m_glowSprite, m_readySprite}) {
        if (!sprite) continue;
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
}

void Button::coverDone() {
    unscheduleUpdate();
    // Arms both marker effects again for the next run.
    m_markerStart = true;
    m_markerEnd = true;
    if (!m_readySprite) {
        // Without the ready picture the button still becomes ready.
        shine();
        return;
    }
    m_readySprite->stopAllActions();
    m_readySprite->setVisible(true);
    m_readySprite->runAction(m_readyAction->clone());
}

void Button::shine() {
    if (m_readySprite) m_readySprite->setVisible(false);
    // This is the one place that sets the flag, and the touch handlers accept no press on a
    // cool-down button before it.
    m_cdReady = true;
    if (!m_glowSprite) return;
    m_glowSprite->stopAllActions();
    m_glowSprite->setVisible(true);
    m_glowSprite->runAction(m_glowAction->clone());
}

void Button::update(float) {
    if (!m_marker || !m_cover) return;
    const float percentage = m_cover->getPercentage();
    const float coverHeight = m_cover->getContentSize().height;
    m_marker->setVisible(true);
    // The marker rides the lower edge of the shrinking cover: for a cover 80 high it stands at 4
    // with 100 percent left, at 44 with 50 and at 84 with 0.
    m_marker->setPosition(getContentSize().width / 2, (1.0f - percentage / 100.0f) * coverHeight + 4);
    // The flag lets this start once per run although update comes every frame. With a 10 s
    // cool-down the marker widens from 0.8 to full width over the first 1.5 s.
    if (percentage > 90 && m_markerStart) {
        m_markerStart = false;
        m_marker->setOpacity(255);
        m_marker->stopAllActions();
        m_marker->setScaleX(0.8f);
        m_marker->runAction(engine::ScaleTo::create(0.15f * m_cdTime, 1.0f, 1.0f));
    }
    // In a 10 s cool-down this starts with 1.5 s left: the marker narrows to 75 percent of its
    // width over 1.5 s and fades in 1.3 s, so it is gone just before the cover is.
    if (percentage < 15 && m_markerEnd) {
        m_markerEnd = false;
        m_marker->setOpacity(255);
        m_marker->stopAllActions();
        m_marker->runAction(engine::Spawn::create(engine::ScaleBy::create(0.15f * m_cdTime, 0.75f, 1.0f),
                                                  engine::FadeOut::create(0.13f * m_cdTime)));
    }
}

void Button::pause() {
    Sprite::pause();
    // The countdown is an action of the cover, a node of its own, so pausing just the button would
    // let the time run on.
    if (m_cover) m_cover->pause();
}

void Button::resume() {
    Sprite::resume();
    if (m_cover) m_cover->resume();
}

// ---- click effect ----

void Button::setactionName(const std::string& format) {
    // An empty format changes nothing, so an effect set earlier stays in use.
    if (format.empty()) return;
    m_effect = true;
    keep(m_effectAnimation, engine::Animation::create(framesOf(format, 0, 4, false), kEffectFrameDelay, 1));
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(formatNumber(format, 4));
    // The old sprite must leave the button before keep drops the reference to it; otherwise it
    // would remain as a child that no field can reach.
    if (m_effectSprite) m_effectSprite->removeFromParentAndCleanup(true);
    keep(m_effectSprite, sprite);
    if (m_effectSprite) {
        const engine::Size& size = getContentSize();
        m_effectSprite->setPosition(size.width / 2, size.height / 2);
        m_effectSprite->setVisible(false);
        addChild(m_effectSprite);
    }
}

void Button::playEf() {
    setSpriteFrame("fastbtn.png");
    // Without a picture or animation the click runs at once, so a missing effect never costs the
    // player the click.
    if (!m_effectSprite || !m_effectAnimation) {
        runClick();
        return;
    }
    const engine::Size& size = getContentSize();
    m_effectSprite->stopAllActions();
    m_effectSprite->setPosition(Vec2(size.width / 2, size.height / 2) + Vec2(-60, -60));
    m_effectSprite->setVisible(true);
    // The click is the last step of the sequence, so it comes only after the animation, and
    // stopping this sprite's actions before then cancels it.
    m_effectSprite->runAction(engine::Sequence::create(engine::Animate::create(m_effectAnimation),
                                                       engine::CallFunc::create([this]() { runClick(); })));
}

// ---- touch ----

bool Button::hit(const Vec2& point) const {
    const engine::Size& size = getContentSize();
    // The point is tested in the button's own unscaled space, so the touch area grows with the
    // zoom: a button 100 wide takes 120 on screen while pressed at 1.2.
    return engine::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(point));
}

void Button::press() {
    switch (m_buttonType) {
        case TYPE_NORMAL:
        case TYPE_CD:
            setScale(kPressZoom, false);
            break;
        case TYPE_LIGHT:
            setScale(kLightPressZoom, false);
            break;
        default:
            break;
    }
    // Set for every kind, including tab and no-zoom, which show no change of scale.
    m_pressed = true;
}

void Button::runClick() {
    if (!m_onClicked) return;
    // The callback may replace itself or free the button's owner.
    ClickCallback callback = m_onClicked;
    callback();
}

bool Button::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !hit(touch->getLocation())) return false;
    // Returning true without press claims the touch but leaves m_pressed false, so the release
    // does nothing. The same holds for a cool-down button that isn't ready.
    if (!m_enabled) return true;
    if (m_buttonType == TYPE_CD && !m_cdReady) return true;
    press();
    return true;
}

void Button::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const bool inside = hit(touch->getLocation());
    // Sliding back in presses again, and the conditions are tested anew. A touch that began on a
    // cooling button therefore becomes a press if the button gets ready meanwhile and the finger
    // moves inside it.
    if (inside && !m_pressed && m_enabled) {
        if (m_buttonType == TYPE_CD && !m_cdReady) return;
        press();
    } else if (!inside && m_pressed) {
        if (m_buttonType != TYPE_NO_ZOOM) setScale(1.0f, false);
        m_pressed = false;
    }
}

void Button::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!m_pressed || !hit(touch->getLocation())) return;
    // The callbacks below may drop the last outside reference to the button, yet its fields are
    // still read after the switch; this holds it until the method returns.
    engine::RefPtr<Button> keepAlive(this);
    m_pressed = false;
    switch (m_buttonType) {
        case TYPE_NO_ZOOM:
            runClick();
            break;
        case TYPE_TAB:
            // A tab selects itself before its callback runs, so the callback finds it already
            // selected. The plain click callback isn't used for tabs.
            setSelect(true);
            if (m_onTabClicked) {
                TabClickCallback callback = m_onTabClicked;
                callback(this);
            }
            break;
        default:
            setScale(1.0f, false);
            if (m_effect) {
                playEf();
            } else {
                runClick();
            }
            break;
    }
    // Runs after the click, so the callback still sees the button as ready. With a click effect
    // the order turns round: playEf returns at once and the flag is cleared before the delayed
    // click.
    if (m_buttonType == TYPE_CD && m_cdReady) {
        m_cdReady = false;
        if (m_glowSprite) m_glowSprite->setVisible(false);
        // Shows the full cover again without starting the countdown; that takes a call to
        // startTimeProgress.
        if (m_cover) m_cover->setPercentage(100);
    }
}

void Button::onTouchCancelled(engine::Touch*, engine::Event*) {
    // A cancelled press must not leave the button zoomed.
    if (m_pressed && m_buttonType != TYPE_NO_ZOOM) setScale(1.0f, false);
    // Clearing the flag ends the press with no click, even if the finger was still inside.
    m_pressed = false;
}
