/*
 * Builds actors from a test armature package, calls their play, face and touch methods, and checks
 * the movement that results and the priority it leaves behind. The fixture loads the packages
 * before each test, and place() puts an actor on the stage's scene, where the harness can step
 * frames and send touches. Two rules recur: a play must beat the current priority to get through,
 * and an empty movement name changes nothing on the body. Most loops therefore take a fresh actor
 * for each case, because a priority left by one case would block the next.
 */
#include "Base/ArmaturePlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ControlsTestSupport.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/Bone.h"
#include "engine/base/Clock.h"

using controls_test::Stage;
using engine::Vec2;

namespace {

// GoogleTest builds a new fixture object for each test, so the scene and the catcher's touch count
// start afresh every time.
class ArmaturePlayerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test goes on to use an actor whose
    // package did not load.
    void SetUp() override { ASSERT_TRUE(stage.loadActorPackages()); }

    // The actor must be a child of the scene to receive the harness's touches and frames. The
    // default spot suits tests that do not depend on position; the touch and hit tests pass their
    // own.
    ArmaturePlayer* place(const Vec2& at = Vec2(640, 360)) {
        ArmaturePlayer* actor = ArmaturePlayer::create("hero");
        actor->setPosition(at);
        stage.scene->addChild(actor);
        return actor;
    }

    // Reads the body's movement, not the face's. The result is an empty string when nothing plays.
    static std::string playing(ArmaturePlayer* actor) { return actor->getAnimation()->getCurrentMovementID(); }

    Stage stage;
};

