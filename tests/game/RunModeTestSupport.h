#pragma once
// Shared by the run-mode tests: a hero that runs at a steady speed on a plain box body (so the
// run's arithmetic can be checked without the hero's own rules), a coin-named element, and a
// run mode assembled the way the stage loader does it, with that hero in place, and a fixture
// that runs the default stage that way over a temporary Resources root.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RunMapTestSupport.h"
#include "Base/ZelqData.h"

#include "Base/SceneManager.h"
#include "actors/PickableItem.h"
#include "actors/Player.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRunScene.h"
#include "run/TrainningRun.h"

namespace runmode {

// Stands where the hero is: a 1 x 2 m box that keeps the wanted speed; `rising` lifts it.
class SteadyHero : public Player {
public:
    explicit SteadyHero(float speed = 300.0f) : Player("player_1"), m_speed(speed) {}

    b2Body* physicalize(b2World& world, const engine::Vec2& position, float) override {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.position.Set(position.x / 32.0f, position.y / 32.0f + 4.5f);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 1.0f);
        body->CreateFixture(&box, 1.0f);
        return body;
    }
    void update(float) override {
        if (!m_body) return;
        ++updates;
        m_body->SetLinearVelocity(b2Vec2(m_speed / 32.0f, m_body->GetLinearVelocity().y));
    }
    // Puts the body at a pixel point (its centre).
    void moveTo(const engine::Vec2& p) {
        if (m_body) m_body->SetTransform(b2Vec2(p.x / 32.0f, p.y / 32.0f), 0.0f);
    }

    float m_speed;
    int updates = 0;
};

// An element the run takes for a coin: a static box named "Coin", of the coins' kind.
class CoinLike : public PickableItem {
public:
    std::string className() const override { return "Coin"; }
    ElementKind elementKind() const override { return ElementKind::Coin; }
    void update(float) override {}
    engine::Node* node() override { return m_node.get(); }
    b2Body* physicalize(b2World& world, const engine::Vec2& position) override {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(position.x / 32.0f, position.y / 32.0f);
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.3f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.isSensor = true;
        body->CreateFixture(&fixture);
        return body;
    }
    engine::RefPtr<engine::Node> m_node{engine::Node::create()};
};

// Takes the built hero out (freed at once, or by the layer's next walk when it is already
// placed) and puts a steady one at x 300 in its stead.
inline SteadyHero* standInHero(RushRun* run, float speed = 300.0f) {
    if (Player* built = run->m_player) {
        run->forgetElement(built);
        if (built->getLayer()) {
            built->remove();
        } else {
            built->onRemove();
        }
    }
    auto* hero = new SteadyHero(speed);
    run->m_player = hero;
    hero->setRushRun(run);
    run->keepElement(hero, [run]() { run->m_player = nullptr; });
    return hero;
}

// Places the stand-in after the mode's begin (the hero's own beginAt may not place it yet).
inline void placeHero(RushRun* run, SteadyHero* hero) {
    if (!hero->getLayer()) hero->Korvel::beginAt(run->m_elementsLayer, engine::Vec2(300.0f, 0.0f), hero->m_speed);
}

// A new run scene made current and running for one frame; its run layer, null when it was not
// built. `scene` receives the running scene.
inline RushRunScene* enterRunScene(engine::testing::Harness& harness, engine::Scene** scene) {
    engine::Scene* running = RushRunScene::createScene();
    if (scene) *scene = running;
    if (!running) return nullptr;
    SceneManager::getInstance()->m_curScene = running;
    harness.runScene(running);
    harness.step();
    return dynamic_cast<RushRunScene*>(running->getChildByTag(RushRunScene::SCENE_TAG));
}

// The default stage's mode running in a scene of its own, the stand-in hero placed, with the
// run flags at their defaults. A fixture with a TearDown of its own calls this one from it.
class DefaultRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentStage(0);
        data->setCurrentSceneName("default");
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setIsVHeadAppear(false);
        data->setIsInWater(false);
        data->setIsCatchPet(false);
        data->setPlayerDistance(0);
        data->m_debugDraw = false;
        engine::Scene* scene = engine::Scene::create();
        m_harness->runScene(scene);
        m_run = new TrainningRun();
        m_run->addToView(scene, 0);
        m_hero = standInHero(m_run);
        m_run->buildScene("");
        m_run->begin();
        m_run->showScene("default");
        placeHero(m_run, m_hero);
    }
    void TearDown() override {
        m_run->release();
        m_harness.reset();
        m_res.reset();
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    TrainningRun* m_run = nullptr;
    SteadyHero* m_hero = nullptr;
};

}  // namespace runmode
