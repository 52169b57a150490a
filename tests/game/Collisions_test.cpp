// The contact listener in a small world: every row of the tables built and stepped (coin, prop,
// prop-to-prop, ground, barrier-barrier, hero-barrier, water), the guards (taken coins and props,
// fallen barriers, elements whose class disagrees with their name, bodies without element), and
// the push `stumble`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ActorsTestSupport.h"
#include "actors/Barrier.h"
#include "actors/BarrierToWater.h"
#include "actors/Coin.h"
#include "actors/Collisions.h"
#include "actors/Prop.h"
#include "run/BarrierInfo.h"
#include "run/Subway.h"

namespace {

using Log = std::vector<std::string>;

// Drives the contact listener with real bodies in a Box2D world and watches what it calls.
// Recording coins and props note each call in a shared log, and the pickup handlers then pass it
// on to the real class, while an impostor element claims a kind its class does not have. The
// fixture attaches the listener to the world, so a test places elements, steps the world and reads
// the log, element state, sounds or velocities. Where one touch must not count twice, the tests
// step on or move the hero away and back.
class RecordingCoin : public Coin {
public:
    RecordingCoin(Log* log) : Coin("small"), m_log(log) {}
    void onCollideWith(Player* player) override {
        m_log->push_back(player ? "coin+player" : "coin+null");
        m_coinsBefore = ZelqData::getInstance()->getPlayerStarNum();  // the hero's count when we run
        Coin::onCollideWith(player);
    }
    // Stays -1 until the handler runs, so a handler that never ran cannot pass for a count of 0.
    int m_coinsBefore = -1;
    Log* m_log;
};

class RecordingProp : public Prop {
public:
    RecordingProp(const std::string& name, const std::string& tag, Log* log) : Prop(name), m_tag(tag), m_log(log) {}
    void onCollideWith(Player* player) override {
        // The tag tells two props of the same name apart in the log. The shield count is read
        // before the base handler, which is what raises it.
        m_log->push_back(m_tag + "+player");
        m_shieldsBefore = ZelqData::getInstance()->getPropShieldNum();
        Prop::onCollideWith(player);
    }
    int m_shieldsBefore = -1;
    // These two only note the call and leave out the base handler, so neither prop is changed by
    // meeting the other. An entry such as a.2(b) reads: a got the second call with b as the other
    // prop.
    void onCollideWith1(Prop* other) override { m_log->push_back(m_tag + ".1(" + name(other) + ")"); }
    void onCollideWith2(Prop* other) override { m_log->push_back(m_tag + ".2(" + name(other) + ")"); }
    static std::string name(Prop* p) {
        auto* r = dynamic_cast<RecordingProp*>(p);
        // A prop that is not a recording one is logged as a question mark.
        return r ? r->m_tag : "?";
    }
    std::string m_tag;
    Log* m_log;
};

// An element that gives itself another kind but is not of that class.
class Impostor : public RunwayElementsLayer::Element {
public:
    explicit Impostor(Physicalize::ElementKind kind) : m_kind(kind) {
        m_node = engine::Node::create();
        // The element holds its node with this reference and gives it back in the destructor.
        m_node->retain();
    }
    ~Impostor() override { m_node->release(); }
    std::string className() const override { return "Impostor"; }
    ElementKind elementKind() const override { return m_kind; }
    // Makes a dynamic box of one metre by one metre, with the pixel position divided by 32. The
    // fixture keeps Box2D's default filter.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2&) override {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(position.x / 32.0f, position.y / 32.0f);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
        return body;
    }
    // The element owns itself, so removal from the layer ends its life.
    void onRemove() override { delete this; }
    void update(float) override {}
    engine::Node* node() override { return m_node; }
    ElementKind m_kind;
    engine::Node* m_node;
};

