/*
 * Plays two kinds of lightning, each with its own sprite and animation, which are loaded once,
 * kept for the life of the object and hidden between strikes. Both kinds go through strike, which
 * darkens the world, aims the sprite along the line from a fixed origin to the target and runs the
 * animation; its end hides the sprite and lifts the darkness. The overlay belongs to the hero and
 * is shared by both kinds. addTo has to be called before a strike can be seen.
 */
#include "run/Thunder.h"

#include <cmath>

#include "Base/Tools.h"
#include "actors/Player.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/GameStageLoader.h"
#include "run/RushRunScene.h"

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

Thunder::Thunder() { init(); }

Thunder::~Thunder() {
    for (engine::Sprite* sprite : {m_strike, m_reviveStrike}) {
        if (!sprite) continue;
        // The actions hold callbacks that capture this object, so they are stopped before it goes.
        // Then the parent's reference is dropped, and last the one retained here.
        sprite->stopAllActions();
        sprite->removeFromParentAndCleanup(true);
        sprite->release();
    }
    for (engine::Animation* animation : {m_strikeAnimation, m_reviveAnimation})
        if (animation) animation->release();
}

bool Thunder::init() {
    initSpriteAniamtion();
    initReviveAnimation();
    return true;
}

void Thunder::initSpriteAniamtion() {
    m_strike = Tools::spriteOfFrame("lightning0.png");
    m_strike->retain();
    m_strike->setScale(1.5f);
    m_strike->setVisible(false);
    m_strikeAnimation = Tools::animationOfFrames("lightning%d.png", 0, 5, 0.08f, false);
    m_strikeAnimation->retain();
}

void Thunder::initReviveAnimation() {
    m_reviveStrike = Tools::spriteOfFrame("revivelightning0.png");
    m_reviveStrike->retain();
    m_reviveStrike->setScale(2.0f);
    m_reviveStrike->setVisible(false);
    m_reviveAnimation = Tools::animationOfFrames("revivelightning%d.png", 0, 7, 0.1f, false);
    m_reviveAnimation->retain();
}

void Thunder::addTo(engine::Node* parent) {
    if (!parent) return;
    parent->addChild(m_strike);
    parent->addChild(m_reviveStrike);
}

void Thunder::overlay(bool show, float fade) {
    // The hero is looked up on every call through scene and loader, so without a run or a hero the
    // strike simply plays with no darkening.
    Player* hero = m_scene && m_scene->m_stageLoader ? m_scene->m_stageLoader->m_player : nullptr;
    if (!hero) return;
    if (show) {
        hero->showLayerColor();
        hero->runLayerColorAction(fade);
    } else {
        hero->hideLayerColor();
    }
}

void Thunder::strike(engine::Sprite* sprite, engine::Animation* animation, const engine::Vec2& origin, float q,
                     float r, float fade, bool revive, const engine::Vec2& target) {
    // Ends what is left of an earlier strike on this sprite, its closing callback and a flash
    // still pending included.
    sprite->stopAllActions();
    sprite->setVisible(true);
    overlay(true, fade);
    auto done = engine::CallFunc::create([this, revive]() { revive ? hideReviveThunder() : hide(); });
    if (animation->getFrameCount() > 0) {
        sprite->runAction(engine::Sequence::create(engine::Animate::create(animation), done));
    } else {
        sprite->runAction(done);
    }
    engine::Vec2 n(target.x - origin.x, target.y - origin.y);
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    // A target exactly on the origin has no direction; the check avoids a division by zero.
    if (length > 0.0f) n = engine::Vec2(n.x / length, n.y / length);
    const float t = std::atan2(n.y, -n.x);
    // With q at a quarter turn this comes to target - n * r, a point r back from the target
    // towards the origin. For a target straight below the origin, n is (0, -1) and t is -90
    // degrees: the sprite's centre lies r above the target and the rotation comes to 0.
    sprite->setPosition(engine::Vec2(target.x + std::sin(t + q) * r, target.y + std::cos(t + q) * r));
    sprite->runAction(engine::RotateTo::create(0.1f, t * 180.0f / kPi + 90.0f));
}

void Thunder::show(const engine::Vec2& target) {
    strike(m_strike, m_strikeAnimation, engine::Vec2(620.0f, 779.0f), 1.570758f, 390.0f, 0.3f, false, target);
    Tools::getInstance()->playEffect("sound/40.ogg", false, 0.8f, false);
    // Has to come after strike, which stops all actions of the sprite and would cancel this delay.
    m_strike->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f), engine::CallFunc::create([this, target]() {
                                                     addMonsterThunder(target);
                                                 })));
}

void Thunder::showReviveThunder(const engine::Vec2& target) {
    strike(m_reviveStrike, m_reviveAnimation, engine::Vec2(320.0f, 779.0f), kPi / 2.0f, 350.0f, 0.8f, true, target);
}

void Thunder::hide() {
    m_strike->setVisible(false);
    overlay(false, 0.0f);
}

void Thunder::hideReviveThunder() {
    m_reviveStrike->setVisible(false);
    overlay(false, 0.0f);
}

// The flash is a new sprite owned by its parent alone and removes itself after its animation, or
// at once when there are no frames.
void Thunder::addMonsterThunder(const engine::Vec2& target) {
    engine::Node* parent = m_strike->getParent();
    if (!parent) return;
    engine::Sprite* flash = Tools::spriteOfFrame("shandian0.png");
    flash->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    flash->setPosition(target);
    parent->addChild(flash);
    engine::Animation* animation = Tools::animationOfFrames("shandian%d.png", 0, 5, 0.05f, true);
    if (animation->getFrameCount() > 0) {
        flash->runAction(engine::Sequence::create(engine::Animate::create(animation), engine::RemoveSelf::create()));
    } else {
        flash->runAction(engine::RemoveSelf::create());
    }
}
