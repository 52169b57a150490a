#pragma once
// A sprite drawn with its own program, the filter that turns black into transparency: each texel
// is divided by its largest colour channel, which becomes its alpha (pure black vanishes), then
// tinted by the sprite's colour. On this engine the program is the colour-black render state.
// After a return to the foreground (a new graphics context) the program is set up again.
#include "engine/base/Types.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"

namespace engine {
class Event;
class EventListenerCustom;
class Renderer;
}  // namespace engine

class ShaderSprite : public engine::Sprite {
public:
    static constexpr const char* kProgramName = "SHADER_FILTER_COLORBLACK";
    static constexpr const char* kForegroundEvent = "event_come_to_foreground";

    ~ShaderSprite() override;

    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

    // Gives the sprite the filter program.
    virtual void initShader();
    virtual void buildCustomUniforms() {}
    virtual void setCustomUniforms() {}

    // Sets the program up again whenever the app comes back to the foreground.
    void setBackgroundNotification();
    void listenBackToForeground(engine::Ref* sender) {}

    // The filter's colour rule on one texel, all channels 0..1.
    static engine::Color4F filterColorBlack(const engine::Color4F& texel, const engine::Color4F& vertexColor);

    ShaderSprite() = default;

protected:
    engine::EventListenerCustom* m_foregroundListener = nullptr;
};
