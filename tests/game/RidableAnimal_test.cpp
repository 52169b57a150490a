// Mounts on a small stepped world with the run's contact listener: kinds and bodies, who may ride
// what, the barrier jump, trips, the flyer's wait and wave, start mounts thrown out of animal
// barriers, the mount rows of the contact tables, and a ridden mount's body being the rider's.
#include "actors/RidableAnimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ActorsTestSupport.h"
#include "RunMapTestSupport.h"
#include "RunModeTestSupport.h"
#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/BarrierData.h"
#include "actors/Collisions.h"
#include "actors/RidableAnimalData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "run/BarrierInfo.h"
#include "run/RidableAnimalInfo.h"
#include "run/TrainningRun.h"

namespace {

// The time step given to the layer and to single mounts, in seconds: 60 frames make one second.
constexpr float kDt = 1.0f / 60.0f;

// Builds mounts and barriers in the layer of the base fixture and steps them frame by frame.
// Positions and speeds are given in pixels, while the Box2D bodies hold metres at 32 pixels each,
// hence the factor in many checks.
class MountTest : public actors_test::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        for (const char* stem : {"role/pet/pig/pig", "role/pet/qiuyu/qiuyu", "role/pet/tiaodan/lvqiu",
                                 "role/pet/bianfu/bianfu", "role/pet/yangtuo/yangtuo", "role/pet/pig/pig_child",
                                 "role/pet/pig/pig_nv", "role/barrier/back_pig", "role/barrier/langan_ai",
                                 "role/barrier/boy_girl_qiuyu"}) {
            // One stem names three files: picture, frame list and skeleton.
            const std::string s = stem;
            engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(s + ".png", s + ".plist", s + ".xml");
        }
        ZelqData* data = ZelqData::getInstance();
        // This data is shared by the whole process. Some tests change the role or the hero's
        // distance, so both are put back to a known start here.
        data->setCurrentRole(0);
        data->setPlayerDistance(0.0f);
        data->setIsCatchPet(false);
        data->setPlayerHintVilliagerNum(0);
        // Turns Box2D contacts into calls of the elements' handlers. Two tests below take it off
        // again to question its rule by hand.
        m_world->SetContactListener(&m_listener);
        showLayer();
    }
    void TearDown() override {
        RidableAnimalData::destroyInstance();
        ActorsTest::TearDown();
    }

    // With y left at 0 a running kind stands on the ground, while a flyer hangs from the top. The
    // pointer is never deleted here: tests take the mount out with remove() or leave it in the
    // layer.
    RidableAnimal* mount(const std::string& kind, float x, float speed, float y = 0.0f) {
        RidableAnimalInfo info;
        info.m_name = kind;
        info.m_speed = speed;
        info.m_x = x;
        auto* animal = new RidableAnimal(info);
        animal->beginAt(m_layer, engine::Vec2(x, y), speed);
        return animal;
    }
    // Makes a barrier of one variant and ties it to the runway's body. Tests that need another
    // variant count, or no tie, build theirs by hand.
    Barrier* barrier(const char* kind, float x) {
        BarrierInfo info;
        info.m_name = kind;
        info.m_variantCount = 1;
        auto* b = new Barrier(info);
        b->beginAt(m_layer, engine::Vec2(x, 0.0f));
        b->bindToRunway(m_world.get(), m_layer->body());
        return b;
    }
    // One frame as a run takes it: the physics step, the queued changes, the element walk, then
    // the engine's frame (actions, armatures).
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            step();
            m_layer->update(kDt);
            m_harness->step();
        }
    }
    // Asks before each frame, so a condition that already holds costs no frame. It runs at most
    // limit frames and asks once more after the last, so success in the final frame still counts.
    template <typename F>
    bool until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    std::vector<RidableAnimal*> mounts() const {
        std::vector<RidableAnimal*> out;
        for (auto* e : m_layer->elements("RidableAnimal")) out.push_back(dynamic_cast<RidableAnimal*>(e));
        return out;
    }
    // Reads the filter from the live fixture. After a change of state the tests run at least one
    // frame before they read it.
    static uint16_t mask(RidableAnimal* a) { return a->getFixture()->GetFilterData().maskBits; }
    static uint16_t category(RidableAnimal* a) { return a->getFixture()->GetFilterData().categoryBits; }
    // Position of the first play of a sound. A sound that was not played gives effects().size(),
    // so "less than size" means that it was heard.
    size_t indexOf(const std::string& file) const {
        const auto files = effects();
        return static_cast<size_t>(std::find(files.begin(), files.end(), file) - files.begin());
    }

    Collisions m_listener{nullptr};
};

// ---- Kinds ----

