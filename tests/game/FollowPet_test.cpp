// The companion pet: its body and look by kind, standing within 150 px of the hero and running
// beyond, keeping behind him, the devil dash at three times his speed with the turn 1100 px ahead,
// knocking barriers and villagers over only while dashing, stopping when he dies, and the run
// mode building it 150 px behind the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ActorsTestSupport.h"
#include "RunModeTestSupport.h"
#include "actors/Barrier.h"
#include "actors/FollowPet.h"
#include "actors/PetData.h"
#include "actors/Villager.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Scene.h"
#include "run/BarrierInfo.h"
#include "run/TrainningRun.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPx = Physicalize::PIXELS_TO_METERS;

class FollowPetTest : public actors_test::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        const std::string stem = "role/pet/tiger/tiger";
        ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(stem + ".png", stem + ".plist",
                                                                                  stem + ".xml"));
        m_hero = new actors_test::StandInHero();
        m_hero->Korvel::beginAt(m_layer, engine::Vec2(1150.0f, 205.0f), 0.0f);
        m_hero->getBody()->SetGravityScale(0.0f);
        heroRuns(300.0f);
        m_hero->setState(Player::Run);
    }
    void TearDown() override {
        engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo("role/pet/tiger/tiger.xml");
        ActorsTest::TearDown();
    }

    FollowPet* placePet(float x, float speed = 300.0f, const std::string& kind = "tiger") {
        PetInfo info;
        info.m_name = kind;
        info.m_speed = speed;
        info.m_x = x;
        auto* pet = new FollowPet(info);
        pet->beginAt(m_layer, engine::Vec2(x, 0.0f), speed);
        return pet;
    }
    // The hero's speed model and his body's actual speed, px/s.
    void heroRuns(float speed) {
        m_hero->setWantVelocity(speed);
        m_hero->setVelScale(1.0f, true);
        heroMoves(speed);
    }
    void heroMoves(float speed) { m_hero->getBody()->SetLinearVelocity(b2Vec2(speed * kPx, 0.0f)); }
    void heroAt(float x) {
        b2Body* body = m_hero->getBody();
        body->SetTransform(b2Vec2(x * kPx, body->GetPosition().y), 0.0f);
    }
    // A frame as the run takes it: the step, then the element walk.
    void frame(int times = 1) {
        for (int i = 0; i < times; ++i) {
            step();
            m_layer->update(kDt);
        }
    }
    static float vx(FollowPet* pet) { return pet->getBody()->GetLinearVelocity().x / kPx; }
    float gap(FollowPet* pet) const { return m_hero->position().x - pet->position().x; }

    actors_test::StandInHero* m_hero = nullptr;
};

TEST_F(FollowPetTest, BodyIsAFloatingSensorOfOneSizeForEveryKind) {
    FollowPet* pet = placePet(1000.0f, 300.0f, "maoniu");
    b2Body* body = pet->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsBullet());
    EXPECT_FALSE(body->IsFixedRotation());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 0.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y / kPx, 205.0f) << "half of 250 plus 80 when no height is given";
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x / kPx, 300.0f);
    b2Fixture* fixture = pet->getFixture();
    ASSERT_NE(fixture, nullptr);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    b2AABB box = fixture->GetAABB(0);
    EXPECT_NEAR((box.upperBound.x - box.lowerBound.x) / kPx, 350.0f, 1.0f);  // plus Box2D's skin
    EXPECT_NEAR((box.upperBound.y - box.lowerBound.y) / kPx, 250.0f, 1.0f);
    EXPECT_EQ(pet->getPlayer(), m_hero) << "the layer's hero is the one it follows";
    EXPECT_EQ(pet->className(), "FollowPet");
    EXPECT_EQ(pet->elementKind(), Physicalize::ElementKind::FollowPet);
}

