// PauseDialog: the run result it hands to the result dialog (and that it credits nothing), the
// gold rule's whole-number bonuses, continue and main menu leaving once, restart keeping the
// dialog, the blackboard's pause state, the help dialog and the two sound switches.
#include <gtest/gtest.h>

#include "Base/MenuButton.h"
#include "RunDialogsTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/KeyValueStore.h"

using namespace engine;
using rundialog_test::Opened;
using rundialog_test::Opener;

namespace {

// Opens the pause dialog the way the run does, with an Opener behind its two callbacks, and calls
// its button handlers or taps its toggles. The first callback stands for restart and the second
// for continue, so the Opener's counters tell which way control went. Result and help dialogs are
// replaced by watchers that append what they were opened with to m_opened. As the dialog leaves
// the scene some frames after it is told to, the tests hold it by WeakRef and step before checking
// that it is gone.
class PauseDialogTest : public rundialog_test::DialogEnv {
protected:
    void SetUp() override {
        DialogEnv::SetUp();
        m_opener = Opener::make();
        watch(PauseDialog::RESULT_DIALOG_ID, &m_opened);
        watch(PauseDialog::HELP_DIALOG_ID, &m_opened);
    }
    // The lambda fills the event data before the dialog is built, so both callbacks are in place
    // by the time a handler can fire.
    PauseDialog* openPause() {
        Opener* opener = m_opener.get();
        return open<PauseDialog>(PauseDialog::DIALOG_ID, [&](EventData* data) {
            data->m_callBack1.set(opener, &Opener::first);
            data->m_callBack2.set(opener, &Opener::second);
        });
    }
    // Gives null when the backend is of another type, so the tests depend on the harness having
    // installed the recording one.
    RecordingAudioBackend* audio() {
        return dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    }

    RefPtr<Opener> m_opener;
    std::vector<Opened> m_opened;
};

}  // namespace

TEST_F(PauseDialogTest, MainMenuHandsTheRunCountersToTheResultDialogAndCreditsNothing) {
    ZelqData* board = ZelqData::getInstance();
    // The fractions are there to be cut off: 123.7 must come out as 123 and the score 300.2 as
    // 300.
    board->setPlayerDistance(123.7f);
    board->setPlayerStarNum(45);
    board->setPlayerScore(300.2f);
    board->setPlayerBoneNum(2);
    board->setPlayerFragmentNum(0);
    // Known starting amounts, so that any crediting by the dialog shows up in the checks after
    // onMain().
    user()->m_exp = 500;
    user()->m_gold = 70;
    PauseDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    WeakRef<PauseDialog> weak(dialog);
    harness().step();

    dialog->onMain();
    ASSERT_EQ(m_opened.size(), 1u);
    const Opened& result = m_opened[0];
    EXPECT_EQ(result.dialogId, 20002);
    EXPECT_EQ(result.showType, 2);
    // The result dialog hangs on the scene and not on the pause dialog, which is about to be
    // removed.
    EXPECT_EQ(result.parent, m_scene);
    const Json::Value json = https_test::parse(result.json);
    // Comparing the whole object also fails on an extra key, not just on a wrong value. The gold
    // is 45 stars plus 123.7 / 10 cut to 12, which makes 57.
    Json::Value expected(Json::objectValue);
    for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{
             {"type", 0}, {"distance", 123}, {"gold", 57}, {"score", 300}, {"cup", 0}, {"bone", 2},
             {"fragment", 0}, {"exp_now", 500}, {"exp_plus", 2}})
        expected[name] = value;
    EXPECT_EQ(json, expected) << result.json;  // and so no "diamond"
    EXPECT_EQ(user()->m_gold, 70);
    EXPECT_EQ(user()->m_exp, 500);

    // It leaves, once: a second main menu or a continue does nothing.
    dialog->onMain();
    // The second callback must stay uncalled even though Resume() would normally fire it: onMain()
    // has already used up the one exit.
    dialog->Resume();
    harness().step(3);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opener->secondCalls, 0);
    EXPECT_FALSE(board->getIsPauseState());
}