TEST_F(MountTest, EachKindHasItsSizeBodyVoiceAndFirstMovement) {
    struct Case {
        const char* name;
        int kind;
        float w, h;
        const char* voice;
        int state;
        const char* movement;
    } cases[] = {
        {"pig", RidableAnimal::PIG, 80, 60, "sound/voice/14.ogg", RidableAnimal::Free, "slow_run"},
        {"qiuyu", RidableAnimal::QIUYU, 80, 50, "sound/voice/15.ogg", RidableAnimal::Free, "qiuyu_run"},
        {"tiaodan", RidableAnimal::BALL, 70, 70, "sound/voice/18.ogg", RidableAnimal::Free, "lvqiu_run"},
        {"bianfu", RidableAnimal::FLYER, 75, 135, "sound/voice/16.ogg", RidableAnimal::Waiting, "bianfu_daogua"},
        {"caonima", RidableAnimal::YANGTUO, 80, 60, "sound/voice/17.ogg", RidableAnimal::Free, "yangtuo_run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the spawn voice as the only sound in the list compared below.
        m_audio->clearCalls();
        RidableAnimal* a = mount(c.name, 600.0f, 150.0f);
        EXPECT_EQ(a->className(), "RidableAnimal");
        EXPECT_EQ(a->elementKind(), Physicalize::ElementKind::RidableAnimal);
        EXPECT_EQ(a->getKind(), c.kind);
        EXPECT_FLOAT_EQ(a->getContactSize().width, c.w);
        EXPECT_FLOAT_EQ(a->getContactSize().height, c.h);
        EXPECT_EQ(a->state(), c.state);
        EXPECT_FALSE(a->isStartMount());
        EXPECT_EQ(effects(), std::vector<std::string>{c.voice});
        b2Body* body = a->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        EXPECT_FALSE(body->IsFixedRotation());
        // 150 px/s are 150 / 32 = 4.6875 m/s.
        EXPECT_NEAR(body->GetLinearVelocity().x, 150.0f / 32.0f, 1e-4);
        const bool flyer = c.kind == RidableAnimal::FLYER;
        EXPECT_FLOAT_EQ(body->GetGravityScale(), flyer ? 0.0f : 1.0f);
        // The body's position is its centre. The pig stands at 100 + 30 = 130 px, on a ground at
        // 100; the flyer hangs under the 720 px top at 720 - 67.5 = 652.5 px.
        EXPECT_NEAR(body->GetPosition().y * 32.0f, flyer ? 720.0f - c.h / 2.0f : 100.0f + c.h / 2.0f, 1e-3);
        EXPECT_EQ(category(a), normalRidableAnimalCategory);
        EXPECT_EQ(mask(a), normalRidableAnimalFilterMask);
        EXPECT_FLOAT_EQ(a->getFixture()->GetFriction(), 0.2f);
        EXPECT_EQ(a->getArmature()->getAnimation()->getCurrentMovementID(), c.movement);
        a->remove();
    }
}

TEST_F(MountTest, RolesRideOnlyTheirKindsAndOnlyThoseGetARidingArmature) {
    // Rows: pig, qiuyu, ball, flyer, yangtuo; columns: roles 0-4.
    const char* kinds[] = {"pig", "qiuyu", "tiaodan", "bianfu", "caonima"};
    // Read down a column to see what a role may ride: role 0 rides the pig alone, role 2 the pig,
    // the flyer and the yangtuo, and role 4 all five.
    const bool table[5][5] = {
        {true, true, true, true, true},     {false, false, false, true, true}, {false, false, false, false, true},
        {false, false, true, false, true}, {false, true, true, true, true},
    };
    for (int k = 0; k < 5; ++k) {
        for (int role = 0; role < 5; ++role) {
            SCOPED_TRACE(std::string(kinds[k]) + " role " + std::to_string(role));
            // Set before the mount is made, so that the riding armature and the permission both
            // belong to this role.
            ZelqData::getInstance()->setCurrentRole(role);
            RidableAnimal* a = mount(kinds[k], 600.0f, 150.0f);
            EXPECT_EQ(a->checkCanRide(), table[k][role]);
            EXPECT_EQ(a->getRideArmature() != nullptr, table[k][role]);
            a->remove();
        }
    }
    ZelqData::getInstance()->setCurrentRole(3);
    RidableAnimal* pig = mount("pig", 600.0f, 150.0f);
    EXPECT_EQ(pig->getRideStr(), "pig_nan");
    EXPECT_EQ(pig->getHeadStr(), "zhujuezhuang_tou_lian");
    ZelqData::getInstance()->setCurrentRole(1);
    EXPECT_EQ(mount("caonima", 900.0f, 150.0f)->getRideStr(), "yangtuo_lao");
}

TEST_F(MountTest, SpeedZeroAtXZeroMakesAStartMountThatIdles) {
    RidableAnimal* start = mount("pig", 0.0f, 0.0f, 400.0f);
    EXPECT_TRUE(start->isStartMount());
    EXPECT_EQ(start->getArmature()->getAnimation()->getCurrentMovementID(), "circle");
    // The given height is taken as the body's centre as it stands, unlike a mount placed at y 0,
    // which is lifted onto the ground.
    EXPECT_NEAR(start->getBody()->GetPosition().y * 32.0f, 400.0f, 1e-3);
    // One zero is not enough: a moving mount at x 0 and a still one at x 300 are both ordinary
    // mounts.
    EXPECT_FALSE(mount("pig", 0.0f, 150.0f)->isStartMount());
    EXPECT_FALSE(mount("pig", 300.0f, 0.0f)->isStartMount());
}

// ---- Barrier jump ----

TEST_F(MountTest, JumpsAStandingBarrierCloserThanOneHundredPixels) {
    // The distance runs from the mount forward to the barrier. It must be above 0 and below 100:
    // 99 and 1 jump, 100 and -10 do not, and a fallen barrier is ignored even at 50.
    struct Case {
        float distance;
        bool fallen;
        bool jumps;
    } cases[] = {{99.0f, false, true}, {100.0f, false, false}, {50.0f, true, false}, {1.0f, false, true},
                 {-10.0f, false, false}};
    float x = 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        m_audio->clearCalls();
        RidableAnimal* a = mount("pig", x, 150.0f);
        Barrier* b = barrier("short", x + c.distance);
        if (c.fallen) b->hurt(nullptr);
        // Both bodies stand where they were placed: compare the distance the mount sees.
        ASSERT_NEAR(b->position().x - a->position().x, c.distance, 1e-2);
        // Drops the mount's spawn voice and whatever the barrier's fall has added, so a jump sound
        // found later comes from the update.
        m_audio->clearCalls();
        // Updates this one mount without stepping the world, so gravity has not yet touched the
        // speed read below.
        a->update(kDt);
        EXPECT_EQ(a->isJumping(), c.jumps);
        EXPECT_EQ(a->getBody()->GetLinearVelocity().y > 1.0f, c.jumps);
        EXPECT_EQ(indexOf("sound/18.ogg") < effects().size(), c.jumps);
        if (c.jumps) {
            // Lift m * sqrt(2 * 5 * 80) over a short fence, speed scale 2 until the landing.
            EXPECT_NEAR(a->getBody()->GetLinearVelocity().y, std::sqrt(800.0f), 0.05f);
            // The jump doubles the current scale and leaves the base scale at 1, the value the
            // current one returns to on landing.
            EXPECT_FLOAT_EQ(a->getCurrentVelScale(), 2.0f);
            EXPECT_FLOAT_EQ(a->getBaseVelScale(), 1.0f);
        }
        a->remove();
        b->remove();
        frames(1);
        // Moves on by 1000 px, so no barrier of an earlier case can lie within the next mount's
        // 100 px.
        x += 1000.0f;
    }
}

