// The run camera and its focus point: the look-at view as the target's additional transform (a
// plain scroll for the run's eye and centre, whatever the target's anchor), and the focus point's
// glide with the latest arrival callback.
#include <gtest/gtest.h>

#include <memory>

#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"
#include "run/NodeCamera.h"
#include "run/TempNode.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { m_harness = std::make_unique<engine::testing::Harness>(); }
    void TearDown() override { m_harness.reset(); }
    std::unique_ptr<engine::testing::Harness> m_harness;
};

void expectTranslation(const AffineTransform& t, float x, float y) {
    EXPECT_NEAR(t.a, 1.0f, 1e-5);
    EXPECT_NEAR(t.b, 0.0f, 1e-5);
    EXPECT_NEAR(t.c, 0.0f, 1e-5);
    EXPECT_NEAR(t.d, 1.0f, 1e-5);
    EXPECT_NEAR(t.tx, x, 1e-2);
    EXPECT_NEAR(t.ty, y, 1e-2);
}

// The additional transform alone: the node's own transform with and without it.
AffineTransform additional(Node* node) {
    const AffineTransform with = node->getNodeToParentTransform();
    node->clearAdditionalTransform();
    const AffineTransform without = node->getNodeToParentTransform();
    node->setAdditionalTransform(without.inverse() * with);
    return without.inverse() * with;
}

TEST_F(CameraTest, RunEyeAndCentreScrollTheTargetTheSameWhateverItsAnchor) {
    struct Case {
        float x, y;
    };
    const Case eyes[] = {{0, 0}, {640, 360}, {12345.5f, 0}, {-300, 1224}};
    RefPtr<Node> plain = Node::create();
    RefPtr<Node> anchored = Node::create();
    anchored->setAnchorPoint(Vec2(0.5f, 0.5f));
    anchored->setContentSize(Size(100, 100));
    for (Node* target : {plain.get(), anchored.get()}) {
        NodeCamera* camera = NodeCamera::create(target);
        ASSERT_NE(camera, nullptr);
        for (const Case& e : eyes) {
            SCOPED_TRACE(::testing::Message() << "anchor " << target->getAnchorPoint().x << " eye " << e.x << "," << e.y);
            camera->setEye(e.x, e.y, NodeCamera::EYE_Z);
            camera->setCenter(NodeCamera::Vec3(e.x, e.y, 0.0f));
            const AffineTransform two = target->getNodeToParentTransform();
            expectTranslation(additional(target), -e.x, -e.y);
            // The shift reaches point conversion too: the eye's point lands on the node's origin.
            const Vec2 a = target->getAnchorPointInPoints();
            const Vec2 world = target->convertToWorldSpace(Vec2(e.x + 10.0f, e.y + 20.0f));
            EXPECT_NEAR(world.x, 10.0f - a.x, 1e-2);
            EXPECT_NEAR(world.y, 20.0f - a.y, 1e-2);
            // Both set at once, from another camera's start, give the very same transform.
            RefPtr<Node> twin = Node::create();
            twin->setAnchorPoint(target->getAnchorPoint());
            twin->setContentSize(target->getContentSize());
            NodeCamera::create(twin.get())->setEyeAndCenter(NodeCamera::Vec3(e.x, e.y, NodeCamera::EYE_Z),
                                                            NodeCamera::Vec3(e.x, e.y, 0.0f));
            const AffineTransform& one = twin->getNodeToParentTransform();
            EXPECT_TRUE(one.a == two.a && one.b == two.b && one.c == two.c && one.d == two.d && one.tx == two.tx &&
                        one.ty == two.ty);
        }
    }
}

TEST_F(CameraTest, NullTargetsAreRefusedAndDegenerateViewsStillScroll) {
    EXPECT_EQ(NodeCamera::create(nullptr), nullptr);
    RefPtr<Node> target = Node::create();
    NodeCamera* camera = NodeCamera::create(target.get());
    camera->setTargetNode(nullptr);
    EXPECT_EQ(camera->getTargetNode(), target.get());

    // Eye on the centre: no line of sight, so the camera keeps to the plain scroll.
    camera->setCenter(NodeCamera::Vec3(50, 60, 0));
    camera->setEye(NodeCamera::Vec3(50, 60, 0));
    expectTranslation(additional(target.get()), -50, -60);
    // Up along the line of sight: the same.
    camera->setEye(50, 60, 1);
    camera->setUp(NodeCamera::Vec3(0, 0, 1));
    expectTranslation(additional(target.get()), -50, -60);

    camera->restore();
    EXPECT_EQ(camera->getEye(), NodeCamera::Vec3(0, 0, NodeCamera::EYE_Z));
    EXPECT_EQ(camera->getCenter(), NodeCamera::Vec3(0, 0, 0));
    EXPECT_EQ(camera->getUp(), NodeCamera::Vec3(0, 1, 0));

    // A camera without a target does nothing.
    NodeCamera* loose = NodeCamera::create();
    loose->setEye(1, 2, 3);
    EXPECT_EQ(loose->getTargetNode(), nullptr);
}

TEST_F(CameraTest, FocusGlidesThenCallsTheLatestCallbackForEveryMoveThatEnds) {
    Scene* scene = Scene::create();
    TempNode* focus = TempNode::create();
    scene->addChild(focus);
    m_harness->runScene(scene);

    int first = 0;
    int second = 0;
    focus->move(0.5f, Vec2(300, 100), [&] { ++first; });
    m_harness->step(10);
    // The second move starts before the first ends and replaces its callback.
    focus->move(1.0f, Vec2(600, 200), [&] { ++second; });
    m_harness->stepSeconds(0.5f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);  // the first move's end
    m_harness->stepSeconds(1.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_NEAR(focus->getPositionX(), 600.0f, 1e-3);
    EXPECT_NEAR(focus->getPositionY(), 200.0f, 1e-3);

    // An instant move arrives on the next frame; a callback may start the next move.
    int chained = 0;
    focus->move(0.0f, Vec2(10, 10), [&] {
        ++chained;
        if (chained == 1) focus->move(0.0f, Vec2(20, 20), [&] { chained += 10; });
    });
    m_harness->step(3);
    EXPECT_EQ(chained, 11);
    EXPECT_NEAR(focus->getPositionX(), 20.0f, 1e-3);
}

}  // namespace
