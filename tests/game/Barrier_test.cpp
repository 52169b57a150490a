// Barriers: display rules and movement names by kind, the body and its two fixtures, the hinge,
// the knock-over reactions and sounds by type, the mushroom's from-above rule, the arrow rule and
// the animals that fly out of animal barriers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ActorsTestSupport.h"
#include "ProfileTestSupport.h"
#include "actors/Barrier.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Sprite.h"
#include "run/BarrierInfo.h"

#include <json/json.h>

namespace {

// Single precision, to match the angles that Box2D stores as floats.
constexpr float kPi = 3.14159265f;

// The base fixture supplies the runway layer, the physics world and the recorded audio calls that
// the helpers below use.
class BarrierTest : public actors_test::ActorsTest {
protected:
    // Puts a barrier on the runway the way a run does: beginAt() creates its body, then
    // bindToRunway() hinges that body to the layer's, so the order matters. x is in pixels. Pass
    // hinge as false to look at the body without a joint.
    Barrier* place(const std::string& kind, int variant = 1, float x = 800.0f, bool hinge = true) {
        BarrierInfo info;
        info.m_name = kind;
        info.m_variantCount = variant;
        auto* barrier = new Barrier(info);
        barrier->beginAt(m_layer, engine::Vec2(x, 0.0f));
        if (hinge) barrier->bindToRunway(m_world.get(), m_layer->body());
        return barrier;
    }
    // Knocks the barrier over as a side effect and returns the sounds of that hit alone, since
    // earlier calls are cleared first. The set drops order and repeats, so it cannot show that a
    // sound played twice.
    std::set<std::string> soundsOf(Barrier* barrier, Physicalize* hitter = nullptr) {
        m_audio->clearCalls();
        barrier->hurt(hitter);
        const auto files = effects();
        return std::set<std::string>(files.begin(), files.end());
    }
};

// For kinds that come in sizes, the variant fills the name pattern: boy_girl_qiuyu with 5 idles on
// pull_5 and falls with fallen_5. The stones take their number from the kind instead, so stoneup4
// uses idle4 and dao4.
TEST_F(BarrierTest, KindsGetTheirMovementsAndArmaturePlace) {
    struct Case {
        const char* kind;
        int variant;
        const char* idle;
        const char* knock;  // "" for the fence that draws dao1 or dao2
        float ax, ay;
        bool shadow;
    } cases[] = {
        {"tall", 1, "idle", "dao1", 0, 118, true},
        {"obstacles_14", 1, "idle", "dao1", -20, 120, true},
        {"obstacles_15", 1, "idle", "dao1", 0, 100, true},
        {"shortstonebottom", 1, "idle", "dao1", 0, 100, false},
        {"obstacles_43", 1, "idle", "dao1", 0, 100, false},
        {"back_pig", 1, "back_a", "fallen", 0, 100 - 70, false},
        {"boy_girl_qiuyu", 5, "pull_5", "fallen_5", 0, 100 - 50, false},
        {"obstacles_41", 3, "pull_3", "fallen_3", 0, 100, false},
        {"stoneup1", 1, "idle1", "dao1", 0, 820, false},
        {"stoneup4", 1, "idle4", "dao4", 0, 820, false},
        {"short", 1, "idle", "", 20, 88, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Barrier* b = place(c.kind, c.variant);
        EXPECT_EQ(b->getIdleMovement(), c.idle);
        if (*c.knock) {
            EXPECT_EQ(b->getKnockMovement(), c.knock);
        } else {
            EXPECT_TRUE(b->getKnockMovement() == "dao1" || b->getKnockMovement() == "dao2");
        }
        ASSERT_NE(b->getArmature(), nullptr);
        EXPECT_FLOAT_EQ(b->getArmature()->getPosition().x, c.ax);
        // For the animal kinds the offset is 100 less half the height. With back_pig, 140 high,
        // the node stands at 70 and the offset is 30; with a group, 100 high, they are 50 and 50.
        // Both add up to 100 px, the height of the hinge.
        EXPECT_FLOAT_EQ(b->getArmature()->getPosition().y, c.ay);
        // Display at (x, h / 2), behind the other elements.
        EXPECT_FLOAT_EQ(b->node()->getPosition().x, 800.0f);
        EXPECT_FLOAT_EQ(b->node()->getPosition().y, b->tall() / 2.0f);
        EXPECT_EQ(b->node()->getLocalZOrder(), -1);
    }
}

// Standing kinds have their centre at 102 px plus half their height, for example 102 + 140 = 242
// for the fence of 280. Hanging stones start from a height of their own, and stoneup4 also lands
// 200 px further on than the x it was given.
TEST_F(BarrierTest, BodyStandsOnTheRunwayOrHangsWithTwoBarrierFixtures) {
    struct Case {
        const char* kind;
        float x, y;  // body centre, px
        float gravity;
    } cases[] = {
        {"tall", 800, 102 + 140, 1},       {"short", 800, 102 + 35, 1},         {"obstacles_42", 800, 102 + 45, 1},
        {"stoneup1", 800, 693.6f + 35, 0}, {"stoneup2", 800, 693.6f + 140, 0}, {"stoneup3", 800, 765 + 35, 0},
        {"stoneup4", 1000, 652.8f + 140, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // No hinge here, so the position checked is the one beginAt() chose, with no joint
        // involved.
        Barrier* b = place(c.kind, 1, 800.0f, false);
        b2Body* body = b->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        // Box2D works in metres; at 32 px to the metre, multiplying by 32 gives pixels again.
        EXPECT_NEAR(body->GetPosition().x * 32.0f, c.x, 1e-2);
        EXPECT_NEAR(body->GetPosition().y * 32.0f, c.y, 1e-2);
        // Hanging stones are dynamic bodies like the others, so a gravity scale of 0 is what keeps
        // them from dropping.
        EXPECT_FLOAT_EQ(body->GetGravityScale(), c.gravity);
        int fixtures = 0;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            ++fixtures;
            EXPECT_EQ(f->GetFilterData().categoryBits, barrierCategory);
            // The two fixtures are told apart by pointer, not by list order. The top strip accepts
            // contacts with every category but has no density, so it adds no mass; the main box
            // carries the mass and uses the runway's mask.
            if (f == b->getTopFixture()) {
                EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
                EXPECT_FLOAT_EQ(f->GetDensity(), 0.0f);
                // A strip h/10 high whose top is the box's top.
                b2AABB box = f->GetAABB(0);
                // Box2D's bounds include a thin skin around polygons, 0.01 m or 0.32 px at this
                // scale, which is why the tolerance is half a pixel.
                EXPECT_NEAR((box.upperBound.y - body->GetPosition().y) * 32.0f, b->tall() / 2.0f, 0.5f);
            } else {
                EXPECT_EQ(f->GetFilterData().maskBits, runwayFilterMask);
                EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
                EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
            }
        }
        EXPECT_EQ(fixtures, 2);
    }
}

// Two is not a listed group size, so the box is 0 x 0. Such a barrier must still get a body that
// the world can step.
TEST_F(BarrierTest, GroupOfAnUnlistedSizeGetsNoMassButAValidBody) {
    Barrier* b = place("boy_girl", 2);
    EXPECT_EQ(b->getType(), 3);
    EXPECT_FLOAT_EQ(b->tall(), 0.0f);
    b2Body* body = b->getBody();
    ASSERT_NE(body, nullptr);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) EXPECT_FLOAT_EQ(f->GetDensity(), 0.0f);
    // Box2D gives a dynamic body without any dense fixture a mass of 1 kg, so the mass stays
    // finite. Stepping afterwards would bring out a bad value, because NaN spreads into the
    // position.
    EXPECT_TRUE(std::isfinite(body->GetMass()));
    step(10);
    EXPECT_TRUE(std::isfinite(body->GetPosition().y));

    // An unknown kind builds, stands and reacts to nothing, without failing.
    Barrier* odd = place("no_such_obstacle");
    EXPECT_EQ(odd->getType(), BarrierData::TYPE_UNKNOWN);
    EXPECT_TRUE(soundsOf(odd).empty());
    // The hurt() inside soundsOf() has already run, so even an unknown kind is marked as fallen,
    // just without a sound.
    EXPECT_TRUE(odd->hasFallen());
    step(10);
}

// A hinge is a revolute joint with its limits switched on. Fences may turn a quarter circle either
// way; for the other kinds both limits are 0, which locks the angle while the joint still holds
// the body in place.
TEST_F(BarrierTest, HingeLetsFencesTurnAndHoldsTheRestUpright) {
    struct Case {
        const char* kind;
        float limit;
    } cases[] = {{"short", kPi / 2}, {"tall", kPi / 2}, {"obstacles_14", 0}, {"back_pig", 0}, {"stoneup1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Barrier* b = place(c.kind);
        b2RevoluteJoint* joint = b->getJoint();
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(joint->IsLimitEnabled());
        EXPECT_NEAR(joint->GetLowerLimit(), -c.limit, 1e-4);
        EXPECT_NEAR(joint->GetUpperLimit(), c.limit, 1e-4);
        // Box2D by default turns off contacts between two jointed bodies. This flag keeps the
        // barrier colliding with the runway it is hinged to.
        EXPECT_TRUE(joint->GetCollideConnected());
        // The pivot sits at 100 px, 2 px below the lower edge of a standing barrier, and directly
        // under the body's centre.
        EXPECT_NEAR(joint->GetAnchorA().y * 32.0f, 100.0f, 1e-2);
        EXPECT_NEAR(joint->GetAnchorA().x, b->getBody()->GetPosition().x, 1e-4);
        EXPECT_EQ(joint->GetBodyA(), m_layer->body());
    }
    // A pushed fence turns on its hinge; a hinged stone block does not.
    Barrier* fence = place("tall", 1, 2000.0f);
    // The two stand 400 px apart, more than the fence's height of 280, so the falling fence cannot
    // reach the block and disturb its angle.
    Barrier* block = place("obstacles_42", 1, 2400.0f);
    // The impulse acts at 12.5 m, which is 400 px, well above the hinge at 100 px, so it gives a
    // strong turning force and not just a push.
    for (Barrier* b : {fence, block}) b->getBody()->ApplyLinearImpulse(b2Vec2(50.0f, 1.0f), b2Vec2(b->getBody()->GetPosition().x, 12.5f), true);
    step(30);
    // The thresholds leave a wide gap: 0.3 rad is about 17 degrees, while the block may give less
    // than 3 degrees, which allows for the solver's small joint errors.
    EXPECT_GT(std::fabs(fence->getBody()->GetAngle()), 0.3f);
    EXPECT_LT(std::fabs(block->getBody()->GetAngle()), 0.05f);
}

// The fallen flag is independent of sound: animal barriers fall silently and are marked all the
// same.
TEST_F(BarrierTest, KnockOverSoundsByType) {
    struct Case {
        const char* kind;
        std::set<std::string> sounds;
    } cases[] = {
        {"shortstonebottom", {"sound/69.ogg"}}, {"stoneup2", {"sound/69.ogg"}},
        {"obstacles_14", {"sound/61.ogg"}},     {"obstacles_15", {"sound/61.ogg"}},
        {"obstacles_40", {"sound/61.ogg"}},     {"obstacles_43", {"sound/61.ogg"}},
        {"back_pig", {}},                       {"boy_girl", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Barrier* b = place(c.kind);
        EXPECT_FALSE(b->hasFallen());
        EXPECT_EQ(soundsOf(b), c.sounds);
        EXPECT_TRUE(b->hasFallen());
    }
    // A fence sounds one of its two knocks, again on a second knock-over.
    Barrier* fence = place("short");
    // The choice between the two knocks can vary, so the test accepts either but insists on
    // exactly one. The second pass shows that an already fallen fence still reacts to a hit.
    for (int i = 0; i < 2; ++i) {
        const auto sounds = soundsOf(fence);
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_TRUE(sounds.count("sound/43.ogg") || sounds.count("sound/44.ogg"));
        EXPECT_TRUE(fence->hasFallen());
    }
}

TEST_F(BarrierTest, TallThornLosesItsShadowWhenKnocked) {
    Barrier* thorn = place("obstacles_14");
    const size_t before = thorn->node()->getChildrenCount();
    thorn->hurt(nullptr);
    // The shadow is checked through the child count: exactly one node goes on the first hit, and a
    // later hit must not take another child, such as the armature, in its place.
    EXPECT_EQ(thorn->node()->getChildrenCount(), before - 1);
    thorn->hurt(nullptr);  // nothing left to remove
    EXPECT_EQ(thorn->node()->getChildrenCount(), before - 1);
}

// The bounce depends on the hitter's lower edge compared with the mushroom's centre, not on the
// contact itself.
TEST_F(BarrierTest, MushroomBouncesWhatComesFromAboveOnce) {
    Barrier* mushroom = place("obstacles_41", 1);  // centre at 122 px
    auto* hero = new actors_test::StandInHero();
    // The qualified call runs Korvel's own beginAt(), bypassing any override. The hero's lower
    // edge is 60 px below its centre: 200 - 60 = 140, above the mushroom's 122.
    hero->Korvel::beginAt(m_layer, engine::Vec2(800.0f, 200.0f), 0.0f);  // lower edge 140 px: above
    EXPECT_EQ(soundsOf(mushroom, hero), std::set<std::string>({"sound/21.ogg"}));
    EXPECT_TRUE(mushroom->hasFallen());  // counts as fallen: bounces only once

    Barrier* low = place("obstacles_41", 1, 1200.0f);
    // SetTransform() takes metres, hence the division by 32. Now 150 - 60 = 90 is below 122, so
    // the same hero gets no bounce.
    hero->getBody()->SetTransform(b2Vec2(1200.0f / 32.0f, 150.0f / 32.0f), 0.0f);  // lower edge 90 px: below
    EXPECT_TRUE(soundsOf(low, hero).empty());
    EXPECT_TRUE(soundsOf(place("obstacles_41", 1, 1600.0f), nullptr).empty());  // no hitter: knocked over
}

// Of the kinds listed, the arrow fells those 220 px high or more and leaves those of 70 or 90 px
// standing. The other skill tried here fells every one of them.
TEST_F(BarrierTest, ArrowSkillKnocksOverOnlyTheTallKinds) {
    struct Case {
        const char* kind;
        bool byArrow;
    } cases[] = {{"short", false}, {"obstacles_15", false}, {"tall", true},        {"obstacles_14", true},
                 {"tallstonebottom", true}, {"obstacles_43", true}, {"obstacles_42", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Barrier* b = place(c.kind);
        b->hurtBySkill("SKILL_ARROW", nullptr);
        EXPECT_EQ(b->hasFallen(), c.byArrow);
        // A second barrier is needed because the first may already have fallen to the arrow, which
        // would make the check below pass without proving anything.
        Barrier* other = place(c.kind);
        other->hurtBySkill("SKILL_BONE", nullptr);
        EXPECT_TRUE(other->hasFallen());
    }
}

// flyOutPlan() works out places and impulses from type, animal count and position alone, so it is
// checked first with plain numbers. The timing is then checked on a live barrier through hurt()
// and update().
TEST_F(BarrierTest, AnimalsFlyOutAfterTheDelayWithTheirPlacesAndImpulses) {
    using Plan = std::vector<Barrier::FlyOut>;
    const engine::Vec2 p(1000.0f, 140.0f);
    const Plan back = Barrier::flyOutPlan(2, 0, p);
    ASSERT_EQ(back.size(), 4u);
    // Factors on a 20 px step: from x 1000 the four animals start at 980, 940, 1100 and 1140, two
    // to the left and two to the right.
    const float k[] = {-1, -3, 5, 7};
    // The push grows with the same factor, at 20 or 25 per unit in turn: -1 x 20, -3 x 25, 5 x 20
    // and 7 x 25. Animals that start further out also fly further.
    const float ix[] = {-20, -75, 100, 175};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(back[i].place.x, p.x + 20.0f * k[i]);
        EXPECT_FLOAT_EQ(back[i].place.y, p.y + 120.0f);
        EXPECT_FLOAT_EQ(back[i].impulse.x, ix[i]);
        EXPECT_FLOAT_EQ(back[i].impulse.y, 110.0f);
    }
    const Plan one = Barrier::flyOutPlan(3, 1, p);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].impulse.x, 150.0f);
    const Plan three = Barrier::flyOutPlan(3, 3, p);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[2].place.x, p.x + 160.0f);
    EXPECT_FLOAT_EQ(three[2].impulse.y, 150.0f);
    const Plan five = Barrier::flyOutPlan(3, 5, p);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_FLOAT_EQ(five[4].impulse.x, 90.0f);
    // An unlisted group size and a type without animals both give an empty plan, so nothing is
    // released for them.
    EXPECT_TRUE(Barrier::flyOutPlan(3, 2, p).empty());
    EXPECT_TRUE(Barrier::flyOutPlan(1, 1, p).empty());

