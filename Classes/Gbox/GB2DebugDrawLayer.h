#pragma once
// Draws the physics world over the run (shapes, joints, bounding boxes, centres of mass) when the
// developer's debug-draw flag is on. The world is not owned; the debug renderer is.
#include <box2d/box2d.h>

#include "Gbox/GLESDebugDraw.h"
#include "engine/nodes/Layer.h"

class GB2DebugDrawLayer : public engine::Layer {
public:
    // Autoreleased; installs a 32 px/m debug renderer with flags 23 on the world (null: a layer
    // that draws nothing).
    static GB2DebugDrawLayer* initializedWithWorld(b2World* world);
    ~GB2DebugDrawLayer() override;

    virtual b2World* getWorld() const { return m_world; }
    // Moves the debug renderer from the old world to the new one.
    virtual void setWorld(b2World* world);
    virtual GLESDebugDraw* getDebugDraw() const { return m_debugDraw; }
    // Takes ownership; the old renderer is deleted.
    virtual void setDebugDraw(GLESDebugDraw* draw);

    // Children first, then the world's debug data on top.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) override;

    GB2DebugDrawLayer() = default;

private:
    void onDraw(engine::Renderer* renderer, const engine::AffineTransform& transform);

    b2World* m_world = nullptr;
    GLESDebugDraw* m_debugDraw = nullptr;
};
