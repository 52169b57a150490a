// UpdateNoticeDlg: the notice request and spinner on show, the notice text in its scroll area,
// the once-per-launch "41010", its registration as dialog 30008 and the unused text cutter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Tools.h"
#include "Base/UpdateNoticeDlg.h"
#include "HttpsTestSupport.h"
#include "engine/widgets/ScrollView.h"

using namespace engine;

namespace {

// Fixture with a recorder on the "1027" request. The tests supply the reply themselves: answer()
// posts the "1028" event from which the dialog takes its text.
class UpdateNoticeDlgTest : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        m_requests = std::make_unique<https_test::Recorder>(std::vector<std::string>{"1027"});
        // What a close does depends on this flag, so it is cleared to let the test begin as a
        // fresh launch.
        user()->m_noticeShown = false;
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the recorder goes while the environment is
        // still up.
        m_requests.reset();
        ClientEnv::TearDown();
    }

    // Goes through the factory held by DialogManager, so registerFactory() has to run first. The
    // cast gives null when no UpdateNoticeDlg comes back, which is why callers assert on the
    // result before using it.
    UpdateNoticeDlg* open() {
        EventData* data = EventData::create();
        data->m_dialogId = UpdateNoticeDlg::DIALOG_ID;
        data->m_parent = m_scene;
        return dynamic_cast<UpdateNoticeDlg*>(DialogManager::getInstance()->createDialog(data));
    }
    // Takes the list as raw text, not as a Json::Value, so that a test can also send something
    // that is not a valid list.
    void answer(const std::string& listText) {
        EventData* data = EventData::create();
        data->m_param1 = 1;
        data->m_json = listText;
        post("1028", data);
    }
    static std::string notice(const std::string& content) {
        Json::Value list(Json::arrayValue);
        list.append(Json::Value(Json::objectValue));
        list[0u]["content"] = content;
        return Tools::getInstance()->JsonToString(list);
    }
    static std::string lines(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + (i < n ? "\n" : "");
        return text;
    }
    // Where the label's top edge shows, measured from the top of the scroll area (0 = the top).
    static float topGap(UpdateNoticeDlg* dialog) {
        ScrollView* view = dialog->m_scrollView;
        // The label's position marks its top edge. With a text h high placed at y = h, a content
        // offset of SCROLL_HEIGHT - h brings that edge level with the top of the area and the gap
        // is 0. That offset is positive for a short text and negative for one taller than the
        // area.
        const float labelTop = view->getContentOffset().y + dialog->m_label->getPosition().y;
        return UpdateNoticeDlg::SCROLL_HEIGHT - labelTop;
    }

    std::unique_ptr<https_test::Recorder> m_requests;
};

}  // namespace

TEST_F(UpdateNoticeDlgTest, RegisteredAsDialog30008) {
    UpdateNoticeDlg::registerFactory();
    EXPECT_TRUE(DialogManager::hasFactory(UpdateNoticeDlg::DIALOG_ID));
    UpdateNoticeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), m_scene);
    EXPECT_EQ(dialog->m_body->getChildByTag(UpdateNoticeDlg::SCROLL_VIEW_TAG), dialog->m_scrollView);
    EXPECT_EQ(dialog->m_content->getPosition(), Vec2(10, -20));
    // Tapping outside does not close it.
    EXPECT_FALSE(dialog->m_autoClose);
    // The factory table is static and outlasts a single test, so the slot is overwritten with null
    // before leaving.
    DialogManager::registerDialog(UpdateNoticeDlg::DIALOG_ID, nullptr);
}

TEST_F(UpdateNoticeDlgTest, ShowAsksForTheUpdateNoticesBehindTheSpinner) {
    UpdateNoticeDlg::registerFactory();
    UpdateNoticeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(m_requests->count("1027"), 1u);
    EXPECT_EQ(m_requests->of("1027")[0].param1, 1);
    EXPECT_EQ(https()->m_noticeType, 1);
    EXPECT_TRUE(ZelqLoad::getInstance()->m_shown);

    answer(notice("Version 2 is out.\nNew stage: the forest."));
    EXPECT_EQ(dialog->m_label->getString(), "Version 2 is out.\nNew stage: the forest.");
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
    DialogManager::registerDialog(UpdateNoticeDlg::DIALOG_ID, nullptr);
}

