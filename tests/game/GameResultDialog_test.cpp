// GameResultDialog: the fields it reads from a run result (any text, well formed or not), the
// reveal sequence with and without diamonds, the tap that skips the rolling, the stored best
// score, the finished-run counters, the task-mode bookkeeping, and the back button that waits
// for the hub preload and acts once, and the hub's animations it makes sure of.
#include <gtest/gtest.h>

#include "Base/StoreKey.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "RunDialogsTestSupport.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"

using namespace engine;

namespace {

// Each test opens the dialog through openResult, moves it on with harness time, taps or direct
// calls, and then reads its members and tagged nodes. The game state the dialog works with lives
// in ZelqData, the store and the profile, so the tests put it in place before they open the
// dialog.
class GameResultDialogTest : public rundialog_test::DialogEnv {
protected:
    // The text goes into the event data unparsed, which lets a test hand over malformed JSON as
    // easily as a proper result. m_weak follows the dialog without keeping it alive, so removing
    // it from its parent is not held up by the fixture.
    GameResultDialog* openResult(const std::string& json) {
        GameResultDialog* dialog = open<GameResultDialog>(GameResultDialog::DIALOG_ID, [&](EventData* data) {
            data->m_showType = 2;
            data->m_json = json;
        });
        m_weak = WeakRef<GameResultDialog>(dialog);
        return dialog;
    }
    // A negative diamond leaves the member out altogether, while 0 is written as a zero. The two
    // are different inputs to the dialog: result(1234, 56, -1) has no "diamond" key and
    // result(1234, 56, 0) has one.
    static std::string result(int score, int gold, int diamond) {
        Json::Value value(Json::objectValue);
        value["type"] = 0;
        value["score"] = score;
        value["gold"] = gold;
        if (diamond >= 0) value["diamond"] = diamond;
        return Tools::getInstance()->JsonToString(value);
    }
    // The amount labels are found by tag, LABEL_TAG plus the column: 1 is the score, 3 the gold
    // and 5 the diamonds. A missing panel, a missing child or a child that is no Label gives null,
    // so callers check before they dereference.
    static Label* number(GameResultDialog* dialog, int column) {
        Node* panel = dialog->m_content->getChildByTag(GameResultDialog::PANEL_TAG);
        return panel ? dynamic_cast<Label*>(panel->getChildByTag(GameResultDialog::LABEL_TAG + column)) : nullptr;
    }
    static std::string text(GameResultDialog* dialog, int column) {
        Label* label = number(dialog, column);
        return label ? label->getString() : std::string("<none>");
    }
    // With nothing stored this gives 0, the same as a stored 0, which is why the table of the
    // best-score test uses 0 for "no record yet".
    static int bestScore() { return ZelqData::getInstance()->getNativeInteger("NewRecordScore", 0); }

    WeakRef<GameResultDialog> m_weak;
};

}  // namespace

TEST_F(GameResultDialogTest, ReadsEveryMemberOfARunResultAsAWholeNumber) {
    struct Case {
        const char* name;
        std::string json;
        std::vector<int> fields;  // type distance diamond gold score cup bone fragment exp_now exp_plus
    };
    // Members that are absent, or hold an object, an array or null, are expected as 0. Real
    // numbers lose their fraction instead of being rounded: 123.9 gives 123 and 456.7 gives 456.
    // The cup change may be negative and keeps its sign.
    const std::vector<Case> cases = {
        {"death after a declined revive",
         R"({"type":1,"distance":812,"diamond":5,"gold":300,"score":1650,"cup":20,"bone":3,"fragment":2,"exp_now":900,"exp_plus":21})",
         {1, 812, 5, 300, 1650, 20, 3, 2, 900, 21}},
        {"pause menu, type 0 and no diamond",
         R"({"type":0,"distance":123,"gold":57,"score":300,"cup":0,"bone":2,"fragment":0,"exp_now":500,"exp_plus":2})",
         {0, 123, 0, 57, 300, 0, 2, 0, 500, 2}},
        {"tutorial, real numbers", R"({"type":0,"distance":123.9,"gold":1000,"score":456.7})",
         {0, 123, 0, 1000, 456, 0, 0, 0, 0, 0}},
        {"challenge lost", R"({"type":2,"gold":10,"score":20,"cup":-10})", {2, 0, 0, 10, 20, -10, 0, 0, 0, 0}},
        {"malformed text", "{\"score\": 12,", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"not an object", "[1, 2, 3]", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"wrong member types", R"({"score":{"a":1},"gold":[5],"type":null})", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame cache is shared by the cases. Without this the sheet brought in by the lost
        // challenge would still be there for the malformed texts after it, and their check that no
        // lose effect was loaded would fail.
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("dialog/loseeff.plist");
        GameResultDialog* dialog = openResult(c.json);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getParent(), m_scene);
        // The order here must match the order noted at Case::fields, since the two vectors are
        // compared position by position.
        const std::vector<int> read = {dialog->m_type, dialog->m_distance, dialog->m_diamond, dialog->m_gold,
                                       dialog->m_score, dialog->m_cup,     dialog->m_bone,    dialog->m_fragment,
                                       dialog->m_expNow, dialog->m_expPlus};
        EXPECT_EQ(read, c.fields);
        // A lost challenge only brings in the lose-effect sheet.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("loseeff_1.png") != nullptr, c.fields[0] == 2);
        dialog->removeFromParent();
        harness().step();
    }
}