TEST_F(FollowPetTest, KindsGetTheirScaleOffsetAndMovements) {
    struct Case {
        const char* kind;
        int id;
        float scale, dy;
        const char* idle;
        const char* run;
    } cases[] = {
        {"tiger", 10086, 0.6f, -110, "standby_c", "run"},
        {"tortoise", 10089, 0.6f, -50, "swim_tuichu", "swim_a"},
        {"maoniu", 10090, 0.4f, -110, "maoniu_daiji", "maoniu_run"},
        {"piaochong", 10091, 0.6f, -50, "piaochong_daiji", "piaochong_run"},
        {"guangyishi", 10093, 0.5f, -110, "guangyishi_daiji", "guangyishi_run"},
        {"shuangtoulong", 10094, 0.4f, 20, "shuangtoulong_daiji", "shuangtoulong_fly"},
        {"xunmenglong", 10095, 0.4f, 55, "xunmenglong_daiji", "xunmenglong_run"},
        {"ape", 10088, 0.6f, 0, "xingxing_daiji_b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FollowPet* pet = placePet(500.0f, 0.0f, c.kind);
        EXPECT_EQ(pet->getPetKindId(), c.id);
        EXPECT_FLOAT_EQ(pet->getBaseScale(), c.scale);
        ASSERT_NE(pet->getArmature(), nullptr);
        EXPECT_FLOAT_EQ(pet->getArmature()->getScaleX(), c.scale);
        EXPECT_EQ(pet->getIdleMovement(), c.idle);
        EXPECT_EQ(pet->getRunMovement(), c.run);
        EXPECT_EQ(pet->getPlayingMovement(), c.idle);
        const engine::Vec2 p = pet->position();
        EXPECT_FLOAT_EQ(pet->getArmature()->getPositionX(), p.x - 40.0f);
        EXPECT_FLOAT_EQ(pet->getArmature()->getPositionY(), p.y + c.dy);
        pet->remove();
        frame();
    }
}

TEST_F(FollowPetTest, StandsWithin150PxAndRunsFromThereOn) {
    heroMoves(0.0f);  // the hero holds still; his speed model still says 300
    FollowPet* pet = placePet(1001.0f, 0.0f);
    frame(10);
    EXPECT_FLOAT_EQ(pet->position().x, 1001.0f) << "149 px behind: it stands";
    EXPECT_FLOAT_EQ(vx(pet), 0.0f);
    EXPECT_EQ(pet->getPlayingMovement(), "standby_c");

    heroAt(1151.0f);  // 150 px now
    frame();
    EXPECT_NEAR(vx(pet), 300.0f, 0.01f);
    EXPECT_EQ(pet->getPlayingMovement(), "run");
    EXPECT_FALSE(pet->isWaiting());
}

TEST_F(FollowPetTest, KeepsBehindTheHeroAndWaitsWhenHeCatchesUp) {
    heroRuns(600.0f);
    FollowPet* pet = placePet(1000.0f, 600.0f);
    frame(120);
    EXPECT_NEAR(gap(pet), 150.0f, 12.0f) << "at his speed it stays 150 px behind";
    EXPECT_NEAR(vx(pet), 600.0f, 1.0f);

    heroMoves(0.0f);  // blocked: his body stops while his speed model still says 600
    float closest = gap(pet);
    for (int i = 0; i < 60; ++i) {
        frame();
        closest = std::min(closest, gap(pet));
    }
    EXPECT_GT(closest, 130.0f) << "it never runs into or past the hero";
    EXPECT_LT(closest, 150.0f);
    EXPECT_FLOAT_EQ(vx(pet), 0.0f);
    EXPECT_EQ(pet->getPlayingMovement(), "standby_c");
}

TEST_F(FollowPetTest, DevilDashRunsAtThreeTimesTheHeroAndTurnsBack1100PxAhead) {
    FollowPet* pet = placePet(1000.0f);
    frame();
    pet->doDevilSkill();
    EXPECT_TRUE(pet->isDashing());
    EXPECT_TRUE(pet->isKnocking());
    EXPECT_FLOAT_EQ(pet->getArmature()->getScaleX(), 1.0f);
    EXPECT_EQ(pet->getPlayingMovement(), "run");
    frame(3);
    EXPECT_NEAR(vx(pet), 900.0f, 0.5f);

    int frames = 0;
    while (pet->isDashing() && frames < 400) {
        frame();
        ++frames;
        if (pet->isDashing()) {
            EXPECT_LE(-gap(pet), 1100.0f + 16.0f);
        }
    }
    ASSERT_FALSE(pet->isDashing());
    EXPECT_GT(-gap(pet), 1100.0f);
    EXPECT_FALSE(pet->isKnocking());
    EXPECT_TRUE(pet->isWaiting());
    EXPECT_FLOAT_EQ(vx(pet), 0.0f);
    EXPECT_FLOAT_EQ(pet->getArmature()->getScaleX(), -0.6f) << "base scale, facing backwards";

    // It waits facing back until the hero has passed it by 150 px.
    const float waitedAt = pet->position().x;
    while (gap(pet) < 150.0f && frames < 1200) {
        EXPECT_FLOAT_EQ(pet->position().x, waitedAt);
        frame();
        ++frames;
    }
    frame();
    EXPECT_FALSE(pet->isWaiting());
    EXPECT_FLOAT_EQ(pet->getArmature()->getScaleX(), 0.6f);
    EXPECT_GT(vx(pet), 0.0f);
}

TEST_F(FollowPetTest, DashWithoutAHeroEndsAtOnce) {
    FollowPet* pet = placePet(1000.0f);
    m_hero->remove();
    frame();
    pet->doDevilSkill();
    frame();
    EXPECT_FALSE(pet->isDashing());
    EXPECT_EQ(pet->getPlayer(), nullptr);
    frame(5);  // and it keeps running frames without him
}

// Row by row in a stepped world with the run's contact listener: what the companion knocks over.
TEST_F(FollowPetTest, KnocksOverBarriersAndVillagersOnlyWhileDashing) {
    Collisions listener(nullptr);
    m_world->SetContactListener(&listener);
    for (const bool dashing : {false, true}) {
        SCOPED_TRACE(dashing ? "dashing" : "following");
        BarrierInfo info;
        info.m_name = "short";
        info.m_variantCount = 1;
        auto* fence = new Barrier(info);
        fence->beginAt(m_layer, engine::Vec2(1400.0f, 0.0f));
        fence->bindToRunway(m_world.get(), m_layer->body());
        auto* villager = new Villager("boy");
        villager->beginAt(m_layer, engine::Vec2(1700.0f, 0.0f), 0.0f);
        heroAt(2400.0f);  // out of their way
        heroMoves(0.0f);
        frame(60);  // the villager lands
        ASSERT_EQ(villager->getVillagerState(), Villager::Run);
        const int hits = ZelqData::getInstance()->getPlayerHintVilliagerNum();

        // Both pass at 900 px/s: the dash is three times 300, the plain follow keeps his 900.
        const float speed = dashing ? 300.0f : 900.0f;
        heroAt(2400.0f);
        heroRuns(speed);
        FollowPet* pet = placePet(1000.0f, dashing ? 900.0f : speed);
        if (dashing) pet->doDevilSkill();
        frame(90);
        ASSERT_GT(pet->position().x, 1900.0f) << "it went through both";
        EXPECT_EQ(fence->hasFallen(), dashing);
        EXPECT_EQ(villager->getVillagerState() == Villager::KnockedDown, dashing);
        EXPECT_EQ(ZelqData::getInstance()->getPlayerHintVilliagerNum(), hits + (dashing ? 1 : 0));

        for (auto* e : m_layer->elements()) {
            if (e != m_hero) e->remove();
        }
        frame();
    }
    m_world->SetContactListener(nullptr);
}

TEST_F(FollowPetTest, StopsWhenTheHeroDies) {
    // A waiting companion, or one at least 200 px past the dead hero, stops at once and for
    // good; one still behind him runs on until it is 200 px past him, then stops.
    struct Case {
        const char* what;
        float heroAhead;  // hero x - companion x when he dies
        bool waiting;
        bool stopsAtOnce;
    } cases[] = {
        {"200 px past him", -200.0f, false, true},
        {"waiting after a dash, 100 px behind him", 100.0f, true, true},
        {"150 px behind him", 150.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heroAt(1150.0f);
        heroRuns(300.0f);
        m_hero->setState(Player::Run);
        FollowPet* pet = placePet(1000.0f);
        frame();  // 150 px behind a running hero: it follows, no longer waiting
        ASSERT_FALSE(pet->isWaiting());
        if (c.waiting) {
            b2Body* body = pet->getBody();
            body->SetTransform(b2Vec2((m_hero->position().x + 1200.0f) * kPx, body->GetPosition().y), 0.0f);
            pet->doDevilSkill();  // already more than 1100 px ahead: the dash ends at once
            frame();
            ASSERT_TRUE(pet->isWaiting());
        }
        heroAt(pet->position().x + c.heroAhead);
        heroMoves(0.0f);
        m_hero->setState(Player::Dead);
        frame();
        EXPECT_EQ(pet->isStoppedAfterDeath(), c.stopsAtOnce);
        if (!c.stopsAtOnce) {
            EXPECT_GT(vx(pet), 0.0f);
            frame(120);
            EXPECT_TRUE(pet->isStoppedAfterDeath());
            EXPECT_LE(gap(pet), -200.0f);
        }
        const float stoppedAt = pet->position().x;
        frame(30);
        EXPECT_FLOAT_EQ(pet->position().x, stoppedAt) << "stopped for good";
        EXPECT_FLOAT_EQ(vx(pet), 0.0f);
        pet->remove();
        frame();
    }
}

TEST_F(FollowPetTest, HiddenDuringThePetSkillAndShownAgainAfter) {
    FollowPet* pet = placePet(1000.0f);
    m_hero->setState(Player::PetSkill);
    frame();
    EXPECT_FALSE(pet->node()->isVisible());
    m_hero->setState(Player::CatchPet);
    frame();
    EXPECT_FALSE(pet->node()->isVisible()) << "the catch-pet event leaves it as it is";
    m_hero->setState(Player::Run);
    frame();
    EXPECT_TRUE(pet->node()->isVisible());
}

TEST_F(FollowPetTest, AFreedHeroIsDroppedAndTheFramesGoOn) {
    FollowPet* pet = placePet(1000.0f);
    m_hero->remove();
    frame(3);
    EXPECT_EQ(pet->getPlayer(), nullptr);
}

// The run mode builds the companion 150 px behind its hero, two z orders below him, keeps it,
// makes it dash on the devil prop and forgets it when the layer frees it.
class FollowPetRunTest : public actors_test::ActorsTest {};

TEST_F(FollowPetRunTest, RunModeBuildsItBehindTheHeroAndForgetsItWhenFreed) {
    ZelqData::getInstance()->setCurrentPet(1);
    engine::Scene* scene = engine::Scene::create();
    m_harness->runScene(scene);
    auto* run = new TrainningRun();
    run->addToView(scene, 0);
    runmode::SteadyHero* hero = runmode::standInHero(run, 300.0f);
    run->buildScene("useless param");
    run->begin();
    run->showScene("default");
    runmode::placeHero(run, hero);
    hero->setWantVelocity(300.0f);
    hero->setVelScale(2.0f, true);
    run->initPetBaseData();
    run->buildFollowPet();

    FollowPet* pet = run->m_followPet;
    ASSERT_NE(pet, nullptr);
    EXPECT_FLOAT_EQ(pet->position().x, hero->position().x - 150.0f);
    EXPECT_FLOAT_EQ(pet->getBody()->GetLinearVelocity().x / kPx, 600.0f) << "at the hero's current speed";
    EXPECT_EQ(pet->node()->getLocalZOrder(), hero->node()->getLocalZOrder() - 2);
    EXPECT_EQ(pet->getPetKindId(), 10086);

    run->m_isDevil = true;
    run->generateDevil();
    EXPECT_TRUE(pet->isDashing());
    EXPECT_FALSE(run->m_isDevil);

    // A rebuild replaces the running companion rather than adding a second.
    run->buildFollowPet();
    FollowPet* second = run->m_followPet;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, pet);
    run->getElementsLayer()->update(kDt);
    EXPECT_EQ(run->getElementsLayer()->elements("FollowPet").size(), 1u);

    run->getElementsLayer()->deleteAllElements(true);
    EXPECT_EQ(run->m_followPet, nullptr);
    run->generateDevil();  // nothing left to dash: no crash
    run->release();
}

}  // namespace