TEST_F(UpdateNoticeDlgTest, TheNoticeStartsAtTheTopOfItsAreaShortOrLong) {
    UpdateNoticeDlg* dialog = UpdateNoticeDlg::create();
    EventData* data = EventData::create();
    data->m_parent = m_scene;
    dialog->show(data);

    // One dialog is answered twice, short text then long, so the second half also proves that the
    // layout is worked out again from the new height.
    answer(notice(lines(2)));
    const float shortHeight = dialog->m_label->getContentSize().height;
    ASSERT_GT(shortHeight, 0);
    ASSERT_LT(shortHeight, UpdateNoticeDlg::SCROLL_HEIGHT);
    EXPECT_EQ(dialog->m_scrollView->getContentSize(), Size(UpdateNoticeDlg::SCROLL_WIDTH, shortHeight));
    EXPECT_NEAR(topGap(dialog), 0, 0.01);

    answer(notice(lines(30)));
    const float longHeight = dialog->m_label->getContentSize().height;
    ASSERT_GT(longHeight, UpdateNoticeDlg::SCROLL_HEIGHT);
    EXPECT_EQ(dialog->m_label->getPosition(), Vec2(20, longHeight));
    EXPECT_NEAR(topGap(dialog), 0, 0.01);
    // There is room to scroll down to the last line.
    EXPECT_LT(dialog->m_scrollView->minContainerOffset().y, dialog->m_scrollView->maxContainerOffset().y);
}

TEST_F(UpdateNoticeDlgTest, AnEmptyOrBrokenListLeavesTheTextEmptyAndHidesTheSpinner) {
    UpdateNoticeDlg* dialog = UpdateNoticeDlg::create();
    EventData* data = EventData::create();
    data->m_parent = m_scene;
    dialog->show(data);
    // In order: an empty array, no text at all, an object where the list belongs, an entry without
    // content, and an entry that is not an object.
    for (const char* list : {"[]", "", "{\"content\":\"x\"}", "[{}]", "[3]"}) {
        // The previous answer has hidden the spinner. Without raising it again, the check below
        // would hold even if this answer did nothing.
        ZelqLoad::getInstance()->show();
        answer(list);
        EXPECT_EQ(dialog->m_label->getString(), "") << list;
        EXPECT_FALSE(ZelqLoad::getInstance()->m_shown) << list;
    }
}

TEST_F(UpdateNoticeDlgTest, OnlyTheFirstCloseOfALaunchLetsTheEntryChainGoOn) {
    UpdateNoticeDlg::registerFactory();
    // Held here: the scene lets go of a dialog once it has left.
    RefPtr<UpdateNoticeDlg> first(open());
    ASSERT_NE(first.get(), nullptr);
    answer(notice("hello"));
    harness().stepSeconds(1.2f);
    // The close cross.
    harness().tap(first->m_closeButton->getParent()->convertToWorldSpace(first->m_closeButton->getPosition()));
    ASSERT_EQ(m_recorder->count("41010"), 1u);
    EXPECT_EQ(m_recorder->of("41010")[0].object, first.get());
    EXPECT_TRUE(user()->m_noticeShown);
    harness().step(2);
    EXPECT_EQ(first->getParent(), nullptr);

    // A second opening sends its own request; its close (the OK button) posts nothing.
    RefPtr<UpdateNoticeDlg> second(open());
    ASSERT_NE(second.get(), nullptr);
    EXPECT_EQ(m_requests->count("1027"), 2u);
    answer(notice("again"));
    harness().stepSeconds(1.2f);
    harness().tap(second->m_okButton->getParent()->convertToWorldSpace(second->m_okButton->getPosition()));
    harness().step(2);
    EXPECT_EQ(second->getParent(), nullptr);
    // Still 1 over both closes: the first one set m_noticeShown, and the second finds it true.
    EXPECT_EQ(m_recorder->count("41010"), 1u);
    DialogManager::registerDialog(UpdateNoticeDlg::DIALOG_ID, nullptr);
}

TEST_F(UpdateNoticeDlgTest, ALateAnswerAfterTheDialogLeftIsHarmless) {
    // This reference keeps the object alive once onClose() takes it off the scene, so getParent()
    // can still be read.
    RefPtr<UpdateNoticeDlg> dialog(UpdateNoticeDlg::create());
    EventData* data = EventData::create();
    data->m_parent = m_scene;
    data->m_showType = 2;  // no animation: it leaves at once
    dialog->show(data);
    dialog->onClose();
    EXPECT_EQ(dialog->getParent(), nullptr);
    ZelqLoad::getInstance()->show();
    answer(notice("late"));
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
}

TEST(UpdateNoticeDlgWrap, CutsByBytesAndEndsEveryPieceWithALineBreak) {
    UpdateNoticeDlg* dialog = new UpdateNoticeDlg();
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    // "abcdefg" at width 3 gives abc, def and the short rest g, each with its own break. "abcdef"
    // divides evenly and gets no empty piece at the end. A width of 0 or below returns the text
    // untouched, with no break added.
    for (const Case& c : {Case{"abcdefg", 3, "abc\ndef\ng\n"}, Case{"abcdef", 3, "abc\ndef\n"}, Case{"", 3, ""},
                          Case{"abc", 0, "abc"}, Case{"abc", -2, "abc"}}) {
        EXPECT_EQ(dialog->myWrap(c.text, c.width), c.expected) << c.text << "/" << c.width;
    }
    dialog->release();
}
