// The run mode's own rules on the default stage: camera, magnet, task groups and task props,
// the spawners' special cases, sub-scene switching, and what it keeps of elements that go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunMapTestSupport.h"
#include "RunModeTestSupport.h"
#include "Base/ZelqData.h"
#include "Gbox/GB2DebugDrawLayer.h"
#include "actors/Collisions.h"
#include "engine/base/NotificationCenter.h"
#include "actors/PetData.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/testing/Harness.h"
#include "run/ContinuousLayer.h"
#include "run/MornLayer.h"
#include "run/NodeCamera.h"
#include "run/RandomLayer.h"
#include "run/Runway.h"
#include "run/TempNode.h"
#include "run/TrainningRun.h"

using namespace engine;
using runmode::CoinLike;
using runmode::SteadyHero;

namespace {

// The tests use m_run, m_hero and m_harness from the base fixture and mostly call one step of the
// mode directly, such as updateCamera or checkUpdateMagnetArea. Running a whole frame would let
// other steps move the hero or the focus in between.
class RushRunTest : public runmode::DefaultRunTest {
protected:
    // Reads the elements layer afresh at each call, so a test sees what the last onGenerate call
    // added. The coin and prop tests compare the size with fixed numbers and so rely on starting
    // with none of that name.
    std::vector<RunwayElementsLayer::Element*> named(const std::string& name) {
        return m_run->getElementsLayer()->elements(name);
    }
};

// The offset moves 2 a frame: 139 frames give 278, the 140th gives 280, and one more call shows
// that it stops there. The way back takes 140 frames down to 0, and again one extra call shows
// that it does not go below.
TEST_F(RushRunTest, SkyOffsetTakes140FramesEachWay) {
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentSceneName("sky");
    for (int i = 0; i < 139; ++i) m_run->updateCamera();
    EXPECT_FLOAT_EQ(m_run->m_skyCameraOffset, 278.0f);
    m_run->updateCamera();
    m_run->updateCamera();
    EXPECT_FLOAT_EQ(m_run->m_skyCameraOffset, 280.0f);
    data->setCurrentSceneName("default");
    for (int i = 0; i < 140; ++i) m_run->updateCamera();
    EXPECT_FLOAT_EQ(m_run->m_skyCameraOffset, 0.0f);
    m_run->updateCamera();
    EXPECT_FLOAT_EQ(m_run->m_skyCameraOffset, 0.0f);
}

TEST_F(RushRunTest, EyeHeightFollowsTheFocusWithinItsBounds) {
    m_hero->setShouldMoveCamera(true);
    // With following off, updateCamera leaves the focus where the test puts it instead of moving
    // it with the hero.
    m_run->m_isFollowing = false;
    struct Case {
        float focusY;
        float eyeY;
    };
    // eye y = focus y - half the contact height - 360 + 100, within 0 and 1224.
    const float half = m_hero->getContactSize().height / 2;
    // The unclamped case: 1000 - half - 360 + 100 is 740 - half. Of the others, 2000 runs into the
    // upper bound, 100 would be negative and is raised to 0, and 260 + half lands exactly on 0
    // without clamping.
    const float mid = 1000 - half - 260;
    for (const Case& c : {Case{2000, 1224}, Case{1000, mid}, Case{100, 0}, Case{260 + half, 0}}) {
        m_run->getFocus()->setPosition(Vec2(500, c.focusY));
        m_run->updateCamera();
        EXPECT_FLOAT_EQ(m_run->getCamera()->getEye().y, c.eyeY) << c.focusY;
        EXPECT_FLOAT_EQ(m_run->getCamera()->getEye().x, 500.0f);
        EXPECT_FLOAT_EQ(m_run->getCamera()->getCenter().y, c.eyeY);
    }
    // Without height following the eye stays where it was.
    m_run->getFocus()->setPosition(Vec2(500, 1000));
    // This call still follows the height and brings the eye to mid. Once the flag is cleared, the
    // focus at 2000 would ask for 1224, so an eye still at mid proves that the height was not
    // followed.
    m_run->updateCamera();
    m_hero->setShouldMoveCamera(false);
    m_run->getFocus()->setPosition(Vec2(500, 2000));
    m_run->updateCamera();
    EXPECT_FLOAT_EQ(m_run->getCamera()->getEye().y, mid);
}

TEST_F(RushRunTest, DeadHeroFreezesTheParallaxAndStopsTheFollow) {
    m_hero->setState(Player::Dead);
    // The first update after the death switches following off. The focus is read after it, so the
    // hero's jump to x 3000 shows whether the second update still follows him.
    m_run->updateCamera();
    EXPECT_FALSE(m_run->m_isFollowing);
    const float focusX = m_run->getFocus()->getPositionX();
    m_hero->moveTo(Vec2(3000, 140));
    m_run->updateCamera();
    EXPECT_FLOAT_EQ(m_run->getFocus()->getPositionX(), focusX);
    EXPECT_FALSE(m_run->isCanGo());
}

TEST_F(RushRunTest, MagnetPullsCoinsWithinReachAhead) {
    m_hero->m_isAbsorb = true;
    const Vec2 hero = m_hero->position();
    auto* pulled = new CoinLike();
    // The three coins probe the reach on both sides: 700 ahead is taken and 760 ahead is not,
    // while 630 behind is still taken. The first one also sits 200 higher, so that both velocity
    // components are tested.
    pulled->beginAt(m_run->getElementsLayer(), Vec2(hero.x + 700, hero.y + 200));
    auto* far = new CoinLike();
    far->beginAt(m_run->getElementsLayer(), Vec2(hero.x + 760, hero.y));
    auto* behind = new CoinLike();
    behind->beginAt(m_run->getElementsLayer(), Vec2(hero.x - 630, hero.y));
    m_run->checkUpdateMagnetArea();
    EXPECT_EQ(pulled->getBody()->GetType(), b2_dynamicBody);
    EXPECT_TRUE(pulled->getBody()->IsAwake());
    // ((h.x - c.x + 50 s) x 9, (h.y - c.y) x 9) / 32 with the standing hero's scale s.
    const float s = m_hero->getCurrentVelScale();
    // Box2D works in metres at 32 pixels each, hence the division. The y part is -200 * 9 / 32 =
    // -56.25. The x part aims 50 s ahead of the hero, so with s = 1 it would be -650 * 9 / 32,
    // about -182.8.
    EXPECT_NEAR(pulled->getBody()->GetLinearVelocity().x, (-700 + 50 * s) * 9 / 32.0f, 1e-3);
    EXPECT_NEAR(pulled->getBody()->GetLinearVelocity().y, -200 * 9 / 32.0f, 1e-3);
    EXPECT_EQ(far->getBody()->GetType(), b2_staticBody);
    EXPECT_EQ(behind->getBody()->GetType(), b2_dynamicBody);

    // A fresh coin is needed here, because the earlier ones have already been turned dynamic. At
    // 100 ahead it is well within reach, so only the magnet being off can keep it static.
    auto* later = new CoinLike();
    later->beginAt(m_run->getElementsLayer(), Vec2(hero.x + 100, hero.y));
    m_hero->m_isAbsorb = false;
    m_run->checkUpdateMagnetArea();
    EXPECT_EQ(later->getBody()->GetType(), b2_staticBody);
}

// A coin the magnet lets go of rests where it is, kinematic: out of reach, when the magnet ends,
// and when the hero dies. Stepping the world then leaves it in place.
TEST_F(RushRunTest, CoinsTheMagnetLetsGoRestWhereTheyAre) {
    const Vec2 hero = m_hero->position();
    // Puts the coin back within reach and makes one magnet pass take it. The magnet flag and the
    // Run state are set each time because the blocks below clear the one and change the other.
    // From the second block on the coin starts out kinematic, so this also shows that a released
    // coin can be taken again.
    auto pull = [&](CoinLike* coin, const Vec2& at) {
        coin->getBody()->SetTransform(b2Vec2(at.x / 32.0f, at.y / 32.0f), 0.0f);
        m_hero->m_isAbsorb = true;
        m_hero->setState(Player::Run);
        m_run->checkUpdateMagnetArea();
        ASSERT_EQ(coin->getBody()->GetType(), b2_dynamicBody);
        ASSERT_GT(coin->getBody()->GetLinearVelocity().LengthSquared(), 0.0f);
    };
    auto expectAtRest = [&](CoinLike* coin) {
        b2Body* body = coin->getBody();
        EXPECT_EQ(body->GetType(), b2_kinematicBody);
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 0.0f);
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 0.0f);
        const b2Vec2 before = body->GetPosition();
        // A kinematic body ignores gravity but still moves by its own velocity, so any pull left
        // over from the magnet would show up as drift within these ten steps.
        for (int i = 0; i < 10; ++i) m_run->getWorld()->Step(1.0f / 60.0f, 8, 3);
        EXPECT_FLOAT_EQ(body->GetPosition().x, before.x);
        EXPECT_FLOAT_EQ(body->GetPosition().y, before.y);
    };
    auto* coin = new CoinLike();
    coin->beginAt(m_run->getElementsLayer(), Vec2(hero.x + 300, hero.y + 100));
    {
        SCOPED_TRACE("out of reach");
        pull(coin, Vec2(hero.x + 300, hero.y + 100));
        // The coin is moved while it is still being pulled. 900 ahead is beyond the reach, so the
        // next pass has to let go of it rather than just skip it.
        coin->getBody()->SetTransform(b2Vec2((hero.x + 900) / 32.0f, hero.y / 32.0f), 0.0f);
        m_run->checkUpdateMagnetArea();
        expectAtRest(coin);
    }
    {
        SCOPED_TRACE("magnet over");
        pull(coin, Vec2(hero.x + 300, hero.y + 100));
        m_hero->m_isAbsorb = false;
        m_run->checkUpdateMagnetArea();
        expectAtRest(coin);
    }
    {
        SCOPED_TRACE("hero dead");
        pull(coin, Vec2(hero.x + 300, hero.y + 100));
        m_hero->setState(Player::Dead);
        m_run->checkUpdateMagnetArea();
        expectAtRest(coin);
    }
}