class CollisionsTest : public actors_test::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        // The world keeps only a plain pointer to the listener, so the fixture owns it.
        m_listener = std::make_unique<Collisions>(nullptr);
        m_world->SetContactListener(m_listener.get());
    }
    void TearDown() override {
        // Detached before the base class tears down, because destroying bodies that still touch
        // would report ended contacts to the listener.
        m_world->SetContactListener(nullptr);
        ActorsTest::TearDown();
    }
    // A hero hanging still (no gravity) with its centre at (x, y).
    actors_test::StandInHero* hero(float x, float y) {
        auto* h = new actors_test::StandInHero();
        // The qualified call runs Korvel's own beginAt, whatever the classes below it define.
        h->Korvel::beginAt(m_layer, engine::Vec2(x, y), 0.0f);
        h->getBody()->SetGravityScale(0.0f);
        return h;
    }
    // Sets a barrier at ground level with a single variant. With hinge it is bound to the runway's
    // body; without it the barrier is a free body that the test can move about.
    Barrier* barrier(const std::string& kind, float x, bool hinge = true) {
        BarrierInfo info;
        info.m_name = kind;
        info.m_variantCount = 1;
        auto* b = new Barrier(info);
        b->beginAt(m_layer, engine::Vec2(x, 0.0f));
        if (hinge) b->bindToRunway(m_world.get(), m_layer->body());
        return b;
    }
    std::unique_ptr<Collisions> m_listener;
    Log m_log;
};

TEST_F(CollisionsTest, CategoriesAndMasksAreComplements) {
    // A mask that is the complement of its category lets a kind meet all others but not itself:
    // two barriers, for example, give each other no response.
    const uint16_t pairs[][2] = {{playerCategory, playerFilterMask},
                                 {normalRidableAnimalCategory, normalRidableAnimalFilterMask},
                                 {tripRidableAnimalCategory, tripRidableAnimalFilterMask},
                                 {villagerCategory, villagerFilterMask},
                                 {runwayCategory, runwayFilterMask},
                                 {barrierCategory, barrierFilterMask},
                                 {followPetCategory, followPetFilterMask}};
    uint16_t seen = 0;
    for (const auto& p : pairs) {
        // The ~ operator works on int, so the result is cut back to 16 bits before comparing:
        // ~0x0002 becomes 0xFFFD.
        EXPECT_EQ(static_cast<uint16_t>(~p[0]), p[1]);
        EXPECT_EQ(seen & p[0], 0);  // one bit each, none shared
        seen |= p[0];
    }
    // With no category and no mask bits, Box2D's filter test matches nothing.
    EXPECT_EQ(filterAllCollisionCategory, 0);
    EXPECT_EQ(filterAllCollisionMask, 0);
}