// The starting state that the other tests build on: with priority 0 and empty slots, the first
// named play at priority 1 gets through. The actor also starts disabled, so touch tests must
// enable it first.
TEST_F(ArmaturePlayerTest, NewActorIsCentredSlowedAndIdle) {
    ArmaturePlayer* actor = place();
    EXPECT_EQ(actor->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(actor->getAnimation()->getSpeedScale(), 0.4f);
    EXPECT_EQ(actor->getContentSize(), engine::Size(100, 160));
    EXPECT_FALSE(actor->isEnabled());
    EXPECT_EQ(actor->getCurPriority(), 0);
    EXPECT_EQ(actor->getIdleStr(), "");
    EXPECT_EQ(playing(actor), "");
}

// Runs one script over every row: play with the slot empty, fill the slot, play again, then try to
// replace the movement at the same priority and at one higher.
TEST_F(ArmaturePlayerTest, EachNamedOperationPlaysItsSlotAtItsPriority) {
    using Setter = void (ArmaturePlayer::*)(std::string);
    using Getter = std::string (ArmaturePlayer::*)();
    // Member pointers let a single loop fill and read any slot. The play itself is a std::function
    // because some operations take an argument that selects the slot or sets the priority.
    struct Row {
        Setter set;
        Getter get;
        const char* movement;
        std::function<void(ArmaturePlayer*)> play;
        int priority;
    };
    // The run row shows that run() takes its priority from its argument, so run(4) leaves 4. The
    // two turned() rows share priority 2 but use different slots, chosen by the value passed.
    const Row rows[] = {
        {&ArmaturePlayer::setIdleStr, &ArmaturePlayer::getIdleStr, "idle", [](ArmaturePlayer* a) { a->idle(); }, 1},
        {&ArmaturePlayer::setReadyStr, &ArmaturePlayer::getReadyStr, "ready", [](ArmaturePlayer* a) { a->ready(); }, 1},
        {&ArmaturePlayer::setRunStr, &ArmaturePlayer::getRunStr, "run", [](ArmaturePlayer* a) { a->run(4); }, 4},
        {&ArmaturePlayer::setStumStr, &ArmaturePlayer::getStumStr, "stum", [](ArmaturePlayer* a) { a->stumble(); }, 3},
        {&ArmaturePlayer::setKnockOutStr, &ArmaturePlayer::getKnockOutStr, "knock",
         [](ArmaturePlayer* a) { a->knockout(); }, 3},
        {&ArmaturePlayer::setSlowTurnedStr, &ArmaturePlayer::getSlowTurnedStr, "slowturn",
         [](ArmaturePlayer* a) { a->turned(2); }, 2},
        {&ArmaturePlayer::setTurnedStr, &ArmaturePlayer::getTurnedStr, "turn", [](ArmaturePlayer* a) { a->turned(3); },
         2},
        {&ArmaturePlayer::setJump1Str, &ArmaturePlayer::getJump1Str, "jump1",
         [](ArmaturePlayer* a) { a->jumpBegin(); }, 3},
        {&ArmaturePlayer::setJump2Str, &ArmaturePlayer::getJump2Str, "jump2",
         [](ArmaturePlayer* a) { a->downBegin(); }, 1},
        {&ArmaturePlayer::setJump3Str, &ArmaturePlayer::getJump3Str, "jump3",
         [](ArmaturePlayer* a) { a->contactFloor(ArmaturePlayer::DOWN_JUMP); }, 1},
        {&ArmaturePlayer::setFlyStr, &ArmaturePlayer::getFlyStr, "fly", [](ArmaturePlayer* a) { a->fly(); }, 1},
        {&ArmaturePlayer::setFlyFloorStr, &ArmaturePlayer::getFlyFloorStr, "flyfloor",
         [](ArmaturePlayer* a) { a->contactFloor(ArmaturePlayer::DOWN_FLY); }, 1},
        {&ArmaturePlayer::setReviviStr, &ArmaturePlayer::getReviviStr, "revivi",
         [](ArmaturePlayer* a) { a->revivi(); }, 1},
        {&ArmaturePlayer::setSwimDeathDownStr, &ArmaturePlayer::getSwimDeathDownStr, "swimdeath",
         [](ArmaturePlayer* a) { a->swimDeathDown(); }, 1},
        {&ArmaturePlayer::setLossAnimalStr, &ArmaturePlayer::getLossAnimalStr, "lossanimal",
         [](ArmaturePlayer* a) { a->lossAnimal(); }, 1},
        {&ArmaturePlayer::setLossPetStr, &ArmaturePlayer::getLossPetStr, "losspet",
         [](ArmaturePlayer* a) { a->lossPet(); }, 1},
        {&ArmaturePlayer::setRidePetStr, &ArmaturePlayer::getRidePetStr, "ridepet",
         [](ArmaturePlayer* a) { a->ridePet(); }, 5},
        {&ArmaturePlayer::setBounceBegin, &ArmaturePlayer::getBounceBegin, "bouncebegin",
         [](ArmaturePlayer* a) { a->bounceBegin(); }, 1},
        {&ArmaturePlayer::setBounceDown, &ArmaturePlayer::getBounceDown, "bouncedown",
         [](ArmaturePlayer* a) { a->bounceDown(); }, 1},
        {&ArmaturePlayer::setSurpassed, &ArmaturePlayer::getSurpassed, "surpassed",
         [](ArmaturePlayer* a) { a->villagerSurpassed(); }, 1},
        {&ArmaturePlayer::setBeSurpass, &ArmaturePlayer::getBeSurpass, "besurpass",
         [](ArmaturePlayer* a) { a->villagerBeSurpass(); }, 1},
        {&ArmaturePlayer::setAttack, &ArmaturePlayer::getAttack, "attack", [](ArmaturePlayer* a) { a->attack(); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.movement);
        // A new actor for each row, since the priority 2 to 6 left by the previous row would
        // refuse a play at priority 1.
        ArmaturePlayer* actor = place();
        row.play(actor);  // an empty slot plays nothing
        EXPECT_EQ(playing(actor), "");
        // The priority must stay at 0 as well. If the empty play had already claimed the row's
        // priority, the real play below would only equal it and be refused.
        EXPECT_EQ(actor->getCurPriority(), 0);

        (actor->*row.set)(row.movement);
        EXPECT_EQ((actor->*row.get)(), row.movement);
        row.play(actor);
        EXPECT_EQ(playing(actor), row.movement);
        EXPECT_EQ(actor->getCurPriority(), row.priority);

        // Equal priority does not replace; one more does.
        actor->CustomPlayer("bounceend", row.priority);
        EXPECT_EQ(playing(actor), row.movement);
        // For the run row this means that 4 is refused and 5 replaces the movement.
        actor->CustomPlayer("bounceend", row.priority + 1);
        EXPECT_EQ(playing(actor), "bounceend");
        actor->removeFromParent();
    }

    // Movements outside the table, by name.
    ArmaturePlayer* actor = place();
    // An empty name given directly is treated like an empty slot: the priority stays at 0, so the
    // next call can still play at 1.
    actor->preparation("");
    EXPECT_EQ(actor->getCurPriority(), 0);
    actor->preparation("ready");
    EXPECT_EQ(playing(actor), "ready");
    EXPECT_EQ(actor->getCurPriority(), 1);
    // The caller's number becomes the new bar: 7 beats the 1 left by preparation(), and from here
    // only 8 or more would replace it.
    actor->CustomPlayer("attack", 7);
    EXPECT_EQ(playing(actor), "attack");
    EXPECT_EQ(actor->getCurPriority(), 7);
}

// turned() plays the slow turn for exactly 2 and the normal turn for 3 and 7, while 1 and 2.5 play
// nothing. contactFloor() tells a landing from a jump (100) from one after flying (101) and
// ignores 102.
TEST_F(ArmaturePlayerTest, TurnAndLandingPickTheirMovementByValue) {
    const struct {
        std::function<void(ArmaturePlayer*)> play;
        const char* expected;
    } cases[] = {
        {[](ArmaturePlayer* a) { a->turned(2.5f); }, ""},
        {[](ArmaturePlayer* a) { a->turned(1); }, ""},
        {[](ArmaturePlayer* a) { a->turned(2); }, "slowturn"},
        {[](ArmaturePlayer* a) { a->turned(3); }, "turn"},
        {[](ArmaturePlayer* a) { a->turned(7); }, "turn"},
        {[](ArmaturePlayer* a) { a->contactFloor(100); }, "jump3"},
        {[](ArmaturePlayer* a) { a->contactFloor(101); }, "flyfloor"},
        {[](ArmaturePlayer* a) { a->contactFloor(102); }, ""},
    };
    for (const auto& c : cases) {
        ArmaturePlayer* actor = place();
        // All four slots are filled before the call, so an empty result can only mean that the
        // value selected no slot, not that the selected slot had no name.
        actor->setSlowTurnedStr("slowturn");
        actor->setTurnedStr("turn");
        actor->setJump3Str("jump3");
        actor->setFlyFloorStr("flyfloor");
        c.play(actor);
        EXPECT_EQ(playing(actor), c.expected);
        actor->removeFromParent();
    }
}

// The knocked-out flag is set by the call itself and does not depend on a movement having started,
// so game logic can rely on it for actors whose slot is empty.
TEST_F(ArmaturePlayerTest, KnockoutMarksTheActorEvenWithoutAMovementName) {
    ArmaturePlayer* actor = place();
    EXPECT_FALSE(actor->isKnockOut());
    actor->knockout();
    EXPECT_TRUE(actor->isKnockOut());
    EXPECT_EQ(playing(actor), "");
}

// Walks the head name through its cases in order: unset, empty, no such bone, a bone without a
// face, and a bone with one. Until a bone is found, the centre point is the zero vector.
TEST_F(ArmaturePlayerTest, HeadBoneGivesTheFaceAndTheCentrePoint) {
    ArmaturePlayer* actor = place();
    EXPECT_EQ(actor->getChildArmature(), nullptr);
    EXPECT_EQ(actor->getPlayerCenterPoint(), Vec2::ZERO);
    actor->setHeadStr("");
    EXPECT_EQ(actor->getHeadStr(), "");

    actor->setHeadStr("no_such_bone");
    EXPECT_EQ(actor->getChildArmature(), nullptr);
    EXPECT_EQ(actor->getPlayerCenterPoint(), Vec2::ZERO);

    actor->setHeadStr("body");  // a bone without a face
    EXPECT_EQ(actor->getChildArmature(), nullptr);
    actor->playPhizAnimation("f1");  // nothing to play on: no crash

    actor->setHeadStr("head");
    ASSERT_NE(actor->getChildArmature(), nullptr);
    // Despite its name, getChildArmature() returns the animation of the armature attached to the
    // bone, so callers can play on it directly.
    EXPECT_EQ(actor->getChildArmature(), actor->getBone("head")->getChildArmature()->getAnimation());
    // The head bone's centre in the actor's own space, wherever the actor stands and however big.
    actor->setScale(2.0f);
    actor->setPosition(100, 50);
    const Vec2 centre = actor->getPlayerCenterPoint();
    // The expected point lies within the unscaled 100 x 160 box: half the width, and 20 below the
    // top. Doubling the scale and moving the actor must leave it unchanged.
    EXPECT_NEAR(centre.x, 50, 1e-3);
    EXPECT_NEAR(centre.y, 140, 1e-3);
}

// The third argument is the mode. In mode 0 the name is looked up among the face's own movements.
TEST_F(ArmaturePlayerTest, FaceModeZeroPlaysOnlyMovementsTheFaceHas) {
    ArmaturePlayer* actor = place();
    actor->setHeadStr("head");
    engine::ArmatureAnimation* face = actor->getChildArmature();
    actor->playPhizAnimation("f3", 0, 0);
    EXPECT_EQ(face->getCurrentMovementID(), "f3");
    EXPECT_FLOAT_EQ(face->getSpeedScale(), 0.4f);
    // A name the face lacks stops the face instead of leaving f3 running.
    actor->playPhizAnimation("absent");
    EXPECT_EQ(face->getCurrentMovementID(), "");  // stopped
    actor->playPhizAnimation("f4", -1, 9);           // unknown mode: stopped
    EXPECT_EQ(face->getCurrentMovementID(), "");

    // A body play asks the face for the same name.
    actor->setRunStr("run");
    // The priority passed here is 1, which beats the fresh body's 0. The face has its own movement
    // called "run", so it follows the body; it was stopped just above, so the name can only come
    // from this call.
    actor->run(1);
    EXPECT_EQ(face->getCurrentMovementID(), "run");
}

// Mode 1 ignores the name and takes turns: the first and third calls give index 28, the second a
// random index.
TEST_F(ArmaturePlayerTest, FaceModeOneAlternatesIndex28WithARandomOne) {
    ArmaturePlayer* actor = place();
    actor->setHeadStr("head");
    engine::ArmatureAnimation* face = actor->getChildArmature();
    const int count = face->getMovementCount();

    // Draws the first number for this seed, then seeds again so that the actor draws the same one.
    // Any other draw between the second seeding and the second call would break the prediction.
    engine::Random::seed(42);
    const long first = engine::Random::next();
    engine::Random::seed(42);

    actor->playPhizAnimation("", -1, 1);
    EXPECT_EQ(face->getCurrentMovementID(), "f28");
    actor->playPhizAnimation("", -1, 1);
    // The random number is reduced modulo the movement count, which keeps the index in range
    // whatever the face holds.
    EXPECT_EQ(face->getCurrentMovementID(), face->getAnimationData()->getMovementByIndex(first % count)->name);
    actor->playPhizAnimation("", -1, 1);
    EXPECT_EQ(face->getCurrentMovementID(), "f28");
}

TEST_F(ArmaturePlayerTest, FaceModeTwoPicksOneOfFourIndexes) {
    ArmaturePlayer* actor = place();
    actor->setHeadStr("head");
    engine::ArmatureAnimation* face = actor->getChildArmature();
    // Only membership is checked on each of the twenty draws. The test does not require all four
    // movements to turn up.
    for (int i = 0; i < 20; ++i) {
        actor->playPhizAnimation("", -1, 2);
        const std::string id = face->getCurrentMovementID();
        EXPECT_TRUE(id == "f5" || id == "f31" || id == "f22" || id == "f7") << id;
    }
}

// A failed load still gives a usable object rather than null, so callers need no special case:
// plays, face calls and frame updates all pass without effect.
TEST_F(ArmaturePlayerTest, MissingPackageGivesAnActorThatPlaysNothing) {
    ArmaturePlayer* actor = ArmaturePlayer::create("no_such_package", [](engine::Ref*) {});
    ASSERT_NE(actor, nullptr);
    stage.scene->addChild(actor);
    actor->setIdleStr("idle");
    actor->idle();
    actor->setHeadStr("head");
    actor->playPhizAnimation("", -1, 1);
    stage.harness.step(5);
    EXPECT_EQ(playing(actor), "");
    EXPECT_EQ(actor->getPlayerCenterPoint(), Vec2::ZERO);
}

TEST_F(ArmaturePlayerTest, HitIsStrictlyInsideTheRectangleAroundThePosition) {
    ArmaturePlayer* actor = place(Vec2(300, 200));  // 100 x 160: 250..350 x 120..280
    // Each of the four edges has a point exactly on it, which must miss, while a point half a unit
    // inside the lower left corner must hit.
    const struct {
        Vec2 point;
        bool inside;
    } cases[] = {{Vec2(300, 200), true}, {Vec2(250.5f, 120.5f), true}, {Vec2(250, 200), false},
                 {Vec2(350, 200), false}, {Vec2(300, 280), false},     {Vec2(300, 120), false}};
    for (const auto& c : cases) EXPECT_EQ(actor->hit(c.point), c.inside) << c.point.x << "," << c.point.y;
}

// Follows one actor through disabled, enabled and hidden states. The catcher lies below it and
// counts the touches that the actor lets through.
TEST_F(ArmaturePlayerTest, AsATapButtonItClicksOnlyWhenEnabledAndReleasedInside) {
    ArmaturePlayer* actor = place(Vec2(300, 200));
    int clicks = 0;
    actor->setOnClicked([&]() { ++clicks; });

    stage.harness.tap(Vec2(300, 200));  // a new actor is disabled: the touch goes below
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(stage.catcher->began, 1);

    actor->setEnabled(true);
    actor->setScale(0.5f);
    stage.harness.press(Vec2(300, 200));
    EXPECT_TRUE(actor->isPressed());
    EXPECT_FLOAT_EQ(actor->getScale(), 1.05f);  // absolute, not relative to 0.5
    // Dragging out ends the pressed state and sets the scale to 1.0, not back to the 0.5 it had
    // before the press.
    stage.harness.move(Vec2(600, 200));
    EXPECT_FALSE(actor->isPressed());
    EXPECT_FLOAT_EQ(actor->getScale(), 1.0f);
    // The same touch may come back in and press again, so only the place of release decides
    // whether it counts as a click.
    stage.harness.move(Vec2(310, 210));
    EXPECT_TRUE(actor->isPressed());
    EXPECT_FLOAT_EQ(actor->getScale(), 1.05f);
    stage.harness.move(Vec2(600, 200));
    stage.harness.release(Vec2(600, 200));
    EXPECT_EQ(clicks, 0);

    stage.harness.tap(Vec2(300, 200));
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(actor->getScale(), 1.0f);
    EXPECT_EQ(stage.catcher->began, 1);  // swallowed

    actor->setVisible(false);
    stage.harness.tap(Vec2(300, 200));
    EXPECT_EQ(clicks, 1);
    // Hidden counts like disabled: the touch is not swallowed and becomes the second one to reach
    // the catcher.
    EXPECT_EQ(stage.catcher->began, 2);
}

TEST_F(ArmaturePlayerTest, TouchedImageShowsOnlyWhilePressed) {
    // The frame must be registered before setTouchedImage() looks it up by name.
    controls_test::addFrame("touched.png", 120, 180);
    ArmaturePlayer* actor = place(Vec2(300, 200));
    actor->setEnabled(true);
    actor->setTouchedImage("touched.png", Vec2(50, 80));
    actor->setTouchedImage("no_such_frame.png", Vec2(0, 0));  // keeps the one it has
    engine::Node* image = nullptr;
    // The image has no getter, so it is found by its local z-order of -1, which draws it behind
    // the actor.
    for (engine::Node* child : actor->getChildren())
        if (child->getLocalZOrder() == -1) image = child;
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
    stage.harness.press(Vec2(300, 200));
    EXPECT_TRUE(image->isVisible());
    // A cancelled touch must clean up just as a release does, or the image would stay visible and
    // the actor enlarged.
    stage.harness.cancel(Vec2(300, 200));
    EXPECT_FALSE(image->isVisible());
    EXPECT_FLOAT_EQ(actor->getScale(), 1.0f);
}

}  // namespace
