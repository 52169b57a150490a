/*
 * Ties a Box2D debug renderer to a world and runs it once the layer's children are drawn.
 * setWorld() and setDebugDraw() keep the world's draw pointer in line with m_debugDraw, and
 * onDraw() lets the world draw through it between begin() and end().
 */
#include "Gbox/GB2DebugDrawLayer.h"

namespace {

// Shapes, joints, bounding boxes and centres of mass.
constexpr uint32 kDebugFlags = b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_aabbBit | b2Draw::e_centerOfMassBit;

}  // namespace

GB2DebugDrawLayer* GB2DebugDrawLayer::initializedWithWorld(b2World* world) {
    auto* layer = new GB2DebugDrawLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    auto* draw = new GLESDebugDraw(32.0f);
    draw->SetFlags(kDebugFlags);
    layer->m_debugDraw = draw;
    // Comes after m_debugDraw is set, since setWorld() hands that pointer to the world.
    layer->setWorld(world);
    return layer;
}

GB2DebugDrawLayer::~GB2DebugDrawLayer() {
    // The world must not keep a pointer to the deleted renderer. This calls into the world, so it
    // has to be alive still.
    setWorld(nullptr);
    delete m_debugDraw;
}

void GB2DebugDrawLayer::setWorld(b2World* world) {
    if (m_world) m_world->SetDebugDraw(nullptr);
    m_world = world;
    if (m_world) m_world->SetDebugDraw(m_debugDraw);
}

void GB2DebugDrawLayer::setDebugDraw(GLESDebugDraw* draw) {
    if (draw == m_debugDraw) return;
    GLESDebugDraw* old = m_debugDraw;
    m_debugDraw = draw;
    if (m_world) m_world->SetDebugDraw(m_debugDraw);
    // Deleted only once the world points to the new one.
    delete old;
}

void GB2DebugDrawLayer::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) {
    if (!isVisible()) return;
    engine::Layer::visit(renderer, parentTransform);
    onDraw(renderer, parentTransform * getNodeToParentTransform());
}

void GB2DebugDrawLayer::onDraw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    // Drawing inside a step would read bodies mid-change.
    if (!renderer || !m_world || !m_debugDraw || m_world->IsLocked()) return;
    m_debugDraw->begin(renderer, transform);
    m_world->DebugDraw();
    m_debugDraw->end();
}