// In task mode the argument is not what comes back: every call passes 0. Task 7 first gives its
// own group, 6, and then 1 and 11 take turns. With the hero at x 100001 the next call gives 21,
// and the one after it 1 again.
TEST_F(RushRunTest, TaskGroupsFollowTheTaskIdAndTheDistance) {
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(m_run->getTaskModeSeq(4), 4) << "outside task mode the number is kept";
    data->setIsTaskMode(true);
    data->setTaskId(7);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(m_run->getTaskModeSeq(0));
    EXPECT_EQ(seen, (std::vector<int>{6, 1, 11, 1, 11}));
    m_hero->moveTo(Vec2(100001, 140));
    EXPECT_EQ(m_run->getTaskModeSeq(0), 21);
    EXPECT_EQ(m_run->getTaskModeSeq(0), 1);
}

TEST_F(RushRunTest, TaskPropsComeAtTheirPointsAndWaitBetween) {
    ZelqData* data = ZelqData::getInstance();
    data->setIsTaskMode(true);
    // The first three entries are the distances at which a prop comes, and the fourth is the
    // repeat distance used beyond the last of them. The test writes straight into the run's own
    // array.
    int* points = m_run->m_taskPropPoints;
    points[0] = 10;
    points[1] = 20;
    points[2] = 30;
    points[3] = 0;
    // 10.5 has passed the point at 10, so a prop comes and the waiting flag goes up. The two steps
    // below place its end between 4.9 and 5.1 seconds later.
    data->setPlayerDistance(10.5f);
    m_run->handleTaskModeProp();
    EXPECT_TRUE(m_run->m_taskPropWaiting);
    m_harness->stepSeconds(4.9f);
    EXPECT_TRUE(m_run->m_taskPropWaiting);
    m_harness->stepSeconds(0.2f);
    EXPECT_FALSE(m_run->m_taskPropWaiting);
    // A repeat distance of 0 never divides: past the last point nothing comes.
    data->setPlayerDistance(40.0f);
    m_run->handleTaskModeProp();
    EXPECT_FALSE(m_run->m_taskPropWaiting);
    // At distance 40 the last point, 30, lies 10 behind, which is two repeats of 5, so a prop
    // comes now although the distance has not changed since the call before.
    points[3] = 5;
    m_run->handleTaskModeProp();
    EXPECT_TRUE(m_run->m_taskPropWaiting);
    // Off the default sub-scene nothing happens.
    m_run->m_taskPropWaiting = false;
    data->setCurrentSceneName("water");
    // 20 is one of the points and the flag has just been cleared, so only the sub-scene name can
    // hold the prop back.
    data->setPlayerDistance(20.0f);
    m_run->handleTaskModeProp();
    EXPECT_FALSE(m_run->m_taskPropWaiting);
}

