/*
 * Builds a coin's display and sensor body, and removes the coin after its first touch. The kind
 * picks the plus number and the picture: "big" gives 10 and a looping animation, any other kind
 * gives 1 and a still frame. A touch sets the taken flag and hides the sprite, then a node action
 * carries out the removal.
 */
#include "actors/Coin.h"

#include <cstdio>
#include <vector>

#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/CoinData.h"
#include "actors/Collisions.h"
#include "actors/Physicalize.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {

// A looping animation of the frames `format` from..to; frames missing from the cache are skipped.
engine::Action* loopingFrames(const char* format, int from, int to, float delay) {
    // Eight frames at 0.1 seconds make a loop of 0.8 seconds.
    return engine::RepeatForever::create(engine::Animate::create(Tools::animationOfFrames(format, from, to, delay)));
}

}  // namespace

Coin::Coin(const std::string& kind) {
    m_plusNum = kind == "big" ? 10 : 1;
    const CoinData::BuildInfo info = CoinData::getInstance()->retrieveBuildInfo(kind);
    m_contactSize = engine::Size(info.m_contactSize.width * Physicalize::PIXELS_TO_METERS,
                                 info.m_contactSize.height * Physicalize::PIXELS_TO_METERS);

    m_node = engine::Node::create();
    m_node->retain();
    m_node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_node->setPosition(-80.0f, 0.0f);

    if (m_plusNum == 10) {
        m_sprite = Tools::spriteOfFrame("dajinbi_01.png");
        m_sprite->runAction(loopingFrames("dajinbi_0%d.png", 1, 8, 0.1f));
    } else {
        m_sprite = Tools::spriteOfFrame(ZelqData::getInstance()->getIsDoubleGold() ? "coinsmall_1.png" : "coin_1.png");
    }
    m_node->addChild(m_sprite);
}

Coin::~Coin() {
    if (m_extra) m_extra->release();
    if (m_node) {
        // The coin's own callbacks must not outlive it.
        m_node->stopAllActions();
        m_node->removeFromParent();
        m_node->release();
    }
}

b2Body* Coin::physicalize(b2World& world, const engine::Vec2& position) {
    return createSensorBody(world, position, b2_kinematicBody, coinFilterMask);
}

engine::Node* Coin::node() { return m_node; }

void Coin::onCollideWith(Player* player) {
    // Later touches of a taken coin do nothing, so the removal is queued only once.
    if (m_taken) return;
    m_taken = true;
    playDeleteAnimation();
}

void Coin::playDeleteAnimation() {
    if (m_sprite) m_sprite->setVisible(false);
    // The sequence leaves remove() to the node's actions instead of calling it here, because Box2D
    // does not allow a body to be destroyed inside a contact callback.
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(0.0f),
                                               engine::CallFunc::create([this] { remove(); })));
}

void Coin::turnDoubleCoin(engine::Ref* sender) {
    // Coins with a plus number of 10 keep their look. For the others only the picture changes;
    // m_plusNum stays 1.
    if (m_plusNum != 1 || !m_sprite) return;
    // A distance of 10 gives x = 320, and coins at or behind that point are left as they are.
    const float heroX = ZelqData::getInstance()->getPlayerDistance() * 32.0f;
    if (position().x <= heroX) return;
    // Ends a loop from an earlier call, so two animations never set frames on the same sprite.
    m_sprite->stopAllActions();
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("coinsmall_1.png"))
        m_sprite->setSpriteFrame(frame);
    m_sprite->runAction(loopingFrames("coinsmall_%d.png", 1, 8, 0.1f));
}
