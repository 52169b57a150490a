// GuideDescDlg (30011): the bubble look (frame, text and bobbing hand, placed by the record's
// JSON and the hand option) and the picture look (picture and tap sign); the ready delay of each;
// taps swallowed before and after; one close per tap, and "41008" only when asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/BaseBg.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqRichText.h"
#include "HttpsTestSupport.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "run/GuideDescDlg.h"

using namespace engine;

namespace {

// Claims every touch that reaches it: stands for the screen under the prompt.
class UnderProbe : public Layer {
public:
    // Touch handling is switched on here because the probe is only useful if the dispatcher offers
    // it the taps that get past the prompt.
    static UnderProbe* create() {
        auto* probe = createWithInit<UnderProbe>();
        probe->setTouchEnabled(true);
        return probe;
    }
    // Returning true claims the touch, so one tap that gets through adds exactly one to the count,
    // whatever it does afterwards.
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// The length is compared first because the subtraction is unsigned: a tail longer than the text
// would wrap round to a huge offset, and compare would throw.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The holder's sprite drawn from the file, or null.
Sprite* spriteOf(Node* holder, const std::string& file) {
    // Only direct children are searched and the first match wins. Paths are compared by their
    // tail, so a texture path with a resource folder in front of it still matches, and a sprite
    // without a texture is passed over.
    for (Node* child : holder->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            if (sprite->getTexture() && endsWith(sprite->getTexture()->getPath(), file)) return sprite;
    return nullptr;
}

// Finds the first rich text among the direct children; a text nested deeper would not be found.
ZelqRichText* textOf(Node* holder) {
    for (Node* child : holder->getChildren())
        if (auto* text = dynamic_cast<ZelqRichText*>(child)) return text;
    return nullptr;
}

const char* const kFrame = "ui/guide/ui_gonggong_yindaokuang.png";
const char* const kHand = "ui/guide/ui_gonggong_yindaoshou.png";
const char* const kSign = "ui/guide/ui_gonggong_dianjijixu.png";
const char* const kPicture = "ui/guide/ui_gonggong_newyingdao_3.png";

// Each test gets a fresh scene with the probe beneath the prompt and a recorder for "41008".
// Together they tell whether a tap was swallowed, closed the prompt, or fell through to the
// screen.
class GuideDescDlgTest : public https_test::ClientEnv {
protected:
    // The base set-up comes first because the probe needs the scene. The factory has to be
    // registered before any call to open, which asks the manager for the dialog by its id. The
    // order of -10 puts the probe below children added at the default order.
    void SetUp() override {
        ClientEnv::SetUp();
        GuideDescDlg::registerFactory();
        m_probe = UnderProbe::create();
        m_scene->addChild(m_probe, -10);
        m_closed = std::make_unique<https_test::Recorder>(std::vector<std::string>{"41008"});
    }
    // The recorder goes before the base takes its environment down; left to the fixture's own
    // destruction, it would outlive that environment.
    void TearDown() override {
        m_closed.reset();
        ClientEnv::TearDown();
    }

    // Opens the prompt through the manager, so the registered factory is tested too. What the text
    // means depends on the look: JSON for the bubble, a picture path for the picture look. The
    // result is null if the manager returns nothing or another type, so callers check it before
    // use.
    GuideDescDlg* open(int look, int param1, const std::string& text, int showType = 1) {
        EventData* data = EventData::create();
        data->m_dialogId = GuideDescDlg::DIALOG_ID;
        data->m_parent = m_scene;
        data->m_param1 = param1;
        data->m_param2 = look;
        data->m_text = text;
        data->m_showType = showType;
        return dynamic_cast<GuideDescDlg*>(DialogManager::getInstance()->createDialog(data));
    }
    // Compares addresses and never follows the pointer. The caller must still keep the dialog
    // alive, or a new node at the same address could be taken for it.
    bool shown(GuideDescDlg* dialog) {
        for (Node* child : m_scene->getChildren())
            if (child == dialog) return true;
        return false;
    }

    UnderProbe* m_probe = nullptr;
    std::unique_ptr<https_test::Recorder> m_closed;
};

}  // namespace

// Each case opens a fresh bubble, checks where its parts stand and removes it again, so the cases
// do not depend on each other.
TEST_F(GuideDescDlgTest, TheBubbleIsPlacedByItsJsonAndTheHandOption) {
    struct Case {
        const char* name;
        int param1;
        std::string json;
        Vec2 text;
        float handX;
        std::string content;
    };
    // The offsets in the JSON are added to a text position of (740, 420): x 10 and y -20 give
    // (750, 400). Missing offsets, or ones that are not numbers, count as zero. Text that does not
    // parse leaves the content empty, yet the bubble is still built. The hand stands at x 1060,
    // and option 4 moves it 70 to the right, to 1130.
    const Case cases[] = {
        {"hand further right", 4, R"({"content":"go","x":10,"y":-20})", Vec2(750, 400), 1130, "go"},
        {"notify on close", 999, R"({"content":"jump","x":0,"y":0})", Vec2(740, 420), 1060, "jump"},
        {"no x and y", -1, R"({"content":"swim"})", Vec2(740, 420), 1060, "swim"},
        {"x and y of the wrong kind", -1, R"({"content":"dive","x":"12","y":[1]})", Vec2(740, 420), 1060, "dive"},
        {"malformed text", -1, "{content", Vec2(740, 420), 1060, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideDescDlg* dialog = open(GuideDescDlg::LOOK_BUBBLE, c.param1, c.json);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->m_holder, nullptr);
        EXPECT_EQ(dialog->m_holder->getParent(), dialog->m_content);
        EXPECT_EQ(dialog->m_bg->getOpacity(), 160);
        EXPECT_FALSE(dialog->m_autoClose);

        Sprite* frame = spriteOf(dialog->m_holder, kFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getPosition(), Vec2(640, 510));
        EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.5f, 0.5f));