TEST_F(MountTest, AJumpEndsOnTheGroundWithTheScalePutBack) {
    RidableAnimal* a = mount("pig", 1000.0f, 150.0f);
    // Lets the mount run on the ground first, so the landing found later belongs to the jump.
    frames(10);
    a->jumpBegin(BarrierData::TYPE_SHORT_FENCE);
    ASSERT_TRUE(a->isJumping());
    // 240 frames give the jump 4 s to end.
    ASSERT_TRUE(until([a] { return !a->isJumping(); }, 240)) << "the jump never landed";
    EXPECT_FLOAT_EQ(a->getCurrentVelScale(), 1.0f);
    EXPECT_EQ(a->getArmature()->getAnimation()->getCurrentMovementID(), "jump_buffer");
    // The ground holds it (the runway row keeps the contact).
    frames(30);
    // The ground at 100 px plus half of the pig's height of 60. Sinking below this would mean that
    // the contact with the runway was lost.
    EXPECT_NEAR(a->getBody()->GetPosition().y * 32.0f, 130.0f, 3.0f);
    EXPECT_EQ(a->getArmature()->getAnimation()->getCurrentMovementID(), "slow_run");
}

// ---- Trips and the contact rows ----

TEST_F(MountTest, RunningIntoAFenceTripsTheMountBeforeTheFenceFalls) {
    // Placed against the fence: it touches it before its first update could jump it.
    RidableAnimal* a = mount("pig", 1000.0f, 300.0f);
    // The pig is 80 px wide, so its front edge starts at 1040, 6 px short of the fence's x.
    Barrier* b = barrier("short", 1046.0f);
    m_audio->clearCalls();
    ASSERT_TRUE(until([b] { return b->hasFallen(); }, 60));
    EXPECT_EQ(a->state(), RidableAnimal::Tripped);
    // The mount's voice (its handler) precedes the fence's knock sound (the fence's handler).
    const size_t voice = indexOf("sound/voice/14.ogg");
    // The fence knocks with one of two sounds. A missing one yields the list's size, so the
    // minimum picks the one that played.
    const size_t knock = std::min(indexOf("sound/43.ogg"), indexOf("sound/44.ogg"));
    ASSERT_LT(voice, effects().size());
    ASSERT_LT(knock, effects().size());
    EXPECT_LT(voice, knock);
    // The filter is checked a frame after the trip, not in the step that reported the contact.
    frames(1);
    EXPECT_EQ(category(a), tripRidableAnimalCategory);
    // A tripped mount passes through barriers and other tripped mounts but still meets free ones,
    // which is how a trip spreads from one to the next.
    EXPECT_EQ(mask(a) & barrierCategory, 0);
    EXPECT_EQ(mask(a) & tripRidableAnimalCategory, 0);
    EXPECT_NE(mask(a) & normalRidableAnimalCategory, 0);
}

