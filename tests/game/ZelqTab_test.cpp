/*
 * Checks that a group of tab buttons keeps one of them selected and tells its owner about each
 * change. Three buttons stand in a row on the stage, and a selection comes either from setTab or
 * from a tap that runs through the button into the group. The owner writes down the indices it
 * hears, and a recording audio backend shows whether the tab sound was played. The last test frees
 * the owner and then the group while the buttons live on.
 */
#include "Base/ZelqTab.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControlsTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"

using controls_test::addFrame;
using controls_test::Stage;
using engine::Vec2;

namespace {

// The owner of a tab group: writes down every index it hears.
class TabOwner : public engine::Ref {
public:
    static TabOwner* make() { return new TabOwner(); }
    void onTab(int index) { heard.push_back(index); }
    std::vector<int> heard;
};

class ZelqTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The engine takes over the backend in the next statement. This plain pointer is kept just
        // to read the recorded calls, and is not used once TearDown has installed another backend.
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        for (const char* name : {"tab.png", "tab_sel.png", "tab_txt.png", "tab_txt_sel.png"}) addFrame(name, 120, 50);
        owner = engine::RefPtr<TabOwner>(TabOwner::make());
        owner->release();  // the RefPtr holds the only reference
        tabs = engine::RefPtr<ZelqTab>(ZelqTab::create());
        tabs->onTabEvent(owner.get(), &TabOwner::onTab);
        // The centres are at x = 200, 400 and 600 with y = 600, so a tap at (600, 600) hits the
        // button with index 2. The order of adding gives each button its index.
        for (int i = 0; i < 3; ++i) {
            Button* button = Button::create("tab.png", "tab_sel.png", "tab_txt.png", "tab_txt_sel.png");
            button->setPosition(200 + 200 * i, 600);
            stage.scene->addChild(button);
            buttons.push_back(button);
            tabs->addButton(button);
        }
    }
    void TearDown() override {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    }

    int tabSounds() const {
        int count = 0;
        for (const engine::AudioCall& call : audio->callsOf(engine::AudioCall::Kind::PlayEffect))
            if (call.file == "sound/54.ogg") ++count;
        return count;
    }
    // Which buttons show selected and which take clicks.
    void expectState(int selected) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->isSelected(), i == selected) << "button " << i;
            // The selected button is the disabled one, so the two flags are always opposite.
            // Disabling it is what keeps a second tap from selecting it again.
            EXPECT_EQ(buttons[i]->isEnabled(), i != selected) << "button " << i;
        }
    }

    Stage stage;
    engine::RecordingAudioBackend* audio = nullptr;
    engine::RefPtr<TabOwner> owner;
    engine::RefPtr<ZelqTab> tabs;
    std::vector<Button*> buttons;
};

TEST_F(ZelqTabTest, TheFirstSelectionDeselectsNothingAndLaterOnesSwapWithThePrevious) {
    // -1 stands for no selection yet, so the first setTab has no earlier button to reset.
    EXPECT_EQ(tabs->getTab(), -1);
    tabs->setTab(2);
    expectState(2);
    EXPECT_EQ(tabs->getTab(), 2);
    EXPECT_EQ(owner->heard, std::vector<int>{2});

    tabs->setTab(0);
    expectState(0);
    EXPECT_EQ(tabs->getPrevious(), 2);
    EXPECT_EQ(owner->heard, (std::vector<int>{2, 0}));
    EXPECT_EQ(tabSounds(), 0);  // only a click plays the sound
}

TEST_F(ZelqTabTest, TheCurrentIndexOrOneOutOfRangeChangesNothing) {
    tabs->setTab(1);
    // The current index, one below the range, the first one past its end (there are three buttons)
    // and one far beyond it.
    for (int index : {1, -1, 3, 100}) {
        tabs->setTab(index);
        EXPECT_EQ(tabs->getTab(), 1) << index;
    }
    expectState(1);
    EXPECT_EQ(owner->heard, std::vector<int>{1});
}

TEST_F(ZelqTabTest, AClickOnATabPlaysTheTabSoundAndSelectsIt) {
    tabs->setTab(0);
    stage.harness.tap(Vec2(600, 600));  // button 2
    expectState(2);
    EXPECT_EQ(owner->heard, (std::vector<int>{0, 2}));
    EXPECT_EQ(tabSounds(), 1);
    // The flag is down again once the click has been handled.
    EXPECT_FALSE(tabs->isClicked());

    // The selected tab is disabled: a click on it changes nothing.
    stage.harness.tap(Vec2(600, 600));
    EXPECT_EQ(owner->heard, (std::vector<int>{0, 2}));
}

TEST_F(ZelqTabTest, AButtonOutsideTheGroupOnlyPlaysTheSound) {
    tabs->setTab(0);
    engine::RefPtr<Button> stranger(Button::create("tab.png", "tab_sel.png", "tab_txt.png", "tab_txt_sel.png"));
    // Called directly because this button was never added to the group, so a tap on it would not
    // lead here. The sound comes first and does not depend on finding the button.
    tabs->changeTab(stranger.get());
    EXPECT_EQ(tabSounds(), 1);
    expectState(0);
    EXPECT_EQ(owner->heard, std::vector<int>{0});
}

TEST_F(ZelqTabTest, AFreedOwnerIsNotCalledAndAFreedGroupIsNotReached) {
    engine::WeakRef<TabOwner> watch(owner.get());
    // Drops the only reference. That the owner is then gone proves the group does not keep it
    // alive.
    owner = engine::RefPtr<TabOwner>();
    ASSERT_TRUE(watch.expired());
    tabs->setTab(1);  // still selects, calls nobody
    expectState(1);

    engine::WeakRef<ZelqTab> group(tabs.get());
    tabs = engine::RefPtr<ZelqTab>();
    stage.harness.step();  // the pool lets go of the new group
    ASSERT_TRUE(group.expired());
    stage.harness.tap(Vec2(200, 600));  // button 0, whose group is gone
    // setTab makes no sound, and the tap on button 0 no longer gets through to a group that could
    // play it.
    EXPECT_EQ(tabSounds(), 0);
}

}  // namespace
