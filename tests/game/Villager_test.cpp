// Villagers: body and play modes, jumps over the barrier ahead by kind and barrier type, the
// knock-over and its pinning, the contact rows that involve villagers in a stepped world (their
// handler order read from the sound log), taunts when two part, the cry for help, and spawning
// from a runway segment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ActorsTestSupport.h"
#include "RunMapTestSupport.h"
#include "RunModeTestSupport.h"
#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/Collisions.h"
#include "actors/DustEffects.h"
#include "actors/FollowPet.h"
#include "actors/RidableAnimal.h"
#include "actors/Villager.h"
#include "actors/VillagerData.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Scene.h"
#include "run/BarrierInfo.h"
#include "run/PetInfo.h"
#include "run/RidableAnimalInfo.h"
#include "run/RushRunConfig.h"
#include "run/TrainningRun.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Actor positions and speeds are given in pixels, Box2D values in metres; multiplying by this
// turns the first into the second.
constexpr float kK = Physicalize::PIXELS_TO_METERS;

// Path stems; SetUp adds .png, .plist and .xml to each. The armature for "girlChild" is the baby
// under role/child.
const char* const kPackages[] = {"role/old_woman/old_woman", "role/boy/boy", "role/girl/girl",
                                 "role/manB/manB",           "role/old_man/old_man", "role/child/baby"};

// Fixture with the six villager armatures loaded and the real Collisions listener on the world, so
// contacts in a stepped world reach the actors' own handlers.
class VillagerTest : public actors_test::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        auto* manager = engine::ArmatureDataManager::getInstance();
        for (const char* p : kPackages) {
            const std::string stem(p);
            manager->addArmatureFileInfo(stem + ".png", stem + ".plist", stem + ".xml");
        }
        manager->addArmatureFileInfo("role/biaoqing/biaoqing.png", "role/biaoqing/biaoqing.plist",
                                     "role/biaoqing/biaoqing.xml");
        m_collisions = std::make_unique<Collisions>(nullptr);
        // Box2D stores the bare pointer and does not own the listener. The fixture member has to
        // live for as long as the world is stepped.
        m_world->SetContactListener(m_collisions.get());
    }
    void TearDown() override {
        // The base goes first, so the actors' world is taken down before the armature data is
        // removed.
        ActorsTest::TearDown();
        auto* manager = engine::ArmatureDataManager::getInstance();
        for (const char* p : kPackages) manager->removeArmatureFileInfo(std::string(p) + ".xml");
        manager->removeArmatureFileInfo("role/biaoqing/biaoqing.xml");
        VillagerData::destroyInstance();
    }

    // The pointer is not owned by the test: beginAt() hands the villager to the layer, and a test
    // that wants it gone earlier calls remove().
    Villager* villager(const std::string& kind, float x, float speed = 0.0f, float y = 0.0f) {
        auto* v = new Villager(kind);
        v->beginAt(m_layer, engine::Vec2(x, y), speed);
        return v;
    }
    Barrier* barrier(const std::string& kind, float x) {
        BarrierInfo info;
        info.m_name = kind;
        info.m_variantCount = 1;
        auto* b = new Barrier(info);
        b->beginAt(m_layer, engine::Vec2(x, 0.0f));
        // A barrier also has to be tied to the runway's body, and that comes after beginAt() has
        // placed it.
        b->bindToRunway(m_world.get(), m_layer->body());
        return b;
    }
    // One frame of a run: the physics step with its queued changes, then the element walk, then
    // the director (armature events and actions).
    void frame(int times = 1) {
        for (int i = 0; i < times; ++i) {
            // The order matters: the element walk sees positions from this frame's physics, and
            // armature events fire last. Tests that need a state before gravity acts call update()
            // or step() directly instead.
            step();
            m_layer->update(kDt);
            m_harness->step(1);
        }
    }
    // Lets a villager fall from its spawn height and stand on the ground.
    void settle() { frame(90); }
    static std::string movement(Villager* v) {
        // Gives an empty string without an armature, so a comparison with a movement name is
        // simply false.
        return v->getArmature() ? v->getArmature()->getAnimation()->getCurrentMovementID() : std::string();
    }
    // Index of the first match, or -1 when the sound was not played. Since -1 is less than a real
    // index, a check on the order of two sounds needs a separate check that the earlier one is
    // there.
    int indexOf(const std::vector<std::string>& log, const std::string& name) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == name) return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<Collisions> m_collisions;
};