TEST_F(MountTest, HangingStonesOnlyMakeTheMountCry) {
    RidableAnimal* a = mount("pig", 1000.0f, 150.0f);
    BarrierInfo info;
    info.m_name = "stoneup1";
    info.m_variantCount = 1;
    auto* stone = new Barrier(info);
    stone->beginAt(m_layer, engine::Vec2(1400.0f, 0.0f));
    m_audio->clearCalls();
    // The handler is called directly, so the stone needs no real contact and no tie to the runway.
    a->onCollideWith(stone);
    EXPECT_EQ(effects(), std::vector<std::string>{"sound/voice/14.ogg"});
    EXPECT_EQ(a->state(), RidableAnimal::Free);
}

TEST_F(MountTest, ATrippedMountTripsAFreeOneButNotAStartMount) {
    // Both are 80 px wide and stand 60 px apart, so they overlap by 20 px from the start. Their
    // speed is 0, but they are no start mounts, since their x is not 0.
    RidableAnimal* tripped = mount("pig", 1000.0f, 0.0f);
    RidableAnimal* free = mount("qiuyu", 1060.0f, 0.0f);
    frames(1);
    ASSERT_EQ(free->state(), RidableAnimal::Free) << "two free mounts pass each other";
    // Free mounts ignore each other. Tripping one changes its filter, so the overlap that is
    // already there can become a contact.
    tripped->trip();
    ASSERT_TRUE(until([free] { return free->state() == RidableAnimal::Tripped; }, 10))
        << "the overlapping tripped mount never tripped the free one";
    // The handler itself: a start mount stays as it is.
    RidableAnimal* start = mount("pig", 0.0f, 0.0f, 600.0f);
    // It stands far from the other two, so the handler is called by hand with the tripped mount.
    start->onCollideWith(tripped);
    EXPECT_EQ(start->state(), RidableAnimal::Free);
}

// The touching contact of two bodies after a step, or null.
b2Contact* contactOf(b2World& world, b2Body* a, b2Body* b) {
    // Box2D lists a contact as soon as the fixtures' bounding boxes overlap, so IsTouching has to
    // be asked as well. Either body may be fixture A, so both orders are compared.
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        b2Body* x = c->GetFixtureA()->GetBody();
        b2Body* y = c->GetFixtureB()->GetBody();
        if (c->IsTouching() && ((x == a && y == b) || (x == b && y == a))) return c;
    }
    return nullptr;
}

TEST_F(MountTest, BeforeSolvingTwoStartMountsPassThroughEachOtherAndOthersCollide) {
    struct Case {
        // The contact is switched off when both are start mounts. One start mount among the two is
        // not enough.
        bool firstStart, secondStart, enabled;
    } cases[] = {{true, true, false}, {true, false, true}, {false, false, true}};
    // Contacts are made without the listener; its rule is then asked for each pair.
    m_world->SetContactListener(nullptr);
    float x = 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstStart) + std::to_string(c.secondStart));
        // A start mount can only be made at x 0, so it is created there and moved to its place
        // afterwards.
        RidableAnimal* a = mount("pig", c.firstStart ? 0.0f : x, 0.0f, 400.0f);
        RidableAnimal* b = mount("pig", c.secondStart ? 0.0f : x, 0.0f, 400.0f);
        a->getBody()->SetTransform(b2Vec2(x / 32.0f, 400.0f / 32.0f), 0.0f);
        // 40 px apart at a width of 80: the two overlap by half, well above the ground, so a
        // contact forms within a few steps.
        b->getBody()->SetTransform(b2Vec2((x + 40.0f) / 32.0f, 400.0f / 32.0f), 0.0f);
        a->trip();  // a tripped mount meets free ones
        b2Contact* contact = nullptr;
        for (int i = 0; i < 3 && !contact; ++i) {
            step();
            contact = contactOf(*m_world, a->getBody(), b->getBody());
        }
        ASSERT_NE(contact, nullptr);
        // PreSolve switches a contact off but need not switch it on, so it is enabled first. What
        // is read afterwards is then the rule's answer alone.
        contact->SetEnabled(true);
        m_listener.PreSolve(contact, nullptr);
        EXPECT_EQ(contact->IsEnabled(), c.enabled);
        a->remove();
        b->remove();
        frames(1);
        x += 1000.0f;
    }
}

