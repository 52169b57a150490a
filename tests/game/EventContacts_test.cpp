// The contact rows of the run's event actors in a small stepped world with the real listener:
// pets (catchable or not), the village chief, the boss's arrows and the thrown skills, one case
// table per row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ActorsTestSupport.h"
#include "actors/AttackSkill.h"
#include "actors/Barrier.h"
#include "actors/Collisions.h"
#include "actors/MonsterArrow.h"
#include "actors/Pet.h"
#include "actors/RidableAnimal.h"
#include "actors/Villager.h"
#include "actors/VillagerHead.h"
#include "run/BarrierInfo.h"
#include "run/PetInfo.h"
#include "run/RidableAnimalInfo.h"

namespace {

using actors_test::StandInHero;

// Fixture whose helpers each put one actor into the stepped world. Actors come from new and are
// never deleted here: the case tables let go of them with remove() and a layer update, or with
// deleteAllElements(true), before the next case starts.
class EventContacts : public actors_test::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        m_listener = std::make_unique<Collisions>(nullptr);
        // The world keeps only the raw pointer it is given, so the fixture owns the listener
        // rather than a local of SetUp().
        m_world->SetContactListener(m_listener.get());
    }
    StandInHero* hero(float x, float y) {
        auto* h = new StandInHero();
        // The qualified call picks Korvel's own beginAt, whatever more derived classes declare.
        // With gravity off the hero keeps the given height while the world steps.
        h->Korvel::beginAt(m_layer, engine::Vec2(x, y), 0.0f);
        h->getBody()->SetGravityScale(0.0f);
        return h;
    }
    Pet* pet(const std::string& kind, bool catchable, float x, float y) {
        PetInfo info;
        info.m_name = kind;
        auto* p = new Pet(info);
        p->setIsCatchPet(catchable);
        p->Korvel::beginAt(m_layer, engine::Vec2(x, y), 0.0f);
        p->getBody()->SetGravityScale(0.0f);
        return p;
    }
    // Gravity is left alone here, unlike in hero() and pet(), so the tests step the world first to
    // let the barrier come to rest.
    Barrier* barrier(const std::string& kind, float x) {
        BarrierInfo info;
        info.m_name = kind;
        info.m_variantCount = 1;
        auto* b = new Barrier(info);
        b->beginAt(m_layer, engine::Vec2(x, 0.0f));
        b->bindToRunway(m_world.get(), m_layer->body());
        return b;
    }
    Villager* villager(float x) {
        auto* v = new Villager("man");
        v->beginAt(m_layer, engine::Vec2(x, 0.0f), 0.0f);
        return v;
    }
    // The contact between two bodies after the last step, or null.
    b2Contact* contactOf(b2Body* a, b2Body* b) {
        // The world's list also holds pairs whose bounding boxes merely overlap, hence
        // IsTouching(). The caller does not choose which body is A, so both orders count. A
        // contact the listener disabled still touches and is found too. Use the pointer before the
        // next step, which may destroy the contact.
        for (b2Contact* c = m_world->GetContactList(); c; c = c->GetNext()) {
            b2Body* x = c->GetFixtureA()->GetBody();
            b2Body* y = c->GetFixtureB()->GetBody();
            if (c->IsTouching() && ((x == a && y == b) || (x == b && y == a))) return c;
        }
        return nullptr;
    }
    std::unique_ptr<Collisions> m_listener;
};