TEST_F(VillagerTest, BodyStartsHighOnLandAndLiesOnItsSideInWater) {
    Villager* land = villager("boy", 500.0f, 150.0f);
    b2Body* body = land->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FALSE(body->IsFixedRotation());
    // On land the body starts 10 m up plus half its height: the boy is 150 px tall, hence 75. The
    // y passed to beginAt() is 0 here.
    EXPECT_NEAR(body->GetPosition().y, 10.0f + 75.0f * kK, 1e-4);
    EXPECT_NEAR(body->GetLinearVelocity().x, 150.0f * kK, 1e-4);
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 1.0f);
    EXPECT_FLOAT_EQ(land->getFixture()->GetFriction(), 0.2f);
    EXPECT_EQ(land->getFixture()->GetFilterData().categoryBits, 0x0001);
    const b2AABB upright = land->getFixture()->GetAABB(0);
    // The boy is 60 px wide. The tolerance leaves room for the thin skin that Box2D adds around a
    // polygon.
    EXPECT_NEAR(upright.upperBound.x - upright.lowerBound.x, 60.0f * kK, 0.05f);

    // The flag is up just while the villager is built and placed. It is lowered at once, and the
    // swimmer keeps its water set-up afterwards.
    ZelqData::getInstance()->setIsInWater(true);
    Villager* swimmer = villager("boy", 900.0f, 0.0f, 250.0f);
    ZelqData::getInstance()->setIsInWater(false);
    b2Body* wet = swimmer->getBody();
    // In water the given y is used as it stands, without the 10 m drop, and a gravity scale of 0
    // holds the swimmer there.
    EXPECT_NEAR(wet->GetPosition().y, 250.0f * kK, 1e-4);
    EXPECT_FLOAT_EQ(wet->GetGravityScale(), 0.0f);
    m_world->Step(kDt, 8, 3);  // fixture boxes refresh in the step
    const b2AABB turned = swimmer->getFixture()->GetAABB(0);
    // The box is now 150 px wide, the boy's height, which shows that the body has been turned on
    // its side.
    EXPECT_NEAR(turned.upperBound.x - turned.lowerBound.x, 150.0f * kK, 0.05f);
    EXPECT_EQ(swimmer->getArmature()->getRunStr(), "swim");
    EXPECT_EQ(swimmer->getArmature()->getKnockOutStr(), "swim_shouji");
}

TEST_F(VillagerTest, JumpsTheStandingBarrierAheadByKindAndBarrierType) {
    // The lift depends on the barrier: 5 m over "short", 7 m over the other two. The two boy rows
    // mark the edge of the reach, with a jump at 119 px and none at 120.
    struct Case {
        const char* kind;
        const char* barrier;
        float ahead;
        float lift;  // metres; 0 for no jump
    } cases[] = {
        {"oldWoman", "short", 119.0f, 5.0f},  {"oldWoman", "tall", 119.0f, 7.0f},
        {"boy", "short", 119.0f, 5.0f},       {"girl", "tall", 119.0f, 7.0f},
        {"man", "obstacles_14", 119.0f, 7.0f}, {"oldMan", "short", 60.0f, 5.0f},
        {"girlChild", "tall", 119.0f, 7.0f},  {"boy", "tall", 120.0f, 0.0f},
    };
    showLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " / " + c.barrier + " at " + std::to_string(c.ahead));
        Villager* v = villager(c.kind, 400.0f);
        // The fall from 10 m takes about half a second at a gravity of 80, so the 90 frames of
        // settle() leave time to come to rest.
        settle();
        // Read after settling, so the distance to the barrier is exact even if the landing shifted
        // the villager.
        const float x = v->position().x;
        Barrier* b = barrier(c.barrier, x + c.ahead);
        const float groundY = v->getBody()->GetPosition().y;
        // Called directly and not through frame(), so the launch speed is read before a physics
        // step takes gravity off it.
        v->update(kDt);
        if (c.lift == 0.0f) {
            EXPECT_EQ(v->getVillagerState(), Villager::Run);
        } else {
            EXPECT_EQ(v->getVillagerState(), Villager::Jump);
            // Launch speed for a height h under gravity 80 is the root of 2 * 80 * h: about 28.3
            // m/s for 5 m and 33.5 m/s for 7 m.
            EXPECT_NEAR(v->getBody()->GetLinearVelocity().y, std::sqrt(2.0f * 80.0f * c.lift), 0.05f);
            EXPECT_FLOAT_EQ(v->getCurrentVelScale(), 2.0f);
            EXPECT_FLOAT_EQ(v->getBaseVelScale(), 1.0f);
            float top = groundY;
            // Physics steps alone, without update(), so the villager cannot start another jump
            // while its peak is measured.
            for (int i = 0; i < 120; ++i) {
                step();
                top = std::max(top, v->getBody()->GetPosition().y);
            }
            // Stepped motion peaks a little below the formula, by about half a step of launch
            // speed: 33.5 / 120, or 0.28 m, for the higher jump. The tolerance of 0.4 covers that.
            EXPECT_NEAR(top - groundY, c.lift, 0.4f);
        }
        // Both are cleared away and two frames run, because the next case uses the same spot.
        v->remove();
        b->remove();
        frame(2);
    }
}

