/*
 * Builds and drives the dust and shadow sprites of one actor. The constructor retains the sprites
 * and a set of template actions, setActionContent swaps the running templates to suit a speed,
 * playAction starts copies of them, and updateDust and updateShadows move the sprites after the
 * actor. Because copies are what runs, a change of speed shows at the next playAction with
 * RUN_DUST.
 */
#include "actors/DustEffects.h"

#include <algorithm>
#include <cstdio>

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/Korvel.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {

// Tries the loaded sprite frames first, then an image file of the same name.
engine::Sprite* frameSprite(const std::string& name) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name)) return sprite;
    return engine::Sprite::create(name);
}

// Show, animate, hide, forever.
engine::Action* loopingPuff(const char* format, int from, int to) {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::Show::create(), engine::Animate::create(Tools::animationOfFrames(format, from, to, 1.0f / 12.0f)),
        engine::Hide::create()));
}

template <typename T>
void keep(T*& slot, T* value) {
    // Retains before releasing, so keeping the object already in the slot cannot destroy it. A
    // null value empties the slot.
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// Runs a copy, so the kept action can be started again later.
void runCopy(engine::Sprite* sprite, engine::Action* action) {
    if (sprite && action) sprite->runAction(action->clone());
}

}  // namespace

DustEffects::DustEffects(Korvel* actor) : m_actor(actor) {
    // The cast gives both arguments of keep the same pointer type, which its single template
    // parameter needs.
    keep(m_landingAction, static_cast<engine::Action*>(engine::Sequence::create(
                              engine::Show::create(),
                              engine::Animate::create(
                                  Tools::animationOfFrames("luodi_huichen_%d.png", 1, 14, 0.03888889f)),
                              engine::Hide::create())));
    keep(m_runAction, loopingPuff("manpao_huichen_%d.png", 1, 12));
    keep(m_fadeIn, static_cast<engine::Action*>(engine::FadeIn::create(0.6f)));

    keep(m_landingSprite, frameSprite("luodi_huichen_1.png"));
    m_landingSprite->setVisible(false);
    keep(m_runDustSprite, frameSprite("manpao_huichen_1.png"));
    m_runDustSprite->setPosition(0.0f, 0.0f);
    m_runDustSprite->setVisible(false);
    keep(m_frontSprite, frameSprite("kuaipao_qian_1.png"));
    m_frontSprite->setAnchorPoint(engine::Vec2(0.7f, 0.8f));
    m_frontSprite->setVisible(false);
    keep(m_shadowSprite, frameSprite("yingzi.png"));
    m_shadowSprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (ZelqData::getInstance()->getCurrentStage() == 2) m_shadowOffsetY = -22.0f;  // the forest floor is lower
}

DustEffects::~DustEffects() {
    for (engine::Sprite* sprite : {m_landingSprite, m_runDustSprite, m_frontSprite, m_shadowSprite}) {
        if (!sprite) continue;
        // A sprite can outlive this object if a parent node still holds it, so its actions are
        // stopped before the reference is dropped.
        sprite->stopAllActions();
        sprite->release();
    }
    for (engine::Action* action : {m_landingAction, m_runAction, m_frontAction, m_fadeIn}) {
        if (action) action->release();
    }
}

void DustEffects::setActionContent(float speed) {
    // Limits belong to the faster tier: 2.0 gives the first set, 2.25 the second and 2.5 the
    // third, which also brings in the front sprite.
    if (speed < 2.25f) {
        keep(m_runAction, loopingPuff("manpao_huichen_%d.png", 1, 12));
    } else if (speed < 2.5f) {
        keep(m_runAction, loopingPuff("pao_huichen_%d.png", 1, 8));
    } else {
        keep(m_runAction, loopingPuff("kuaipao_huichen_%d.png", 1, 6));
        keep(m_frontAction, loopingPuff("kuaipao_qian_%d.png", 1, 6));
        m_frontEnabled = true;
    }
}

void DustEffects::playAction(int type) {
    if (type == RUN_DUST) {
        // Stopping first keeps repeated calls from stacking loops. The fade changes opacity and
        // the loop changes visibility and frame, so both can run together from opacity 0.
        m_runDustSprite->stopAllActions();
        m_runDustSprite->setVisible(true);
        m_runDustSprite->setOpacity(0);
        runCopy(m_runDustSprite, m_fadeIn);
        runCopy(m_runDustSprite, m_runAction);
        if (m_frontEnabled) {
            m_frontSprite->stopAllActions();
            m_frontSprite->setVisible(true);
            runCopy(m_frontSprite, m_frontAction);
        }
    } else if (type == LANDING_DUST) {
        const bool still = !m_actor || m_actor->getCurrentVel() <= 0.0f;
        // An anchor of 1.3 instead of 1.0 draws the puff lower by 0.3 of its height when the actor
        // is not moving forward.
        m_landingSprite->setAnchorPoint(still ? engine::Vec2(0.3f, 1.3f) : engine::Vec2(0.3f, 1.0f));
        m_landingSprite->stopAllActions();
        m_landingSprite->setVisible(true);
        const engine::Vec2 p = m_actor ? m_actor->position() : engine::Vec2::ZERO;
        // Set once per landing; updateDust does not move this sprite, so the puff stays where the
        // actor came down.
        m_landingSprite->setPosition(p.x, p.y / 2.0f + 50.0f);
        runCopy(m_landingSprite, m_landingAction);
    }
}

void DustEffects::stopAllAction() {
    // The shadow is left out and stays visible.
    for (engine::Sprite* sprite : {m_runDustSprite, m_landingSprite, m_frontSprite}) {
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
}

void DustEffects::updateDust() {
    if (!m_actor) return;
    const engine::Vec2 p = m_actor->position();
    // Dust follows half the actor's height: at y 300 it sits at 200 plus the offset.
    const float y = p.y / 2.0f + 50.0f + m_dustOffsetY;
    m_runDustSprite->setPosition(p.x, y);
    if (m_frontEnabled) m_frontSprite->setPosition(p.x - 30.0f, y);
}

void DustEffects::updateShadows() {
    if (!m_actor) return;
    const engine::Vec2 p = m_actor->position();
    m_shadowSprite->setPosition(p.x + 10.0f + m_shadowOffsetX, 100.0f + m_shadowOffsetY);
    // The shadow keeps its height and shrinks as the actor rises: y 125.5 gives 1.0, y 342.75
    // gives 0.5, and above about 386 it stays at 0.4. The base scale caps it, but 0.4 wins over a
    // smaller base.
    const float scale = std::max(0.4f, std::min(m_shadowBaseScale, (560.0f - p.y) / 434.5f));
    m_shadowSprite->setScale(scale);
}
