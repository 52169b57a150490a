// The physics debug layer: installed on a world with 32 px a metre and flags 23, it draws the
// world's shapes, joints, boxes and centres as untextured triangles in pixels through whatever
// renderer draws the frame, on top of its children; it leaves the world clean when it goes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "Gbox/GB2DebugDrawLayer.h"
#include "Gbox/GLESDebugDraw.h"
#include "engine/nodes/Layer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

class RecordingRenderer : public NullRenderer {
public:
    void drawSolidRect(const AffineTransform& t, const Rect& r, const Color4B& c) override {
        NullRenderer::drawSolidRect(t, r, c);
        order.push_back('r');
    }
    void drawTriangles(const TriangleBatch& batch) override {
        Renderer::drawTriangles(batch);
        batches.push_back(batch);
        order.push_back('t');
    }
    std::vector<TriangleBatch> batches;
    std::string order;
};

class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<engine::testing::Harness>();
        m_world = std::make_unique<b2World>(b2Vec2(0, -10));
    }
    void TearDown() override {
        m_world.reset();
        m_harness.reset();
    }
    b2Body* box(float x, float y, float half) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        b2Body* body = m_world->CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(half, half);
        body->CreateFixture(&shape, 1.0f);
        return body;
    }
    std::unique_ptr<engine::testing::Harness> m_harness;
    std::unique_ptr<b2World> m_world;
};

TEST_F(DebugDrawTest, DrawsEveryShapeKindInPixelsOverTheChildren) {
    b2Body* a = box(2, 3, 1);  // 64..128 x 64..128 px
    b2BodyDef def;
    def.position.Set(10, 10);
    b2Body* ground = m_world->CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-1, 0), b2Vec2(1, 0));
    ground->CreateFixture(&edge, 0.0f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    ground->CreateFixture(&circle, 0.0f);
    b2RevoluteJointDef joint;
    joint.Initialize(a, ground, b2Vec2(5, 5));
    m_world->CreateJoint(&joint);

    RefPtr<GB2DebugDrawLayer> layer = GB2DebugDrawLayer::initializedWithWorld(m_world.get());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getWorld(), m_world.get());
    ASSERT_NE(layer->getDebugDraw(), nullptr);
    EXPECT_EQ(layer->getDebugDraw()->GetFlags(), 23u);
    EXPECT_FLOAT_EQ(layer->getDebugDraw()->getRatio(), 32.0f);
    layer->addChild(ColorLayer::create(Color4B(255, 0, 0, 255), 10, 10));

    RecordingRenderer renderer;
    const AffineTransform shift = AffineTransform::translation(-50, 0);
    layer->visit(&renderer, shift);
    ASSERT_FALSE(renderer.batches.empty());
    EXPECT_EQ(renderer.order.front(), 'r');  // the child first, the world on top
    EXPECT_EQ(renderer.order.find('r', 1), std::string::npos);

    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const TriangleBatch& b : renderer.batches) {
        EXPECT_EQ(b.texture, nullptr);
        EXPECT_EQ(b.vertices.size() % 3, 0u);
        EXPECT_FALSE(b.vertices.empty());
        EXPECT_FLOAT_EQ(b.transform.tx, -50.0f);  // the frame's transform, not baked in
        for (const TexturedVertex& v : b.vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
    }
    // The fat bounding boxes (shapes grown by 0.1 m) bound the drawing: the box's lower left
    // corner at (0.9, 1.9) m, the edge's right end at 11.1 m, the circle's top at 10.6 m.
    EXPECT_NEAR(minX, 0.9f * 32, 1.5f);
    EXPECT_NEAR(minY, 1.9f * 32, 1.5f);
    EXPECT_NEAR(maxX, 11.1f * 32, 1.5f);
    EXPECT_NEAR(maxY, 10.6f * 32, 1.5f);

    // Without the flags nothing is drawn.
    renderer.batches.clear();
    layer->getDebugDraw()->SetFlags(0);
    layer->visit(&renderer, AffineTransform());
    EXPECT_TRUE(renderer.batches.empty());
}