TEST_F(VillagerTest, LandingOnTheRunwayEndsTheJump) {
    showLayer();
    Villager* v = villager("girl", 400.0f);
    settle();
    Barrier* fence = barrier("short", v->position().x + 100.0f);
    v->update(kDt);
    ASSERT_EQ(v->getVillagerState(), Villager::Jump);
    fence->remove();  // or the villager would jump it again on landing
    bool fell = false;
    for (int i = 0; i < 120 && v->getVillagerState() == Villager::Jump; ++i) {
        frame();
        // Remembered across frames, since "fall" has already given way to the landing movement
        // when the loop ends.
        fell = fell || movement(v) == "fall";
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(v->getVillagerState(), Villager::Run);
    EXPECT_FLOAT_EQ(v->getCurrentVelScale(), 1.0f);
    EXPECT_EQ(movement(v), "buffer");
    frame(60);  // the landing buffer gives way to running
    // The run movement is drawn at random from two, so either name is right.
    EXPECT_TRUE(movement(v) == "run_a" || movement(v) == "run_b") << movement(v);
}

TEST_F(VillagerTest, FallenBarrierIsNotJumpedAndLetsTheVillagerThrough) {
    showLayer();
    Villager* v = villager("boy", 400.0f, 150.0f);
    settle();
    Barrier* b = barrier("tall", v->position().x + 100.0f);
    // The barrier is knocked over before the villager reaches it. At 150 px/s, 120 frames cover
    // about 300 px, well past the 150 px that the position check needs.
    b->hurt(nullptr);
    m_audio->clearCalls();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(v->getVillagerState(), Villager::Run);
    EXPECT_GT(v->position().x, b->position().x + 50.0f);
    // "sound/8.ogg" opens a villager's knock-over, so its absence means that the villager was not
    // hit on the way through.
    EXPECT_EQ(indexOf(effects(), "sound/8.ogg"), -1);
}

TEST_F(VillagerTest, KnockOverSoundsByTypeThenPinsAndLiesDead) {
    struct Case {
        const char* kind;
        const char* voice;
    } cases[] = {{"oldWoman", "sound/voice/13.ogg"}, {"boy", "sound/voice/9.ogg"}, {"girl", "sound/voice/10.ogg"},
                 {"man", "sound/voice/11.ogg"},      {"oldMan", "sound/voice/12.ogg"}, {"girlChild", "sound/voice/8.ogg"}};
    showLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Villager* v = villager(c.kind, 400.0f, 150.0f);
        settle();
        m_audio->clearCalls();
        // Taken before the knock, so the check below counts just the pin that the knock adds.
        const int joints = m_world->GetJointCount();
        v->beenPushedByPlayer();
        EXPECT_EQ(effects(), (std::vector<std::string>{"sound/8.ogg", c.voice}));
        EXPECT_EQ(v->getVillagerState(), Villager::KnockedDown);
        // The villager ran at 150 px/s before; the knock sends it forward at 20 m/s whatever its
        // kind.
        EXPECT_NEAR(v->getBody()->GetLinearVelocity().x, 6.0f + 14.0f, 0.01f);
        EXPECT_FLOAT_EQ(v->getFixture()->GetFriction(), 1.0f);
        EXPECT_FALSE(v->getDust()->getShadowSprite()->isVisible());
        // The pin is not there straight after the knock: it takes a frame, in which the queued
        // changes of the physics step are carried out.
        frame();
        // Asserted, because the lines below use the joint's pointer.
        ASSERT_TRUE(v->isPinned());
        EXPECT_EQ(m_world->GetJointCount(), joints + 1);
        EXPECT_TRUE(v->getJoint()->IsLimitEnabled());
        // The upper limit is a quarter turn, which stops the body from rotating beyond lying flat.
        // The two joined bodies also go on colliding with each other.
        EXPECT_NEAR(v->getJoint()->GetUpperLimit(), 3.14159265f / 2.0f, 1e-4);
        EXPECT_TRUE(v->getJoint()->GetCollideConnected());
        // The knock-out runs at the actors' 0.4 speed; its "death" event makes the villager dead.
        for (int i = 0; i < 150 && v->getVillagerState() != Villager::Dead; ++i) frame();
        EXPECT_EQ(v->getVillagerState(), Villager::Dead);
        // Time for the armature to reach its final tint after the villager has died.
        frame(60);
        const engine::Color3B tint = v->getArmature()->getColor();
        EXPECT_EQ(tint.r, 176);
        EXPECT_EQ(tint.g, 230);
        EXPECT_EQ(tint.b, 229);
        v->remove();
        frame();
    }
}