TEST_F(CollisionsTest, CoinTouchedTwiceInOneStepIsTakenOnce) {
    actors_test::StandInHero* h = hero(600.0f, 300.0f);
    // A second box on the hero: two contacts with the coin begin in the same step.
    b2PolygonShape extra;
    // The box is 0.6 m wide and sits half a metre above the body's centre, still over the coin,
    // which lies only 10 pixels above the hero's centre.
    extra.SetAsBox(0.3f, 0.3f, b2Vec2(0.0f, 0.5f), 0.0f);
    h->getBody()->CreateFixture(&extra, 0.0f);
    auto* coin = new RecordingCoin(&m_log);
    coin->beginAt(m_layer, engine::Vec2(600.0f, 310.0f));
    step();
    EXPECT_EQ(m_log, Log({"coin+player"}));
    EXPECT_TRUE(coin->isTaken());
    // Further steps with the hero still on the coin must add no entry.
    step(3);
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(CollisionsTest, PropIsTakenOnceAndOnlyByTheHero) {
    hero(600.0f, 300.0f);
    auto* prop = new RecordingProp("shield", "p", &m_log);
    prop->beginAt(m_layer, engine::Vec2(600.0f, 300.0f));
    auto* other = new RecordingProp("glide", "q", &m_log);
    // This prop and the coin share a spot 1400 pixels from the hero, so anything they log could
    // come only from each other.
    other->beginAt(m_layer, engine::Vec2(2000.0f, 300.0f));
    auto* coin = new RecordingCoin(&m_log);
    coin->beginAt(m_layer, engine::Vec2(2000.0f, 300.0f));  // a coin and a prop never meet
    step(3);
    EXPECT_EQ(m_log, Log({"p+player"}));
    // The state flag goes from true to false when the prop is taken; the listener must skip it
    // from then on.
    EXPECT_FALSE(prop->getStateProp());
}

TEST_F(CollisionsTest, PickupsRunBeforeTheHerosHandler) {
    hero(600.0f, 300.0f);
    auto* coin = new RecordingCoin(&m_log);
    coin->beginAt(m_layer, engine::Vec2(600.0f, 300.0f));
    auto* prop = new RecordingProp("shield", "p", &m_log);
    prop->beginAt(m_layer, engine::Vec2(610.0f, 300.0f));
    step();
    // The recorded 0 and the final 1 together show the order: the pickup's handler saw the old
    // count, and the count went up within the same step.
    EXPECT_EQ(coin->m_coinsBefore, 0);
    EXPECT_EQ(ZelqData::getInstance()->getPlayerStarNum(), 1);
    EXPECT_EQ(prop->m_shieldsBefore, 0);
    EXPECT_EQ(ZelqData::getInstance()->getPropShieldNum(), 1);
}

TEST_F(CollisionsTest, FallingHeroLandsOnTheRunway) {
    actors_test::StandInHero* h = hero(600.0f, 200.0f);
    h->getBody()->SetGravityScale(1.0f);
    h->m_state = Player::JumpDown;
    // Ends as soon as the state changes; the limit of 60 steps keeps a hero who never lands from
    // looping forever.
    for (int i = 0; i < 60 && h->m_state == Player::JumpDown; ++i) step();
    EXPECT_EQ(h->m_state, Player::Run);
    // The hero's centre rests 60 pixels above the ground line, so 100 + 60 = 160.
    EXPECT_NEAR(h->getBody()->GetPosition().y * 32.0f, 160.0f, 2.0f);  // standing on the ground at 100 px
}

// The ground below the runway stops the camera following the hero; the runway's ground does not.
TEST_F(CollisionsTest, TouchingTheSubwayStopsTheCameraFollowingTheHero) {
    // Lives on the stack and so goes before TearDown, while the world still exists.
    Subway subway(*m_world);
    EXPECT_EQ(Physicalize::fromBody(subway.body()), &subway);
    EXPECT_EQ(subway.className(), "Subway");
    actors_test::StandInHero* h = hero(600.0f, 400.0f);
    h->setShouldMoveCamera(true);
    step();
    EXPECT_TRUE(h->shouldMoveCamera()) << "nothing touched";
    // Puts the hero straight onto the strip instead of letting him fall, so nothing else is
    // touched on the way.
    h->getBody()->SetTransform(b2Vec2(600.0f / 32, Subway::STRIP_Y / 32), 0.0f);
    step();
    EXPECT_FALSE(h->shouldMoveCamera());
}

TEST_F(CollisionsTest, TakenPropsOfOneTypeDeleteByPlaceAndOtherTypesPassThrough) {
    // Dynamic stand-ins for falling taken props; A is the contact's first fixture.
    struct Case {
        const char* nameA;
        const char* nameB;
        float ax, bx;
        // The place decides which handler the first prop gets: with the first at 500 and the other
        // at 520 it is the second handler, with the places swapped the first one. Props at the
        // same x and props of different types give no call.
        Log expected;
    } cases[] = {
        {"magnet", "magnet", 500.0f, 520.0f, {"a.2(b)"}},
        {"magnet", "magnet", 520.0f, 500.0f, {"a.1(b)"}},
        {"shield", "shield", 500.0f, 500.0f, {}},
        {"magnet", "shield", 500.0f, 520.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nameA) + "/" + c.nameB);
        m_log.clear();
        auto* a = new RecordingProp(c.nameA, "a", &m_log);
        auto* b = new RecordingProp(c.nameB, "b", &m_log);
        a->beginAt(m_layer, engine::Vec2(c.ax, 400.0f));
        b->beginAt(m_layer, engine::Vec2(c.bx, 400.0f));
        // Calling the base handler directly marks the props as taken without writing to the log,
        // which must hold only the calls made by the listener.
        a->Prop::onCollideWith(nullptr);
        b->Prop::onCollideWith(nullptr);
        for (Prop* p : {static_cast<Prop*>(a), static_cast<Prop*>(b)}) {
            // Props have to be dynamic for Box2D to pair them, and without gravity they stay where
            // the case put them.
            p->getBody()->SetType(b2_dynamicBody);
            p->getBody()->SetGravityScale(0.0f);
        }
        step();
        // Which prop Box2D puts first is its own choice; the rule is about that first one.
        b2Contact* contact = m_world->GetContactList();
        // Looks for the contact whose first body is one of the two props and skips contacts led by
        // any other body.
        for (; contact; contact = contact->GetNext()) {
            Physicalize* first = Physicalize::fromBody(contact->GetFixtureA()->GetBody());
            if (first == a || first == b) break;
        }
        ASSERT_NE(contact, nullptr);
        if (Physicalize::fromBody(contact->GetFixtureA()->GetBody()) == b && !c.expected.empty()) {
            // Mirror the expectation: b was first.
            const float bx = c.bx, ax = c.ax;
            // With b first the comparison turns round: a at 500 and b at 520 means b lies further
            // on, so the entry is b.1(a) where a first would give a.2(b).
            const std::string call = bx < ax ? "b.2(a)" : "b.1(a)";
            EXPECT_EQ(m_log, Log({call}));
        } else {
            EXPECT_EQ(m_log, c.expected);
        }
        // Moves both far off, 100 metres from each other, so they cannot meet the props of the
        // next case in the same world.
        a->getBody()->SetTransform(b2Vec2(-1000.0f, 0.0f), 0.0f);
        b->getBody()->SetTransform(b2Vec2(-1100.0f, 0.0f), 0.0f);
        step();
    }
}

