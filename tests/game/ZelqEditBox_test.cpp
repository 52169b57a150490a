// ZelqEditBox: what it shows for its text and placeholder, the platform dialog it opens on a tap
// (the scripted host, or a host of the test's own), its delegate, fonts and the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Base/ZelqEditBox.h"
#include "Base/ZelqEditBoxDelegate.h"
#include "Base/ZelqEditBoxImplAndroid.h"
#include "Base/ZelqRichText.h"
#include "engine/base/Log.h"
#include "engine/events/KeyboardNotifier.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/RichText.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/TextEntryHost.h"

using namespace engine;

namespace {

const Color3B kTextDefault(83, 56, 38);  // the coloured text's colour before any code

// Compares the three channels one by one; a failed check therefore reports only false, not which
// channel differed.
bool sameColor(const Color3B& a, const Color3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Logs each callback as a string in order of arrival, so one vector comparison checks order,
// number and new text together. The box passed in is ignored.
class RecordingDelegate : public ZelqEditBoxDelegate {
public:
    void editBoxEditingDidBegin(ZelqEditBox*) override { calls.push_back("began"); }
    void editBoxEditingDidEnd(ZelqEditBox*) override { calls.push_back("ended"); }
    void editBoxTextChanged(ZelqEditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void editBoxReturn(ZelqEditBox*) override { calls.push_back("return"); }
    std::vector<std::string> calls;
};

// A dialog that completes only when the test says so, with whatever text it is given.
class HeldHost : public TextEntryHost {
public:
    // Keeps only the maximum length and the completion, and returns without answering, so the
    // dialog counts as open until complete() is called. A second show() replaces a completion
    // still pending, which then never runs.
    void show(const std::string&, const std::string&, int, int, int, int maxLength, Completion completion) override {
        lastMaxLength = maxLength;
        pending = std::move(completion);
    }
    void complete(const std::string& text) {
        // The completion is moved out and the member emptied before the call. If the completion
        // opened another dialog, the new pending one would survive, and a second complete()
        // without a show() does nothing.
        Completion done = std::move(pending);
        pending = nullptr;
        if (done) done(text);
    }
    Completion pending;
    int lastMaxLength = 0;
};

// Puts one 300 x 60 box at (640, 360) in a running scene. The scene and box are raw pointers the
// fixture never frees; only the harness is owned here.
class ZelqEditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<engine::testing::Harness>();
        m_scene = Scene::create();
        m_harness->runScene(m_scene);
        // The host and the scripted answer are shared by the whole process, so both are reset
        // before the box exists. With no host set, taps reach the scripted dialog.
        TextEntryHost::setHost(nullptr);
        ScriptedTextEntryHost::getInstance()->clearPresetText();
        m_box = ZelqEditBox::create(Size(300, 60), NineSliceSprite::create());
        // A fatal failure here skips the test body, so the tests can use m_box without checking
        // it; TearDown still runs.
        ASSERT_NE(m_box, nullptr);
        m_box->setPosition(Vec2(640, 360));
        m_scene->addChild(m_box);
    }
    void TearDown() override {
        // The test body's locals are already destroyed at this point, including a host of its own
        // and the vector its log sink writes to. Both are unhooked before the harness goes, so
        // nothing that happens during its teardown can reach them.
        TextEntryHost::setHost(nullptr);
        ScriptedTextEntryHost::getInstance()->clearPresetText();
        setLogSink(nullptr);
        m_harness.reset();
    }

    // The cast is unchecked and holds only while the box is built with the Android back end.
    ZelqEditBoxImplAndroid* impl() const { return static_cast<ZelqEditBoxImplAndroid*>(m_box->getImpl()); }
    // The characters on show, as (text, colour).
    std::vector<std::pair<std::string, Color3B>> shown() const {
        // Reads the rich text the display currently holds, and gives an empty list when there is
        // none. Every element is cast to a text element unchecked, so this fits only displays made
        // of text alone.
        std::vector<std::pair<std::string, Color3B>> out;
        RichText* rich = impl()->getTextDisplay()->m_richText.get();
        if (!rich) return out;
        for (size_t i = 0; i < rich->getElementCount(); ++i) {
            auto* element = static_cast<RichElementText*>(rich->getElement(i));
            out.emplace_back(element->getText(), element->getColor());
        }
        return out;
    }
    std::string shownText() const {
        std::string text;
        for (const auto& element : shown()) text += element.first;
        return text;
    }
    bool placeholderShown() const { return impl()->getPlaceHolderLabel()->isVisible(); }
    // A tap on the box; the scripted dialog answers on the next frame.
    void enter(const std::string& text) {
        // The answer must be in place before the tap, because the tap opens the dialog. The two
        // steps then carry the test past the frame in which the answer arrives.
        ScriptedTextEntryHost::getInstance()->setPresetText(text);
        m_harness->tap(Vec2(640, 360));
        m_harness->step(2);
    }

    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    ZelqEditBox* m_box = nullptr;
};

TEST_F(ZelqEditBoxTest, BuiltWithItsDisplayAndDefaults) {
    EXPECT_EQ(m_box->getContentSize().width, 300);
    EXPECT_EQ(m_box->getContentSize().height, 60);
    EXPECT_FALSE(m_box->getZoomOnTouchDown());
    ZelqRichText* display = impl()->getTextDisplay();
    EXPECT_EQ(display->getParent(), m_box);
    EXPECT_EQ(display->getLocalZOrder(), 20);
    EXPECT_EQ(display->m_size.width, 250);  // 50 px narrower than the box
    EXPECT_EQ(display->m_size.height, 60);
    Label* placeholder = impl()->getPlaceHolderLabel();
    EXPECT_EQ(placeholder->getParent(), m_box);
    EXPECT_EQ(placeholder->getSystemFontSize(), 48);
    EXPECT_EQ(placeholder->getPosition().x, 5);
    EXPECT_EQ(placeholder->getPosition().y, 30);
    // Hidden although the text is empty, since no placeholder has been set yet.
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(impl()->getInputMode(), 0);
    EXPECT_EQ(impl()->getInputFlag(), 4);
    EXPECT_EQ(impl()->getReturnType(), 0);
    EXPECT_EQ(m_box->getText(), "");
    // This box is never added to a scene; only its creation is checked.
    EXPECT_NE(ZelqEditBox::create(Size(10, 20), nullptr), nullptr);  // no background: still a box
}

TEST_F(ZelqEditBoxTest, PasswordShowsOneStarPerCharacter) {
    m_box->setInputFlag(ZelqEditBox::InputFlag::PASSWORD);
    struct Case {
        const char* text;
        const char* stars;
    };
    // Stars count characters, not bytes: the two Chinese characters take six bytes in UTF-8 but
    // give two stars. A colour code is masked like ordinary text, so "a#FF0000b" gives 1 + 7 + 1 =
    // 9 stars. getText() still returns what was set.
    const Case cases[] = {{"abc", "***"}, {"中文", "**"}, {"a#FF0000b", "*********"}};
    for (const Case& c : cases) {
        m_box->setText(c.text);
        EXPECT_EQ(shownText(), c.stars) << c.text;
        EXPECT_EQ(m_box->getText(), c.text);
    }
}

TEST_F(ZelqEditBoxTest, TapOpensTheDialogAndItsTextIsShownColoured) {
    m_box->setPlaceHolder("your message");
    m_box->setText("old");
    enter("a#FF0000bc");
    ScriptedTextEntryHost* host = ScriptedTextEntryHost::getInstance();
    // The placeholder serves as the dialog's title, and the text held before the tap is what the
    // dialog starts with.
    EXPECT_EQ(host->getLastTitle(), "your message");
    EXPECT_EQ(host->getLastText(), "old");
    EXPECT_EQ(host->getLastInputMode(), 0);
    EXPECT_EQ(host->getLastInputFlag(), 4);
    EXPECT_EQ(host->getLastReturnType(), 0);

    EXPECT_EQ(m_box->getText(), "a#FF0000bc");
    const auto elements = shown();
    // The seven characters of "#FF0000" produce no element of their own but colour everything
    // after them. "b" and "c" share a colour yet stay separate, as there is one element per
    // character. The stored text keeps the code.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].first, "a");
    EXPECT_TRUE(sameColor(elements[0].second, kTextDefault));
    EXPECT_EQ(elements[1].first, "b");
    EXPECT_TRUE(sameColor(elements[1].second, Color3B(255, 0, 0)));
    EXPECT_EQ(elements[2].first, "c");
    EXPECT_TRUE(sameColor(elements[2].second, Color3B(255, 0, 0)));
    EXPECT_FALSE(placeholderShown());
}

TEST_F(ZelqEditBoxTest, EmptyEntryShowsThePlaceholderAgain) {
    m_box->setPlaceHolder("contact");
    EXPECT_TRUE(placeholderShown());
    enter("hello");
    EXPECT_FALSE(placeholderShown());
    EXPECT_EQ(shownText(), "hello");
    // An empty answer is not treated as a cancel: it replaces "hello" and brings the placeholder
    // back.
    enter("");
    EXPECT_EQ(m_box->getText(), "");
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(impl()->getPlaceHolderLabel()->getString(), "contact");
    EXPECT_EQ(shownText(), "");
    // The same text as before the empty one is shown again, not skipped as unchanged.
    enter("hello");
    EXPECT_EQ(shownText(), "hello");
}

TEST_F(ZelqEditBoxTest, TapOutsideOrDragOffOpensNothing) {
    // The scripted host is a singleton and its count is not reset in SetUp, so the test compares
    // with the value at the start instead of with zero.
    const int before = ScriptedTextEntryHost::getInstance()->getShowCount();
    m_harness->tap(Vec2(100, 100));
    // The press lands inside the box, but the release at y 600 is well above its top edge at 390,
    // so it is no tap.
    m_harness->press(Vec2(640, 360));
    m_harness->release(Vec2(640, 600));
    m_harness->step(2);
    EXPECT_EQ(ScriptedTextEntryHost::getInstance()->getShowCount(), before);
}

TEST_F(ZelqEditBoxTest, DelegateHearsBeganThenChangedEndedReturn) {
    RecordingDelegate delegate;
    m_box->setDelegate(&delegate);
    EXPECT_EQ(m_box->getDelegate(), &delegate);
    ScriptedTextEntryHost::getInstance()->setPresetText("hi");
    m_harness->tap(Vec2(640, 360));
    // "began" comes during the tap itself, before any frame has run; the other three calls wait
    // for the dialog's answer.
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"began"});
    m_harness->step(2);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began", "changed:hi", "ended", "return"}));
    // The delegate is a local while the box lives until TearDown, so it is detached before it goes
    // out of scope.
    m_box->setDelegate(nullptr);
}