    Barrier* group = place("boy_girl_qiuyu", 5);
    EXPECT_EQ(group->getCurrentAnimalType(), "qiuyu");
    group->hurt(nullptr);
    // Pending means that the hit has happened but no update has picked it up yet; it does not mean
    // that the delay is running.
    EXPECT_TRUE(group->isFlyPending());
    group->update(0.05f);
    // The first update clears the flag and starts the wait without releasing anything. The next
    // one, 0.06 s later, lets all five out together.
    EXPECT_FALSE(group->isFlyPending());
    EXPECT_EQ(group->getReleasedAnimals(), 0);
    group->update(0.06f);
    EXPECT_EQ(group->getReleasedAnimals(), 5);
    group->update(1.0f);  // released once
    EXPECT_EQ(group->getReleasedAnimals(), 5);

    Barrier* fence = place("tall");
    fence->hurt(nullptr);
    fence->update(1.0f);
    // Nothing picks the flag up on a fence, so it stays set after the hit. Code that needs to know
    // whether animals are out should look at the released count instead.
    EXPECT_TRUE(fence->isFlyPending());  // fences never arm the fly-out
    EXPECT_EQ(fence->getReleasedAnimals(), 0);
}

// The animal name comes from the kind: a plain boy_girl means pigs, and both yangtuo kinds give
// "caonima". A barrier without animals gives an empty string.
TEST_F(BarrierTest, SmallReaders) {
    struct Case {
        const char* kind;
        const char* animal;
    } cases[] = {{"back_pig", "pig"},         {"boy_girl", "pig"},         {"back_qiuyu", "qiuyu"},
                 {"boy_girl_qiuyu", "qiuyu"}, {"back_yangtuo", "caonima"}, {"boy_girl_yangtuo", "caonima"},
                 {"tall", ""}};
    for (const Case& c : cases) EXPECT_EQ(place(c.kind)->getCurrentAnimalType(), c.animal) << c.kind;
    Barrier* tall = place("tall");  // centre 242 px
    EXPECT_TRUE(tall->isPlayerBackCollide(200.0f));
    // The comparison is strict: a height equal to the centre, 102 + 140 = 242, does not count.
    EXPECT_FALSE(tall->isPlayerBackCollide(242.0f));
    EXPECT_FLOAT_EQ(tall->tall(), 280.0f);
    tall->changeAcitonStr("idle_b");
    EXPECT_EQ(tall->getArmature()->getIdleStr(), "idle_b");
}