TEST_F(CollisionsTest, FallenBarrierKnocksAStandingOneWithAPushButTwoStandingPassThrough) {
    // The two stand 5 pixels apart and overlap from the start. Neither is hinged, and with gravity
    // off below they hang in place.
    Barrier* a = barrier("tall", 800.0f, false);
    Barrier* b = barrier("tall", 805.0f, false);
    for (Barrier* x : {a, b}) x->getBody()->SetGravityScale(0.0f);
    step(3);
    EXPECT_FALSE(a->hasFallen());
    EXPECT_FALSE(b->hasFallen());
    EXPECT_NEAR(b->getBody()->GetPosition().x * 32.0f, 805.0f, 0.5f);  // no response between them

    // Knocks the first one over by hand; a null source is accepted. Its speed then gives it the
    // momentum that is passed on.
    a->hurt(nullptr);
    a->getBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    // Read before the step, so the check below sees the push and not some speed the barrier
    // already had.
    const float before = b->getBody()->GetLinearVelocity().x;
    step();
    EXPECT_TRUE(b->hasFallen());
    EXPECT_GT(b->getBody()->GetLinearVelocity().x, before);
}

TEST_F(CollisionsTest, HeroPassesThroughBarriersAndKnocksOverTheStandingOnes) {
    struct Case {
        const char* kind;
        bool pushed;  // fences get the push
        const char* sound;
    } cases[] = {{"short", true, nullptr}, {"tall", true, nullptr}, {"shortstonebottom", false, "sound/69.ogg"},
                 {"obstacles_42", false, "sound/61.ogg"}};
    float x = 600.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A fresh stretch of runway for each case, so earlier barriers and heroes are out of
        // reach.
        x += 1000.0f;
        Barrier* b = barrier(c.kind, x);
        // The hero starts 40 pixels before the barrier at 10 m/s. With steps of 1/60 second, 20 of
        // them carry him about 107 pixels, well past x + 20.
        actors_test::StandInHero* h = hero(x - 40.0f, 170.0f);
        h->getBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
        // Forgets earlier sounds, so the first one found belongs to this barrier.
        m_audio->clearCalls();
        for (int i = 0; i < 20; ++i) step();
        EXPECT_TRUE(b->hasFallen());
        EXPECT_GT(h->getBody()->GetPosition().x * 32.0f, x + 20.0f);  // went through
        // His speed is unchanged: a barrier is knocked over without slowing him.
        EXPECT_NEAR(h->getBody()->GetLinearVelocity().x, 10.0f, 1e-3);
        // A push shows as turning speed or as an angle already reached. Cases without one must
        // show neither, although they count as fallen too.
        EXPECT_EQ(std::fabs(b->getBody()->GetAngularVelocity()) > 1e-3f || std::fabs(b->getBody()->GetAngle()) > 1e-3f,
                  c.pushed);
        const auto sounds = effects();
        ASSERT_FALSE(sounds.empty());
        if (c.sound) {
            // For the two fences only the presence of a sound is checked, not which one.
            EXPECT_EQ(sounds.front(), c.sound);
        }
    }
}

