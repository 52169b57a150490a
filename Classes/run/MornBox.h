#pragma once
// One box of a tile block: a few tiles laid out together. The box makes its sprites the first
// time it is laid out and keeps them for its whole life, so a strip that cycles through its
// blocks re-adds the same sprites at a new offset instead of making new ones.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/MornItemInfo.h"

class MornBox {
public:
    MornBox() = default;
    // Takes its sprites off the node they are on.
    ~MornBox();
    MornBox(const MornBox&) = delete;
    MornBox& operator=(const MornBox&) = delete;

    // Lays the box out on `parent` at `offsetX` (the summed width of the blocks passed); a null
    // parent does nothing. Sprites already on a node stay there and only move.
    void add(engine::Node* parent, float offsetX);
    // Takes every sprite off its node without cleanup; the box keeps them.
    void remove();
    float offset() const { return m_offset; }
    engine::Vec2 getBaseTilePos() const { return engine::Vec2(m_baseRect.origin.x, m_baseRect.origin.y); }
    engine::Size getBaseTileWH() const { return m_baseRect.size; }
    void setBaseTilePos(float x, float y, float w, float h) { m_baseRect = engine::Rect(x, y, w, h); }
    void setZorder(int z) { m_zOrder = z; }
    int getZorder() const { return m_zOrder; }
    void setItemData(const MornItemInfo& item) { m_items.push_back(item); }

    const std::vector<MornItemInfo>& items() const { return m_items; }
    // The sprites made so far; tiles whose frame is missing have none.
    size_t spriteCount() const { return m_sprites.size(); }
    engine::Sprite* spriteAt(size_t i) const { return i < m_sprites.size() ? m_sprites[i].sprite.get() : nullptr; }

private:
    struct Tile {
        engine::RefPtr<engine::Sprite> sprite;
        size_t item;  // index into m_items
    };
    void makeSprites();

    std::vector<MornItemInfo> m_items;
    std::vector<Tile> m_sprites;
    // The node the sprites were first added to; only remembered, never dereferenced.
    engine::Node* m_parent = nullptr;
    engine::Rect m_baseRect;
    int m_zOrder = 0;
    bool m_made = false;
    float m_offset = 0.0f;
};