// Box2D does not allow bodies or joints to be created while the world is stepping. A barrier
// requested from a contact callback must therefore have its hinge put off until the step is over.
TEST_F(BarrierTest, HingeAskedForFromInsideTheStepComesRightAfterIt) {
    struct Probe : b2ContactListener {
        std::function<void()> onBegin;
        void BeginContact(b2Contact*) override {
            // The callback is copied and cleared before it runs, so that further contacts in the
            // same or later steps do not build more barriers.
            if (auto call = onBegin) {
                onBegin = nullptr;
                call();
            }
        }
    } probe;
    m_world->SetContactListener(&probe);
    Barrier* late = nullptr;
    probe.onBegin = [&] {
        ASSERT_TRUE(m_world->IsLocked());
        late = place("tall", 1, 3000.0f);  // built and hinged from inside the step
        // Still null at this point, so code that runs inside a step must not use the joint yet.
        EXPECT_EQ(late->getJoint(), nullptr);
    };
    place("short", 1, 600.0f, false);  // falls on the ground's edge: a first contact
    // Stops at the step in which the contact came, so the joint found below was made by the end of
    // that very step and not by a later one. Sixty steps bound the wait if no contact happens.
    for (int i = 0; i < 60 && !late; ++i) step();
    ASSERT_NE(late, nullptr);
    ASSERT_NE(late->getBody(), nullptr);
    EXPECT_NE(late->getJoint(), nullptr);
    // The listener lives on this function's stack while the world belongs to the fixture, so it
    // has to be detached before the function returns.
    m_world->SetContactListener(nullptr);
}