TEST_F(VillagerTest, RepeatHitsDependOnTheHitter) {
    Villager* v = villager("man", 400.0f);
    v->hurt();
    ASSERT_EQ(v->getVillagerState(), Villager::KnockedDown);
    m_audio->clearCalls();
    // The casts on null pick the overload by hitter type; no hitter object is needed. A villager
    // already down ignores these three, and the companion's hit does not raise the count either.
    v->onCollideWith(static_cast<Villager*>(nullptr));
    v->onCollideWith(static_cast<AttackSkill*>(nullptr));
    v->onCollideWith(static_cast<FollowPet*>(nullptr));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(ZelqData::getInstance()->getPlayerHintVilliagerNum(), 0);
    v->onCollideWith(static_cast<Player*>(nullptr));
    v->onCollideWith(static_cast<RidableAnimal*>(nullptr));
    v->onCollideWith(static_cast<Barrier*>(nullptr));
    EXPECT_EQ(indexOf(effects(), "sound/8.ogg"), 0);
    // Three hitters with two sounds each, the thud and the man's voice. These hits count again
    // even though he is already down.
    EXPECT_EQ(effects().size(), 6u);

    Villager* other = villager("boy", 800.0f);
    // Starting from 3 shows that the companion's hit adds one to the count and does not just set
    // it to 1.
    ZelqData::getInstance()->setPlayerHintVilliagerNum(3);
    other->onCollideWith(static_cast<FollowPet*>(nullptr));
    EXPECT_EQ(ZelqData::getInstance()->getPlayerHintVilliagerNum(), 4);
    EXPECT_EQ(other->getVillagerState(), Villager::KnockedDown);
    ZelqData::getInstance()->setPlayerHintVilliagerNum(0);
}

// ---- contact rows in a stepped world ----

TEST_F(VillagerTest, RunningIntoAStandingBarrierKnocksBothOverVillagerFirst) {
    showLayer();
    // Running backwards, the villager never sees the fence ahead and so never jumps it.
    Villager* v = villager("oldWoman", 400.0f, -200.0f);
    settle();
    // Placed after settling, 60 px away on the side towards which the villager is running.
    Barrier* b = barrier("short", v->position().x - 60.0f);
    m_audio->clearCalls();
    for (int i = 0; i < 30 && !b->hasFallen(); ++i) frame();
    EXPECT_TRUE(b->hasFallen());
    EXPECT_EQ(v->getVillagerState(), Villager::KnockedDown);
    const std::vector<std::string> log = effects();
    // Two sounds belong to the villager, checked below; at least one more has to follow them.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "sound/8.ogg");
    EXPECT_EQ(log[1], "sound/voice/13.ogg");
}