TEST_F(EventContacts, ACatchablePetTheHeroTouchesCarriesHimIntoTheCatchEvent) {
    struct Case {
        const char* name;
        bool catchable;
        int heroState;
        bool entersEvent;
    } cases[] = {
        {"catchable", true, Player::Run, true},
        {"not catchable", false, Player::Run, false},
        {"hero already catching", true, Player::CatchPet, false},
    };
    float x = 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 2000.0f;
        StandInHero* h = hero(x, 300.0f);
        h->setState(c.heroState);
        Pet* p = pet("maoniu", c.catchable, x + 20.0f, 300.0f);
        step();
        // Both halves are needed: in the third case the hero is in CatchPet from the start, and
        // only the pet not becoming Ridden shows that no event began.
        EXPECT_EQ(h->getState() == Player::CatchPet && p->getState() == Pet::Ridden, c.entersEvent);
        EXPECT_EQ(h->getSkillPet() == p, c.entersEvent);
        // Clears the hero's pet pointer before the pet goes, so he is not left holding a removed
        // one. The update then runs the layer's element walk with no time passing.
        h->setState(Player::Run);
        h->setTmpPetToNull();
        p->remove();
        h->remove();
        m_layer->update(0.0f);
    }
}

TEST_F(EventContacts, PetsPassThroughTheHeroUnlessCatchableAndThroughEachOther) {
    StandInHero* h = hero(1000.0f, 300.0f);
    h->setState(Player::CatchPet);  // so the catchable one does not bind him
    Pet* plain = pet("long", false, 1010.0f, 300.0f);
    Pet* catchable = pet("maoniu", true, 990.0f, 300.0f);
    step();
    b2Contact* withPlain = contactOf(h->getBody(), plain->getBody());
    b2Contact* withCatchable = contactOf(h->getBody(), catchable->getBody());
    b2Contact* petToPet = contactOf(plain->getBody(), catchable->getBody());
    // The pets start 10 px either side of the hero, so one step makes all three pairs touch.
    // Passing through means a contact that exists but is disabled, so a missing contact has to
    // fail first.
    ASSERT_NE(withPlain, nullptr);
    ASSERT_NE(withCatchable, nullptr);
    ASSERT_NE(petToPet, nullptr);
    EXPECT_FALSE(withPlain->IsEnabled());
    EXPECT_TRUE(withCatchable->IsEnabled());
    EXPECT_FALSE(petToPet->IsEnabled());
}

TEST_F(EventContacts, APetKnocksOverWhatItRunsIntoWithoutBeingStopped) {
    Barrier* fence = barrier("tall", 1500.0f);
    Villager* man = villager(3000.0f);
    step(30);  // standing on the runway
    RidableAnimalInfo info;
    info.m_name = "pig";
    auto* pig = new RidableAnimal(info);
    pig->beginAt(m_layer, engine::Vec2(4500.0f, 130.0f), 1.0f);  // on the ground, not a start mount
    pig->getBody()->SetGravityScale(0.0f);
    ASSERT_EQ(pig->state(), RidableAnimal::Free);
    for (float x : {1450.0f, 2950.0f, 4450.0f}) {
        Pet* p = pet("tiger", false, x, 160.0f);
        // 5 m/s is 160 px/s at 32 px to the metre. Each pet has to end more than 50 px from its
        // start within the 20 steps, which takes just over 0.31 s at full speed, so one held up by
        // the obstacle misses the mark.
        p->getBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        step(20);
        EXPECT_GT(p->getBody()->GetPosition().x * 32.0f, x + 50.0f) << "went through at " << x;
        p->remove();
        m_layer->update(0.0f);
    }
    EXPECT_TRUE(fence->hasFallen());
    EXPECT_TRUE(man->isKnockedOrDead());
    EXPECT_EQ(pig->state(), RidableAnimal::Tripped);
}