// Movements per package and sound files, as the content manifest declares them.
struct Content {
    // Keyed by the package name without its folder, which is the form getArtName() gives.
    std::map<std::string, std::set<std::string>> movements;
    std::set<std::string> sounds;
};

// Merges all manifests into one lookup.
Content declaredContent() {
    Content content;
    for (const Json::Value& manifest : profile_test::contentManifests()) {
        for (const Json::Value& a : manifest["armatures"]) {
            // Provisional armatures are left out, so a barrier that relies on one fails the
            // content test below.
            if (a["provisional"].asBool()) continue;
            std::string name = a["name"].asString();
            // Keeps what follows the last slash. Without a slash, rfind() gives npos, and adding 1
            // wraps it to 0, so the whole name is kept.
            name = name.substr(name.rfind('/') + 1);
            for (const Json::Value& m : a["movements"]) content.movements[name].insert(m["name"].asString());
        }
        for (const Json::Value& sound : manifest["sounds"]) content.sounds.insert(sound["name"].asString());
    }
    return content;
}

// Ties the names built in code to the shipped content: a misspelt movement or a missing size would
// otherwise show up only as an animation that does not play.
TEST_F(BarrierTest, EveryMovementAndSoundABarrierUsesIsInTheContent) {
    const Content content = declaredContent();
    struct Case {
        const char* kind;
        int variant;
    } cases[] = {{"short", 1},        {"tall", 1},         {"back_pig", 1},         {"back_qiuyu", 1},
                 {"back_yangtuo", 1}, {"boy_girl", 1},     {"boy_girl_qiuyu", 3},   {"boy_girl_yangtuo", 5},
                 {"obstacles_14", 1}, {"obstacles_15", 1}, {"shortstonebottom", 1}, {"tallstonebottom", 1},
                 {"stoneup1", 1},     {"stoneup2", 1},     {"stoneup3", 1},         {"stoneup4", 1},
                 {"obstacles_40", 1}, {"obstacles_41", 0}, {"obstacles_41", 1},     {"obstacles_42", 1},
                 {"obstacles_43", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.variant));
        Barrier* b = place(c.kind, c.variant);
        auto it = content.movements.find(b->getArtName());
        // Fatal on purpose, because the lines below dereference the iterator.
        ASSERT_NE(it, content.movements.end()) << b->getArtName();
        EXPECT_TRUE(it->second.count(b->getIdleMovement())) << b->getIdleMovement();
        EXPECT_TRUE(it->second.count(b->getKnockMovement())) << b->getKnockMovement();
    }
    // The short fence draws dao1 or dao2 by chance, so the loop may have seen only one of them.
    // This checks the second name every time.
    EXPECT_TRUE(content.movements.at("langan_ai").count("dao2"));
    for (const char* sound : {"sound/21.ogg", "sound/43.ogg", "sound/44.ogg", "sound/61.ogg", "sound/69.ogg", "sound/27.ogg"})
        EXPECT_TRUE(content.sounds.count(sound)) << sound;
}

}  // namespace