TEST_F(VillagerTest, HeroBehindHurtsAndIsThenIgnoredHeroAboveBounces) {
    showLayer();
    Villager* v = villager("boy", 600.0f);
    settle();
    auto* hero = new actors_test::StandInHero();
    hero->Korvel::beginAt(m_layer, engine::Vec2(v->position().x - 100.0f, 70.0f), 0.0f);
    // The hero is set by hand 100 px behind the villager and sent forward at 10 m/s, so the
    // contact comes from the side and within the 30 frames.
    hero->getBody()->SetTransform(b2Vec2((v->position().x - 100.0f) * kK, 162.0f * kK), 0.0f);
    hero->getBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    const int lives = hero->getBlood();
    m_audio->clearCalls();
    for (int i = 0; i < 30 && v->getVillagerState() == Villager::Run; ++i) frame();
    EXPECT_EQ(v->getVillagerState(), Villager::KnockedDown);
    EXPECT_EQ(hero->getBlood(), lives - 1);
    const std::vector<std::string> log = effects();
    // The hero's handler comes first: his hurt voice, then the villager's knock-over.
    EXPECT_LT(indexOf(log, "sound/7.ogg"), indexOf(log, "sound/8.ogg"));
    // Needed with the check above, which would also pass if the hurt voice were missing, as its
    // index would be -1.
    EXPECT_NE(indexOf(log, "sound/7.ogg"), -1);

    Villager* second = villager("girl", 1200.0f);
    settle();
    // Now straight above the second villager and falling, so the contact comes from the top. The
    // bounce sound is first in the log and the hero keeps his remaining lives.
    hero->getBody()->SetTransform(b2Vec2(second->position().x * kK, (second->position().y + 150.0f) * kK), 0.0f);
    hero->getBody()->SetLinearVelocity(b2Vec2(0.0f, -10.0f));
    m_audio->clearCalls();
    for (int i = 0; i < 30 && second->getVillagerState() == Villager::Run; ++i) frame();
    EXPECT_EQ(second->getVillagerState(), Villager::KnockedDown);
    EXPECT_EQ(indexOf(effects(), "sound/5.ogg"), 0);
    EXPECT_EQ(hero->getBlood(), lives - 1);
}

TEST_F(VillagerTest, RiderKnocksAVillagerOver) {
    showLayer();
    Villager* v = villager("boy", 900.0f);
    auto* hero = new actors_test::StandInHero();
    hero->Korvel::beginAt(m_layer, engine::Vec2(500.0f, 70.0f), 0.0f);
    hero->getBody()->SetTransform(b2Vec2(500.0f * kK, 162.0f * kK), 0.0f);
    // The mount has speed 0 and stands at the hero's x, so the two are still together when
    // rideAnimal() is called after settling.
    RidableAnimalInfo info;
    info.m_name = "pig";
    info.m_speed = 0.0f;
    info.m_x = 500.0f;
    auto* pig = new RidableAnimal(info);
    pig->beginAt(m_layer, engine::Vec2(500.0f, 0.0f), 0.0f);
    settle();
    hero->rideAnimal(pig);
    frame(3);
    ASSERT_TRUE(hero->isRidingAnimal());
    // Read after mounting, so that the comparison at the end covers the ride alone.
    const int lives = hero->getBlood();
    for (int i = 0; i < 120 && v->getVillagerState() == Villager::Run; ++i) {
        // The mount has no speed of its own, so x is driven on each frame. The y speed is passed
        // back unchanged to leave gravity and ground contact alone.
        hero->getBody()->SetLinearVelocity(b2Vec2(10.0f, hero->getBody()->GetLinearVelocity().y));
        frame();
    }
    EXPECT_EQ(v->getVillagerState(), Villager::KnockedDown);
    // Mounting leaves the hero invincible for a while, so the knock costs him nothing.
    EXPECT_EQ(hero->getBlood(), lives);
}

TEST_F(VillagerTest, KnockedVillagerKnocksTheNextOneRunningOnesPassEachOther) {
    showLayer();
    // The faster one gains 240 px/s and closes the gap of 120 px in about half a second, so 120
    // more frames leave it clearly ahead.
    Villager* fast = villager("boy", 400.0f, 300.0f);
    Villager* slow = villager("girl", 520.0f, 60.0f);
    settle();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_GT(fast->position().x, slow->position().x);  // passed through each other
    EXPECT_EQ(fast->getVillagerState(), Villager::Run);
    EXPECT_EQ(slow->getVillagerState(), Villager::Run);

    // Lying villagers knock others only until their knock-out ends in death (1 s at 0.4 speed).
    Villager* lying = villager("man", slow->position().x + 200.0f);
    slow->setWantVelocity(200.0f);
    // Half a second for the new villager to come down and for the other one to close in at its new
    // speed, before the knock starts the short time in which it can hurt others.
    frame(30);
    lying->hurt();
    // 50 frames are about 0.83 s, less than the second the knock-out lasts. The check on Dead
    // confirms that the contact came in time.
    for (int i = 0; i < 50 && slow->getVillagerState() == Villager::Run; ++i) frame();
    EXPECT_NE(lying->getVillagerState(), Villager::Dead);
    EXPECT_EQ(slow->getVillagerState(), Villager::KnockedDown);
}

