/*
 * Checks how SceneManager switches scenes through the Director, one harness frame at a time. The
 * fixture gives tags 0 to 3 a builder that counts its calls and names the new scene after its tag.
 * A test asks for a change, reads at once which scene and tag the manager holds, then steps frames
 * before it looks at the running scene. During a fade the running scene is the TransitionFade
 * itself, and the incoming scene takes its place when the fade ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/SceneManager.h"
#include "ShellFlowFixture.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/TransitionFade.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace {

// Screens stand in for the real ones: each build is a new scene named after its tag.
class SceneSwitch : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        ShellFlow::SetUp();
        for (int tag = 0; tag <= 3; ++tag) {
            SceneManager::registerScene(tag, [this, tag]() {
                ++builds[tag];
                Scene* scene = Scene::create();
                scene->setName("tag" + std::to_string(tag));
                scene->addChild(Layer::create());
                return scene;
            });
        }
    }
    // The builders capture `this` and are registered statically, so each is replaced with null
    // before the fixture they count into is destroyed.
    void TearDown() override {
        for (int tag = 0; tag <= 3; ++tag) SceneManager::registerScene(tag, nullptr);
        ShellFlow::TearDown();
    }

    Scene* running() const { return Director::getInstance()->getRunningScene(); }

    // Calls of each tag's builder, indexed by tag; the count tells a rebuilt scene from a reused
    // one.
    int builds[4] = {0, 0, 0, 0};
};

}  // namespace

TEST_F(SceneSwitch, FirstChangeShowsWithoutFadeAndLaterOnesFadeHalfASecond) {
    SceneManager* manager = SceneManager::getInstance();
    EXPECT_EQ(manager->m_curScene, nullptr);
    EXPECT_EQ(manager->m_curTag, -1);
    EXPECT_TRUE(TextureCache::hasEncryptionKey());

    manager->changeScene(0);
    // The manager holds the new scene as soon as changeScene returns, so the pointer can be taken
    // before any frame has run.
    Scene* logo = manager->m_curScene;
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getName(), "tag0");
    harness().step();
    EXPECT_EQ(running(), logo);
    EXPECT_FALSE(Director::getInstance()->isInTransition());

    manager->changeScene(3);
    Scene* loading = manager->m_curScene;
    EXPECT_EQ(manager->m_curTag, 3);
    EXPECT_EQ(loading->getName(), "tag3");
    harness().step();
    auto* fade = dynamic_cast<TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getInScene(), loading);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    // The current scene is the incoming one while the old one is still on screen.
    EXPECT_EQ(fade->getOutScene(), logo);
    EXPECT_EQ(manager->m_curScene, loading);

    // One frame plus 0.4 s is still inside the 0.5 s fade; another 0.2 s takes it past the end.
    harness().stepSeconds(0.4f);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    harness().stepSeconds(0.2f);
    EXPECT_EQ(running(), loading);
}

TEST_F(SceneSwitch, MinusOneChangesNothing) {
    SceneManager* manager = SceneManager::getInstance();
    manager->changeScene(-1);
    EXPECT_EQ(manager->m_curTag, -1);
    EXPECT_EQ(manager->m_curScene, nullptr);
    harness().step();
    EXPECT_EQ(running(), nullptr);

    manager->changeScene(1);
    harness().step();
    Scene* hub = manager->m_curScene;
    // With a scene up, -1 must change nothing through either entry point, and builds[1] staying at
    // 1 shows that nothing was rebuilt.
    manager->changeScene(-1);
    manager->replaceScene(-1);
    harness().step(40);
    EXPECT_EQ(manager->m_curTag, 1);
    EXPECT_EQ(manager->m_curScene, hub);
    EXPECT_EQ(running(), hub);
    EXPECT_EQ(builds[1], 1);
}

TEST_F(SceneSwitch, TheSameTagAgainBuildsAFreshSceneAndFadesToIt) {
    SceneManager* manager = SceneManager::getInstance();
    manager->changeScene(1);
    harness().step();
    Scene* first = manager->m_curScene;
    manager->changeScene(1);
    Scene* second = manager->m_curScene;
    // The first scene is still running here, so its address cannot have been reused and unequal
    // pointers do mean two scenes.
    EXPECT_NE(second, first);
    EXPECT_EQ(builds[1], 2);
    harness().step();
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    harness().stepSeconds(0.6f);
    EXPECT_EQ(running(), second);
}

TEST_F(SceneSwitch, ReplaceSceneFadesEvenForTheFirstScene) {
    SceneManager::getInstance()->replaceScene(2);
    harness().step();
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    harness().stepSeconds(0.6f);
    EXPECT_EQ(running(), SceneManager::getInstance()->m_curScene);
}

TEST_F(SceneSwitch, AChangeDuringAFadeEndsOnTheLastAskedScene) {
    SceneManager* manager = SceneManager::getInstance();
    manager->changeScene(0);
    harness().step();
    manager->changeScene(3);
    // Five frames in, the first fade is still under way when the next change is asked for.
    harness().step(5);
    manager->changeScene(1);
    Scene* hub = manager->m_curScene;
    harness().stepSeconds(0.7f);
    EXPECT_EQ(running(), hub);
}

TEST_F(SceneSwitch, ATagWithoutAScreenShowsAnEmptyScene) {
    // Tag 2 stays a valid tag without a builder, so the manager supplies a scene holding one empty
    // Layer.
    SceneManager::registerScene(2, nullptr);
    SceneManager* manager = SceneManager::getInstance();
    manager->changeScene(2);
    Scene* scene = manager->m_curScene;
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* layer = dynamic_cast<Layer*>(scene->getChildren()[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    harness().step();
    EXPECT_EQ(running(), scene);

    // Tags outside 0-3 are neither registered nor shown.
    EXPECT_FALSE(SceneManager::registerScene(4, [] { return Scene::create(); }));
    manager->changeScene(7);
    EXPECT_EQ(manager->m_curTag, 2);
    EXPECT_EQ(manager->m_curScene, scene);
}