TEST_F(MountTest, BeforeSolvingTheHeroStandsOnAMountUnlessOutOfPlayOrBelowIt) {
    // Without the listener no handler answers the touch, so the same contact can be questioned
    // again and again below.
    m_world->SetContactListener(nullptr);
    RidableAnimal* a = mount("pig", 1000.0f, 0.0f);
    auto* hero = new actors_test::StandInHero();
    // The pig's back is at 100 + 60 = 160 px, so the hero starts above it and falls onto it.
    hero->beginAt(m_layer, engine::Vec2(1000.0f, 260.0f), 0.0f);
    b2Contact* contact = nullptr;
    for (int i = 0; i < 60 && !contact; ++i) {
        step();
        contact = contactOf(*m_world, a->getBody(), hero->getBody());
    }
    ASSERT_NE(contact, nullptr) << "the hero never reached the mount";
    // Asks the rule again for another hero state on the same contact, without stepping the world
    // in between.
    auto enabledFor = [&](int heroState) {
        hero->setState(heroState);
        contact->SetEnabled(true);
        m_listener.PreSolve(contact, nullptr);
        return contact->IsEnabled();
    };
    EXPECT_TRUE(enabledFor(Player::Run));
    EXPECT_TRUE(enabledFor(Player::JumpDown));
    EXPECT_FALSE(enabledFor(Player::PetSkill));
    EXPECT_FALSE(enabledFor(Player::Dead));
    // A mount wholly above the hero passes through him.
    const b2Vec2 heroAt = hero->getBody()->GetPosition();
    // The limit lies at 90 px between the centres, of which the pig's half height takes 30. At 60
    // + 31 = 91 px the mount is clear of the hero and passes; at 89 px, further down, it still
    // collides.
    a->getBody()->SetTransform(b2Vec2(heroAt.x, heroAt.y + (60.0f + 31.0f) / 32.0f), 0.0f);
    EXPECT_FALSE(enabledFor(Player::Run));
    a->getBody()->SetTransform(b2Vec2(heroAt.x, heroAt.y + (60.0f + 29.0f) / 32.0f), 0.0f);
    EXPECT_TRUE(enabledFor(Player::Run));
    // Once tripped, the mount no longer carries even a running hero, although the positions have
    // not changed.
    a->trip();
    EXPECT_FALSE(enabledFor(Player::Run));
}

// ---- The flyer ----

TEST_F(MountTest, TheFlyerHangsUntilTheHeroIsNearThenWavesAroundFiveHundredAndFour) {
    RidableAnimal* bat = mount("bianfu", 2000.0f, 150.0f);
    frames(5);
    EXPECT_EQ(bat->state(), RidableAnimal::Waiting);
    EXPECT_NEAR(bat->getBody()->GetPosition().y * 32.0f, 720.0f - 135.0f / 2.0f, 1e-3);
    // It takes off once its x is at most the hero's (blackboard distance x 32) + 949.5 px.
    auto heroAt = [bat](float margin) {
        const float x = bat->getBody()->GetPosition().x * 32.0f;
        // Moves the hero by the shared distance alone; there is no hero in this world. For a flyer
        // at 2000 px and a margin of -10 this sets 1040.5 / 32 m, which leaves the flyer 10 px too
        // far ahead to wake. The flyer's x is read anew on each call.
        ZelqData::getInstance()->setPlayerDistance((x - 949.5f + margin) / 32.0f);
    };
    heroAt(-10.0f);
    frames(1);
    EXPECT_EQ(bat->state(), RidableAnimal::Waiting);
    heroAt(10.0f);
    frames(1);
    ASSERT_EQ(bat->state(), RidableAnimal::Free);
    EXPECT_EQ(bat->getArmature()->getAnimation()->getCurrentMovementID(), "bianfu_qifei");
    // It hung without gravity; now it sinks slowly at a fifth of it until the wave takes over.
    EXPECT_FLOAT_EQ(bat->getBody()->GetGravityScale(), 0.2f);
    const auto* shape = static_cast<const b2PolygonShape*>(bat->getFixture()->GetShape());
    // Measures the width of the new shape from its corners. The hanging body was 75 wide and 135
    // high, so a width of 135 shows that it was turned.
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < shape->m_count; ++i) {
        minX = std::min(minX, shape->m_vertices[i].x);
        maxX = std::max(maxX, shape->m_vertices[i].x);
    }
    EXPECT_NEAR((maxX - minX) * 32.0f, 135.0f, 0.5f);  // on its side
    m_audio->clearCalls();
    // Gravity going back to 0 marks the start of the wave; 300 frames allow 5 s for the way there.
    ASSERT_TRUE(until([bat] { return bat->getBody()->GetGravityScale() == 0.0f; }, 300));
    EXPECT_LT(indexOf("sound/19.ogg"), effects().size());
    for (int i = 0; i < 60; ++i) {
        frames(1);
        const float px = bat->getBody()->GetPosition().x * 32.0f;
        const float py = bat->getBody()->GetPosition().y * 32.0f;
        // The height follows from x and not from time, between 454 and 554 px. At x = 0 it would
        // be 504, and a full wave takes 2 x pi x 300, about 1885 px.
        ASSERT_NEAR(py, 504.0f + 50.0f * std::sin(px / 300.0f), 1.0f);
    }
    EXPECT_EQ(bat->getArmature()->getAnimation()->getCurrentMovementID(), "bianfu_fly");
}