TEST_F(VillagerTest, PartingVillagersTauntOnLandOnly) {
    showLayer();
    Villager* fast = villager("oldMan", 400.0f, 320.0f);
    Villager* slow = villager("girlChild", 560.0f, 60.0f);
    settle();
    // Collected over the frames, because a taunt gives way to running again and one look at the
    // end could miss it.
    bool overtake = false, overtaken = false;
    for (int i = 0; i < 150; ++i) {
        frame();
        overtake = overtake || movement(fast) == "run_super";
        overtaken = overtaken || movement(slow) == "run_be_super";
    }
    EXPECT_TRUE(overtake);
    EXPECT_TRUE(overtaken);

    ZelqData::getInstance()->setIsInWater(true);
    Villager* a = villager("boy", 2000.0f, 0.0f, 250.0f);
    Villager* b = villager("girl", 2100.0f, 0.0f, 250.0f);
    ZelqData::getInstance()->setIsInWater(false);
    frame(30);
    bool taunted = false;
    for (int i = 0; i < 90; ++i) {
        // Both swimmers were begun at speed 0, so one is pushed past the other by hand. Their
        // equal height keeps them on one line.
        a->getBody()->SetLinearVelocity(b2Vec2(8.0f, 0.0f));
        frame();
        taunted = taunted || movement(a) != "swim" || movement(b) != "swim";
    }
    // Confirms that they did pass, without which the missing taunt would prove nothing.
    EXPECT_GT(a->position().x, b->position().x);
    EXPECT_FALSE(taunted);
}

TEST_F(VillagerTest, TrippedMountsKnockVillagersAndKnockedVillagersTripMounts) {
    showLayer();
    Villager* runner = villager("boy", 600.0f);
    RidableAnimalInfo info;
    info.m_name = "pig";
    info.m_speed = 200.0f;
    info.m_x = 400.0f;
    auto* free = new RidableAnimal(info);
    free->beginAt(m_layer, engine::Vec2(info.m_x, 0.0f), info.m_speed);
    settle();
    // A free mount passes a running villager by.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(runner->getVillagerState(), Villager::Run);
    EXPECT_EQ(free->getAnimalState(), RidableAnimal::Free);

    // A tripped one knocks it over.
    Villager* next = villager("girl", free->position().x + 600.0f);
    settle();
    ASSERT_LT(free->position().x, next->position().x - 100.0f);
    // Close enough to reach it before the mount's own knock-out puts it out of play.
    free->getBody()->SetTransform(b2Vec2((next->position().x - 120.0f) * kK, free->getBody()->GetPosition().y), 0.0f);
    free->trip();
    for (int i = 0; i < 30 && next->getVillagerState() == Villager::Run; ++i) {
        // Keeps the tripped mount moving at 12 m/s so that it reaches the villager; its fall is
        // left as it is.
        free->getBody()->SetLinearVelocity(b2Vec2(12.0f, free->getBody()->GetLinearVelocity().y));
        frame();
    }
    EXPECT_EQ(next->getVillagerState(), Villager::KnockedDown);

    // A free mount running into a villager lying on the ground trips over it.
    Villager* lying = villager("man", next->position().x + 1000.0f);
    settle();
    info.m_x = lying->position().x - 200.0f;
    info.m_speed = 300.0f;
    auto* runner2 = new RidableAnimal(info);
    runner2->beginAt(m_layer, engine::Vec2(info.m_x, 0.0f), info.m_speed);
    // Knocked down after the mount has been placed, so the villager is still lying there, not yet
    // dead, when the mount arrives.
    lying->hurt();
    for (int i = 0; i < 50 && runner2->getAnimalState() == RidableAnimal::Free; ++i) frame();
    EXPECT_EQ(runner2->getAnimalState(), RidableAnimal::Tripped);
}