TEST_F(PauseDialogTest, TheBonusesOfTheGoldRuleCountInWholeStepsOnly) {
    struct Case {
        float distance;
        int stars, agePlus, petPlus, gold;
    };
    // The base is stars plus a tenth of the distance: 120 + 100 = 220. Each full 10000 of agePlus
    // and each full 100 of petPlus adds the base once more, so 9999 and 99 add nothing. Both
    // together give 3 x 220 = 660, a sum and not the 880 of two doublings. The small negative
    // distance must end at 0.
    for (const Case& c : std::vector<Case>{{123.7f, 45, 0, 0, 57},
                                           {1000.0f, 120, 0, 0, 220},
                                           {1000.0f, 120, 9999, 99, 220},
                                           {1000.0f, 120, 10000, 0, 440},
                                           {1000.0f, 120, 0, 100, 440},
                                           {1000.0f, 120, 10000, 100, 660},
                                           {-0.125f, 0, 0, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.distance << " m, " << c.agePlus << ", " << c.petPlus);
        EXPECT_EQ(PauseDialog::goldFor(c.distance, c.stars, c.agePlus, c.petPlus), c.gold);
    }
}

TEST_F(PauseDialogTest, ContinueResumesThroughTheOpenerOnceAndRestartKeepsTheDialog) {
    PauseDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    WeakRef<PauseDialog> weak(dialog);
    EXPECT_EQ(dialog->getLocalZOrder(), 9999);
    harness().step();
    EXPECT_TRUE(ZelqData::getInstance()->getIsPauseState());

    // Restart fires the first callback but leaves the dialog in the scene, so Resume() below can
    // still take its exit.
    dialog->Restart();
    EXPECT_EQ(m_opener->firstCalls, 1);
    harness().step(3);
    ASSERT_NE(weak.get(), nullptr);
    EXPECT_EQ(dialog->getParent(), m_scene);

    dialog->Resume();
    dialog->Resume();
    EXPECT_EQ(m_opener->secondCalls, 1);
    harness().step(3);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(ZelqData::getInstance()->getIsPauseState());
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(PauseDialogTest, HelpOpensTheHelpTextOverTheCurrentScene) {
    PauseDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    dialog->onHelp();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].dialogId, 20004);
    EXPECT_EQ(m_opened[0].param1, 40014);
    EXPECT_EQ(m_opened[0].showType, 1);
    EXPECT_EQ(m_opened[0].parent, m_scene);
    // Nobody builds dialog 20004 yet: without a builder nothing opens and nothing breaks.
    DialogManager::registerDialog(PauseDialog::HELP_DIALOG_ID, nullptr);
    dialog->onHelp();
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST_F(PauseDialogTest, TheSoundTogglesShowAndStoreTheSwitches) {
    // Stored before the dialog opens, because the toggles take their state from the store when
    // they are built.
    ZelqData::getInstance()->setNativeBool("MUSICSWITCH", false);
    PauseDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_musicToggle, nullptr);
    ASSERT_NE(dialog->m_effectToggle, nullptr);
    EXPECT_FALSE(dialog->m_musicToggle->isSelected());
    EXPECT_TRUE(dialog->m_effectToggle->isSelected());  // never stored: on
    harness().stepSeconds(1.2f);

    KeyValueStore* store = KeyValueStore::getInstance();
    tapNode(dialog->m_musicToggle);
    EXPECT_TRUE(dialog->m_musicToggle->isSelected());
    // The default passed here is the opposite of the expected value, so a key that was never
    // written fails the check. The later store checks do the same.
    EXPECT_TRUE(store->getBoolForKey("MUSICSWITCH", false));
    EXPECT_EQ(audio()->callsOf(AudioCall::Kind::ResumeMusic).size(), 1u);

    tapNode(dialog->m_effectToggle);
    EXPECT_FALSE(dialog->m_effectToggle->isSelected());
    EXPECT_FALSE(store->getBoolForKey("EFFECTSWITCH", true));
    EXPECT_EQ(audio()->callsOf(AudioCall::Kind::PauseAllEffects).size(), 1u);
    tapNode(dialog->m_musicToggle);
    EXPECT_FALSE(store->getBoolForKey("MUSICSWITCH", true));
    // The recorder keeps the calls of the whole test, so a count of 1 also shows that the earlier
    // taps did not pause the music.
    EXPECT_EQ(audio()->callsOf(AudioCall::Kind::PauseMusic).size(), 1u);
    tapNode(dialog->m_effectToggle);
    EXPECT_TRUE(store->getBoolForKey("EFFECTSWITCH", false));
    EXPECT_EQ(audio()->callsOf(AudioCall::Kind::ResumeAllEffects).size(), 1u);
}