TEST_F(CollisionsTest, MushroomReactsBeforeTheHeroAndBouncesHimOnce) {
    Barrier* mushroom = barrier("obstacles_41", 800.0f);  // centre 122 px, top 142 px
    actors_test::StandInHero* h = hero(800.0f, 215.0f);   // lower edge 155 px, falling
    h->getBody()->SetGravityScale(1.0f);
    // The gap of 155 - 142 = 13 pixels is closed within a few steps at this speed, so the touch
    // falls well inside the 20 steps.
    h->getBody()->SetLinearVelocity(b2Vec2(0.0f, -8.0f));
    h->m_state = Player::JumpDown;
    m_audio->clearCalls();
    for (int i = 0; i < 20; ++i) step();
    EXPECT_TRUE(mushroom->hasFallen());
    const auto sounds = effects();
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], "sound/21.ogg");  // the barrier's handler first
    EXPECT_EQ(sounds[1], "sound/5.ogg");   // then the hero's bounce
    // One reaction in 20 steps: the mushroom must not answer again once it has fallen.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sound/21.ogg"), 1);
}

TEST_F(CollisionsTest, InWaterNothingStandsOnTheGround) {
    auto* dry = new Impostor(Physicalize::ElementKind::None);
    dry->beginAt(m_layer, engine::Vec2(600.0f, 130.0f), engine::Vec2::ZERO);
    step(60);
    // The box starts at 130 pixels and falls; after 60 steps it is still above the ground line at
    // 100, give or take a pixel.
    EXPECT_GT(dry->getBody()->GetPosition().y * 32.0f, 99.0f);

    // Set only after the dry box has been checked, as the flag holds for the whole world.
    ZelqData::getInstance()->setIsInWater(true);
    auto* wet = new Impostor(Physicalize::ElementKind::None);
    wet->beginAt(m_layer, engine::Vec2(900.0f, 130.0f), engine::Vec2::ZERO);
    step(30);
    // The second box has gone below the ground line, so the contact was switched off.
    EXPECT_LT(wet->getBody()->GetPosition().y * 32.0f, 90.0f);
}

