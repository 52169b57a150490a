#pragma once
// Shared set-up of the runway actor tests: a headless director, a temporary writable directory
// with its own store, the recording sound back end, a physics world with gravity (0, -80) and a
// runway element layer on it, and a stand-in hero whose box the real hero would build.
#include <gtest/gtest.h>
#include <ftw.h>
#include <unistd.h>

#include <box2d/box2d.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../flows/ShellFlowFixture.h"
#include "Base/ZelqData.h"
#include "actors/Collisions.h"
#include "actors/Physicalize.h"
#include "actors/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "run/RunwayElementsLayer.h"

namespace actors_test {

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// A hero with a plain 50 x 120 dynamic box at the position given (the hero's own body rules are
// tested with the hero).
class StandInHero : public Player {
public:
    StandInHero() : Player("player_1") {
        m_contactSize = engine::Size(50.0f, 120.0f);
        m_stand = engine::Node::create();
        m_stand->retain();
    }
    ~StandInHero() override {
        if (m_stand) m_stand->release();
    }
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float wantedVelocity) override {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.position.Set(position.x * Physicalize::PIXELS_TO_METERS, position.y * Physicalize::PIXELS_TO_METERS);
        def.linearVelocity.Set(wantedVelocity * Physicalize::PIXELS_TO_METERS, 0.0f);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(25.0f * Physicalize::PIXELS_TO_METERS, 60.0f * Physicalize::PIXELS_TO_METERS);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.filter.categoryBits = playerCategory;
        fixture.filter.maskBits = 0xFFFF;
        body->CreateFixture(&fixture);
        return body;
    }
    engine::Node* node() override { return m_stand; }
    void update(float) override {}

private:
    engine::Node* m_stand = nullptr;
};

class ActorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-actors-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        engine::FileUtils::getInstance()->setWritablePath(m_dir + "/");
        m_oldRoot = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(shellflow::resourcesDir());
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        m_harness = std::make_unique<engine::testing::Harness>();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        m_audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        resetRunState();
        ZelqData::getInstance()->setIsneedPlayerEffects(true);
        m_world = std::make_unique<b2World>(b2Vec2(0.0f, -80.0f));
        m_layer = new RunwayElementsLayer(*m_world);
    }
    void TearDown() override {
        m_world->SetContactListener(nullptr);
        if (m_layer) m_layer->release();
        m_layer = nullptr;
        m_world.reset();
        engine::AutoreleasePool::getInstance()->clear();
        resetRunState();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        m_harness.reset();
        engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        ::nftw(m_dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // The blackboard's run state, which the hero's pick-up handlers count into, back to a new run.
    static void resetRunState() {
        ZelqData* data = ZelqData::getInstance();
        data->initTaskData();
        data->setCurrentStage(0);
        data->setIsInWater(false);
        data->setIsDoubleGold(false);
        data->setPlayerStarNum(0);
        data->setPlayerBoneNum(0);
        data->setPlayerFragmentNum(0);
    }

    // Puts the layer's tree in a running scene, so actions on element nodes run frame by frame.
    void showLayer() {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(m_layer->node());
        m_harness->runScene(scene);
    }

    // One physics step as the run mode takes it, with the queued changes right after.
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) {
            m_world->Step(0.01667f, 8, 3);
            m_layer->flushAfterStep();
        }
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> files;
        for (const auto& call : m_audio->callsOf(engine::AudioCall::Kind::PlayEffect)) files.push_back(call.file);
        return files;
    }

    std::string m_dir;
    std::string m_oldRoot;
    std::unique_ptr<engine::testing::Harness> m_harness;
    engine::RecordingAudioBackend* m_audio = nullptr;
    std::unique_ptr<b2World> m_world;
    RunwayElementsLayer* m_layer = nullptr;
};

}  // namespace actors_test
