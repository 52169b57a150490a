#pragma once
// A headless director for the app-shell flows: a temporary writable directory and store, the
// generated Resources with the common UI sheet loaded, and a recording audio back end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/DialogManager.h"
#include "Base/SceneManager.h"
#include "Base/ZelqLoad.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Resources.h"

namespace shellflow {

using engine::testing::resourcesDir;

// A layer that claims every touch and counts them: stands for "the screen under" a dialog.
class TouchProbe : public engine::Layer {
public:
    static TouchProbe* create() {
        auto* probe = engine::createWithInit<TouchProbe>();
        probe->setTouchEnabled(true);
        return probe;
    }
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class ShellFlow : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-shell-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldRoot = files->getResourceRoot();
        files->setResourceRoot(resourcesDir());
        files->setWritablePath(m_dir + "/data");
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        m_audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        m_harness = std::make_unique<engine::testing::Harness>();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/common/common.plist"))
            << "the generated Resources are missing under " << resourcesDir();
    }

    void TearDown() override {
        // The spinner outlives every test; it must not stay on a scene that is about to go.
        ZelqLoad::getInstance()->hide();
        SceneManager::destoryInstance();
        DialogManager::destoryInstance();
        m_harness.reset();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    engine::testing::Harness& harness() { return *m_harness; }

    // Steps frames until done() holds, at most `limit` of them; whether it came to hold.
    template <typename F>
    bool until(F done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            harness().step();
        }
        return done();
    }

    // A running scene with a claiming probe under everything, made current for the managers.
    engine::Scene* runProbeScene(TouchProbe** probe = nullptr) {
        engine::Scene* scene = engine::Scene::create();
        TouchProbe* layer = TouchProbe::create();
        scene->addChild(layer, -10);
        if (probe) *probe = layer;
        SceneManager::getInstance()->m_curScene = scene;
        harness().runScene(scene);
        return scene;
    }

    int effectsPlayed(const std::string& file) const {
        int count = 0;
        for (const engine::AudioCall& call : m_audio->callsOf(engine::AudioCall::Kind::PlayEffect))
            if (call.file == file) ++count;
        return count;
    }
    std::vector<engine::AudioCall> effects(const std::string& file) const {
        std::vector<engine::AudioCall> out;
        for (const engine::AudioCall& call : m_audio->callsOf(engine::AudioCall::Kind::PlayEffect))
            if (call.file == file) out.push_back(call);
        return out;
    }

    engine::RecordingAudioBackend* m_audio = nullptr;

private:
    std::string m_dir;
    std::string m_oldRoot;
    std::unique_ptr<engine::testing::Harness> m_harness;
};

}  // namespace shellflow