TEST_F(DebugDrawTest, ShapesDrawnOutsideAFrameOrDegenerateDrawNothingAndNeverCrash) {
    GLESDebugDraw draw;
    const b2Vec2 points[3] = {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)};
    // No renderer yet: every call is a no-op.
    draw.DrawSolidPolygon(points, 3, b2Color(1, 1, 1));
    RecordingRenderer renderer;
    draw.begin(&renderer, AffineTransform());
    draw.DrawPolygon(nullptr, 3, b2Color(1, 1, 1));
    draw.DrawPolygon(points, 0, b2Color(1, 1, 1));
    draw.DrawAABB(nullptr, b2Color(1, 1, 1));
    EXPECT_TRUE(renderer.batches.empty());
    // A zero-length segment still shows as a dot; a solid triangle gives its fill and outline.
    draw.DrawSegment(b2Vec2(1, 1), b2Vec2(1, 1), b2Color(0, 1, 0));
    draw.DrawSolidPolygon(points, 3, b2Color(1, 0, 0));
    draw.DrawPoint(b2Vec2(0, 0), 4.0f, b2Color(0, 0, 1));
    draw.DrawTransform(b2Transform(b2Vec2(0, 0), b2Rot(0)));
    draw.end();
    ASSERT_EQ(renderer.batches.size(), 6u);
    EXPECT_EQ(renderer.batches[0].vertices.size(), 6u);
    EXPECT_EQ(renderer.batches[1].vertices.size(), 3u);   // the fill
    EXPECT_EQ(renderer.batches[1].color.a, 128);          // half see-through
    EXPECT_EQ(renderer.batches[2].vertices.size(), 18u);  // three outline bands
    draw.DrawSegment(b2Vec2(0, 0), b2Vec2(1, 1), b2Color(1, 1, 1));
    EXPECT_EQ(renderer.batches.size(), 6u);  // after end(): nothing
}

TEST_F(DebugDrawTest, LeavesTheWorldWhenItGoesAndCopesWithNoWorld) {
    box(0, 0, 1);
    {
        RefPtr<GB2DebugDrawLayer> layer = GB2DebugDrawLayer::initializedWithWorld(m_world.get());
        ASSERT_TRUE(layer);
    }
    m_harness->step(1);  // drains the pool: the layer is gone
    m_world->DebugDraw();  // would reach the freed renderer if it were still installed

    RefPtr<GB2DebugDrawLayer> loose = GB2DebugDrawLayer::initializedWithWorld(nullptr);
    ASSERT_TRUE(loose);
    RecordingRenderer renderer;
    loose->visit(&renderer, AffineTransform());
    EXPECT_TRUE(renderer.batches.empty());
    // Moving to a world later installs it there; leaving it uninstalls.
    loose->setWorld(m_world.get());
    loose->visit(&renderer, AffineTransform());
    EXPECT_FALSE(renderer.batches.empty());
    loose->setWorld(nullptr);
    m_world->DebugDraw();
}

TEST_F(DebugDrawTest, OffscreenFrameShowsTheBodiesWhereTheyAre) {
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(1280, 720);
    ASSERT_NE(renderer, nullptr);
    box(10, 10, 2);  // 256..384 px square around (320, 320)
    RefPtr<GB2DebugDrawLayer> layer = GB2DebugDrawLayer::initializedWithWorld(m_world.get());
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    layer->visit(renderer.get(), AffineTransform());
    renderer->endFrame();
    SDL_Surface* frame = renderer->captureFrame();
    ASSERT_NE(frame, nullptr);
    auto pixel = [frame](float x, float y) {
        const Vec2 p(x, 720.0f - y);  // y up in design space
        const auto* row = static_cast<const uint8_t*>(frame->pixels) + static_cast<int>(p.y) * frame->pitch;
        const uint8_t* px = row + static_cast<int>(p.x) * 4;
        return px[0] + px[1] + px[2];
    };
    EXPECT_GT(pixel(300, 300), 0);   // inside the filled box
    EXPECT_GT(pixel(256.5f, 330), pixel(300, 300));  // its outline is brighter than its fill
    EXPECT_EQ(pixel(900, 600), 0);   // nothing far away
    SDL_FreeSurface(frame);
}

}  // namespace