// A run without diamonds ends at step 4 and has no diamond label at all, not one showing "+0".
// With diamonds the sequence goes on to step 9 and the gold label stands 80 units further left, at
// x 550 instead of 630.
TEST_F(GameResultDialogTest, RollsScoreAndGoldAndTheDiamondsOnlyWhenSomeWereWon) {
    struct Case {
        int diamond;
        int finalStep;
        const char* diamondText;
        Vec2 goldAt;
    };
    for (const Case& c : {Case{-1, 4, "<none>", Vec2(630, 334)}, Case{0, 4, "<none>", Vec2(630, 334)},
                          Case{7, 9, "+7", Vec2(550, 334)}}) {
        SCOPED_TRACE(c.diamond);
        GameResultDialog* dialog = openResult(result(1234, 56, c.diamond));
        ASSERT_NE(dialog, nullptr);
        // This stops just short of the start, so step 0 shows that opening the dialog does not
        // begin the reveal by itself. The six seconds that follow are enough for the longer
        // sequence with diamonds too.
        harness().stepSeconds(0.25f);
        EXPECT_EQ(dialog->m_step, 0);  // the sequence starts after 0.3 s
        harness().stepSeconds(6.0f);
        EXPECT_EQ(dialog->m_step, c.finalStep);
        EXPECT_EQ(text(dialog, 1), "1234");  // the score without "+"
        EXPECT_EQ(text(dialog, 3), "+56");
        EXPECT_EQ(text(dialog, 5), c.diamondText);
        ASSERT_NE(number(dialog, 3), nullptr);
        EXPECT_EQ(number(dialog, 3)->getPosition(), c.goldAt);
        Node* panel = dialog->m_content->getChildByTag(GameResultDialog::PANEL_TAG);
        EXPECT_NE(panel->getChildByTag(GameResultDialog::TITLE_TAG), nullptr);
        // A later call stays where the sequence ended.
        dialog->showNext();
        EXPECT_EQ(dialog->m_step, c.finalStep);
        dialog->removeFromParent();
        harness().step();
    }
}

// Rolled to the end, gold and diamonds carry a "+", as in "+56". After a tap they are expected as
// bare digits, so the skip has its own way of writing the final text.
TEST_F(GameResultDialogTest, ATapOnThePanelShowsTheRestAtOnceInPlainDigits) {
    GameResultDialog* dialog = openResult(result(98765, 4321, 12));
    ASSERT_NE(dialog, nullptr);
    // The first 0.3 s is the wait before the sequence, and the other 0.1 s lands inside the
    // score's roll. The two asserts below make sure of that, because a tap at another moment would
    // test something else.
    harness().stepSeconds(0.3f + 0.1f);  // the score is rolling
    ASSERT_EQ(dialog->m_step, 1);
    ASSERT_NE(dialog->getChildByTag(GameResultDialog::ROLLING_TAG), nullptr);
    harness().tap(Vec2(900, 600));
    EXPECT_TRUE(dialog->m_skipRolling);
    EXPECT_EQ(dialog->m_step, 9);
    // The rolling node hangs on the dialog itself, not on the panel. It has to be gone after the
    // skip, or it could go on writing intermediate numbers over the final ones; the check two
    // seconds later covers the same danger.
    EXPECT_EQ(dialog->getChildByTag(GameResultDialog::ROLLING_TAG), nullptr);
    EXPECT_EQ(text(dialog, 1), "98765");
    EXPECT_EQ(text(dialog, 3), "4321");
    EXPECT_EQ(text(dialog, 5), "12");
    harness().stepSeconds(2.0f);
    EXPECT_EQ(text(dialog, 1), "98765");
    harness().tap(Vec2(900, 600));
    EXPECT_EQ(dialog->m_step, 9);
}