// A big coin is placed 30 to the right of its record and 30 lower: (1000, 200) becomes (1030,
// 170). A small one stays on its record, and a record with an empty name adds no element.
TEST_F(RushRunTest, CoinRecordsSkipEmptyNamesAndShiftBigCoins) {
    CoinInfo small;
    small.m_name = "small";
    small.m_position = Vec2(1000, 200);
    CoinInfo big = small;
    big.m_name = "big";
    CoinInfo none = small;
    none.m_name = "";
    m_run->onGenerateCoin(none);
    EXPECT_TRUE(named("Coin").empty());
    m_run->onGenerateCoin(small);
    m_run->onGenerateCoin(big);
    const auto coins = named("Coin");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_FLOAT_EQ(coins[0]->position().x, 1000.0f);
    EXPECT_FLOAT_EQ(coins[0]->position().y, 200.0f);
    EXPECT_FLOAT_EQ(coins[1]->position().x, 1030.0f);
    EXPECT_FLOAT_EQ(coins[1]->position().y, 170.0f);
}

TEST_F(RushRunTest, HangingStonesWaitWhileTheHeroIsHeldOrInTheSky) {
    struct Case {
        const char* kind;
        bool held;
        bool sky;
        bool placed;
    };
    // Each condition is tried alone on a stone that waits for it, and stoneup2 is placed when
    // neither holds. stoneup4 is placed even with both set, and so is a short barrier while the
    // hero is held, so the rule must not be widened to every name beginning with stoneup.
    const Case cases[] = {
        {"stoneup1", true, false, false}, {"stoneup3", false, true, false}, {"stoneup2", false, false, true},
        {"stoneup4", true, true, true},   {"short", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_hero->m_isHoldVHead = c.held;
        m_hero->m_isSkyScene = c.sky;
        // Placed barriers stay in the layer from row to row, so each row compares with the count
        // just before it.
        const size_t before = named("Barrier").size();
        BarrierInfo info;
        info.m_name = c.kind;
        info.m_position = Vec2(1500, 0);
        info.m_variantCount = 1;
        m_run->onGenerateBarrier(info);
        EXPECT_EQ(named("Barrier").size(), before + (c.placed ? 1 : 0));
    }
}

// While the chief is shown the dash record is dropped and the magnet beside it is placed, which
// gives one prop. The dropped record is not made up for later: after the flag clears, one more
// dash gives two props, not three.
TEST_F(RushRunTest, DashPropsWaitWhileTheChiefIsShown) {
    ZelqData* data = ZelqData::getInstance();
    PropInfo dash;
    dash.m_name = "dash";
    dash.m_position = Vec2(1500, 300);
    PropInfo magnet = dash;
    magnet.m_name = "magnet";
    data->setIsVHeadAppear(true);
    m_run->onGenerateProp(dash);
    m_run->onGenerateProp(magnet);
    EXPECT_EQ(named("Prop").size(), 1u);
    data->setIsVHeadAppear(false);
    m_run->onGenerateProp(dash);
    EXPECT_EQ(named("Prop").size(), 2u);
}

TEST_F(RushRunTest, SubScenesSwitchTheirLayers) {
    struct Row {
        PerspectiveLayer* layer;
        bool inDefault;
        bool inSky;
        bool inWater;
    };
    TrainningRun* r = m_run;
    // One row per layer, with its visibility in the default, sky and water sub-scenes. Three
    // layers stay hidden in all of them, while the sky top and the elements layer are always
    // shown, so the elements never vanish on a switch.
    const std::vector<Row> rows = {
        {r->m_farHills, true, true, false},    {r->m_runway, true, true, false},
        {r->m_nearGround, true, true, false},  {r->m_landWater, false, false, false},
        {r->m_nearClouds, true, true, false},  {r->m_waterBack, false, false, true},
        {r->m_farFlowers, false, false, true}, {r->m_waterBlue, false, false, false},
        {r->m_skyTop, true, true, true},       {r->m_secondGround, false, false, false},
        {r->m_elementsLayer, true, true, true},
    };
    // The default sub-scene comes last because the checks after the loop start from it: an unknown
    // name such as cave must leave both the scene code and the layers as they were.
    for (const char* name : {"sky", "water", "default"}) {
        SCOPED_TRACE(name);
        m_run->showScene(name);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            const bool want = std::string(name) == "default" ? row.inDefault
                              : std::string(name) == "sky"   ? row.inSky
                                                             : row.inWater;
            EXPECT_EQ(row.layer->isVisable(), want) << "row " << i;
        }
    }
    EXPECT_EQ(m_run->getSceneCode(), TrainningRun::SCENE_DEFAULT);
    m_run->showScene("cave");
    EXPECT_EQ(m_run->getSceneCode(), TrainningRun::SCENE_DEFAULT);
    EXPECT_TRUE(m_run->m_farHills->isVisable());
}

