#pragma once
// The game's clickable picture: a sprite with its own touch listener (swallowing what it claims).
//   kind 0 plain: zooms while pressed, clicks on a release inside;
//   kind 1 cool-down: a cover runs down over m_cdTime seconds, a "ready" animation plays and only
//          then a click is taken (the owner restarts the cool-down with startTimeProgress);
//   kind 2 tab: normal and selected background and caption frames, driven by a tab group;
//   kind 3 light press (1.05 zoom) and kind 4 no zoom, through setButtonType.
// A hit on a disabled button is still claimed, so the touch never reaches what lies below.
#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/Sprite.h"

namespace engine {
class Action;
class Animation;
class Event;
class EventListenerTouchOneByOne;
class ProgressTimer;
class SpriteFrame;
class Touch;
}  // namespace engine

class Button : public engine::Sprite {
public:
    enum ButtonType {
        TYPE_NORMAL = 0,
        TYPE_CD = 1,
        TYPE_TAB = 2,
        TYPE_LIGHT = 3,
        TYPE_NO_ZOOM = 4,
    };

    using ClickCallback = std::function<void()>;
    using TabClickCallback = std::function<void(engine::Ref*)>;

    // Kind 0 from a sprite frame; a missing frame gives an empty button of zero size.
    static Button* create(const std::string& frameName);
    // Kind 0 from an image file; a missing file gives an empty button of zero size.
    static Button* createWithFile(const std::string& fileName);
    // Kind 2 from four sprite-frame names.
    static Button* create(const std::string& normalBg, const std::string& selectedBg,
                          const std::string& normalCaption, const std::string& selectedCaption);
    // Kind 1: the button frame, the cover laid over it, the marker riding the cover's edge and the
    // cool-down time. A new one is not ready: it takes no click until a cool-down has run out.
    static Button* create(const std::string& buttonFrame, const std::string& coverFrame,
                          const std::string& markerFrame, float seconds);

    ~Button() override;

    bool initWithFrameName(const std::string& frameName);
    bool initWithFileName(const std::string& fileName);
    bool initTab(const std::string& normalBg, const std::string& selectedBg, const std::string& normalCaption,
                 const std::string& selectedCaption);
    bool initCoolDown(const std::string& buttonFrame, const std::string& coverFrame, const std::string& markerFrame,
                      float seconds);

    void setOnClicked(ClickCallback callback) { m_onClicked = std::move(callback); }
    void setOnTabClicked(TabClickCallback callback) { m_onTabClicked = std::move(callback); }

    // No visual change.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isPressed() const { return m_pressed; }
    bool isCDReady() const { return m_cdReady; }
    bool isSelected() const { return m_selected; }
    int getButtonType() const { return m_buttonType; }
    void setButtonType(int type) { m_buttonType = type; }

    // isBase: the scale the press zoom is relative to; otherwise value - 1 + that base, so 1.2
    // is 20 % bigger than the base.
    using engine::Sprite::setScale;
    void setScale(float value, bool isBase);
    float getBaseScale() const { return m_baseScale; }

    // A picture at the button's centre (plus offset), replacing the previous one; unless
    // `keepScale` is set it is counter-scaled to 2 - the button's scale.
    void setSurfacePng(const std::string& frameName, bool keepScale);
    void setSurfacePng(const std::string& frameName, const engine::Vec2& offset, bool keepScale);
    void setSurfacePng(const std::string& frameName);
    // An existing node at the centre; it does not replace the surface picture.
    void setSurfacePng(engine::Node* node, bool keepScale);
    engine::Sprite* getSurfacePng() const { return m_surface; }
    // An "Arial" caption in `color`, centred, at z 10; the second colour is not used.
    engine::Node* setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color);
    // The centred "Arial" caption both picture buttons put on their face, at z 10.
    static engine::Node* addCaption(engine::Node* owner, const std::string& text, float fontSize,
                                    const engine::Color3B& color);
    engine::Node* setSurfaceTxt(const std::string& text, float fontSize, const engine::Color3B& color,
                                const engine::Color3B& color2);

    // Tab state: selected shows the selected frames and sits 3 px lower.
    void setSelect(bool selected);

    // Cool-down.
    void setCDTime(float seconds);
    float getCDTime() const { return m_cdTime; }
    // Fills the cover and runs it down again.
    void startTimeProgress();
    // Leaves the ready state: no click until the next cool-down has run out.
    void cleanButtonAction();
    engine::ProgressTimer* getCover() const { return m_cover; }
    engine::Sprite* getMarker() const { return m_marker; }
    engine::Sprite* getReadySprite() const { return m_readySprite; }
    engine::Sprite* getGlowSprite() const { return m_glowSprite; }

    // Also pause (resume) the cover.
    void pause() override;
    void resume() override;

    // Click effect: frames named by `format` with 0..4 played once before the click.
    void setactionName(const std::string& format);
    void playEf();

    // The point (screen coordinates) lies in the content rectangle, borders included.
    bool hit(const engine::Vec2& point) const;

    void update(float dt) override;

    Button() = default;

protected:
    bool setupTouch();
    void press();
    void runClick();
    void coverDone();
    void shine();
    void buildCoverAction();

public:
    // Public so the engine's forwarding touch listener can reach them.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:
    int m_buttonType = TYPE_NORMAL;
    bool m_pressed = false;
    bool m_enabled = true;
    bool m_cdReady = false;
    float m_baseScale = 1.0f;
    ClickCallback m_onClicked;
    TabClickCallback m_onTabClicked;
    std::string m_pictureName;
    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;

    // Cool-down parts, all retained.
    engine::ProgressTimer* m_cover = nullptr;
    engine::Sprite* m_marker = nullptr;
    engine::Sprite* m_readySprite = nullptr;
    engine::Sprite* m_glowSprite = nullptr;
    engine::Action* m_coverAction = nullptr;
    engine::Action* m_readyAction = nullptr;
    engine::Action* m_glowAction = nullptr;
    float m_cdTime = 0.0f;
    bool m_markerStart = true;
    bool m_markerEnd = true;

    // Tab parts; the four frames are retained.
    engine::Sprite* m_caption = nullptr;
    engine::SpriteFrame* m_normalBgFrame = nullptr;
    engine::SpriteFrame* m_selectedBgFrame = nullptr;
    engine::SpriteFrame* m_normalCaptionFrame = nullptr;
    engine::SpriteFrame* m_selectedCaptionFrame = nullptr;
    bool m_selected = false;

    engine::Sprite* m_surface = nullptr;  // a child

    // Click effect, retained.
    engine::Sprite* m_effectSprite = nullptr;
    engine::Animation* m_effectAnimation = nullptr;
    bool m_effect = false;
};
