// The run dialogs played frame by frame with taps: the pause dialog's continue, restart and main
// menu (through their confirmation boxes), the revive offer's countdown and accept, and the
// result dialog's way back to the hub once the hub's animations are in.
#include <gtest/gtest.h>

#include "../game/RunDialogsTestSupport.h"
#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "run/RushRunScene.h"

using namespace engine;
using rundialog_test::Opener;

namespace {

// The opener counts the calls the dialogs make back to whoever opened them. Dialogs hang under the
// HUD layer, while the confirmation boxes and the result are looked for on the scene itself.
class RunDialogsFlow : public rundialog_test::DialogEnv {
protected:
    void SetUp() override {
        DialogEnv::SetUp();
        m_opener = Opener::make();
        // Stands for the HUD, the dialogs' parent in a run.
        m_hud = Layer::create();
        m_scene->addChild(m_hud, 100, 1001);
    }

    // Opens the pause dialog with both callbacks bound to the opener: below, continue lands in
    // secondCalls and a confirmed restart in firstCalls. The returned pointer is good only while
    // the dialog lives, so tests that close it ask m_pause instead.
    PauseDialog* openPause() {
        Opener* opener = m_opener.get();
        PauseDialog* dialog = open<PauseDialog>(
            PauseDialog::DIALOG_ID,
            [&](EventData* data) {
                data->m_showType = 1;
                data->m_callBack1.set(opener, &Opener::first);
                data->m_callBack2.set(opener, &Opener::second);
            },
            m_hud);
        m_pause = WeakRef<PauseDialog>(dialog);
        return dialog;
    }
    // Searches the scene's direct children only, in child order. An empty result therefore means
    // that no box hangs on the scene at that moment.
    std::vector<CommonDialog*> confirmBoxes() const {
        std::vector<CommonDialog*> out;
        for (Node* child : m_scene->getChildren())
            if (auto* box = dynamic_cast<CommonDialog*>(child)) out.push_back(box);
        return out;
    }
    // Returns the first match among the scene's direct children, or null while no result is shown.
    GameResultDialog* resultDialog() const {
        for (Node* child : m_scene->getChildren())
            if (auto* dialog = dynamic_cast<GameResultDialog*>(child)) return dialog;
        return nullptr;
    }
    // The box's OK (lower) or close cross (upper).
    void tapBoxButton(CommonDialog* box, bool ok) {
        // Button positions are read after this wait, so the tap is aimed at where the buttons are
        // once the box has been up for 1.1 s.
        harness().stepSeconds(1.1f);
        for (Button* button : buttons(box)) {
            // The test asks whether the button is in the upper half and compares that with the
            // half wanted. In a box 300 high, a button at y 40 gives false, which equals !ok when
            // ok is true, so it is taken as the OK. A button exactly at half height counts as
            // lower.
            if ((button->getPositionY() > box->m_box->getContentSize().height / 2) == !ok) {
                // A button's position is in its parent's space, so the parent converts it to world
                // coordinates.
                harness().tap(button->getParent()->convertToWorldSpace(button->getPosition()));
                harness().step();
                // Stop at the first match: the tap may have closed the box these buttons belong
                // to.
                return;
            }
        }
        ADD_FAILURE() << "no such button";
    }

    // The callbacks are bound to a raw pointer, so this reference has to outlive the dialog that
    // was opened with it.
    RefPtr<Opener> m_opener;
    Layer* m_hud = nullptr;
    // Reads as null once the dialog is destroyed, which is how the tests see that it has left.
    WeakRef<PauseDialog> m_pause;
};

}  // namespace

TEST_F(RunDialogsFlow, PauseContinueResumesTheRunAndLeaves) {
    ASSERT_NE(openPause(), nullptr);
    harness().stepSeconds(1.2f);
    EXPECT_TRUE(ZelqData::getInstance()->getIsPauseState());
    // The three choices sit on one row 220 px apart: restart at x 420, continue at 640 and main
    // menu at 860.
    harness().tap(Vec2(640, 360));
    EXPECT_EQ(m_opener->secondCalls, 1);
    // The callback is counted straight after the tap, but the dialog's removal and the cleared
    // pause state are checked a few frames later.
    harness().step(3);
    EXPECT_EQ(m_pause.get(), nullptr);
    EXPECT_FALSE(ZelqData::getInstance()->getIsPauseState());
    EXPECT_EQ(m_opener->firstCalls, 0);
    EXPECT_TRUE(confirmBoxes().empty());
}