TEST_F(ZelqEditBoxTest, FontReachesTheBackEndOnceNameAndSizeAreKnown) {
    m_box->setFontName("DroidSansFallback");
    // The name alone is held back: both the placeholder and the display stay on Arial until a size
    // arrives, then take name and size together.
    EXPECT_EQ(impl()->getPlaceHolderLabel()->getSystemFontName(), "Arial");
    EXPECT_EQ(impl()->getTextDisplay()->m_fontName, "Arial");
    m_box->setFontSize(30);
    EXPECT_EQ(impl()->getPlaceHolderLabel()->getSystemFontName(), "DroidSansFallback");
    EXPECT_EQ(impl()->getPlaceHolderLabel()->getSystemFontSize(), 30);
    EXPECT_EQ(impl()->getTextDisplay()->m_fontName, "DroidSansFallback");
    EXPECT_EQ(impl()->getTextDisplay()->m_fontSize, 30);

    // Sizes alone wait for a name too.
    ZelqEditBox* other = ZelqEditBox::create(Size(200, 50), NineSliceSprite::create());
    auto* otherImpl = static_cast<ZelqEditBoxImplAndroid*>(other->getImpl());
    other->setFontSize(22);
    // Still the default size, which here is the box height less 12: 50 - 12 = 38, as 60 - 12 = 48
    // for the fixture's box.
    EXPECT_EQ(otherImpl->getPlaceHolderLabel()->getSystemFontSize(), 38);
    other->setFont("DroidSansFallback", 24);
    EXPECT_EQ(otherImpl->getPlaceHolderLabel()->getSystemFontSize(), 24);
}

