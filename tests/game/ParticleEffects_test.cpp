// Every particle effect the game asks for is in the generated Resources, and a system made from
// it draws its particles with its own picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Resources.h"
#include "engine/widgets/ParticleSystem.h"

namespace fs = std::filesystem;

namespace {

// The "particle/....plist" names the game's sources ask for, so a new effect cannot go
// without its file.
std::set<std::string> particleNamesInSources() {
    const std::regex name("\"(particle/[^\"]+\\.plist)\"");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KORVEL_SOURCE_DIR) / "Classes")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), name), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

class ParticleEffects : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRoot = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(engine::testing::resourcesDir());
    }
    void TearDown() override { engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot); }

    engine::testing::Harness m_harness;
    std::string m_oldRoot;
};

TEST_F(ParticleEffects, EveryEffectTheGameNamesEmitsAndDrawsWithItsPicture) {
    std::set<std::string> names = particleNamesInSources();
    EXPECT_TRUE(names.count("particle/coin_delete.plist")) << "the scan finds the prop's burst";
    // Named by screens that are not built yet (the coin bonus, the touch mark, the decoration layers).
    for (const char* more : {"particle/kuangbao.plist", "particle/touchef/touchEf.plist", "particle/yinghuochong.plist",
                             "particle/sunstar.plist"})
        names.insert(more);

    engine::Scene* scene = engine::Scene::create();
    m_harness.runScene(scene);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(fs::path(engine::testing::resourcesDir()) / name));
        engine::ParticleSystem* system = engine::ParticleSystem::create(name);
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->isActive()) << "the file was read";
        ASSERT_NE(system->getTexture(), nullptr) << "its picture lies beside it";
        EXPECT_GT(system->getTexture()->getPixelsWide(), 0);
        scene->addChild(system);
        // Slow emitters (a few bubbles a second) take a while for their first particle.
        for (int frame = 0; frame < 60 && system->getParticleCount() == 0; ++frame) m_harness.step();
        m_harness.step();
        EXPECT_GT(system->getParticleCount(), 0);

        struct Quads : engine::NullRenderer {
            void drawTexture(const engine::TextureQuad& quad) override {
                textured += quad.texture != nullptr;
                if (quad.color.a > 0) ++seen;
            }
            int textured = 0, seen = 0;
        } quads;
        scene->visit(&quads, engine::AffineTransform::IDENTITY);
        EXPECT_EQ(quads.textured, system->getParticleCount());
        EXPECT_GT(quads.seen, 0) << "not all faded out at birth";
        system->removeFromParent();
    }
}

}  // namespace
