// ReviviDialog: the 3 s countdown that declines on time-out, accept with and without enough
// diamonds, the HUD's pause and resume of the count, "410019" declining and "410020" changing
// nothing, one answer only, and the record kept alive across an accept that closes the dialog.
#include <gtest/gtest.h>

#include "RunDialogsTestSupport.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"

using namespace engine;
using rundialog_test::Opener;

namespace {

// Opens the dialog on behalf of an Opener, which counts the answers: its first callback is the
// decline, its second the accept. The dialog is watched through a weak reference, so the fixture
// does not keep it alive after its removal.
class ReviviDialogTest : public rundialog_test::DialogEnv {
protected:
    void SetUp() override {
        DialogEnv::SetUp();
        m_opener = Opener::make();
    }

    ReviviDialog* openOffer(int price = 20) {
        Opener* opener = m_opener.get();
        ReviviDialog* dialog = open<ReviviDialog>(ReviviDialog::DIALOG_ID, [&](EventData* data) {
            data->m_param1 = price;
            data->m_callBack1.set(opener, &Opener::first);
            data->m_callBack2.set(opener, &Opener::second);
        });
        m_dialog = WeakRef<ReviviDialog>(dialog);
        return dialog;
    }
    void setDiamonds(int n) { user()->m_diamond = n; }
    // Sends a bare notification name. In these tests "410022" pauses the count and "410021"
    // resumes it.
    static void post(const char* name) { NotificationCenter::getInstance()->postNotification(name); }
    // A dialog that left the scene counts as gone even while someone still holds it.
    bool gone() const { return m_dialog.get() == nullptr || m_dialog.get()->getParent() == nullptr; }

    RefPtr<Opener> m_opener;
    WeakRef<ReviviDialog> m_dialog;
};

}  // namespace

TEST_F(ReviviDialogTest, WithoutATapTheOfferIsDeclinedOnceAfterItsCountdown) {
    ReviviDialog* dialog = openOffer(23);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), m_scene);
    ASSERT_NE(dialog->m_reviveButton, nullptr);
    // The price badge on the button.
    ASSERT_EQ(dialog->m_reviveButton->getChildren().size(), 1u);
    Node* diamond = dialog->m_reviveButton->getChildren()[0];
    EXPECT_EQ(diamond->getPosition(), Vec2(165, 60));
    auto* price = dynamic_cast<Label*>(diamond->getChildren().at(0));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "x23");

    EXPECT_EQ(dialog->m_countdownBar, nullptr);  // not before 0.2 s
    harness().stepSeconds(0.25f);
    ASSERT_NE(dialog->m_countdownBar, nullptr);
    // The bar starts 0.2 s after opening and empties in 3 s. At 0.25 s it has run for 0.05 s, so
    // about 98 percent is left.
    EXPECT_GT(dialog->m_countdownBar->getPercentage(), 95.0f);
    harness().stepSeconds(1.5f);
    EXPECT_NEAR(dialog->m_countdownBar->getPercentage(), 50.0f, 3.0f);
    // 3.15 s have passed since opening, 0.05 s short of the time-out at 0.2 + 3 = 3.2 s. The next
    // step of 0.2 s crosses it.
    harness().stepSeconds(1.4f);
    EXPECT_FALSE(gone());
    EXPECT_EQ(m_opener->firstCalls, 0);

    harness().stepSeconds(0.2f);
    EXPECT_EQ(m_opener->firstCalls, 1);
    EXPECT_EQ(m_opener->secondCalls, 0);
    EXPECT_TRUE(gone());
    // A removed offer hears nothing more.
    post("410019");
    post("410021");
    harness().stepSeconds(4.0f);
    EXPECT_EQ(m_opener->firstCalls, 1);
}

TEST_F(ReviviDialogTest, AcceptWithEnoughDiamondsClosesAtOnceAndNeverDeclines) {
    // Exactly the default price of 20: having just enough counts as enough.
    setDiamonds(20);
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    harness().stepSeconds(1.2f);  // the pop-in has settled
    tapNode(dialog->m_reviveButton);
    EXPECT_EQ(m_opener->secondCalls, 1);
    EXPECT_TRUE(gone());
    post("410019");
    // Long enough for the whole countdown to have run out, had the accept left it going.
    harness().stepSeconds(4.0f);
    EXPECT_EQ(m_opener->firstCalls, 0);
    EXPECT_EQ(m_opener->secondCalls, 1);
}