// A fish the hero touches dies, sinks and hurts him once; a jellyfish is pushed on at every
// touch, up or down away from him; each touch counts. The row comes before the prop row.
TEST_F(CollisionsTest, FishDieOnceAndJellyfishArePushedAtEveryTouch) {
    ZelqData* data = ZelqData::getInstance();
    data->setPlayerHintFishNum(0);
    actors_test::StandInHero* h = hero(600.0f, 300.0f);
    // Keeps the hero's own damage out of the way for the whole test.
    h->Invincible(100.0f, false);  // the hero's hurt is his own; here only the obstacle's side counts
    auto* fish = new BarrierToWater(BarrierToWater::Fish);
    fish->beginAt(m_layer, engine::Vec2(610.0f, 300.0f), 0.0f);
    EXPECT_FLOAT_EQ(fish->getBody()->GetGravityScale(), 0.0f);
    EXPECT_TRUE(fish->getBody()->GetFixtureList()->IsSensor());
    step();
    EXPECT_TRUE(fish->getIsDeath());
    EXPECT_EQ(data->getPlayerHintFishNum(), 1);
    // Until it is touched a fish hangs without gravity; a little gravity afterwards makes it sink.
    EXPECT_FLOAT_EQ(fish->getBody()->GetGravityScale(), 0.1f);
    const std::string knock = fish->getKnockOutMovement();
    // One of three death movements is chosen, so the test accepts any of them.
    EXPECT_TRUE(knock == "death_fish" || knock == "death_fish_a" || knock == "death_fish_b") << knock;

    // Away and back: a dead fish is skipped.
    h->getBody()->SetTransform(b2Vec2(1200.0f / 32.0f, 300.0f / 32.0f), 0.0f);
    step(2);
    // The fish has sunk meanwhile, so the hero is moved to where it is now and not to where it
    // started.
    h->getBody()->SetTransform(b2Vec2(fish->getBody()->GetPosition().x, fish->getBody()->GetPosition().y), 0.0f);
    step(2);
    EXPECT_EQ(data->getPlayerHintFishNum(), 1);

    // A jellyfish more than 80 px above the hero drifts up; touched again, pushed again.
    auto* jelly = new BarrierToWater(BarrierToWater::Jellyfish);
    jelly->beginAt(m_layer, engine::Vec2(3000.0f, 500.0f), 0.0f);
    EXPECT_NE(jelly->getJellyfishSprite(), nullptr);
    // The count begins at 1 from the fish, so the touches bring it to 2 and 3.
    for (int touch = 1; touch <= 2; ++touch) {
        // Read anew in each round, as the first push leaves the jellyfish drifting. Placing the
        // hero 90 pixels below keeps him past the 80 pixel limit.
        const b2Vec2 at = jelly->getBody()->GetPosition();
        h->getBody()->SetTransform(b2Vec2(at.x, at.y - 90.0f / 32.0f), 0.0f);
        const float vx = jelly->getBody()->GetLinearVelocity().x;
        step();
        EXPECT_EQ(data->getPlayerHintFishNum(), 1 + touch);
        EXPECT_FLOAT_EQ(jelly->getBody()->GetGravityScale(), -0.1f) << "the hero passes below: it drifts up";
        // The push is added to the speed it already has, so the gain is compared and not the speed
        // itself.
        EXPECT_NEAR(jelly->getBody()->GetLinearVelocity().x - vx, 14.0f, 0.01f);
        EXPECT_FALSE(jelly->getIsDeath());
        // Taking the hero 40 metres away ends the contact; without that the next round would not
        // begin a new touch.
        h->getBody()->SetTransform(b2Vec2(at.x + 40.0f, 300.0f / 32.0f), 0.0f);
        step(2);
    }
    EXPECT_FLOAT_EQ(jelly->getBody()->GetFixtureList()->GetFriction(), 1.0f);
    // The hero above it pushes it down.
    auto* low = new BarrierToWater(BarrierToWater::Jellyfish);
    low->beginAt(m_layer, engine::Vec2(6000.0f, 200.0f), 0.0f);
    h->getBody()->SetTransform(b2Vec2(6000.0f / 32.0f, 250.0f / 32.0f), 0.0f);
    step();
    EXPECT_FLOAT_EQ(low->getBody()->GetGravityScale(), 0.1f);
}

TEST_F(CollisionsTest, StrangersAreIgnored) {
    // A body without an element, and elements whose class disagrees with their kind.
    hero(600.0f, 300.0f);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(600.0f / 32.0f, 300.0f / 32.0f);
    b2Body* loose = m_world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    loose->CreateFixture(&box, 1.0f);
    using K = Physicalize::ElementKind;
    // The listener finds a row by the kind, but the element is not of the class that row expects,
    // so the handler has to notice the mismatch and do nothing.
    for (K kind : {K::Coin, K::Prop, K::Barrier, K::Player}) {
        auto* fake = new Impostor(kind);
        fake->beginAt(m_layer, engine::Vec2(600.0f, 300.0f), engine::Vec2::ZERO);
        fake->getBody()->SetGravityScale(0.0f);
    }
    step(5);
    // Destroying a body that may still touch others reports the ended contacts, so the listener's
    // end handler meets the stranger as well.
    m_world->DestroyBody(loose);
    step();
    // There is no value to compare; getting here without a crash is the result.
    SUCCEED();
}