TEST_F(RushRunTest, LandHeightsMoveOnlyOnTheDefaultSubScene) {
    // The first update settles the heights for a hero at 600, and these are the values the water
    // part is compared with.
    m_hero->moveTo(Vec2(800, 600));
    m_run->update(1.0f / 60);
    const float hillsY = m_run->m_farHills->node()->getPositionY();
    const float layerY = m_run->getElementsLayer()->node()->getPositionY();
    m_run->showScene("water");
    // The hero is far higher now, so the heights would change if they still followed him. Back on
    // the default sub-scene the same hero height pushes the elements layer down.
    m_hero->moveTo(Vec2(900, 1500));
    m_run->update(1.0f / 60);
    EXPECT_FLOAT_EQ(m_run->m_farHills->node()->getPositionY(), hillsY);
    EXPECT_FLOAT_EQ(m_run->getElementsLayer()->node()->getPositionY(), layerY);
    m_run->showScene("default");
    m_run->update(1.0f / 60);
    EXPECT_LT(m_run->getElementsLayer()->node()->getPositionY(), layerY);
}

TEST_F(RushRunTest, PetRecordSwitchesToTheTortoiseInWater) {
    ZelqData::getInstance()->setCurrentPet(2);
    m_run->changePetData("water");
    // The record is a single shared object that changePetData refills, so the same pointer shows
    // the new values after each call. The player's own choice, pet 2, is kept in ZelqData and
    // comes back on land.
    PetData* record = PetData::getInstance();
    EXPECT_EQ(record->getId(), 4);
    EXPECT_EQ(record->getPosition(), 1000);
    EXPECT_EQ(record->getBaseVel(), 500);
    m_run->changePetData("land");
    EXPECT_EQ(record->getId(), 2);
}