TEST_F(RunDialogsFlow, PauseRestartAsksFirstAndACancelLeavesEverythingAsItWas) {
    ASSERT_NE(openPause(), nullptr);
    harness().stepSeconds(1.2f);  // the pop-in and the 0.2 s slide are over
    harness().tap(Vec2(420, 360));
    ASSERT_EQ(confirmBoxes().size(), 1u);
    EXPECT_EQ(confirmBoxes()[0]->m_contentLabel->getString(), ZelqData::getInstance()->getLanguageText("isRestart"));
    // False picks the close cross, so this is the cancel.
    tapBoxButton(confirmBoxes()[0], false);
    harness().stepSeconds(1.0f);
    EXPECT_TRUE(confirmBoxes().empty());
    EXPECT_EQ(m_opener->firstCalls, 0);
    ASSERT_NE(m_pause.get(), nullptr);

    // The same tap again shows that the dialog still takes input after a cancelled box.
    harness().tap(Vec2(420, 360));
    ASSERT_EQ(confirmBoxes().size(), 1u);
    tapBoxButton(confirmBoxes()[0], true);
    EXPECT_EQ(m_opener->firstCalls, 1);
    harness().stepSeconds(1.0f);
    // The restart replaces the run; until then the dialog stays.
    ASSERT_NE(m_pause.get(), nullptr);
    EXPECT_EQ(m_pause.get()->getParent(), m_hud);
    EXPECT_EQ(m_opener->secondCalls, 0);
}

TEST_F(RunDialogsFlow, PauseMainMenuShowsATypeZeroResultAndResetsAnUnfinishedTaskRun) {
    ZelqData* board = ZelqData::getInstance();
    // An unfinished task with two goes on record: leaving for the main menu must bring the goes to
    // 0 and keep task mode on.
    board->setIsTaskMode(true);
    board->setIsTaskComplete(false);
    board->setTaskgoTimes(2);
    board->setPlayerDistance(250.0f);
    board->setPlayerStarNum(3);
    board->setPlayerScore(512.0f);
    user()->m_gold = 40;
    ASSERT_NE(openPause(), nullptr);
    harness().stepSeconds(1.2f);
    harness().tap(Vec2(860, 360));
    ASSERT_EQ(confirmBoxes().size(), 1u);
    EXPECT_EQ(confirmBoxes()[0]->m_contentLabel->getString(), board->getLanguageText("isgoMain"));
    tapBoxButton(confirmBoxes()[0], true);
    harness().step(3);
    EXPECT_EQ(m_pause.get(), nullptr);

    GameResultDialog* result = resultDialog();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->m_type, 0);
    EXPECT_EQ(result->m_score, 512);
    EXPECT_EQ(result->m_gold, 28);
    EXPECT_EQ(result->m_diamond, 0);
    EXPECT_EQ(board->getTaskgoTimes(), 0);
    EXPECT_TRUE(board->getIsTaskMode());
    harness().stepSeconds(5.0f);
    EXPECT_EQ(result->m_step, 4);  // score and gold, no diamonds
    // The result shows 28 gold, yet the user's own 40 stays as it was after the count-up has
    // ended.
    EXPECT_EQ(user()->m_gold, 40);
    EXPECT_EQ(effectsPlayed("sound/58.ogg"), 1);
}