// A badge needs an older record that was really beaten: 400 then 500 stores 500 and shows it,
// while a first score of 500 is stored without one. For an equal score the stored value cannot
// tell whether anything was written, so there the missing badge is what counts. Stage 3 is the
// tutorial and leaves the record alone even when 500 would beat 400.
TEST_F(GameResultDialogTest, TheBestScoreIsStoredOnlyWhenBeatenOrFirstAndNeverByTheTutorial) {
    struct Case {
        int stored, score, stage, after;
        bool badge;
    };
    for (const Case& c : std::vector<Case>{{0, 500, 0, 500, false},
                                           {400, 500, 0, 500, true},
                                           {500, 500, 0, 500, false},
                                           {600, 500, 0, 600, false},
                                           {0, 500, 3, 0, false},
                                           {400, 500, 3, 400, false}}) {
        SCOPED_TRACE(::testing::Message() << c.stored << " stored, " << c.score << " on stage " << c.stage);
        // Record and stage must be in place before the dialog opens, as the tap below runs the
        // whole sequence at once and the comparison with the old record happens on the way.
        ZelqData::getInstance()->setNativeInteger("NewRecordScore", c.stored);
        ZelqData::getInstance()->setCurrentStage(c.stage);
        GameResultDialog* dialog = openResult(result(c.score, 10, 0));
        ASSERT_NE(dialog, nullptr);
        harness().tap(Vec2(900, 600));  // straight through the sequence
        EXPECT_EQ(bestScore(), c.after);
        Node* badge = dialog->m_content->getChildByTag(GameResultDialog::PANEL_TAG)->getChildByTag(
            GameResultDialog::BADGE_TAG);
        EXPECT_EQ(badge != nullptr, c.badge);
        if (badge) {
            EXPECT_EQ(badge->getPosition(), Vec2(880, 451));
        }
        dialog->removeFromParent();
        harness().step();
    }
}