// ---- Start mounts from animal barriers ----

TEST_F(MountTest, BackPigThrowsOutFourStartPigsThatLandTripAndGoOut) {
    Barrier* b = barrier("back_pig", 1200.0f);
    b->hurt(nullptr);
    // Three frames are 0.05 s, half of the wait. The 12 frames allowed next reach 0.25 s in all,
    // well past it.
    frames(3);
    EXPECT_TRUE(mounts().empty()) << "the animals wait 0.1 s";
    ASSERT_TRUE(until([this] { return !mounts().empty(); }, 12));
    std::vector<RidableAnimal*> pigs = mounts();
    ASSERT_EQ(pigs.size(), 4u);
    for (RidableAnimal* pig : pigs) {
        EXPECT_EQ(pig->getKind(), RidableAnimal::PIG);
        EXPECT_TRUE(pig->isStartMount());
        EXPECT_FLOAT_EQ(pig->getBody()->GetGravityScale(), 0.6f);
    }
    // Thrown left and right, all upwards.
    int left = 0;
    for (RidableAnimal* pig : pigs) {
        EXPECT_GT(pig->getBody()->GetLinearVelocity().y, 5.0f);
        if (pig->getBody()->GetLinearVelocity().x < 0.0f) ++left;
    }
    // Two of the four go left, and the other two do not.
    EXPECT_EQ(left, 2);

    RidableAnimal* pig = pigs.front();
    m_audio->clearCalls();
    ASSERT_TRUE(until([pig] { return pig->state() == RidableAnimal::Tripped; }, 400)) << "never landed";
    EXPECT_LT(indexOf("sound/20.ogg"), effects().size());
    ASSERT_TRUE(until([pig] { return pig->state() == RidableAnimal::Out; }, 120));
    // Going out also tints the armature.
    const engine::Color3B tint = pig->getArmature()->getColor();
    EXPECT_EQ(tint.r, 176);
    EXPECT_EQ(tint.g, 230);
    EXPECT_EQ(tint.b, 229);
    frames(1);
    const uint16_t m = mask(pig);
    // Of the groups asked about here only the runway is left, so the mount still lies on the
    // ground while the hero and the others run through it.
    EXPECT_NE(m & runwayCategory, 0);
    EXPECT_EQ(m & (playerCategory | barrierCategory | villagerCategory | normalRidableAnimalCategory |
                   tripRidableAnimalCategory),
              0);
    // Its idle loop after the push pins it to the ground.
    ASSERT_TRUE(until([pig] { return pig->getPin() != nullptr; }, 120));
    // The cast relies on the pin being a revolute joint. Its upper limit is a quarter turn, so the
    // pinned mount can tilt but not spin freely.
    auto* pin = static_cast<b2RevoluteJoint*>(pig->getPin());
    EXPECT_TRUE(pin->IsLimitEnabled());
    EXPECT_NEAR(pin->GetUpperLimit(), 3.14159265f / 2.0f, 1e-4);
}

TEST_F(MountTest, ABoyGirlQiuyuGroupOfFiveThrowsFiveQiuyu) {
    BarrierInfo info;
    info.m_name = "boy_girl_qiuyu";
    // The variant count sets the size of the group, and with it the number of mounts thrown out.
    info.m_variantCount = 5;
    auto* b = new Barrier(info);
    b->beginAt(m_layer, engine::Vec2(1200.0f, 0.0f));
    b->hurt(nullptr);
    ASSERT_TRUE(until([this] { return !mounts().empty(); }, 12));
    ASSERT_EQ(mounts().size(), 5u);
    for (RidableAnimal* a : mounts()) EXPECT_EQ(a->getKind(), RidableAnimal::QIUYU);
}

// ---- A ridden mount's body is the rider's ----

