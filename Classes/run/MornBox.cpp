#include "run/MornBox.h"

#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

MornBox::~MornBox() { remove(); }

void MornBox::makeSprites() {
    for (size_t i = 0; i < m_items.size(); ++i) {
        MornItemInfo& item = m_items[i];
        // A tile whose frame is missing is skipped; the rest of the box still shows.
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(item.m_name);
        if (!sprite) continue;
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        sprite->setLocalZOrder(static_cast<int>(i) + m_zOrder);

        const engine::Size own = sprite->getContentSize();
        if (item.m_width == 1.0f && item.m_height == 1) {
            item.m_anchorPoint = engine::Vec2(item.m_x + own.width / 2, item.m_y - own.height / 2);
        } else {
            const float h = static_cast<float>(item.m_height);
            item.m_anchorPoint = engine::Vec2(item.m_x + item.m_width / 2, item.m_y - h / 2);
            // A zero-size picture cannot be fitted; it keeps scale 1 rather than dividing by zero.
            if (own.width > 0 && own.height > 0) sprite->setScale(item.m_width / own.width, h / own.height);
        }
        if (item.m_scaleX != 1.0f) sprite->setScaleX(item.m_scaleX);
        // The editor marks "not rotated" with exactly 1; anything else (0 included) turns the
        // tile about its top-left corner.
        if (item.m_rotation != 1.0f) {
            sprite->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            item.m_anchorPoint = engine::Vec2(item.m_x, item.m_y);
            sprite->setRotation(item.m_rotation);
        }
        m_sprites.push_back(Tile{engine::RefPtr<engine::Sprite>(sprite), i});
    }
}

void MornBox::add(engine::Node* parent, float offsetX) {
    if (!parent) return;
    if (!m_made) {
        m_made = true;
        m_parent = parent;
        makeSprites();
    }
    m_offset = offsetX;
    for (const Tile& tile : m_sprites) {
        const MornItemInfo& item = m_items[tile.item];
        tile.sprite->setPosition(offsetX + item.m_anchorPoint.x, item.m_anchorPoint.y);
        if (!tile.sprite->getParent()) parent->addChild(tile.sprite.get(), tile.sprite->getLocalZOrder());
    }
}

void MornBox::remove() {
    for (const Tile& tile : m_sprites) tile.sprite->removeFromParentAndCleanup(false);
}