TEST_F(CollisionsTest, StumblePushesAlongTheSourceMomentum) {
    // Makes a body without gravity that weighs 1 kg, so its momentum in x equals its speed and an
    // impulse equals the change of speed.
    auto body = [&](float x, float vx, b2BodyType type = b2_dynamicBody) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, 10.0f);
        def.gravityScale = 0.0f;
        def.linearVelocity.Set(vx, 0.0f);
        b2Body* b = m_world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);  // 1 kg at density 1
        b->CreateFixture(&box, 1.0f);
        return b;
    };
    struct Case {
        float fromVx;
        float limit;
        // With a limit the push is the source's momentum cut at that limit: 10 gives 5 and 2 stays
        // 2. A limit of -1 means no cap, and then only the direction of the momentum counts: 1 kg
        // * 16.5 gives 16.5 or -16.5.
        float expectVx;
    } cases[] = {
        {10.0f, 5.0f, 5.0f},     // capped
        {2.0f, 5.0f, 2.0f},      // the momentum itself below the cap
        {-10.0f, 5.0f, 5.0f},    // a capped push never goes backwards
        {0.0f, 5.0f, 0.0f},      // no momentum, no push along x
        {-10.0f, -1.0f, -16.5f}, // uncapped: the target's mass x 16.5 along the momentum
        {3.0f, -1.0f, 16.5f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromVx) + " limit " + std::to_string(c.limit));
        x += 10.0f;
        b2Body* from = body(x, c.fromVx);
        // Three metres apart, the boxes do not touch, so the change of speed comes from the call
        // alone.
        b2Body* to = body(x + 3.0f, 0.0f);
        // No step is needed before the checks, because Box2D applies an impulse to the velocity at
        // once.
        Collisions::stumble(from, to, c.limit, 10.0f);
        EXPECT_NEAR(to->GetLinearVelocity().x, c.expectVx, 1e-4);
        // The upward part is the same in all cases, even when there is no push along x.
        EXPECT_NEAR(to->GetLinearVelocity().y, 1.0f, 1e-4);
        EXPECT_NEAR(to->GetAngularVelocity(), 0.0f, 1e-4);  // at the centre's height: no turn
    }
    // Off the centre it turns; a static target is not moved; null bodies are ignored.
    b2Body* from = body(200.0f, 10.0f);
    b2Body* to = body(203.0f, 0.0f);
    Collisions::stumble(from, to, 5.0f, 12.5f);
    // The push to the right acts 12.5 - 10 = 2.5 metres above the centre, which turns the body
    // clockwise, a negative angle in Box2D.
    EXPECT_LT(to->GetAngularVelocity(), 0.0f);
    // Box2D ignores impulses on static bodies.
    b2Body* wall = body(206.0f, 0.0f, b2_staticBody);
    Collisions::stumble(from, wall, 5.0f, 10.0f);
    EXPECT_FLOAT_EQ(wall->GetLinearVelocity().x, 0.0f);
    Collisions::stumble(nullptr, to, 5.0f, 10.0f);
    Collisions::stumble(from, nullptr, 5.0f, 10.0f);
}

TEST_F(CollisionsTest, TablesNameRealKindsAndNoPairTwice) {
    using K = Physicalize::ElementKind;
    for (const auto* table : {&Collisions::beginContactRows(), &Collisions::preSolveRows(), &Collisions::endContactRows()}) {
        for (size_t i = 0; i < table->size(); ++i) {
            const Collisions::Row& row = (*table)[i];
            SCOPED_TRACE(std::to_string(static_cast<int>(row.first)) + "-" + std::to_string(static_cast<int>(row.second)));
            // None and Count only frame the list of kinds, so a row naming either could never
            // match a real pair.
            EXPECT_TRUE(row.first != K::None && row.first < K::Count);
            EXPECT_TRUE(row.second != K::None && row.second < K::Count);
            EXPECT_NE(row.handler, nullptr);
            for (size_t j = 0; j < i; ++j) {
                const Collisions::Row& other = (*table)[j];
                // A pair is the same in either order, so coin-player and player-coin would clash.
                // Comparing with earlier rows of the same table is enough; different tables may
                // share a pair.
                EXPECT_FALSE((row.first == other.first && row.second == other.second) ||
                             (row.first == other.second && row.second == other.first));
            }
        }
    }
}

}  // namespace