        ZelqRichText* text = textOf(dialog->m_holder);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getPosition(), c.text);
        EXPECT_EQ(text->m_text, c.content);
        EXPECT_EQ(text->m_size, Size(420, 100));
        EXPECT_EQ(text->m_fontName, "DroidSansFallback");
        EXPECT_EQ(text->m_fontSize, 28.0f);
        EXPECT_EQ(text->m_color, Color3B(83, 56, 38));

        Node* hand = dialog->m_holder->getChildByTag(GuideDescDlg::HAND_TAG);
        ASSERT_EQ(hand, spriteOf(dialog->m_holder, kHand));
        EXPECT_EQ(hand->getLocalZOrder(), 1);
        EXPECT_EQ(hand->getPosition(), Vec2(c.handX, 360));
        // It bobs towards the lower right and back, for ever.
        harness().stepSeconds(0.75f);
        // The y axis points up, so a smaller y together with a larger x means the hand has moved
        // to the lower right.
        EXPECT_GT(hand->getPositionX(), c.handX);
        EXPECT_LT(hand->getPositionY(), 360.0f);
        // After 2.75 seconds in all an action must still be running; a bob that played only once
        // or twice would be likely to have ended.
        harness().stepSeconds(2.0f);
        EXPECT_NE(hand->getNumberOfRunningActions(), 0u);
        // The prompt is taken out directly, without a tap, and a frame is run before the next case
        // opens its own.
        dialog->removeFromParentAndCleanup(true);
        harness().step();
    }
}

TEST_F(GuideDescDlgTest, ThePictureLookShowsThePictureAndTheTapSign) {
    // Here the record's text is the picture's path, not JSON, and the hand belongs to the bubble
    // look alone.
    GuideDescDlg* dialog = open(GuideDescDlg::LOOK_PICTURE, GuideDescDlg::NOTIFY_ON_CLOSE, kPicture);
    ASSERT_NE(dialog, nullptr);
    Sprite* picture = spriteOf(dialog->m_holder, kPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), Vec2(640, 360));
    Sprite* sign = spriteOf(dialog->m_holder, kSign);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getPosition(), Vec2(640, 130));
    EXPECT_EQ(dialog->m_holder->getChildByTag(GuideDescDlg::HAND_TAG), nullptr);

    // A missing picture still builds the prompt.
    GuideDescDlg* blank = open(GuideDescDlg::LOOK_PICTURE, -1, "ui/guide/none_such.png");
    ASSERT_NE(blank, nullptr);
    EXPECT_NE(spriteOf(blank->m_holder, kSign), nullptr);
}

