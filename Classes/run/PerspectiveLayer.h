#pragma once
// One horizontal strip of a run's backdrop. Its node follows the camera travel scaled by the
// offset rate (1 keeps it fixed on the screen, 0 moves it with the runway); each update it drops
// the sprites that fell behind the left margin and fills itself up to a margin beyond the right
// screen edge, so the strip is endless while only about two screens of sprites exist.
//
// Screen x is turned into the node's space through the whole parent chain, the run camera's
// additional transform included, once per update.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/Viewable.h"

class PerspectiveLayer : public Viewable {
public:
    // Where picture names and the gaps between pictures come from.
    class ElementGenerator {
    public:
        virtual ~ElementGenerator() = default;
        virtual std::string nextElement() = 0;
        virtual float nextGap() = 0;
    };

    static constexpr float SCREEN_WIDTH = 1280.0f;

    PerspectiveLayer(float offsetRate, float startX, bool screenBlend);
    ~PerspectiveLayer() override;

    engine::Node* node() override { return m_node.get(); }
    // Applies the visible flag, then moves and refills the strip.
    virtual void update(float dt);
    // Drops the sprites that end left of the left margin.
    virtual void clearUnusedTextures();
    // Fills the strip up to the right margin beyond the right screen edge.
    virtual void addNewTextures();

    void setHorizontalDistance(float distance);
    void setVerticalDistance(float distance);
    void setDistance(float x, float y);
    const engine::Vec2& getDistance() const { return m_distance; }

    // Frozen strips neither move nor refill.
    void stop() { m_moving = false; }
    void restore() { m_moving = true; }
    // In standby the node follows the full distance instead of its share of it.
    void standby() { m_normal = false; }
    void goNormal() { m_normal = true; }
    void setVisable(bool visible) { m_visible = visible; }
    bool isVisable() const { return m_visible; }

    // Not owned.
    void setElementGenerator(ElementGenerator* generator) { m_elementGenerator = generator; }
    void setScreenLeftCacheDistance(float distance) { m_leftMargin = distance; }
    void setScreenRightCacheDistance(float distance) { m_rightMargin = distance; }
    void setOffsetRate(float rate) { m_offsetRate = rate; }
    float getOffsetRate() const { return m_offsetRate; }
    void setDropBeyondRight(bool drop) { m_dropBeyondRight = drop; }

    // Drops the sprites whose right end lies right of screen x `x`.
    void removeElementsOutofRange(float x);

    // The sprites shown, left to right.
    const std::vector<engine::RefPtr<engine::Sprite>>& sprites() const { return m_sprites; }

protected:
    void move();
    // Lists a sprite just put on the strip. Strip sprites stay where they were put, so the
    // update checks the lowest and highest right ends kept instead of every sprite.
    void keepSprite(engine::Sprite* sprite);
    // Works the two ends out again after sprites were dropped.
    void keptEndsChanged();
    // The point of screen x `x` in the strip node's space; during an update through the
    // transform move() took once. Inline: the callers read only x.
    engine::Vec2 screenToNode(float x) const {
        const engine::Vec2 screen(x, 0.0f);
        return m_inUpdate ? m_updateToNode.apply(screen) : m_node->convertToNodeSpace(screen);
    }
    // Takes the nodes `gone` picks off their parents (with cleanup) and out of `nodes`, in place:
    // most updates drop nothing, and none should pay for a copy of the list or a call per node.
    template <typename T, typename Gone>
    static void dropNodes(std::vector<engine::RefPtr<T>>& nodes, Gone gone) {
        auto kept = nodes.begin();
        for (auto it = nodes.begin(); it != nodes.end(); ++it) {
            if (gone(it->get())) {
                (*it)->removeFromParentAndCleanup(true);
            } else {
                if (kept != it) *kept = std::move(*it);
                ++kept;
            }
        }
        nodes.erase(kept, nodes.end());
    }

    engine::RefPtr<engine::Node> m_node;
    bool m_dropBeyondRight = false;
    float m_offsetRate;
    ElementGenerator* m_elementGenerator = nullptr;
    bool m_moving = true;
    bool m_normal = true;
    bool m_visible = false;
    float m_leftMargin = -480.0f;
    float m_rightMargin = 480.0f;
    float m_startX;
    bool m_screenBlend;
    std::vector<engine::RefPtr<engine::Sprite>> m_sprites;
    float m_lowestEnd = 0.0f;   // of m_sprites, when there are any
    float m_highestEnd = 0.0f;
    engine::Vec2 m_distance;
    engine::AffineTransform m_updateToNode;
    bool m_inUpdate = false;
};