TEST_F(ZelqEditBoxTest, PositionsColoursAndLimitsReachTheBackEnd) {
    // Both positions are in the box's own space, since the display and the placeholder are its
    // children.
    m_box->setTextPos(Vec2(150, 30));
    m_box->setPlaceHolderPos(Vec2(12, 28));
    EXPECT_EQ(impl()->getTextDisplay()->getPosition().x, 150);
    EXPECT_EQ(impl()->getPlaceHolderLabel()->getPosition().x, 12);
    EXPECT_EQ(impl()->getPlaceHolderLabel()->getPosition().y, 28);
    m_box->setFontColor(Color3B(1, 2, 3));
    EXPECT_TRUE(sameColor(impl()->getTextDisplay()->getColor(), Color3B(1, 2, 3)));
    m_box->setMaxLength(40);
    EXPECT_EQ(m_box->getMaxLength(), 40);
    EXPECT_EQ(impl()->getMaxLength(), 40);
}

// A platform dialog that does not honour the maximum length is cut all the same; one that
// answers after the box has gone finds it gone.
TEST_F(ZelqEditBoxTest, OwnHostLongTextIsCutAndLateAnswerIsIgnored) {
    HeldHost host;
    TextEntryHost::setHost(&host);
    m_box->setMaxLength(4);
    // Opens the dialog directly, without a tap, so no frame has to run before the host is asked.
    m_box->getImpl()->openKeyboard();
    EXPECT_EQ(host.lastMaxLength, 4);
    host.complete("ab中defgh");
    // The limit counts characters: a, b, 中 and d make four. A cut after four bytes would have
    // split 中, which takes three.
    EXPECT_EQ(m_box->getText(), "ab中d");

    // Never given a parent, so only the frame's pool keeps this box alive, while the host still
    // holds its completion.
    ZelqEditBox* doomed = ZelqEditBox::create(Size(200, 50), NineSliceSprite::create());
    doomed->getImpl()->openKeyboard();
    m_harness->step();  // the frame's pool frees the box
    host.complete("too late");  // no box to write to: nothing happens
    SUCCEED();
}

