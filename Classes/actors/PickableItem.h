#pragma once
// Base of the small things the hero or a skill touches: coins, props, projectiles.
#include <string>

#include <box2d/box2d.h>

#include "engine/base/Types.h"
#include "run/RunwayElementsLayer.h"

// Item state slot kept for the pickables; nothing sets or reads it in a run.
enum CURRENT_ITEM_STATE {
    ITEM_STATE_NONE = 0,
    ITEM_STATE_FREE,
    ITEM_STATE_TAKEN,
};

class PickableItem : public RunwayElementsLayer::Element {
public:
    PickableItem() = default;
    ~PickableItem() override = default;

    std::string className() const override { return "PickableItem"; }
    engine::Vec2 position() const override;
    // Drops the velocity and forwards to physicalize(world, position).
    b2Body* physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) override;
    // The host layer frees a dropped item through this: the item deletes itself.
    void onRemove() override;
    void update(float dt) override = 0;

    virtual engine::Size getContactSize() const { return m_contactSize; }
    virtual void setContactSize(const engine::Size& size) { m_contactSize = size; }
    virtual CURRENT_ITEM_STATE getCurItemState() const { return m_curItemState; }
    virtual void setCurItemState(CURRENT_ITEM_STATE state) { m_curItemState = state; }
    // Places the element with zero velocity, then puts its node at position().
    virtual void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position);
    virtual b2Body* physicalize(b2World& world, const engine::Vec2& position) = 0;

protected:
    // A body of `type` at the pixel position with one sensor box of the contact size, of the
    // default category and meeting what `maskBits` lets through: items are touched, never pushed.
    b2Body* createSensorBody(b2World& world, const engine::Vec2& position, b2BodyType type,
                             uint16_t maskBits = 0xFFFF) const;

    engine::Size m_contactSize;  // coins and props keep it in metres
    CURRENT_ITEM_STATE m_curItemState = ITEM_STATE_NONE;
};
