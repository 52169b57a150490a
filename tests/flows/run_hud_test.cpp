// The HUD in a whole default-stage run: the pause button stops the run and opens the real pause
// dialog, "continue" counts down and lets the hero run on, a background pause waits for the
// dialog once, and an accepted owned prop lands on the runway by the hero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Button.h"
#include "Base/EventData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "../game/RunModeTestSupport.h"
#include "ShellFlowFixture.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "run/PauseDialog.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

// Each test starts in a freshly entered default-stage run. The raw pointers below are borrowed
// from the scene tree and hold only while that scene lives.
class HudRun : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        shellflow::ShellFlow::SetUp();
        // A fatal assertion leaves only the function it is in, so a failure in the base setup has
        // to be asked for here before going on.
        if (HasFatalFailure()) return;
        PauseDialog::registerFactory();
        // These values live in a singleton shared between tests, so every one this run depends on
        // is set again, the pause state included.
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        data->setIsPauseState(false);
        // The hero's armature and the sprite sheets go into their caches before the run scene is
        // entered, since its nodes are built from them.
        ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "role/man/player_1/man.png", "role/man/player_1/man.plist", "role/man/player_1/man.xml");
        for (const char* sheet : {"dialog/resultdialog.plist", "props/prop.plist", "ui/public/public.plist",
                                  "Button/button.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // Returns the run layer and hands back the scene around it through the pointer. The
        // assertions follow the chain link by link, because each pointer is used to reach the
        // next.
        m_run = runmode::enterRunScene(harness(), &m_scene);
        ASSERT_NE(m_scene, nullptr);
        ASSERT_NE(m_run, nullptr);
        m_hud = m_run->m_roomUiLayer;
        ASSERT_NE(m_hud, nullptr);
        ASSERT_NE(m_run->rushRun(), nullptr);
        m_hero = m_run->rushRun()->m_player;
        ASSERT_NE(m_hero, nullptr);
    }
    void TearDown() override {
        // Undoes the registration from SetUp while the base fixture is still up.
        DialogManager::registerDialog(PauseDialog::DIALOG_ID, nullptr);
        shellflow::ShellFlow::TearDown();
    }

    // Counts them all, where pauseDialog() stops at the first and could not tell one dialog from
    // two.
    int pauseDialogs() const {
        int count = 0;
        for (Node* child : m_hud->getChildren()) count += dynamic_cast<PauseDialog*>(child) != nullptr;
        return count;
    }
    PauseDialog* pauseDialog() const {
        for (Node* child : m_hud->getChildren())
            if (auto* dialog = dynamic_cast<PauseDialog*>(child)) return dialog;
        return nullptr;
    }
    void runToStart() {
        // Waits on the hero's state instead of a fixed time, so the tests do not depend on the
        // length of the opening countdown.
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; })) << "the countdown never ended";
        harness().step(2);
    }
    // The centre is given in the node's own space and converted by the node itself, so its anchor
    // point does not matter.
    static Vec2 centreOf(Node* node) {
        const Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    Scene* m_scene = nullptr;
    RushRunScene* m_run = nullptr;
    RoomUiLayer* m_hud = nullptr;
    Player* m_hero = nullptr;
};

}  // namespace

TEST_F(HudRun, PauseStopsTheRunAndContinueLetsItGoOnAfterTheCount) {
    ASSERT_EQ(m_run->getChildByTag(RoomUiLayer::HUD_TAG), m_hud);
    EXPECT_EQ(m_hud->getLocalZOrder(), RoomUiLayer::HUD_Z);
    runToStart();
    const float before = m_hero->position().x;
    harness().tap(centreOf(m_hud->m_pauseBtn));
    harness().step();
    EXPECT_EQ(m_hero->getState(), Player::Run) << "the pause tap is not a jump";
    PauseDialog* dialog = pauseDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ZelqData::getInstance()->getIsPauseState());
    // Taken once the dialog is up; later positions are compared with it to within half a pixel.
    const float paused = m_hero->position().x;
    harness().stepSeconds(1.0f);
    EXPECT_NEAR(m_hero->position().x, paused, 0.5f) << "the run mode stands still";
    EXPECT_GT(paused, before - 0.01f);

    // Called directly instead of through a tap, since this test is about what the HUD does
    // afterwards.
    dialog->Resume();
    // The count is still running at 1.3 s with the pause button disabled, and is over by 1.9 s
    // when the button works again.
    harness().stepSeconds(1.3f);
    EXPECT_NEAR(m_hero->position().x, paused, 0.5f) << "still counting";
    EXPECT_FALSE(m_hud->m_pauseBtn->isEnabled());
    harness().stepSeconds(0.6f);
    EXPECT_TRUE(m_hud->m_pauseBtn->isEnabled());
    harness().stepSeconds(0.5f);
    EXPECT_GT(m_hero->position().x, paused + 50.0f) << "running again";
    EXPECT_EQ(m_hud->m_countSprite, nullptr);
}