TEST_F(EventContacts, TheHeroGrabsTheChiefUnlessRidingHisPetOrDashing) {
    struct Case {
        const char* name;
        int heroState;
        bool grabs;
    } cases[] = {{"running", Player::Run, true}, {"pet skill", Player::PetSkill, false}};
    float x = 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 2000.0f;
        StandInHero* h = hero(x, VillagerHead::FLY_HEIGHT);
        h->setState(c.heroState);
        auto* chief = new VillagerHead(0);
        chief->beginAt(m_layer, engine::Vec2(x, 0.0f));
        // The flag lives in the ZelqData singleton, not in the chief: his arrival raises it, and
        // it has to be down again once the last clearing of the layer has taken him away.
        EXPECT_TRUE(ZelqData::getInstance()->getIsVHeadAppear());
        step();
        EXPECT_EQ(h->m_isHoldVHead, c.grabs);
        EXPECT_EQ(chief->wouldRemove(), c.grabs);
        EXPECT_EQ(h->m_isSkyScene, c.grabs) << "variant 0 leads to the sky";
        m_layer->deleteAllElements(true);
    }
    EXPECT_FALSE(ZelqData::getInstance()->getIsVHeadAppear()) << "gone with the last chief";
}

TEST_F(EventContacts, BossArrowsCostSkyHealthOnceAndOnlyInTheSky) {
    struct Case {
        const char* name;
        int heroState;
        int skyHpAfter;
    } cases[] = {{"in the sky", Player::FlyToSky, 4}, {"on land", Player::Run, 5}};
    float x = 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 2000.0f;
        StandInHero* h = hero(x, 400.0f);
        h->setState(c.heroState);
        auto* arrow = new MonsterArrow();
        arrow->beginAt(m_layer, engine::Vec2(x + 100.0f, 450.0f), engine::Vec2(x + 100.0f, 450.0f));
        // Three steps give the contact a chance to repeat. Sky health starts at 5, so 4 means a
        // single deduction, while on land the arrow is used up at no cost.
        step(3);
        EXPECT_TRUE(arrow->isSpent());
        EXPECT_EQ(h->getSkyHp(), c.skyHpAfter);
        m_layer->deleteAllElements(true);
    }
}

TEST_F(EventContacts, ThrownSkillsKnockOverWhatTheyCanAndStopAsTheirKindSays) {
    struct Case {
        const char* skill;
        const char* barrier;
        bool falls;
        bool spent;
    } cases[] = {
        {"SKILL_ARROW", "tall", true, true},
        {"SKILL_ARROW", "short", false, true},
        {"SKILL_BONE", "short", true, false},
    };
    float x = 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skill) + " on " + c.barrier);
        x += 3000.0f;
        Barrier* b = barrier(c.barrier, x);
        step(10);
        auto* skill = new AttackSkill(c.skill);
        skill->beginAt(m_layer, engine::Vec2(x - 100.0f, 130.0f), engine::Vec2(1.0f, 0.0f));
        // Stops at the first of the two outcomes, or after 30 steps if neither comes. For
        // SKILL_ARROW on "tall" both flags must therefore be set by the same step, and for
        // SKILL_BONE the result says only that felling the barrier did not spend it.
        for (int i = 0; i < 30 && !skill->isSpent() && !b->hasFallen(); ++i) step();
        EXPECT_EQ(b->hasFallen(), c.falls);
        EXPECT_EQ(skill->isSpent(), c.spent);
        m_layer->deleteAllElements(true);
    }
}

TEST_F(EventContacts, AThrownSkillKnocksAVillagerDownAndLandsOnTheRunway) {
    Villager* man = villager(2000.0f);
    step(30);
    auto* atMan = new AttackSkill("SKILL_BONE");
    atMan->beginAt(m_layer, engine::Vec2(1900.0f, 150.0f), engine::Vec2(1.0f, 0.0f));
    for (int i = 0; i < 30 && !atMan->isSpent(); ++i) step();
    EXPECT_TRUE(atMan->isSpent());
    EXPECT_TRUE(man->isKnockedOrDead());

    auto* down = new AttackSkill("SKILL_ARROW");  // thrown with no direction: forward and down
    down->beginAt(m_layer, engine::Vec2(5000.0f, 160.0f), engine::Vec2());
    for (int i = 0; i < 30 && !down->isSpent(); ++i) step();
    EXPECT_TRUE(down->isSpent());
    EXPECT_TRUE(down->wouldRemove());
}

}  // namespace