TEST_F(ReviviDialogTest, TheAcceptRunsOnALiveRecordEvenWhenTheCloseFreesTheDialog) {
    setDiamonds(50);
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    harness().step(2);  // the pool has let go: only the scene holds the dialog, only the dialog the record
    EventData* record = dialog->m_data;
    ASSERT_NE(record, nullptr);
    // Watches the record without holding it; a strong reference here would hide a record freed too
    // early.
    WeakRef<EventData> weakRecord(record);
    bool recordAliveInAccept = false;
    bool dialogAliveInAccept = false;
    // Runs in the middle of the accept, which is the moment when both the dialog and its record
    // still have to exist.
    m_opener->onSecond = [&]() {
        recordAliveInAccept = weakRecord.get() != nullptr && weakRecord.get()->m_param1 == 20;
        dialogAliveInAccept = m_dialog.get() != nullptr;
    };
    dialog->sure();
    EXPECT_EQ(m_opener->secondCalls, 1);
    EXPECT_TRUE(recordAliveInAccept);
    EXPECT_TRUE(dialogAliveInAccept);
    // Once the accept has run, both are let go.
    EXPECT_EQ(m_dialog.get(), nullptr);
    EXPECT_EQ(weakRecord.get(), nullptr);
}

// With 5 diamonds against a price of 20 the accept callback still runs, but the dialog stays open
// with its bar frozen. The outcome posted afterwards decides: "410019" declines and closes,
// "410020" leaves the offer standing for another tap.
TEST_F(ReviviDialogTest, AShortAcceptWaitsForThePurchase) {
    struct Case {
        const char* outcome;
        bool declined;
    };
    for (const Case& c : {Case{"410019", true}, Case{"410020", false}}) {
        SCOPED_TRACE(c.outcome);
        // A fresh opener for each outcome, so its counters start from zero.
        m_opener = Opener::make();
        setDiamonds(5);
        ReviviDialog* dialog = openOffer();
        ASSERT_NE(dialog, nullptr);
        harness().stepSeconds(1.2f);
        tapNode(dialog->m_reviveButton);
        EXPECT_EQ(m_opener->secondCalls, 1);
        EXPECT_FALSE(gone());
        const float held = dialog->m_countdownBar->getPercentage();
        harness().stepSeconds(3.0f);  // paused: no time-out
        EXPECT_FLOAT_EQ(dialog->m_countdownBar->getPercentage(), held);
        EXPECT_EQ(m_opener->firstCalls, 0);

        post(c.outcome);
        EXPECT_EQ(m_opener->firstCalls, c.declined ? 1 : 0);
        EXPECT_EQ(gone(), c.declined);
        if (!c.declined) {
            // The diamonds came: a new tap revives.
            setDiamonds(40);
            tapNode(dialog->m_reviveButton);
            EXPECT_EQ(m_opener->secondCalls, 2);
            EXPECT_TRUE(gone());
        }
        // Outlasts a full bar at either pace, 3 s or 8 s, so a late second decline would show up
        // here.
        harness().stepSeconds(9.0f);
        EXPECT_EQ(m_opener->firstCalls, c.declined ? 1 : 0);
        harness().step(2);
    }
}

TEST_F(ReviviDialogTest, TheHudsPauseHoldsTheCountAndItsResumeRunsTheRestAtEightSecondsABar) {
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    // 0.2 s until the bar starts, then half of its 3 s.
    harness().stepSeconds(0.2f + 1.5f);
    post("410022");
    const float held = dialog->m_countdownBar->getPercentage();
    EXPECT_NEAR(held, 50.0f, 3.0f);
    harness().stepSeconds(5.0f);
    EXPECT_FLOAT_EQ(dialog->m_countdownBar->getPercentage(), held);

    post("410021");
    // The pace changes on resume: a full bar would now take 8 s, so 50 percent lasts 50 x 8 / 100
    // = 4 s instead of the 1.5 s left at first.
    const float rest = held * ReviviDialog::RESUMED_FULL_SECONDS / 100.0f;  // about 4 s
    // Stops 0.2 s before the expected end; the step of 0.3 s further down goes 0.1 s past it.
    // Together they pin the moment of the decline.
    harness().stepSeconds(rest - 0.2f);
    EXPECT_FALSE(gone());
    EXPECT_EQ(m_opener->firstCalls, 0);
    harness().stepSeconds(0.3f);
    EXPECT_EQ(m_opener->firstCalls, 1);
    EXPECT_TRUE(gone());
}