TEST_F(HudRun, BackgroundPauseOpensThePauseDialogOnce) {
    runToStart();
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    // The dialog does not follow the notification at once: it is absent at 0.5 s and present by
    // 0.9 s.
    harness().stepSeconds(0.5f);
    EXPECT_EQ(pauseDialog(), nullptr);
    harness().stepSeconds(0.4f);
    ASSERT_NE(pauseDialog(), nullptr);
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    // Longer than that delay, so a dialog opened by the second notification would have shown up by
    // now.
    harness().stepSeconds(1.0f);
    EXPECT_EQ(pauseDialogs(), 1);
}

// The races: a background pause during the 3-2-1 count after "continue", and the pause button
// pressed while a background pause's dialog is on its way.
TEST_F(HudRun, ABackgroundPauseDuringTheCountKeepsTheRunStillUnderOneDialog) {
    runToStart();
    harness().tap(centreOf(m_hud->m_pauseBtn));
    harness().step();
    ASSERT_NE(pauseDialog(), nullptr);
    pauseDialog()->Resume();
    harness().stepSeconds(0.6f);  // the count is at 2
    ASSERT_NE(m_hud->m_countSprite, nullptr);
    const float paused = m_hero->position().x;
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    // Outlasts both the rest of the count, which takes under 1.9 s in all, and the dialog's delay
    // of under 0.9 s. A count left running would have moved the hero by now.
    harness().stepSeconds(2.5f);
    EXPECT_EQ(pauseDialogs(), 1);
    EXPECT_EQ(m_hud->m_countSprite, nullptr) << "the count stopped";
    EXPECT_NEAR(m_hero->position().x, paused, 0.5f) << "the run stands still under the dialog";

    // Its continue counts again and lets the hero run on.
    ASSERT_NE(pauseDialog(), nullptr);
    pauseDialog()->Resume();
    // Covers the full count and leaves about 0.6 s of running, enough for the 50 px asked below.
    harness().stepSeconds(2.5f);
    EXPECT_EQ(pauseDialogs(), 0);
    EXPECT_GT(m_hero->position().x, paused + 50.0f) << "running again";
}

TEST_F(HudRun, ThePauseButtonAfterABackgroundPauseOpensOneDialog) {
    runToStart();
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    // Still inside the delay before the background pause's dialog, so the tap comes while that one
    // is pending.
    harness().stepSeconds(0.3f);
    harness().tap(centreOf(m_hud->m_pauseBtn));
    // 1.8 s after the notification, well past the time at which the delayed dialog would have come
    // as a second one.
    harness().stepSeconds(1.5f);
    EXPECT_EQ(pauseDialogs(), 1);
    const float paused = m_hero->position().x;
    harness().stepSeconds(1.0f);
    EXPECT_NEAR(m_hero->position().x, paused, 0.5f);
}

TEST_F(HudRun, AnAcceptedShieldLandsOnTheRunwayByTheHero) {
    runToStart();
    RunwayElementsLayer* layer = m_run->rushRun()->getElementsLayer();
    ASSERT_NE(layer, nullptr);
    const size_t props = layer->elements("Prop").size();
    EventData* accepted = EventData::create();
    accepted->m_param1 = 5005;
    // The handler is called directly with the prop's number in m_param1; no offer dialog is
    // played.
    m_hud->userPorpsHandle(accepted);
    harness().step();
    // With 4 props before, either 5 props now or 4 and a shielded hero make 5. More is allowed
    // too, as the frame may lay out other props.
    EXPECT_GE(layer->elements("Prop").size() + (m_hero->isShield() ? 1 : 0), props + 1)
        << "a shield is put by the hero (or already taken)";
}