TEST_F(RushRunTest, AFreedHeroIsForgottenAndTheFramesGoOn) {
    // This frees the hero as well, so m_hero must not be used from here on. The calls at the end
    // have no expectations of their own: they pass by getting through without a hero.
    m_run->getElementsLayer()->deleteAllElements(true);
    EXPECT_EQ(m_run->m_player, nullptr);
    EXPECT_FALSE(m_run->isCanGo());
    EXPECT_FLOAT_EQ(m_run->playerDistance(), 0.0f);
    m_run->update(1.0f / 60);
    m_run->commandPlayerJumpBegin(Vec2(640, 360));
    m_run->commandPetSkillBegin();
    m_run->buildFollowPet();
}

TEST_F(RushRunTest, EveryStepRunsTheQueuedPhysicsChangesAfterIt) {
    b2Body* ground = m_run->getElementsLayer()->body();
    b2World* world = m_run->getWorld();
    bool ranUnlocked = false;
    // A contact-time change: queued while the world is locked, run right after the step.
    struct Listener : b2ContactListener {
        RunwayElementsLayer* layer;
        bool* ran;
        b2World* world;
        // Box2D keeps the world locked while it reports contacts, and bodies must not be created
        // or destroyed then. The queued function records whether the lock is gone by the time it
        // runs. It captures the listener itself, so the listener has to outlive the step.
        void BeginContact(b2Contact*) override {
            layer->afterStep([this] { *ran = !world->IsLocked(); });
        }
    } listener;
    listener.layer = m_run->getElementsLayer();
    listener.ran = &ranUnlocked;
    listener.world = world;
    world->SetContactListener(&listener);
    // The hero needs some steps to fall to the ground; the limit of 120 turns a missing contact
    // into a failure instead of an endless loop.
    for (int i = 0; i < 120 && !ranUnlocked; ++i) m_run->stepWorld();
    // The listener lives on this function's stack, so the run's own one has to be put back before
    // the test returns, or the world would keep a dangling pointer.
    world->SetContactListener(m_run->getCollisions());
    EXPECT_TRUE(ranUnlocked) << "the hero lands on the ground, and the queued change ran outside the step";
    (void)ground;
}