TEST_F(ZelqEditBoxTest, KeyboardOverTheBoxAsksToMoveTheView) {
    std::vector<std::string> logged;
    setLogSink([&logged](LogLevel, const std::string&, const std::string& message) { logged.push_back(message); });
    KeyboardInfo low;
    // The keyboard's top at 200 lies below the lowered bottom of the box, 326, so nothing is
    // covered.
    low.end = Rect(0, 0, 1280, 200);
    KeyboardNotifier::getInstance()->notifyWillShow(low);
    EXPECT_EQ(m_box->getAdjustHeight(), 0);
    // A height of 0 alone would not show that the notification had arrived; the log line proves
    // the box weighed it and decided against moving. Searching the list lets other messages come
    // before or after it.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "needn't to adjust view layout."), logged.end());
    KeyboardNotifier::getInstance()->notifyWillHide(low);

    // The box spans y 330-390; lowered by 4 px its bottom is 326.
    KeyboardInfo high;
    high.end = Rect(0, 0, 1280, 340);
    high.duration = 0.25f;
    KeyboardNotifier::getInstance()->notifyWillShow(high);
    // The keyboard's top less the lowered bottom of the box: 340 - 326 = 14.
    EXPECT_FLOAT_EQ(m_box->getAdjustHeight(), 14);
    KeyboardNotifier::getInstance()->notifyWillHide(high);

    m_box->removeFromParent();  // off the stage it hears no more keyboards
    EXPECT_FALSE(KeyboardNotifier::getInstance()->hasDelegate(m_box));
}

}  // namespace
