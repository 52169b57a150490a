// The skeletal-animation actor over frames: play by priority with the reset on every movement
// event of the body, the face played alongside, and every event relayed as a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/ControlsTestSupport.h"
#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/Bone.h"

using controls_test::Stage;
using engine::Vec2;

namespace {

// A copy of what a record held during its call.
struct Seen {
    int type;
    int movementType;
    std::string movementID;
    std::string frameEventName;
    engine::Bone* bone;
    unsigned int references;
};

class ArmatureFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stage.loadActorPackages());
        actor = ArmaturePlayer::create("hero", [this](engine::Ref* ref) {
            auto* data = dynamic_cast<ArmatureEventData*>(ref);
            ASSERT_NE(data, nullptr);
            seen.push_back({data->m_type, data->m_movementType, data->m_movementID, data->m_frameEventName,
                            data->m_bone, data->getReferenceCount()});
            if (onEvent) onEvent(data);
        });
        actor->setPosition(640, 360);
        actor->setIdleStr("idle");
        actor->setStumStr("stum");
        actor->setRidePetStr("ridepet");
        actor->setRunStr("run");
        stage.scene->addChild(actor);
    }

    std::string playing() const { return actor->getAnimation()->getCurrentMovementID(); }

    std::vector<Seen> ofType(int type) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.type == type) out.push_back(s);
        return out;
    }

    Stage stage;
    ArmaturePlayer* actor = nullptr;
    std::vector<Seen> seen;
    std::function<void(ArmatureEventData*)> onEvent;
};

TEST_F(ArmatureFlow, HigherPriorityHoldsUntilTheBodysNextMovementEvent) {
    actor->stumble();  // 3
    actor->idle();     // 1: refused in the same frame
    EXPECT_EQ(playing(), "stum");
    EXPECT_EQ(actor->getCurPriority(), 3);
    EXPECT_TRUE(seen.empty());  // events only come from the update

    stage.harness.step();  // the START of "stum" lowers the bar
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].movementType, engine::START);
    EXPECT_EQ(actor->getCurPriority(), 0);
    actor->idle();
    EXPECT_EQ(playing(), "idle");
}

TEST_F(ArmatureFlow, RidePetReplacesAnythingAndIdleWaitsForAnEvent) {
    actor->run(4);
    actor->ridePet();  // 5 beats 4
    EXPECT_EQ(playing(), "ridepet");
    actor->stumble();
    EXPECT_EQ(playing(), "ridepet");
    stage.harness.step();
    actor->stumble();
    EXPECT_EQ(playing(), "stum");
    actor->idle();
    EXPECT_EQ(playing(), "stum");
    // Not until the next event of the body: the START of "stum", on the next frame.
    stage.harness.step();
    actor->idle();
    EXPECT_EQ(playing(), "idle");
}

TEST_F(ArmatureFlow, MovementAndFrameEventsArriveAsRecords) {
    actor->run(1);
    // "run" loops every 0.5 s with a frame event at 0.2 s; at speed 0.4 that is 1.25 s and 0.5 s.
    stage.harness.stepSeconds(1.3f);
    const std::vector<Seen> own = ofType(ArmatureEventData::EVENT_MOVEMENT);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].movementType, engine::START);
    EXPECT_EQ(own[0].movementID, "run");
    EXPECT_EQ(own[1].movementType, engine::LOOP_COMPLETE);
    EXPECT_EQ(own[1].movementID, "run");
    EXPECT_EQ(own[0].frameEventName, "");
    EXPECT_EQ(own[0].bone, nullptr);

    const std::vector<Seen> frames = ofType(ArmatureEventData::EVENT_FRAME);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameEventName, "step");
    EXPECT_EQ(frames[0].bone, actor->getBone("body"));
    EXPECT_EQ(frames[0].movementType, 0);
    EXPECT_EQ(frames[0].movementID, "");

    // Each record is made for its one call: nobody else holds it.
    for (const Seen& s : seen) EXPECT_EQ(s.references, 1u);
}

TEST_F(ArmatureFlow, FaceEventsAreRelayedAndLeaveThePriorityAlone) {
    actor->setHeadStr("head");
    engine::ArmatureAnimation* face = actor->getChildArmature();
    ASSERT_NE(face, nullptr);

    // Only the face has this movement: the body stays still and raises nothing.
    actor->CustomPlayer("faceonly", 4);
    EXPECT_EQ(face->getCurrentMovementID(), "faceonly");
    EXPECT_EQ(playing(), "");
    stage.harness.step();
    const std::vector<Seen> head = ofType(ArmatureEventData::EVENT_HEAD_MOVEMENT);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].movementType, engine::START);
    EXPECT_EQ(head[0].movementID, "faceonly");
    EXPECT_TRUE(ofType(ArmatureEventData::EVENT_MOVEMENT).empty());
    EXPECT_EQ(actor->getCurPriority(), 4);

    // "faceonly" lasts 0.5 s at speed 0.4: its COMPLETE comes after 1.25 s.
    stage.harness.stepSeconds(1.3f);
    ASSERT_EQ(ofType(ArmatureEventData::EVENT_HEAD_MOVEMENT).size(), 2u);
    EXPECT_EQ(ofType(ArmatureEventData::EVENT_HEAD_MOVEMENT)[1].movementType, engine::COMPLETE);
    EXPECT_EQ(actor->getCurPriority(), 4);
}

TEST_F(ArmatureFlow, BodyAndFacePlayTheSameMovementTogether) {
    actor->setHeadStr("head");
    actor->run(1);
    stage.harness.step();
    EXPECT_EQ(actor->getChildArmature()->getCurrentMovementID(), "run");
    const std::vector<Seen> head = ofType(ArmatureEventData::EVENT_HEAD_MOVEMENT);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].movementID, "run");
    EXPECT_EQ(ofType(ArmatureEventData::EVENT_MOVEMENT).size(), 1u);
}

TEST_F(ArmatureFlow, CallbackMayPlayOnCompletionOrRemoveTheActor) {
    actor->setKnockOutStr("knock");
    onEvent = [this](ArmatureEventData* data) {
        if (data->m_type == ArmatureEventData::EVENT_MOVEMENT && data->m_movementType == engine::COMPLETE &&
            data->m_movementID == "knock")
            actor->idle();
    };
    actor->knockout();
    stage.harness.stepSeconds(1.1f);  // 0.4 s at speed 0.4
    EXPECT_EQ(playing(), "idle");

    onEvent = [this](ArmatureEventData* data) {
        if (data->m_movementType == engine::LOOP_COMPLETE) {
            actor->removeFromParent();
            actor = nullptr;
        }
    };
    stage.harness.stepSeconds(3);  // idle loops every 2.5 s
    EXPECT_EQ(actor, nullptr);
}

}  // namespace
