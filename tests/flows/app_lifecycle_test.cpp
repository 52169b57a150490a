/*
 * Takes AppDelegate through launch, background, foreground and teardown, with KORVEL_RENDERER set
 * to "null" and frames advanced by hand through the harness. The tests look at the results in the
 * shared Director, SceneManager and SpriteFrameCache, which outlive a single call. The fixture
 * therefore owns the delegate, destroys it before the base teardown and puts the environment
 * variable back last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Base/AppDelegate.h"
#include "Base/SceneManager.h"
#include "ShellFlowFixture.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Counts frames the way the game's timers do: one per update call.
class FrameCounter : public Node {
public:
    static FrameCounter* create() {
        auto* node = createWithInit<FrameCounter>();
        // Without this call update() would not be called each frame, and the counts below would
        // stay at 0.
        node->scheduleUpdate();
        return node;
    }
    void update(float dt) override {
        ++frames;
        lastDt = dt;
    }
    int frames = 0;
    // Starts at -1 so that a frame delivering 0 can be told from no frame at all.
    float lastDt = -1;
};

class AppLifecycle : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        const char* old = std::getenv("KORVEL_RENDERER");
        m_hadRenderer = old != nullptr;
        // Copied at once, because the pointer from getenv may not survive the setenv below. The
        // separate flag tells an unset variable from an empty one.
        if (old) m_oldRenderer = old;
        ::setenv("KORVEL_RENDERER", "null", 1);
        ShellFlow::SetUp();
    }
    void TearDown() override {
        // Does nothing in the teardown test, which has already reset the delegate itself.
        m_app.reset();
        ShellFlow::TearDown();
        if (m_hadRenderer) ::setenv("KORVEL_RENDERER", m_oldRenderer.c_str(), 1);
        else ::unsetenv("KORVEL_RENDERER");
    }

    std::unique_ptr<AppDelegate> m_app = std::make_unique<AppDelegate>();

private:
    bool m_hadRenderer = false;
    std::string m_oldRenderer;
};

}  // namespace

TEST_F(AppLifecycle, LaunchMakesTheViewAndShowsTheLogoTagWithoutAFade) {
    Director* director = Director::getInstance();
    // A value launch must overwrite: the check for 1/60 below would prove nothing if the interval
    // already had it.
    director->setAnimationInterval(0.5);
    ASSERT_EQ(director->getOpenGLView(), nullptr);
    EXPECT_TRUE(m_app->launch());

    GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Korvel");
    EXPECT_EQ(view->getRendererKind(), "null");
    EXPECT_EQ(view->getFrameSize(), Size(1280, 720));
    EXPECT_EQ(director->getRenderer(), view->getRenderer());
    EXPECT_EQ(director->getDesignResolutionSize(), Size(1280, 720));
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(SceneManager::getInstance()->m_curTag, 0);

    harness().step();
    EXPECT_EQ(director->getRunningScene(), SceneManager::getInstance()->m_curScene);
    EXPECT_FALSE(director->isInTransition());
}

TEST_F(AppLifecycle, LaunchKeepsAViewThatExists) {
    Director* director = Director::getInstance();
    GLView* given = GLView::createWithRenderer(std::make_unique<NullRenderer>(), Size(640, 360), "phone");
    director->setOpenGLView(given);
    EXPECT_TRUE(m_app->launch());
    EXPECT_EQ(director->getOpenGLView(), given);
    // The design space stays 1280 x 720 on a smaller screen, stretched to it.
    EXPECT_EQ(director->getDesignResolutionSize(), Size(1280, 720));
    EXPECT_EQ(director->getFrameSize(), Size(640, 360));
}

TEST_F(AppLifecycle, BackgroundStopsFramesAndForegroundResumesWhereItStopped) {
    ASSERT_TRUE(m_app->launch());
    harness().step();
    Scene* scene = SceneManager::getInstance()->m_curScene;
    FrameCounter* counter = FrameCounter::create();
    scene->addChild(counter);
    // 600 units in 10 s is 60 a second, so one unit per 1/60 s frame. The move is long enough to
    // be still running at the last check.
    counter->runAction(MoveBy::create(10.0f, Vec2(600, 0)));
    harness().step(30);
    const int framesBefore = counter->frames;
    const float xBefore = counter->getPositionX();
    const unsigned long directorFrames = Director::getInstance()->getTotalFrames();
    EXPECT_EQ(framesBefore, 30);

    m_app->enterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimationRunning());
    harness().step(600);  // ten seconds away
    EXPECT_EQ(counter->frames, framesBefore);
    EXPECT_FLOAT_EQ(counter->getPositionX(), xBefore);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), directorFrames);

    m_app->enterForeground();
    harness().step();
    // No catch-up: the first frame back carries no time.
    EXPECT_EQ(counter->frames, framesBefore + 1);
    EXPECT_FLOAT_EQ(counter->lastDt, 0.0f);
    EXPECT_FLOAT_EQ(counter->getPositionX(), xBefore);
    harness().step(30);
    // The zero-time frame plus 30 more make 31, yet the position gains only 30, since the first
    // one moved nothing.
    EXPECT_EQ(counter->frames, framesBefore + 31);
    EXPECT_NEAR(counter->getPositionX(), xBefore + 30, 0.01f);
}

TEST_F(AppLifecycle, TeardownFreesTheManagersAndTheSharedCaches) {
    ASSERT_TRUE(m_app->launch());
    harness().step();
    // Makes sure there are frames to free, or the zero count after the reset would show nothing.
    ASSERT_GT(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    m_app.reset();
    // A fresh manager: the old one and its state are gone.
    EXPECT_EQ(SceneManager::getInstance()->m_curTag, -1);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    EXPECT_EQ(Application::getInstance(), nullptr);
}