TEST_F(RushRunTest, ModeUpdateIsRegisteredOnceAndRemovedByEnd) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The scheduler finds a target by its bare address. The cast to RushRun comes first because a
    // base part can have another address than the whole object, and void* would hide the
    // difference.
    EXPECT_TRUE(scheduler->isUpdateScheduled(static_cast<void*>(static_cast<RushRun*>(m_run))));
    m_run->begin();
    m_harness->step();
    EXPECT_EQ(m_hero->updates, 1) << "begin twice still updates once a frame";
    m_run->end();
    m_harness->step(3);
    EXPECT_EQ(m_hero->updates, 1);
}

TEST_F(RushRunTest, ReviveGlidesTheFocusAheadThenFollowsAgain) {
    m_run->m_isFollowing = false;
    // A scale of 5 stands out from the base one, so the check further down shows that the revival
    // resets it.
    m_hero->setVelScale(5.0f);
    const Vec2 hero = m_hero->position();
    m_run->pause();  // keeps the hero and the focus where they are while the move runs
    NotificationCenter::getInstance()->postNotification("41000");
    // The focus glides from 300 behind the hero to 130 ahead of him. At 0.25 s it is still between
    // the two and following is off; by 0.55 s it has arrived and following is on again.
    m_harness->stepSeconds(0.25f);
    EXPECT_FALSE(m_run->m_isFollowing);
    const float halfway = m_run->getFocus()->getPositionX();
    EXPECT_GT(halfway, hero.x - 300.0f);
    EXPECT_LT(halfway, hero.x + 130.0f);
    m_harness->stepSeconds(0.3f);
    EXPECT_TRUE(m_run->m_isFollowing);
    EXPECT_NEAR(m_run->getFocus()->getPositionX(), hero.x + 130.0f, 0.01f);
    EXPECT_FLOAT_EQ(m_hero->getCurrentVelScale(), m_hero->getBaseVelScale());

    // A dead hero is not revived by the notice.
    m_run->m_isFollowing = false;
    m_hero->setState(Player::Dead);
    NotificationCenter::getInstance()->postNotification("41000");
    // Longer than the whole glide above, so a revival that had started would have switched
    // following on by now.
    m_harness->stepSeconds(0.6f);
    EXPECT_FALSE(m_run->m_isFollowing);
}

TEST_F(RushRunTest, CatchingTheChiefPutsTheFocusOnTheHeroAtOnce) {
    m_run->m_isFollowing = false;
    m_hero->setShouldMoveCamera(false);
    // Pausing holds the hero still, so the focus can be compared with his position after the
    // frames. Unlike after a revival, it settles 300 behind him, and within two frames.
    m_run->pause();
    m_run->catchVHHandler(nullptr);
    m_harness->step(2);
    EXPECT_TRUE(m_run->m_isFollowing);
    EXPECT_TRUE(m_hero->shouldMoveCamera());
    EXPECT_NEAR(m_run->getFocus()->getPositionX(), m_hero->position().x - 300.0f, 0.01f);
}

TEST(RushRunDebugDraw, DrawsTheWorldOverTheRunAndLetsGoOfItFirst) {
    runmap::TempResources res;
    engine::testing::Harness harness;
    // The flag is needed only while the run is constructed. It is cleared straight afterwards
    // because ZelqData is shared and would otherwise carry it into later tests.
    ZelqData::getInstance()->m_debugDraw = true;
    auto* run = new TrainningRun();
    ZelqData::getInstance()->m_debugDraw = false;
    GB2DebugDrawLayer* drawn = nullptr;
    for (Node* child : run->node()->getChildren())
        if (auto* layer = dynamic_cast<GB2DebugDrawLayer*>(child)) drawn = layer;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getLocalZOrder(), 100);
    EXPECT_EQ(drawn->getWorld(), run->getWorld());
    run->buildScene("");
    run->release();  // the layer must not touch the world after it is gone (checked by the sanitizer)
}

}  // namespace
