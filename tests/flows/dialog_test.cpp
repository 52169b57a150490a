/*
 * Opens dialogs through DialogManager by id and show type, then steps frames and taps to check how
 * BaseDialog shows, hides and closes itself. A fixture registers a recording dialog under three
 * table ids and runs a scene with a touch probe beneath the dialogs. An EventData record carries
 * the id, parent and show type into createDialog, and the opened dialog holds that record until it
 * leaves. Most checks watch reference counts, weak references and recorded sounds, so the point at
 * which a frame is stepped matters as much as the calls themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/BaseBg.h"
#include "Base/BaseDialog.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "ShellFlowFixture.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"

using namespace engine;

namespace {

// A dialog that records what the base does to it.
class ProbeDialog : public BaseDialog {
public:
    static ProbeDialog* create() { return createWithInit<ProbeDialog>(); }
    // Replaces the base handler without calling it. The count lets tests tell a callback that came
    // once from one that did not come.
    void showOverCallback(Node* node) override {
        ++overCalls;
        overNode = node;
    }
    void exit() override {
        ++exits;
        // Read before the base exit runs, so it records whether hiding had already detached the
        // content by then.
        contentDetachedAtExit = m_content->getParent() == nullptr;
        BaseDialog::exit();
    }
    int overCalls = 0;
    Node* overNode = nullptr;
    int exits = 0;
    bool contentDetachedAtExit = false;
};

const int kProbeId = 30003;  // a table id whose real class is not built here

// Fixture for the dialog tests. m_under sits below the dialogs in m_scene, so its began count
// tells whether a tap was claimed by a dialog or went past it.
class DialogFlow : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        ShellFlow::SetUp();
        // The explicit return type makes the lambda yield BaseDialog*; deduction would give
        // ProbeDialog*.
        DialogManager::registerDialog(kProbeId, []() -> BaseDialog* { return ProbeDialog::create(); });
        DialogManager::registerDialog(20000, []() -> BaseDialog* { return ProbeDialog::create(); });
        DialogManager::registerDialog(40005, []() -> BaseDialog* { return ProbeDialog::create(); });
        m_scene = runProbeScene(&m_under);
    }
    void TearDown() override {
        // Registration is static and outlives the fixture, so the probe factories are cleared
        // here. An id with a null factory opens nothing.
        for (int id : {kProbeId, 20000, 40005}) DialogManager::registerDialog(id, nullptr);
        ShellFlow::TearDown();
    }

    // The caller has nothing to release: a new record that no one retains is gone after the next
    // step. A test that needs it longer must retain it before stepping.
    EventData* record(int id, int showType) {
        EventData* data = new EventData();
        data->m_dialogId = id;
        data->m_parent = m_scene;
        data->m_showType = showType;
        return data;
    }

    // Gives null both when the manager opens nothing and when the dialog is not a ProbeDialog.
    ProbeDialog* open(int id, int showType) {
        return dynamic_cast<ProbeDialog*>(DialogManager::getInstance()->createDialog(record(id, showType)));
    }

    Scene* m_scene = nullptr;
    shellflow::TouchProbe* m_under = nullptr;
};

}  // namespace

TEST_F(DialogFlow, OpeningByIdPlaysTheOpeningSoundAndAddsTheDialogAtItsZ) {
    struct Case {
        int id;
        int sounds;
        int z;
    };
    // The cases differ in one trait each: 20000 goes to z 9999 instead of 1001, and 40005 opens
    // without the sound.
    for (const Case& c : {Case{kProbeId, 1, 1001}, Case{20000, 1, 9999}, Case{40005, 0, 1001}}) {
        SCOPED_TRACE(c.id);
        m_audio->clearCalls();
        ProbeDialog* dialog = open(c.id, 1);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getParent(), m_scene);
        EXPECT_EQ(dialog->getLocalZOrder(), c.z);
        EXPECT_EQ(effectsPlayed("sound/50.ogg"), c.sounds);
        // For the silent id the list of matching effects is empty, so element 0 may be read only
        // when a sound was expected.
        if (c.sounds) {
            EXPECT_FALSE(effects("sound/50.ogg")[0].loop);
            EXPECT_FLOAT_EQ(effects("sound/50.ogg")[0].gain, 0.5f);
        }
        EXPECT_EQ(BaseDialog::m_currentShowId, dialog->m_showId);
        // Leaves through exit() directly, without hide(), before the next id opens.
        dialog->exit();
    }
}

TEST_F(DialogFlow, AnIdThatOpensNothingReturnsNullAndLeavesTheRecordAlone) {
    struct Case {
        int id;
        int sounds;
    };
    // 20001 is in the table but not built yet; 12345 and 20005 are no dialog ids at all.
    for (const Case& c : {Case{12345, 1}, Case{20005, 1}, Case{20001, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.id);
        m_audio->clearCalls();
        EventData* data = record(c.id, 1);
        // A strong reference would raise the count checked below and keep the record alive past
        // the step.
        WeakRef<EventData> weak(data);
        const size_t children = m_scene->getChildrenCount();
        EXPECT_EQ(DialogManager::getInstance()->createDialog(data), nullptr);
        EXPECT_EQ(effectsPlayed("sound/50.ogg"), c.sounds);
        EXPECT_EQ(m_scene->getChildrenCount(), children);
        // A count of 1 means the failed call kept no reference of its own, which is why the step
        // below is enough to free the record.
        EXPECT_EQ(data->getReferenceCount(), 1u);
        EXPECT_EQ(data->m_parent, m_scene);
        harness().step();
        EXPECT_EQ(weak.get(), nullptr);
    }
    // With its factory cleared, 40005 fails like the ids above but stays silent: the sound depends
    // on the id, not on whether a dialog opens.
    DialogManager::registerDialog(40005, nullptr);
    m_audio->clearCalls();
    EXPECT_EQ(DialogManager::getInstance()->createDialog(record(40005, 1)), nullptr);
    EXPECT_EQ(effectsPlayed("sound/50.ogg"), 0);
    EXPECT_EQ(DialogManager::getInstance()->createDialog(nullptr), nullptr);
    // A factory alone does not make an id valid: one outside the table is refused.
    EXPECT_FALSE(DialogManager::registerDialog(12345, []() -> BaseDialog* { return ProbeDialog::create(); }));
}

TEST_F(DialogFlow, CommonDialogIsBuiltInForItsId) {
    // DialogFlow::SetUp gives 20006 no factory, so this result does not come from the probes.
    BaseDialog* dialog = DialogManager::getInstance()->createDialog(record(20006, 1));
    EXPECT_NE(dynamic_cast<CommonDialog*>(dialog), nullptr);
}

TEST_F(DialogFlow, PopShowScalesElasticallyFromEightTenthsThenCallsBack) {
    ProbeDialog* dialog = open(kProbeId, 1);
    Node* content = dialog->m_content;
    EXPECT_FALSE(content->isVisible());
    EXPECT_FLOAT_EQ(content->getScale(), 0.8f);
    // The overshoot is passing and the scale ends at exactly 1, so the peak has to be sampled on
    // each frame.
    float largest = 0;
    for (int frame = 0; frame < 70; ++frame) {
        harness().step();
        largest = std::max(largest, content->getScale());
        // Frames 0 to 54 must pass without the callback, and it must have come once by the end of
        // frame 69. This leaves the exact finishing frame open.
        if (frame < 55) {
            EXPECT_EQ(dialog->overCalls, 0) << frame;
        }
    }
    EXPECT_TRUE(content->isVisible());
    EXPECT_GT(largest, 1.0f);  // the elastic ease overshoots
    EXPECT_FLOAT_EQ(content->getScale(), 1.0f);
    EXPECT_EQ(dialog->overCalls, 1);
    EXPECT_EQ(dialog->overNode, content);
}

TEST_F(DialogFlow, SlideShowComesDownFrom600) {
    ProbeDialog* dialog = open(kProbeId, 0);
    Node* content = dialog->m_content;
    EXPECT_FLOAT_EQ(content->getPositionY(), 600);
    // Half a second in, the content is still above its resting place; at 0.8 seconds it has landed
    // and the callback has come. The slide therefore ends between those two times.
    harness().stepSeconds(0.5f);
    EXPECT_GT(content->getPositionY(), 0);
    EXPECT_EQ(dialog->overCalls, 0);
    harness().stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(content->getPositionY(), 0);
    EXPECT_EQ(dialog->overCalls, 1);
}

TEST_F(DialogFlow, AnyOtherShowTypeShowsAtOnceAndNeverCallsBack) {
    ProbeDialog* dialog = open(kProbeId, 2);
    EXPECT_TRUE(dialog->m_content->isVisible());
    EXPECT_FLOAT_EQ(dialog->m_content->getScale(), 1.0f);
    // Two seconds is well past the end of both animated shows, so a late callback would be caught
    // here.
    harness().stepSeconds(2.0f);
    EXPECT_EQ(dialog->overCalls, 0);
}

TEST_F(DialogFlow, HideLeavesByShowTypeAndPlaysTheClosingSound) {
    struct Case {
        int showType;
        bool goneAtOnce;
        bool contentFirst;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.showType);
        ProbeDialog* dialog = open(kProbeId, c.showType);
        EventData* data = dialog->m_data;
        // The test's own reference keeps the record readable after the dialog gives up its share,
        // and is returned at the end of the case.
        data->retain();
        harness().stepSeconds(1.2f);
        const unsigned held = data->getReferenceCount();
        const int shown = BaseDialog::m_totalShow;
        m_audio->clearCalls();
        WeakRef<ProbeDialog> weak(dialog);

        dialog->hide();
        EXPECT_EQ(data->getReferenceCount(), held - 1);
        // The null test must come first: if the dialog has already been freed, the short circuit
        // keeps getParent() from being called on it.
        EXPECT_EQ(weak.get() == nullptr || dialog->getParent() == nullptr, c.goneAtOnce);
        if (!c.goneAtOnce) {
            // The closing sound belongs to the removal, not to the hide() call, so for types 0 and
            // 1 it is still missing until the next step.
            EXPECT_EQ(effectsPlayed("sound/51.ogg"), 0);
            harness().step();
        }
        EXPECT_EQ(weak.get(), nullptr);  // removed and freed
        EXPECT_EQ(BaseDialog::m_totalShow, shown - 1);
        EXPECT_EQ(effectsPlayed("sound/51.ogg"), 1);
        data->release();
    }
}

TEST_F(DialogFlow, TypeOneHideRemovesTheContentBeforeTheDialog) {
    ProbeDialog* dialog = open(kProbeId, 1);
    // Keeps the dialog alive after its removal, so its recorded fields and its content can still
    // be read.
    dialog->retain();
    // Gives the content a child; without one, the check that it was emptied would pass trivially.
    dialog->m_content->addChild(Node::create());
    harness().stepSeconds(1.2f);
    dialog->hide();
    harness().step();
    EXPECT_EQ(dialog->exits, 1);
    EXPECT_TRUE(dialog->contentDetachedAtExit);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(dialog->m_content->getChildrenCount(), 0u);  // emptied on leaving
    dialog->release();
}

TEST_F(DialogFlow, HidingTwiceReleasesTheRecordOnce) {
    for (int showType : {0, 1, 2}) {
        SCOPED_TRACE(showType);
        ProbeDialog* dialog = open(kProbeId, showType);
        dialog->retain();  // a caller still holding the dialog hides it again
        EventData* data = dialog->m_data;
        data->retain();
        // Stepping first lets the new record's frame-bound reference go. Two remain, the dialog's
        // and the test's, so one release leaves 1 while a second would reach 0 and free the
        // record.
        harness().step();
        dialog->hide();
        EXPECT_EQ(dialog->m_data, nullptr);
        dialog->hide();
        EXPECT_EQ(data->getReferenceCount(), 1u);
        // For types 0 and 1 the removal is still pending after hide(); these steps let it run and
        // show that it does not release the record again.
        harness().step(3);
        EXPECT_EQ(data->getReferenceCount(), 1u);
        EXPECT_EQ(dialog->getParent(), nullptr);
        data->release();
        dialog->release();
    }
}

TEST_F(DialogFlow, TheDialogKeepsItsRecordUntilHideAndAPostedRecordEndsWithTheFrame) {
    // Nothing retains this record, so it serves as the contrast: ten steps end it, while the
    // dialog's record survives the same steps.
    WeakRef<EventData> posted(new EventData());
    ProbeDialog* dialog = open(kProbeId, 2);
    WeakRef<EventData> kept(dialog->m_data);
    harness().step(10);
    EXPECT_EQ(posted.get(), nullptr);
    ASSERT_NE(kept.get(), nullptr);
    dialog->hide();
    harness().step();
    EXPECT_EQ(kept.get(), nullptr);
}

TEST_F(DialogFlow, ASceneChangeRemovesOpenDialogsWithTheClosingSoundAndFreesTheirRecords) {
    ProbeDialog* first = open(kProbeId, 1);
    open(kProbeId, 2);
    WeakRef<EventData> record(first->m_data);
    harness().stepSeconds(1.2f);
    const int shown = BaseDialog::m_totalShow;
    m_audio->clearCalls();
    // Neither dialog is hidden by hand, so the two sounds and the drop of two in m_totalShow come
    // from the scene change alone.
    SceneManager::getInstance()->changeScene(1);
    harness().stepSeconds(0.7f);
    EXPECT_EQ(effectsPlayed("sound/51.ogg"), 2);
    EXPECT_EQ(BaseDialog::m_totalShow, shown - 2);
    EXPECT_EQ(record.get(), nullptr);
}

TEST_F(DialogFlow, AutoCloseClosesOnATapOutsideTheClickNode) {
    // Without a click node any tap closes.
    ProbeDialog* dialog = open(kProbeId, 2);
    WeakRef<ProbeDialog> weak(dialog);
    dialog->setAutoClose(true);
    harness().tap(Vec2(5, 5));
    EXPECT_EQ(dialog->getParent(), nullptr);
    // The tap that closes the dialog is also claimed by it, so the probe below sees nothing.
    EXPECT_EQ(m_under->began, 0);
    harness().step();
    EXPECT_EQ(weak.get(), nullptr);

    // The click node's rectangle starts at its position: its anchor is not taken into account.
    dialog = open(kProbeId, 1);
    weak = WeakRef<ProbeDialog>(dialog);
    Node* panel = Node::create();
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(Vec2(600, 300));
    panel->setContentSize(Size(200, 100));
    dialog->setClickBg(panel);
    dialog->setAutoClose(true);
    harness().stepSeconds(1.2f);
    // The rectangle runs from (600, 300) to (800, 400), so (650, 350) lies inside. Centred on its
    // anchor it would run from (500, 250) to (700, 350), which is where the later tap at (550,
    // 290) would fall.
    harness().tap(Vec2(650, 350));  // inside: not claimed, so it reaches the screen below
    EXPECT_EQ(m_under->began, 1);
    harness().step();
    ASSERT_NE(weak.get(), nullptr);
    harness().tap(Vec2(550, 290));  // would be inside if the anchor counted
    EXPECT_EQ(m_under->began, 1);
    harness().step();
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(DialogFlow, WithoutAutoCloseATapOutsideIsNotClaimed) {
    ProbeDialog* dialog = open(kProbeId, 2);
    harness().step();
    harness().tap(Vec2(20, 20));
    EXPECT_EQ(m_under->began, 1);
    EXPECT_EQ(dialog->getParent(), m_scene);

    // A hidden background claims nothing either.
    dialog->setAutoClose(true);
    // Auto-close is on here, yet the same tap passes through and the dialog stays: closing on a
    // tap depends on a visible background.
    dialog->m_bg->setVisible(false);
    harness().tap(Vec2(20, 20));
    EXPECT_EQ(m_under->began, 2);
    EXPECT_EQ(dialog->getParent(), m_scene);
}

TEST_F(DialogFlow, BackgroundAlphaAndClickNodeOwnership) {
    ProbeDialog* dialog = open(kProbeId, 2);
    EXPECT_EQ(dialog->m_bg->getOpacity(), 50);
    // 0x1C8 is 456; dropping the 256 above the low byte leaves 200, which is 0xC8.
    dialog->setBgAlpha(0x1C8);  // the low 8 bits
    EXPECT_EQ(dialog->m_bg->getOpacity(), 0xC8);

    Node* a = Node::create();
    Node* b = Node::create();
    dialog->setClickBg(a);
    // One reference comes from create() and one from the dialog. Replacing the node returns the
    // dialog's share, taking a back to 1; no frame is stepped in between, so the first reference
    // still counts.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    dialog->setClickBg(b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
}

TEST_F(DialogFlow, ARecordWithoutAParentShowsNothingAndLeaksNothing) {
    EventData* data = record(kProbeId, 1);
    data->m_parent = nullptr;
    WeakRef<EventData> weak(data);
    BaseDialog* dialog = DialogManager::getInstance()->createDialog(data);
    // A missing parent is not a failure for createDialog: the dialog is returned, just not
    // attached. With nothing else holding it, one step is enough for its record to go.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), nullptr);
    harness().step();
    EXPECT_EQ(weak.get(), nullptr);
}