// A run adds to one counter at most: the task counter if its task was complete, otherwise the
// normal one. Stage 3 adds to neither, whatever the task flag says.
TEST_F(GameResultDialogTest, CountsAFinishedRunOnceByWhetherItsTaskWasDone) {
    struct Case {
        int stage;
        bool taskComplete;
        int normal, task;
    };
    for (const Case& c : {Case{0, false, 1, 0}, Case{1, true, 0, 1}, Case{3, false, 0, 0}, Case{3, true, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << ", task complete " << c.taskComplete);
        // The same profile serves the four cases, so both counters start again from 0 and the
        // expected values stay independent of the order of the table.
        user()->m_normalRunCount = 0;
        user()->m_taskRunCount = 0;
        ZelqData::getInstance()->setCurrentStage(c.stage);
        ZelqData::getInstance()->setIsTaskComplete(c.taskComplete);
        GameResultDialog* dialog = openResult(result(10, 10, 0));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(user()->m_normalRunCount, 0);  // counted with the title, 0.3 s later
        // Three seconds take the sequence past the title and into later steps. An exact 1
        // afterwards therefore also shows that those steps do not count the run again.
        harness().stepSeconds(3.0f);
        EXPECT_EQ(user()->m_normalRunCount, c.normal);
        EXPECT_EQ(user()->m_taskRunCount, c.task);
        dialog->removeFromParent();
        harness().step();
    }
}

// Only the change from state 0 to 1 has effects: it opens the next task, from -1 to 0, and raises
// the consecutive count from 3 to 4. A task already at 1 or 2 keeps its state and the count.
// Failing in task mode sets the count back to 0, and outside task mode nothing is touched.
TEST_F(GameResultDialogTest, MarksACompletedTaskDoneOnceAndKeepsTheConsecutiveCount) {
    struct Case {
        const char* name;
        bool taskMode, complete;
        int storedState;
        int stateAfter, nextAfter, goTimesAfter;
    };
    for (const Case& c : std::vector<Case>{{"completed, open", true, true, 0, 1, 0, 4},
                                           {"completed, already done", true, true, 1, 1, -1, 3},
                                           {"completed, reward taken", true, true, 2, 2, -1, 3},
                                           {"not completed", true, false, 0, 0, -1, 0},
                                           {"no task mode", false, true, 0, 0, -1, 3}}) {
        SCOPED_TRACE(c.name);
        ZelqData* board = ZelqData::getInstance();
        // Both records are written anew for each case, because a completed case changes them. Task
        // 6 starts at -1 so that opening it, which gives 0, can be told from leaving it alone.
        board->setNativeString(StoreKey::task(5), "{\"state\":" + std::to_string(c.storedState) + ",\"star\":0}");
        board->setNativeString(StoreKey::task(6), "{\"state\":-1,\"star\":0}");
        board->setIsTaskMode(c.taskMode);
        board->setIsTaskComplete(c.complete);
        board->setTaskId(5);
        // Starting from 3 keeps the three outcomes apart: 4 for one more, 0 for a reset and 3 for
        // no change.
        board->setTaskgoTimes(3);
        GameResultDialog* dialog = openResult(result(10, 10, 0));
        ASSERT_NE(dialog, nullptr);
        TaskModel after(5);
        EXPECT_EQ(after.getTaskState(5), c.stateAfter);
        EXPECT_EQ(after.getTaskState(6), c.nextAfter);
        EXPECT_EQ(board->getTaskgoTimes(), c.goTimesAfter);
        EXPECT_TRUE(board->getIsTaskMode() == c.taskMode);  // task mode stays as it was
        dialog->removeFromParent();
        harness().step();
    }
}

TEST_F(GameResultDialogTest, TheHubPreloadResetsThePetsOnlyAfterTheTutorial) {
    for (int stage : {0, 3}) {
        SCOPED_TRACE(stage);
        ZelqData* board = ZelqData::getInstance();
        board->setCurrentStage(stage);
        // The starting pets 7, 7 and 0 differ from the reset values 1, 1 and 4 in every place, so
        // a reset that should not happen, or one that misses a member, shows up.
        board->setCurrentPet(7);
        board->setLandPetNo(7);
        board->setWaterPetNo(0);
        GameResultDialog* dialog = openResult(result(1, 1, 0));
        ASSERT_NE(dialog, nullptr);
        // Progress alone does not count as loaded: the flag stays false at 50 and is set by the
        // call that reports 100 and done. The pets are looked at after that second call.
        dialog->onHubLoad(50, false);
        EXPECT_FALSE(dialog->m_hubLoaded);
        dialog->onHubLoad(100, true);
        EXPECT_TRUE(dialog->m_hubLoaded);
        EXPECT_EQ(board->getCurrentPet(), stage == 3 ? 1 : 7);
        EXPECT_EQ(board->getLandPetNo(), stage == 3 ? 1 : 7);
        EXPECT_EQ(board->getWaterPetNo(), stage == 3 ? 4 : 0);
        dialog->removeFromParent();
        harness().step();
    }
}

// Two conditions are tested one after the other: the preload must be finished, and the current
// scene must hold a run. A refused call has to leave m_leaving false, since the button acts once
// and a flag set too early would use up that one chance.
TEST_F(GameResultDialogTest, BackDoesNothingBeforeThePreloadOrOutsideARun) {
    GameResultDialog* dialog = openResult(result(1, 1, 0));
    ASSERT_NE(dialog, nullptr);
    const int tag = SceneManager::getInstance()->m_curTag;
    dialog->showEnd();  // the hub is not loaded yet
    EXPECT_FALSE(dialog->m_leaving);
    dialog->onHubLoad(100, true);
    dialog->showEnd();  // the current scene holds no run
    EXPECT_FALSE(dialog->m_leaving);
    EXPECT_EQ(SceneManager::getInstance()->m_curTag, tag);
    EXPECT_EQ(SceneManager::getInstance()->m_curScene, m_scene);
    // The result dialog changes nothing of the profile.
    EXPECT_EQ(user()->m_gold, 0);
    EXPECT_EQ(user()->m_diamond, 0);
}

TEST_F(GameResultDialogTest, TheHubsAnimationsAreThereWhetherTheHubsLoadingKeptThemOrNot) {
    ArmatureDataManager* armatures = ArmatureDataManager::getInstance();
    const std::string skeleton = "ui/npc/npc.xml";
    // The order matters little because each pass sets its own start: the first loads the skeleton
    // beforehand, and the second removes what the first left in the shared manager. Either way the
    // dialog must end up with it loaded.
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        if (kept)
            ASSERT_TRUE(armatures->addArmatureFileInfo("ui/npc/npc.png", "ui/npc/npc.plist", skeleton));
        else
            armatures->removeArmatureFileInfo(skeleton);
        GameResultDialog* dialog = openResult(result(1, 1, 0));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(armatures->isSkeletonLoaded(skeleton));
        EXPECT_NE(armatures->getArmatureData("npv_sdn"), nullptr);
        dialog->removeFromParent();
        harness().step();
    }
    // The manager outlives this test, so the skeleton is taken out again and later tests do not
    // find it loaded by accident.
    armatures->removeArmatureFileInfo(skeleton);
}