TEST_F(MountTest, TheRiddenBodyIsTheRidersAndIsDestroyedOnceByItsOwner) {
    struct Case {
        bool heroFirst;  // the hero leaves the world first
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroFirst);
        auto* hero = new actors_test::StandInHero();
        hero->beginAt(m_layer, engine::Vec2(300.0f, 160.0f), 0.0f);
        RidableAnimal* pig = mount("pig", 300.0f, 0.0f);
        b2Body* heroBody = hero->getBody();
        // Counted with both bodies in the world, so that the loss of the mount's own body shows as
        // one fewer.
        const int bodies = m_world->GetBodyCount();
        hero->rideAnimal(pig);
        ASSERT_TRUE(hero->isRidingAnimal());
        // The hero counts as riding at once, while the bodies are looked at a frame later.
        frames(1);
        // The mount's own body is gone; it rides on the hero's with one fixture of the hero's kind.
        EXPECT_TRUE(pig->isBodyTaken());
        EXPECT_EQ(pig->getBody(), heroBody);
        EXPECT_EQ(m_world->GetBodyCount(), bodies - 1);
        ASSERT_NE(pig->getRiderFixture(), nullptr);
        EXPECT_EQ(pig->getRiderFixture()->GetBody(), heroBody);
        EXPECT_EQ(pig->getRiderFixture()->GetFilterData().categoryBits, playerCategory);
        // The shared body must still lead back to the hero; otherwise contacts on it would be
        // handed to the mount.
        EXPECT_EQ(Physicalize::fromBody(heroBody), static_cast<Physicalize*>(hero));
        if (c.heroFirst) {
            hero->remove();
            frames(1);
            // The hero took the shared body with him. The mount's pointer must be cleared, or
            // removing the mount next would touch a destroyed body.
            EXPECT_EQ(pig->getBody(), nullptr);
            pig->remove();
            frames(1);
        } else {
            // Clears out the mount but spares the hero, as the checks below show.
            m_layer->deleteAllElements(false);
            frames(1);
            // The hero keeps his body, without the mount's fixture, and is on foot again.
            EXPECT_EQ(hero->getBody(), heroBody);
            // Box2D has no fixture count, so the list is walked. One is left: the hero's own.
            int fixtures = 0;
            for (b2Fixture* f = heroBody->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
            EXPECT_EQ(fixtures, 1);
            EXPECT_EQ(Physicalize::fromBody(heroBody), static_cast<Physicalize*>(hero));
            EXPECT_FALSE(hero->isRidingAnimal());
            EXPECT_EQ(hero->getRideAnimal(), nullptr);
            hero->remove();
            frames(1);
        }
        EXPECT_TRUE(m_layer->elements().empty());
    }
}

TEST_F(MountTest, ALetGoMountGetsABodyOfItsOwnWithoutTheHeroAndTrips) {
    auto* hero = new actors_test::StandInHero();
    hero->beginAt(m_layer, engine::Vec2(300.0f, 160.0f), 0.0f);
    RidableAnimal* pig = mount("pig", 300.0f, 0.0f);
    hero->rideAnimal(pig);
    frames(1);
    hero->releaseAnimal();
    // Letting go takes two stages: the mount is first marked as released, and the next frame gives
    // it a body of its own and trips it.
    EXPECT_EQ(pig->state(), RidableAnimal::Released);
    frames(1);
    EXPECT_EQ(pig->state(), RidableAnimal::Tripped);
    ASSERT_NE(pig->getBody(), nullptr);
    EXPECT_NE(pig->getBody(), hero->getBody());
    EXPECT_EQ(Physicalize::fromBody(pig->getBody()), static_cast<Physicalize*>(pig));
    EXPECT_EQ(pig->getRiderFixture(), nullptr);
    EXPECT_EQ(category(pig), tripRidableAnimalCategory);
    // The new body appears where the hero rides, so colliding with him would push the two apart.
    EXPECT_EQ(mask(pig) & playerCategory, 0);
    int fixtures = 0;
    for (b2Fixture* f = hero->getBody()->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 1);
}

TEST_F(MountTest, PushedAndTrampledMountsStopCollidingWithTheHero) {
    RidableAnimal* pushed = mount("pig", 1000.0f, 150.0f);
    frames(10);
    // Read after ten frames instead of assumed, because running on the ground may have changed it
    // from the starting 4.6875 m/s.
    const float vx = pushed->getBody()->GetLinearVelocity().x;
    pushed->beenPushedByPlayer();
    EXPECT_EQ(pushed->state(), RidableAnimal::Tripped);
    // The push adds 3.5 times the speed to what is there: 4.6875 would become about 21.1 m/s.
    EXPECT_NEAR(pushed->getBody()->GetLinearVelocity().x, vx * 4.5f, 0.5f);  // + 3.5 vx m / m
    RidableAnimal* trodden = mount("pig", 2000.0f, 150.0f);
    frames(10);
    // Gives it a falling speed, so that the vertical speed of 0 checked below is clearly the work
    // of the trampling.
    trodden->getBody()->SetLinearVelocity(b2Vec2(1.0f, -3.0f));
    trodden->trampled();
    EXPECT_EQ(trodden->state(), RidableAnimal::Tripped);
    EXPECT_NEAR(trodden->getBody()->GetLinearVelocity().y, 0.0f, 1e-4);
    frames(1);
    EXPECT_EQ(mask(pushed) & playerCategory, 0);
    EXPECT_EQ(mask(trodden) & playerCategory, 0);
    // A flyer is never trodden.
    RidableAnimal* bat = mount("bianfu", 3000.0f, 150.0f);
    bat->trampled();
    frames(1);
    EXPECT_NE(mask(bat) & playerCategory, 0);
}