TEST_F(VillagerTest, OnlyADashingCompanionKnocksVillagersOverAndCountsThem) {
    showLayer();
    ZelqData::getInstance()->setPlayerHintVilliagerNum(0);
    Villager* v = villager("oldMan", 900.0f);
    settle();
    PetInfo info;
    info.m_name = "tiger";
    info.m_speed = 0.0f;
    info.m_x = v->position().x;
    auto* pet = new FollowPet(info);
    // Put right on top of the villager, so they overlap from the start. Ten frames without a knock
    // show that touching is not enough.
    pet->beginAt(m_layer, engine::Vec2(info.m_x, 0.0f), 0.0f);
    frame(10);
    EXPECT_EQ(v->getVillagerState(), Villager::Run);
    pet->remove();
    frame(2);

    pet = new FollowPet(info);
    // Set before beginAt(), so the companion is already dashing at its first contact. The count
    // then goes from 0 to 1.
    pet->doDevilSkill();
    pet->beginAt(m_layer, engine::Vec2(info.m_x, 0.0f), 0.0f);
    for (int i = 0; i < 10 && v->getVillagerState() == Villager::Run; ++i) frame();
    EXPECT_EQ(v->getVillagerState(), Villager::KnockedDown);
    EXPECT_EQ(ZelqData::getInstance()->getPlayerHintVilliagerNum(), 1);
    ZelqData::getInstance()->setPlayerHintVilliagerNum(0);
}

// ---- the cry for help ----

