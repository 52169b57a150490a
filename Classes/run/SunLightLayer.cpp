/*
 * Fills a strip with groups of three pictures until the last group ends at or beyond the right
 * margin. The constructor lays the first groups, and later calls of addNewTextures go on from
 * m_nextX, the right end of the last complete group. Each group starts after a random gap from
 * m_generator, so the gap range has to be set before the first fill.
 */
#include "run/SunLightLayer.h"

#include <algorithm>

#include "Base/Tools.h"
#include "engine/widgets/ParticleSystem.h"

namespace {

constexpr float kRayOffsets[SunLightLayer::RAYS_PER_GROUP] = {0.0f, 170.0f, 360.0f};

}  // namespace

SunLightLayer::SunLightLayer(const std::vector<std::string>& pictures, float offsetRate, float topY, float startX)
    : PerspectiveLayer(offsetRate, startX, true), m_generator(pictures), m_topY(topY), m_nextX(startX) {
    m_generator.setGapRange(GAP_MIN * SCREEN_WIDTH, GAP_MAX * SCREEN_WIDTH);
    addNewTextures();
}

// Gives 0 for a ray outside 0 to 2 instead of reading past the table.
float SunLightLayer::rayOffset(int ray) { return ray >= 0 && ray < RAYS_PER_GROUP ? kRayOffsets[ray] : 0.0f; }

void SunLightLayer::addNewTextures() {
    const float right = screenToNode(SCREEN_WIDTH + m_rightMargin).x;
    while (m_nextX < right) {
        const float start = m_nextX + m_generator.nextGap();
        float end = start;
        engine::Sprite* first = nullptr;
        for (int ray = 0; ray < RAYS_PER_GROUP; ++ray) {
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(m_generator.nextElement());
            // A missing picture ends the fill for this update; the next one tries again.
            if (!sprite) return;
            sprite->setBlendFunc(engine::BlendFunc::SCREEN);
            sprite->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            sprite->setPosition(start + kRayOffsets[ray], m_topY);
            m_node->addChild(sprite, -1);
            keepSprite(sprite);
            end = std::max(end, sprite->getPositionX() + sprite->getContentSize().width);
            if (!first) first = sprite;
        }
        // The glitter rides on the group's first ray, so it goes when that ray is dropped.
        if (engine::ParticleSystem* glitter = engine::ParticleSystem::create(PARTICLE_FILE)) {
            // Measured in the first ray's own space: with start 1000 and end 1560 the glitter sits
            // at x 280, which is 1280 on the strip, the middle of the group.
            glitter->setPosition((end - start) / 2.0f, first->getContentSize().height / 2.0f);
            first->addChild(glitter);
        }
        m_nextX = end;
    }
}