TEST_F(RunDialogsFlow, AReviveOfferDeclinesByItselfAndAnAcceptedOneGoesAtOnce) {
    // The first pass lets the offer run out, the second accepts it. Each gets a new opener, so the
    // call counts start from zero.
    for (bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "accepted" : "left alone");
        m_opener = Opener::make();
        user()->m_diamond = 30;
        Opener* opener = m_opener.get();
        ReviviDialog* dialog = open<ReviviDialog>(
            ReviviDialog::DIALOG_ID,
            [&](EventData* data) {
                data->m_param1 = ZelqData::getInstance()->getCurReviveDiamondNum();
                data->m_callBack1.set(opener, &Opener::first);
                data->m_callBack2.set(opener, &Opener::second);
            },
            m_hud);
        ASSERT_NE(dialog, nullptr);
        WeakRef<ReviviDialog> weak(dialog);
        // The offer is still open after these 1.2 s, as the zero calls below show, so the dialog
        // pointer may be used for the tap.
        harness().stepSeconds(1.2f);
        // Touches elsewhere never reach the run below.
        harness().tap(Vec2(100, 650));
        EXPECT_EQ(m_opener->firstCalls + m_opener->secondCalls, 0);
        if (tap) harness().tap(centreOf(dialog->m_reviveButton));
        // About 3.4 s after opening, an offer left alone has called first once. An accepted one
        // has called second once, and its countdown has not called first as well.
        harness().stepSeconds(2.2f);
        EXPECT_EQ(m_opener->firstCalls, tap ? 0 : 1);
        EXPECT_EQ(m_opener->secondCalls, tap ? 1 : 0);
        EXPECT_EQ(weak.get(), nullptr);
    }
}

TEST_F(RunDialogsFlow, BackLeavesTheRunForTheHubOnceTheHubsAnimationsAreIn) {
    // Stage 0 builds the default stage; 7 builds none (the run shows only its HUD).
    for (int stage : {7, 0}) {
        SCOPED_TRACE(stage);
        // The stage is chosen before the scene change, because the run is built from it.
        ZelqData::getInstance()->setCurrentStage(stage);
        SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
        // A bare scene stands in for the hub, so the test depends only on the tag and on which
        // scene is current.
        SceneManager::registerScene(SceneManager::TAG_MAIN, []() { return Scene::create(); });
        SceneManager* scenes = SceneManager::getInstance();
        scenes->changeScene(SceneManager::TAG_RUN);
        harness().stepSeconds(1.0f);
        Scene* run = scenes->m_curScene;
        ASSERT_NE(run, nullptr);
        ASSERT_NE(dynamic_cast<RushRunScene*>(run->getChildren().front()), nullptr);

        // The dialog's parent is the run scene here, so it goes when that scene is freed.
        GameResultDialog* dialog = open<GameResultDialog>(
            GameResultDialog::DIALOG_ID,
            [](EventData* data) {
                data->m_showType = 2;
                data->m_json = R"({"type":0,"score":40,"gold":5})";
            },
            run);
        ASSERT_NE(dialog, nullptr);
        WeakRef<GameResultDialog> weak(dialog);
        ASSERT_NE(dialog->m_backButton, nullptr);
        // Worked out once and reused for the later taps, when the dialog may no longer exist.
        const Vec2 back = centreOf(dialog->m_backButton);
        EXPECT_EQ(back, Vec2(770, 227));
        harness().tap(back);  // the hub's animations are not in yet
        EXPECT_EQ(scenes->m_curScene, run);

        // The condition goes through the weak reference, so a dialog that vanished during the wait
        // makes the assertion fail instead of being read after its end.
        ASSERT_TRUE(pump([&]() { return weak.get() && weak.get()->m_hubLoaded; }));
        harness().tap(back);
        EXPECT_EQ(scenes->m_curTag, SceneManager::TAG_MAIN);
        Scene* hub = scenes->m_curScene;
        EXPECT_NE(hub, run);
        // A second press while the fade runs asks for nothing more.
        if (GameResultDialog* still = weak.get()) still->showEnd();
        harness().tap(back);
        EXPECT_EQ(scenes->m_curScene, hub);
        // Long enough for the fade to finish and for the old run to be released with its dialog.
        harness().stepSeconds(1.0f);
        EXPECT_EQ(weak.get(), nullptr);  // gone with the run
        EXPECT_EQ(scenes->m_curScene, hub);
        // The factories are cleared in each pass, so none of them stays registered for a later
        // test.
        SceneManager::registerScene(SceneManager::TAG_RUN, nullptr);
        SceneManager::registerScene(SceneManager::TAG_MAIN, nullptr);
    }
}