TEST_F(VillagerTest, CryForHelpAtEvenOddsOnceForTwoSeconds) {
    // The draw decides: above 5000 of 10000 the villager cries.
    int shown = 0, kept = 0;
    float x = 400.0f;
    for (long seed : {1L, 42L, 1234L, 99991L, 2024L, 8080L, 31337L, 555L}) {
        Villager* v = villager("boy", x += 100.0f);
        // Seeded twice with the same value: the first draw is used up to predict the outcome, and
        // the second seeding lets addEmotion() draw that number again. A draw of exactly 5000
        // brings no cry.
        engine::Random::seed(seed);
        const bool expected = engine::Random::next() % 10000 > 5000;
        engine::Random::seed(seed);
        v->addEmotion();
        EXPECT_EQ(v->isEmotionShown(), expected) << seed;
        (expected ? shown : kept)++;
    }
    // Makes sure that the seeds cover both outcomes, or half of the rule would go untested.
    EXPECT_GT(shown, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(VillagerTest, CryShowsBubbleAndTearsThenGoesForGood) {
    Villager* v = villager("girl", 400.0f);
    const size_t children = v->getArmature()->getChildren().size();
    // The draw is about even, so 64 tries without a cry are practically ruled out.
    for (int i = 0; i < 64 && !v->isEmotionShown(); ++i) v->addEmotion();
    ASSERT_TRUE(v->isEmotionShown());
    // The bubble and the tears are two children added to the armature; both have to be gone again
    // when the cry ends.
    EXPECT_EQ(v->getArmature()->getChildren().size(), children + 2);
    // These 110 updates make 1.83 s, still inside the two seconds. The 15 after them bring the
    // total to 2.08 s, just past the end.
    for (int i = 0; i < 110; ++i) v->update(kDt);
    EXPECT_TRUE(v->isEmotionShown());
    for (int i = 0; i < 15; ++i) v->update(kDt);
    EXPECT_FALSE(v->isEmotionShown());
    EXPECT_EQ(v->getArmature()->getChildren().size(), children);
    // The cry has been used up: even 64 more draws do not bring it back for this villager.
    for (int i = 0; i < 64; ++i) v->addEmotion();
    EXPECT_FALSE(v->isEmotionShown());

    Villager* dead = villager("man", 900.0f);
    // The state is set directly, without a knock, so that the death alone is what keeps the
    // villager silent.
    dead->setVillagerState(Villager::Dead);
    for (int i = 0; i < 64; ++i) dead->addEmotion();
    EXPECT_FALSE(dead->isEmotionShown());
}

TEST_F(VillagerTest, UnknownKindOnAFreshCatalogueBuildsNoBody) {
    // With an earlier lookup still in the catalogue, the unknown name would take over that record
    // and get a body after all.
    VillagerData::destroyInstance();
    Villager* v = villager("nobody", 400.0f);
    EXPECT_EQ(v->getBody(), nullptr);
    // A villager without a body still has to take these calls; the test passes if they return.
    v->update(kDt);
    v->addEmotion();
    v->beenPushedByPlayer();
    frame(2);
}

}  // namespace

// ---- spawning through the run mode ----

namespace {

class VillagerSpawnTest : public runmode::DefaultRunTest {
protected:
    void TearDown() override {
        // The flag lives in shared data and would otherwise carry over into later tests.
        ZelqData::getInstance()->setIsCatchPet(false);
        runmode::DefaultRunTest::TearDown();
        VillagerData::destroyInstance();
    }
    // Asks the element layer afresh at each call, so villagers added since the last call are
    // included.
    std::vector<RunwayElementsLayer::Element*> villagers() { return m_run->getElementsLayer()->elements("Villager"); }
};

TEST_F(VillagerSpawnTest, SegmentVillagersAppearOnTheElementLayerAtTheirSpeed) {
    // A one-screen segment with two blocks: villager_02 becomes the boy (type 1) and villager_05
    // the old woman (type 0), placed in the order of the file.
    m_res->write("mapGround/runwayelementsRush/vtest.txt",
                 R"({"mapw":1280,"data":[{"blockitems":[{"x":700,"y":0,"blockname":"seg/villager_02.png"},)"
                 R"({"x":900,"y":0,"blockname":"seg/villager_05.png"}]}]})");
    RushRunConfig config;
    // The config places elements through the run, so the run has to be set before the segment is
    // loaded.
    config.setRushRun(m_run);
    config.updateRunwayElements("vtest.txt", false);
    const auto placed = villagers();
    // Asserted, because elements 0 and 1 are read next.
    ASSERT_EQ(placed.size(), 2u);
    auto* boy = dynamic_cast<Villager*>(placed[0]);
    auto* oldWoman = dynamic_cast<Villager*>(placed[1]);
    ASSERT_NE(boy, nullptr);
    ASSERT_NE(oldWoman, nullptr);
    EXPECT_EQ(boy->getType(), 1);
    EXPECT_EQ(oldWoman->getType(), 0);
    EXPECT_FLOAT_EQ(boy->getWantVelocity(), 150.0f);
    // Compares the gap, 900 - 700 = 200 px, and so does not depend on where the segment itself
    // begins.
    EXPECT_NEAR(oldWoman->position().x - boy->position().x, 200.0f, 0.5f);
    EXPECT_EQ(boy->node()->getParent(), m_run->getElementsLayer()->getElementsLayerNode());
}

TEST_F(VillagerSpawnTest, CatchPetEventMakesVillagersCryUnlessTheHeroCatches) {
    VillagerInfo info;
    info.m_name = "girl";
    info.m_speed = 130.0f;
    for (int i = 0; i < 4; ++i) {
        info.m_position = engine::Vec2(1500.0f + 200.0f * static_cast<float>(i), 0.0f);
        m_run->onGenerateVillager(info);
    }
    auto anyCrying = [this] {
        for (auto* e : villagers())
            if (static_cast<Villager*>(e)->isEmotionShown()) return true;
        return false;
    };
    // Several rounds, because a single draw can come out silent by chance and would then hide a
    // wrong condition.
    for (int i = 0; i < 20; ++i) m_run->checkVillagerEmotion();
    EXPECT_FALSE(anyCrying());  // no catch-pet event

    ZelqData::getInstance()->setIsCatchPet(true);
    // The event is now on, but a hero in the CatchPet state keeps the villagers quiet. The silent
    // cases come first, since a cry started earlier would still be on show and spoil them.
    m_hero->setState(Player::CatchPet);
    for (int i = 0; i < 20; ++i) m_run->checkVillagerEmotion();
    EXPECT_FALSE(anyCrying());

    m_hero->setState(Player::Run);
    for (int i = 0; i < 20; ++i) m_run->checkVillagerEmotion();
    EXPECT_TRUE(anyCrying());
}

TEST_F(VillagerSpawnTest, UnknownKindOnAFreshCatalogueIsNotPlaced) {
    // Cleared so that no earlier lookup can stand in for the unknown name; without a record the
    // run leaves the element layer empty.
    VillagerData::destroyInstance();
    VillagerInfo info;
    info.m_name = "stranger";
    info.m_position = engine::Vec2(1500.0f, 0.0f);
    m_run->onGenerateVillager(info);
    EXPECT_TRUE(villagers().empty());
}

}  // namespace