// ---- Spawned by the run mode ----

class MountSpawnTest : public runmode::DefaultRunTest {
protected:
    // The run is taken down first here, and the catalogue goes after it.
    void TearDown() override {
        runmode::DefaultRunTest::TearDown();
        RidableAnimalData::destroyInstance();
    }
    std::vector<RidableAnimal*> mounts() const {
        std::vector<RidableAnimal*> out;
        // Asks the run's own layer, so it sees just the mounts that the run mode has made.
        for (auto* e : m_run->getElementsLayer()->elements("RidableAnimal"))
            out.push_back(dynamic_cast<RidableAnimal*>(e));
        return out;
    }
};

TEST_F(MountSpawnTest, ARecordPlacesItsMountAtXOnTheGroundWithItsSpeed) {
    RidableAnimalInfo info;
    info.m_name = "qiuyu";
    info.m_speed = 150.0f;
    info.m_x = 1200.0f;
    m_run->onGenerateRidableAnimal(info);
    ASSERT_EQ(mounts().size(), 1u);
    RidableAnimal* a = mounts().front();
    EXPECT_EQ(a->getKind(), RidableAnimal::QIUYU);
    EXPECT_FALSE(a->isStartMount());
    EXPECT_NEAR(a->getBody()->GetPosition().x * 32.0f, 1200.0f, 1e-3);
    // The ground at 100 px plus half of the height of 50.
    EXPECT_NEAR(a->getBody()->GetPosition().y * 32.0f, 100.0f + 25.0f, 1e-3);
    EXPECT_NEAR(a->getBody()->GetLinearVelocity().x, 150.0f / 32.0f, 1e-4);
    // The wanted speed stays in pixels per second, while the body above carries the same speed in
    // metres.
    EXPECT_FLOAT_EQ(a->getWantVelocity(), 150.0f);
}

TEST_F(MountSpawnTest, TheCatchPetWaveThrowsFiveMirroredStartPigsBackwardsAndUp) {
    // Read before the wave, because the pigs are placed relative to where the hero stands at that
    // moment.
    const float heroX = m_hero->position().x;
    m_run->catchPetPigFly();
    const std::vector<RidableAnimal*> pigs = mounts();
    ASSERT_EQ(pigs.size(), 5u);
    for (size_t n = 0; n < pigs.size(); ++n) {
        SCOPED_TRACE(n);
        RidableAnimal* pig = pigs[n];
        // Steps of -40: 0, -40, -80, -120, -160. Both the place and the throw depend on it.
        const int i = -40 * static_cast<int>(n);
        EXPECT_EQ(pig->getKind(), RidableAnimal::PIG);
        EXPECT_TRUE(pig->isStartMount());
        EXPECT_FLOAT_EQ(pig->getArmature()->getScaleX(), -1.0f);
        b2Body* body = pig->getBody();
        ASSERT_NE(body, nullptr);
        // Taking off twice a negative i moves later pigs further ahead: 1380, 1460, 1540, 1620 and
        // 1700 px from the hero, one pig's width of 80 apart.
        EXPECT_NEAR(body->GetPosition().x * 32.0f, heroX + 1380.0f - 2.0f * i, 1e-2);
        EXPECT_NEAR(body->GetPosition().y * 32.0f, 500.0f, 1e-3);
        EXPECT_FLOAT_EQ(body->GetGravityScale(), 1.0f);
        // Impulse (i - r1 - 150, r2 + i + 200) with r1, r2 in 0-49.
        const float m = body->GetMass();
        // Speed times mass gives back the impulse of a body that was at rest. For the second pig,
        // i = -40, x lies between -239 and -190 and y between 160 and 209, so later pigs fly back
        // harder and rise less.
        EXPECT_LE(body->GetLinearVelocity().x * m, i - 150.0f + 1e-3f);
        EXPECT_GE(body->GetLinearVelocity().x * m, i - 199.0f - 1e-3f);
        EXPECT_GE(body->GetLinearVelocity().y * m, i + 200.0f - 1e-3f);
        EXPECT_LE(body->GetLinearVelocity().y * m, i + 249.0f + 1e-3f);
    }
}

}  // namespace