TEST_F(ReviviDialogTest, PauseAndResumeBeforeTheCountdownChangeNothing) {
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    post("410022");
    post("410021");
    harness().stepSeconds(0.25f);
    ASSERT_NE(dialog->m_countdownBar, nullptr);
    harness().stepSeconds(2.9f);
    EXPECT_EQ(m_opener->firstCalls, 0);
    harness().stepSeconds(0.2f);
    EXPECT_EQ(m_opener->firstCalls, 1);
}

TEST_F(ReviviDialogTest, AResumeWithoutAPauseGoesOnFromWhereTheBarStands) {
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    harness().stepSeconds(0.2f + 2.25f);  // a quarter left
    const float left = dialog->m_countdownBar->getPercentage();
    ASSERT_NEAR(left, 25.0f, 3.0f);
    post("410021");
    harness().step();
    EXPECT_LE(dialog->m_countdownBar->getPercentage(), left);
    // A quarter of a bar at 8 s a bar is 2 s, with 0.1 s of slack for whole frames.
    harness().stepSeconds(left * 8.0f / 100.0f + 0.1f);
    EXPECT_EQ(m_opener->firstCalls, 1);
}

TEST_F(ReviviDialogTest, OnlyTheFirstAnswerCounts) {
    setDiamonds(50);
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    // The first call below removes the dialog, and without this reference the later calls could
    // run on a freed object.
    RefPtr<ReviviDialog> held(dialog);  // as a late caller might still hold it
    dialog->removeReviviBtn();
    dialog->removeReviviBtn();
    dialog->rechargeFailed(nullptr);
    dialog->sure();
    // The decline came first, so the repeated decline, the failed purchase and the accept are all
    // ignored, although 50 diamonds would have paid for it.
    EXPECT_EQ(m_opener->firstCalls, 1);
    EXPECT_EQ(m_opener->secondCalls, 0);
}

TEST_F(ReviviDialogTest, AMissingReviveButtonPictureOpensNothing) {
    // Takes away the frames that the button's picture comes from. Opening then gives null, and the
    // caller gets no answer, not even a decline.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("dialog/resultdialog.plist");
    EXPECT_EQ(openOffer(), nullptr);
    harness().stepSeconds(4.0f);
    EXPECT_EQ(m_opener->firstCalls, 0);
}

TEST_F(ReviviDialogTest, AShortAcceptBeforeTheCountdownKeepsTheBarFullUntilResumed) {
    setDiamonds(0);
    ReviviDialog* dialog = openOffer();
    ASSERT_NE(dialog, nullptr);
    // Called directly, since the pause has to be asked for before there is a bar to stop.
    dialog->sure();  // within the first 0.2 s
    EXPECT_EQ(m_opener->secondCalls, 1);
    // The bar still appears at its usual time but stays full, which shows that the early pause is
    // remembered.
    harness().stepSeconds(5.0f);
    ASSERT_NE(dialog->m_countdownBar, nullptr);
    EXPECT_FLOAT_EQ(dialog->m_countdownBar->getPercentage(), 100.0f);
    EXPECT_EQ(m_opener->firstCalls, 0);
    post("410021");  // a whole bar at the resumed pace
    // A full bar takes 8 s after a resume: 7.8 s is just short of it, and 0.4 s more is just past.
    harness().stepSeconds(7.8f);
    EXPECT_EQ(m_opener->firstCalls, 0);
    harness().stepSeconds(0.4f);
    EXPECT_EQ(m_opener->firstCalls, 1);
}