TEST_F(GuideDescDlgTest, ATapBeforeTheLookIsReadyIsSwallowedAndIgnored) {
    struct Case {
        int look;
        const char* text;
        float early;  // still not ready
        float late;   // ready
    };
    // The two times bracket each delay: the bubble becomes ready between 0.4 and 0.6 seconds, the
    // picture between 1.1 and 1.3. Changing a delay beyond its bracket means changing these
    // numbers.
    const Case cases[] = {{GuideDescDlg::LOOK_BUBBLE, R"({"content":"hi"})", 0.4f, 0.6f},
                          {GuideDescDlg::LOOK_PICTURE, kPicture, 1.1f, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        m_probe->began = 0;
        m_closed->clear();
        // A strong reference keeps the dialog valid after it has left the scene, so its address
        // can still be looked for once it is closed.
        RefPtr<GuideDescDlg> dialog(open(c.look, GuideDescDlg::NOTIFY_ON_CLOSE, c.text));
        ASSERT_NE(dialog.get(), nullptr);
        harness().stepSeconds(c.early);
        EXPECT_FALSE(dialog->isTapReady());
        harness().tap(Vec2(100, 100));  // outside every part of the prompt
        harness().tap(Vec2(640, 360));
        harness().step(3);
        EXPECT_TRUE(shown(dialog.get())) << "an early tap does nothing";
        EXPECT_EQ(m_closed->count("41008"), 0u);
        EXPECT_EQ(m_probe->began, 0) << "and reaches nothing under the prompt";

        // Only the difference is stepped, 0.2 seconds in both cases; the three frames run after
        // the early taps merely add to it.
        harness().stepSeconds(c.late - c.early);
        EXPECT_TRUE(dialog->isTapReady());
        harness().tap(Vec2(100, 100));
        harness().step(3);
        EXPECT_FALSE(shown(dialog.get()));
        EXPECT_EQ(m_closed->count("41008"), 1u);
        // The closing tap is swallowed as well, so it does not also press something beneath.
        EXPECT_EQ(m_probe->began, 0);
    }
}

TEST_F(GuideDescDlgTest, OneTapClosesOnceAndTheCloseIsToldOnlyWhenAsked) {
    struct Case {
        int param1;
        int showType;
        size_t told;
        // Three taps are sent. With show types 0 and 1 the leaving prompt still swallows the
        // second, so only the third gets through, which gives 1. With type 2 the prompt has
        // already gone by the second tap, which gives 2.
        int below;  // taps that reach the screen under it
    };
    // Every show type; one without animation leaves inside the close itself, so the second tap
    // of the frame already finds the screen below.
    const Case cases[] = {{GuideDescDlg::NOTIFY_ON_CLOSE, 1, 1, 1}, {GuideDescDlg::NOTIFY_ON_CLOSE, 0, 1, 1},
                          {GuideDescDlg::NOTIFY_ON_CLOSE, 2, 1, 2}, {GuideDescDlg::HAND_FURTHER_RIGHT, 1, 0, 1},
                          {-1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.param1 << " / " << c.showType);
        m_closed->clear();
        m_probe->began = 0;
        GuideDescDlg* opened = open(GuideDescDlg::LOOK_BUBBLE, c.param1, R"({"content":"x"})", c.showType);
        // A weak reference does not keep the prompt alive, so its turning null later proves the
        // prompt was destroyed and not merely hidden.
        WeakRef<GuideDescDlg> weak(opened);
        ASSERT_NE(weak.get(), nullptr);
        harness().stepSeconds(0.6f);
        // Two taps in one frame, a direct close, then one more tap: only the first closes.
        harness().tap(Vec2(640, 360));
        harness().tap(Vec2(640, 360));
        // Checked before any further frame is stepped: the notice goes out during the closing tap
        // itself, not when the animation ends.
        ASSERT_EQ(m_closed->count("41008"), c.told);
        if (c.told) {
            // Only the address is compared, because with show type 2 the prompt may already be
            // destroyed here.
            EXPECT_EQ(m_closed->of("41008")[0].object, opened) << "the prompt is the object";
        }
        // The prompt may be gone by now, hence the check. If it is still leaving, this second
        // close must not send the notice again.
        if (GuideDescDlg* dialog = weak.get()) dialog->onClose();
        harness().step(2);
        harness().tap(Vec2(640, 360));
        harness().step(2);
        EXPECT_EQ(m_closed->count("41008"), c.told);
        EXPECT_EQ(weak.get(), nullptr) << "the prompt is gone";
        EXPECT_EQ(m_probe->began, c.below);
    }
}

TEST_F(GuideDescDlgTest, AnUnknownLookShowsOnlyTheDimLayerAndStillCloses) {
    // Look 7 matches neither known look, so the text is ignored and the holder stays empty. The
    // prompt must still become ready and close, or the player would be stuck behind the dim layer.
    WeakRef<GuideDescDlg> weak(open(7, GuideDescDlg::NOTIFY_ON_CLOSE, "anything"));
    ASSERT_NE(weak.get(), nullptr);
    EXPECT_TRUE(weak.get()->m_holder->getChildren().empty());
    harness().tap(Vec2(640, 360));
    harness().step(2);
    ASSERT_NE(weak.get(), nullptr) << "not before the ready delay";
    harness().stepSeconds(0.6f);
    harness().tap(Vec2(640, 360));
    harness().step(3);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(m_closed->count("41008"), 1u);
}

TEST_F(GuideDescDlgTest, AShowWithoutARecordBuildsNothing) {
    // The test holds its own reference because a show without a record never adds the dialog to a
    // parent that would keep it. The holder exists from creation on, which is why it can be
    // inspected afterwards.
    RefPtr<GuideDescDlg> dialog(GuideDescDlg::create());
    ASSERT_NE(dialog.get(), nullptr);
    dialog->show(nullptr);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_TRUE(dialog->m_holder->getChildren().empty());
}
