#include "run/FlyDragonLayer.h"

#include <cstdlib>

#include "Base/Tools.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"

namespace {

// Uniform in [low, high).
float between(float low, float high) { return low + static_cast<float>(lrand48()) / 2147483648.0f * (high - low); }

}  // namespace

FlyDragonLayer::FlyDragonLayer() : PerspectiveLayer(1.0f, 0.0f, false) { scheduleNextGroup(FIRST_GROUP_DELAY); }

FlyDragonLayer::~FlyDragonLayer() { m_node->stopAllActions(); }

void FlyDragonLayer::scheduleNextGroup(float delay) {
    // The wait runs on the strip's node, so it pauses with the strip; the destructor stops it.
    m_node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([this] {
                                                   generateDragons();
                                                   scheduleNextGroup(between(GROUP_DELAY_MIN, GROUP_DELAY_MAX));
                                               })));
}

void FlyDragonLayer::generateDragons() {
    engine::Animation* flap = Tools::animationOfFrames("paoku/BackGround3/dragon%d.png", 1, FRAME_COUNT, 0.06f, true);
    if (flap->getFrameCount() == 0) return;  // no pictures: no dragons
    const int count = 1 + static_cast<int>(lrand48() % 3);
    const float y = between(430.0f, 600.0f);
    for (int i = 0; i < count; ++i) {
        auto* dragon = engine::Sprite::create();
        // The anchor is the dragon's tail: past the bound it is out of sight.
        dragon->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        // In a loose line, the leader in front, a little apart in height.
        dragon->setPosition(-200.0f - 160.0f * static_cast<float>(i), y + 40.0f * static_cast<float>(i % 2));
        dragon->runAction(engine::RepeatForever::create(engine::Animate::create(flap)));
        m_node->addChild(dragon, 1);
        m_dragons.push_back(Dragon{engine::RefPtr<engine::Sprite>(dragon), between(SPEED_MIN, SPEED_MAX)});
    }
}

void FlyDragonLayer::update(float dt) {
    const float rightOut = screenToNode(SCREEN_WIDTH + RIGHT_OUT).x;
    for (Dragon& dragon : m_dragons) dragon.sprite->setPositionX(dragon.sprite->getPositionX() + dragon.speed * dt);
    m_dragons.erase(std::remove_if(m_dragons.begin(), m_dragons.end(),
                                   [rightOut](const Dragon& dragon) {
                                       if (dragon.sprite->getPositionX() <= rightOut) return false;
                                       dragon.sprite->removeFromParentAndCleanup(true);
                                       return true;
                                   }),
                    m_dragons.end());
    PerspectiveLayer::update(dt);
}
