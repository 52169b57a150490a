/*
 * Each draw sets a subclass's uniforms before the engine sprite draws, and the foreground listener
 * repeats initShader, so render state and uniforms are set up in the same order as at first.
 * filterColorBlack expresses the colour rule in plain arithmetic and touches no sprite state.
 */
#include "Base/ShaderSprite.h"

#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

ShaderSprite::~ShaderSprite() = default;

void ShaderSprite::initShader() {
    setRenderState(engine::RenderState::ColorBlack);
    buildCustomUniforms();
}

void ShaderSprite::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    setCustomUniforms();
    engine::Sprite::draw(renderer, transform);
}

void ShaderSprite::setBackgroundNotification() {
    // A non-null pointer means the listener is already registered; a second one would set the
    // program up twice per event.
    if (m_foregroundListener) return;
    m_foregroundListener = engine::EventListenerCustom::create(kForegroundEvent, [this](engine::Event*) {
        setRenderState(engine::RenderState::Normal);
        initShader();
    });
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_foregroundListener, this);
}

engine::Color4F ShaderSprite::filterColorBlack(const engine::Color4F& texel, const engine::Color4F& vertexColor) {
    const float m = std::max(texel.r, std::max(texel.g, texel.b));
    engine::Color4F out = texel;
    // The test keeps pure black from dividing by zero. A texel of (0.5, 0.25, 0) has m = 0.5 and
    // gives (1, 0.5, 0) with alpha 0.5; the texel's own alpha is not used.
    if (m != 0.0f) {
        out.r = texel.r / m;
        out.g = texel.g / m;
        out.b = texel.b / m;
        out.a = m;
    } else {
        out.a = 0.0f;
    }
    return engine::Color4F(out.r * vertexColor.r, out.g * vertexColor.g, out.b * vertexColor.b,
                           out.a * vertexColor.a);
}
