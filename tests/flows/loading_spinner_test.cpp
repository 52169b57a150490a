/*
 * Checks the loading spinner, a single shared ZelqLoad whose two nodes, a turning picture and a
 * touch blocker, are attached to a parent by show and detached by hide. The fixture puts a touch
 * probe and a button on a scene, and the tests tap the screen to see whether touches get past the
 * blocker. Further tests cover repeated shows, a change of parent, the turning speed, and a scene
 * or director replaced while the spinner object lives on.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Base/Button.h"
#include "Base/SceneManager.h"
#include "Base/ZelqLoad.h"
#include "ShellFlowFixture.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

namespace {

// Clicks on the button and touches begun on the probe are counted separately, so a test can tell
// what a tap reached.
class Spinner : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        ShellFlow::SetUp();
        m_scene = runProbeScene(&m_under);
        // A button on the screen, as a request's caller would have.
        m_button = Button::create("ui_gonggong_daanniu_lvse.png");
        m_button->setPosition(Vec2(200, 200));
        m_button->setOnClicked([this]() { ++m_clicks; });
        m_scene->addChild(m_button, 5);
        harness().step();
    }

    // Only the first point is the button's; the others are two opposite corners and the middle of
    // a 1280 by 720 screen. One unblocked pass therefore adds exactly one click.
    void tapEverywhere() {
        for (const Vec2& at : {Vec2(200, 200), Vec2(0, 0), Vec2(640, 360), Vec2(1280, 720)}) harness().tap(at);
    }

    Scene* m_scene = nullptr;
    shellflow::TouchProbe* m_under = nullptr;
    Button* m_button = nullptr;
    int m_clicks = 0;
};

}  // namespace

TEST_F(Spinner, HideBeforeAnyShowChangesNothing) {
    ZelqLoad* load = ZelqLoad::getInstance();
    load->hide();
    load->hide();
    EXPECT_FALSE(load->m_shown);
    // The spinner node exists before the first show; it just has no parent.
    EXPECT_EQ(load->m_spinner->getParent(), nullptr);
    tapEverywhere();
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(Spinner, SwallowsEveryTouchUntilHidden) {
    ZelqLoad* load = ZelqLoad::getInstance();
    load->show();
    ASSERT_EQ(load->m_spinner->getParent(), m_scene);
    // Both nodes lie far above the button's order of 5, with the blocker on top of the spinner.
    EXPECT_EQ(load->m_spinner->getLocalZOrder(), INT_MAX - 1);
    EXPECT_EQ(load->m_blocker->getParent(), m_scene);
    EXPECT_EQ(load->m_blocker->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(load->m_spinner->getPosition(), Vec2(640, 360));
    harness().step();
    tapEverywhere();
    EXPECT_EQ(m_clicks, 0);
    EXPECT_EQ(m_under->began, 0);

    load->hide();
    EXPECT_EQ(load->m_spinner->getParent(), nullptr);
    EXPECT_EQ(load->m_blocker->getParent(), nullptr);
    harness().tap(Vec2(200, 200));
    EXPECT_EQ(m_clicks, 1);
}

// Shows are not counted: a single hide must free the screen however many came before it.
TEST_F(Spinner, TwoShowsNeedOneHide) {
    ZelqLoad* load = ZelqLoad::getInstance();
    load->show();
    load->show();
    EXPECT_EQ(m_scene->getChildrenCount(), 4u);  // probe, button, spinner, blocker: no second copy
    load->hide();
    EXPECT_FALSE(load->m_shown);
    tapEverywhere();
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(Spinner, AShowOnAnotherParentMovesBothNodes) {
    ZelqLoad* load = ZelqLoad::getInstance();
    Layer* panel = Layer::create();
    m_scene->addChild(panel, 3);
    load->show(m_scene);
    load->show(panel);
    EXPECT_EQ(load->m_spinner->getParent(), panel);
    EXPECT_EQ(load->m_blocker->getParent(), panel);
    // Looks at the old parent's own list, since the spinner's parent pointer alone would not
    // reveal a stale entry there.
    for (Node* child : m_scene->getChildren()) EXPECT_NE(child, load->m_spinner);
    load->setPos(Vec2(100, 120));
    EXPECT_EQ(load->m_spinner->getPosition(), Vec2(100, 120));
    load->show(nullptr);  // no parent: hidden, and nothing breaks
    EXPECT_FALSE(load->m_shown);
    EXPECT_EQ(load->m_spinner->getParent(), nullptr);
}

TEST_F(Spinner, TurnsBackwardsOnceASecond) {
    ZelqLoad* load = ZelqLoad::getInstance();
    load->show();
    const float start = load->m_spinner->getRotation();
    harness().step(31);  // the first step comes a frame after the show
    // 31 steps give 30 frames of turning, half of a 60-frame turn of -359 degrees, so about
    // -179.5. One frame is roughly 6 degrees, which the tolerance of 7 covers.
    EXPECT_NEAR(load->m_spinner->getRotation() - start, -359.0f / 2, 7.0f);  // within a frame
}

TEST_F(Spinner, OutlivesASceneChangeAndTurnsAgainOnTheNextShow) {
    ZelqLoad* load = ZelqLoad::getInstance();
    load->show();
    SceneManager::getInstance()->changeScene(1);
    harness().stepSeconds(0.7f);
    // The nodes left with the old scene; the spinner still counts as shown.
    EXPECT_EQ(load->m_spinner->getParent(), nullptr);
    EXPECT_TRUE(load->m_shown);

    // The spinner is already marked as shown here, so show must attach the nodes again and not
    // return early on that flag.
    load->show();
    // m_scene still names the scene that was left, so the new one is taken from the manager.
    Scene* hub = SceneManager::getInstance()->m_curScene;
    EXPECT_EQ(load->m_spinner->getParent(), hub);
    const float start = load->m_spinner->getRotation();
    harness().step(10);
    EXPECT_LT(load->m_spinner->getRotation(), start);
    load->hide();
    EXPECT_EQ(load->m_blocker->getParent(), nullptr);
}

TEST_F(Spinner, StillBlocksUnderANewDirector) {
    // The spinner lives for the whole process; a director made after it must still hear its blocker.
    ZelqLoad::getInstance();
    SceneManager::destoryInstance();
    Director::destroyInstance();
    // The new director needs the harness's renderer before a scene runs on it.
    Director::getInstance()->setRenderer(&harness().renderer());
    // Replaces both pointers, which belonged to the old director's scene. No button is added this
    // time, so the probe alone does the counting.
    m_scene = runProbeScene(&m_under);
    ZelqLoad::getInstance()->show();
    harness().step();
    harness().tap(Vec2(640, 360));
    EXPECT_EQ(m_under->began, 0);
    ZelqLoad::getInstance()->hide();
    harness().tap(Vec2(640, 360));
    // The same tap now arrives, which shows that the zero above came from the blocker and not from
    // a probe that hears nothing.
    EXPECT_EQ(m_under->began, 1);
}
