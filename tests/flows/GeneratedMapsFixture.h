#pragma once
// Shared by the generated-map tests: the build's Resources tree with its generated maps, a
// temporary writable folder and store, recording audio, a headless director, and the run flags
// the segment schedulers read at their defaults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../game/RunMapTestSupport.h"
#include "ShellFlowFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

namespace mapsflow {

class GeneratedMaps : public ::testing::Test {
protected:
    // A file every map generation writes, to tell a missing generation from a missing file.
    explicit GeneratedMaps(std::string probe) : m_probe(std::move(probe)) {}

    void SetUp() override {
        char pattern[] = "/tmp/korvel-maps-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldRoot = files->getResourceRoot();
        files->setResourceRoot(shellflow::resourcesDir());
        files->setWritablePath(m_dir + "/data");
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        m_harness = std::make_unique<engine::testing::Harness>();
        ASSERT_TRUE(files->isFileExist(m_probe))
            << "the generated maps are missing under " << shellflow::resourcesDir() << " (target korvel_maps)";
        runmap::resetSchedulerFlags();
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::destroyInstance();
        m_harness.reset();
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }

    std::string m_probe;
    std::string m_dir;
    std::string m_oldRoot;
    std::unique_ptr<engine::testing::Harness> m_harness;
};

}  // namespace mapsflow
