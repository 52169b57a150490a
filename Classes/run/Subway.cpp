#include "run/Subway.h"

namespace {

// Like the runway's ground: a static body at x -100 m whose edge runs 2^31 m to the right.
constexpr float kBodyX = -100.0f;
constexpr float kLength = 2147483648.0f;

}  // namespace

Subway::Subway(b2World& world) : PerspectiveLayer(0.0f, 0.0f, false), m_world(&world) {
    m_generator.setOrderedContents({PICTURE});
    m_generator.enableUnifiedGap(0.0f);
    setElementGenerator(&m_generator);
    setScreenLeftCacheDistance(-200.0f);
    setScreenRightCacheDistance(200.0f);
    // The strip's y lives in its distance, which the parallax move keeps.
    setDistance(0.0f, STRIP_Y);
    m_node->setPosition(0.0f, STRIP_Y);

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(kBodyX, STRIP_Y * PIXELS_TO_METERS);
    m_body = world.CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(kLength, 0.0f));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    fixture.friction = 0.2f;
    m_body->CreateFixture(&fixture);
    setBodyOwner(m_body, this);
}

Subway::~Subway() {
    if (m_body && !m_world->IsLocked() && m_world->GetBodyCount() > 0) {
        setBodyOwner(m_body, nullptr);
        m_world->DestroyBody(m_body);
    }
    m_body = nullptr;
}