namespace {

// Needs real animation data and running frames, because the stone is removed when its movement
// ends and not by a physics step.
TEST_F(BarrierTest, HangingStoneLeavesTheViewWhenItsKnockOverEnds) {
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "role/barrier/zhangai_daoci.png", "role/barrier/zhangai_daoci.plist", "role/barrier/zhangai_daoci.xml");
    showLayer();
    Barrier* stone = place("stoneup2");
    Barrier* fence = place("tall");
    m_harness->step(5);
    ASSERT_NE(stone->node()->getParent(), nullptr);
    stone->hurt(nullptr);
    fence->hurt(nullptr);
    m_harness->stepSeconds(0.8f);  // the actors play at 0.4 speed: 1.25 s for the 0.5 s knock-over
    EXPECT_NE(stone->node()->getParent(), nullptr);
    // In total 1.8 s have now passed, beyond the 1.25 s the knock-over takes, whereas the check at
    // 0.8 s came before its end.
    m_harness->stepSeconds(1.0f);
    EXPECT_EQ(stone->node()->getParent(), nullptr);
    EXPECT_NE(fence->node()->getParent(), nullptr);  // only the stones go
    // The data manager is shared by the whole process, so the package is unloaded to keep later
    // tests from finding it.
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo("role/barrier/zhangai_daoci.xml");
}

}  // namespace
