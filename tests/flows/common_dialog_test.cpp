/*
 * Drives a modal dialog box through real taps and frame steps, and checks its layout, its answers
 * and how it goes away. The fixture runs a scene with a touch probe beneath it, builds a box, puts
 * it on that scene through an event record, and finds its buttons by walking the box's children. A
 * small reference-counted target counts the answers, while weak references show the moment the box
 * or its record is freed. Some tests configure a box without showing it, since size, texts and
 * buttons can be set beforehand. The last test measures laid-out words against the box edges and
 * the bottom button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/EventData.h"
#include "Base/ZelqRichText.h"
#include "ShellFlowFixture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"

using namespace engine;

namespace {

// The opener of a box: counts each answer.
class Opener : public Ref {
public:
    // The object starts with one reference, which belongs to the test, so each test that calls
    // this ends its use with release().
    static Opener* make() { return new Opener(); }
    void onOk() { ++ok; }
    void onYes() { ++yes; }
    void onNo() { ++no; }
    void onClose() { ++close; }
    int ok = 0, yes = 0, no = 0, close = 0;
};

class CommonDialogFlow : public shellflow::ShellFlow {
protected:
    // The base set-up goes first, then the probe scene is run. m_under is filled in through the
    // pointer and counts the touches that get past whatever lies above it.
    void SetUp() override {
        ShellFlow::SetUp();
        m_scene = runProbeScene(&m_under);
    }

    // A box shown with the given type; the test holds one reference to it.
    CommonDialog* showBox(int showType, CommonDialog* box = nullptr) {
        // Passing a box lets a test set size, texts and buttons before the box is shown. With none
        // given, a fresh one is created and configured afterwards.
        if (!box) box = CommonDialog::create();
        // The record is not released here: its first reference goes with show(), and the box drops
        // it on closing. Releasing it here as well would drop it twice.
        EventData* data = new EventData();
        data->m_dialogId = 20006;
        data->m_parent = m_scene;
        data->m_showType = showType;
        box->show(data);
        return box;
    }

    // The buttons the box holds, in the order added.
    static std::vector<Button*> buttons(CommonDialog* box) {
        // The list is a snapshot of plain pointers and keeps nothing alive. Once a tap has closed
        // the box, the remaining entries must not be used.
        std::vector<Button*> out;
        for (Node* child : box->m_box->getChildren())
            if (auto* button = dynamic_cast<Button*>(child)) out.push_back(button);
        return out;
    }

    // A button's position is in its parent's space, so the parent does the conversion to world
    // space. Converting through the button itself would add its own offset a second time.
    void tapButton(Button* button) { harness().tap(button->getParent()->convertToWorldSpace(button->getPosition())); }

    Scene* m_scene = nullptr;
    shellflow::TouchProbe* m_under = nullptr;
};

}  // namespace

TEST_F(CommonDialogFlow, ButtonsArePlacedByTheBoxSizeAtTheTimeTheyAreAdded) {
    CommonDialog* box = CommonDialog::create();
    EXPECT_EQ(box->m_box->getContentSize(), Size(660, 356));
    EXPECT_EQ(box->m_box->getPosition(), Vec2(640, 360));
    EXPECT_EQ(box->m_holder->getContentSize(), Size(660, 356));
    // The resize comes before any button is added, because a button takes its place from the size
    // in force at that moment. The holder follows the new size too.
    box->setBGContentSize(Size(670, 330));
    EXPECT_EQ(box->m_holder->getContentSize(), Size(670, 330));

    struct Case {
        int color;
        int position;
        Vec2 at;
        const char* frame;
    };
    // With a 670 x 330 box, position 0 is the middle, 670 / 2 = 335. Positions 1 and 2 are the
    // quarter points moved 50 inwards, 217.5 and 452.5. Position 3 is 40 in from the top right
    // corner, 630 and 290, and uses the cross picture whatever the colour. The unlisted position 9
    // falls back to the middle.
    const std::vector<Case> cases = {
        {0, 0, Vec2(335, 60), "ui_gonggong_daanniu_lvse.png"},
        {1, 1, Vec2(670 / 4.0f + 50, 60), "ui_gonggong_daanniu_huangse.png"},
        {0, 2, Vec2(3 * 670 / 4.0f - 50, 60), "ui_gonggong_daanniu_lvse.png"},
        {1, 3, Vec2(630, 290), "ui_gonggong_guanbianniu.png"},
        {1, 9, Vec2(335, 60), "ui_gonggong_daanniu_huangse.png"},
    };
    for (const Case& c : cases) box->setButtonColorAndText(c.color, nullptr, c.position, true);
    const std::vector<Button*> made = buttons(box);
    ASSERT_EQ(made.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(made[i]->getPositionX(), cases[i].at.x);
        EXPECT_FLOAT_EQ(made[i]->getPositionY(), cases[i].at.y);
        EXPECT_EQ(made[i]->getLocalZOrder(), 10);
        EXPECT_TRUE(made[i]->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(cases[i].frame)));
    }
}

TEST_F(CommonDialogFlow, ACaptionIsLaidOnItsButton) {
    CommonDialog* box = CommonDialog::create();
    Node* caption = Node::create();
    box->setButtonColorAndText(0, caption, 0, true);
    ASSERT_EQ(buttons(box).size(), 1u);
    EXPECT_EQ(caption->getParent(), buttons(box)[0]);
}

TEST_F(CommonDialogFlow, TheContentLabelComesWithTheFirstNonEmptyText) {
    CommonDialog* box = CommonDialog::create();
    // The default place is the middle of the 660 x 356 box lowered by 20: 330 and 178 - 20 = 158.
    EXPECT_EQ(box->m_contentPos, Vec2(330, 158));
    box->setContent("");
    EXPECT_EQ(box->m_contentLabel, nullptr);

    // The colour is kept until the label exists and is applied when it is made. The font size set
    // next is not, so the label still starts at 32.
    box->setContentColor(Color3B(200, 10, 10));
    box->setContentFontSize(20);  // before the label: stored only
    box->setContent("Network busy");
    Label* label = box->m_contentLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(box->m_box->getChildByTag(20086), label);
    EXPECT_EQ(label->getLocalZOrder(), 5);
    EXPECT_EQ(label->getSystemFontName(), "DroidSansFallback");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 32);
    EXPECT_EQ(label->getDimensions(), Size(500, 250));
    EXPECT_EQ(label->getPosition(), Vec2(330, 158));
    EXPECT_EQ(label->getColor(), Color3B(200, 10, 10));

    // Later texts only replace the words.
    box->setContentPos(Vec2(10, 10));
    // Place and colour are read only when the label is created, so these new values leave the
    // existing label as it was. The empty text below is ignored too and does not clear the words.
    box->setContentColor(Color3B::WHITE);
    box->setContent("Try again");
    box->setContent("");
    EXPECT_EQ(box->m_contentLabel, label);
    EXPECT_EQ(label->getString(), "Try again");
    EXPECT_EQ(label->getPosition(), Vec2(330, 158));
    EXPECT_EQ(label->getColor(), Color3B(200, 10, 10));

    // Now that there is a label, the size reaches it directly. The scale staying at 1 shows that
    // the font itself changed and the label was not stretched.
    box->setContentFontSize(24);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 24);
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
}

TEST_F(CommonDialogFlow, OkWithTheFlagRunsTheCallbackThenTheHideAnimation) {
    Opener* opener = Opener::make();
    CommonDialog* box = showBox(1);
    box->setOKCallBack(&Opener::onOk, opener);
    box->setButtonColorAndText(0, nullptr, 0, true);
    // Weak references watch the box and its record without keeping them alive, so a null result
    // means the object was really freed.
    WeakRef<CommonDialog> weak(box);
    WeakRef<EventData> record(box->m_data);
    // Gives the type 1 box time to finish appearing, so the button is settled where the tap is
    // aimed.
    harness().stepSeconds(1.2f);

    tapButton(buttons(box)[0]);
    EXPECT_EQ(opener->ok, 1);
    ASSERT_NE(weak.get(), nullptr);
    EXPECT_EQ(box->getParent(), m_scene);  // leaves with the type-1 animation, next frame
    harness().step();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(record.get(), nullptr);
    // The tap that pressed the button must not also have reached the probe beneath the box.
    EXPECT_EQ(m_under->began, 0);
    opener->release();
}

TEST_F(CommonDialogFlow, YesAndNoWithTheFlagRemoveTheBoxAtOnceAndReleaseTheRecord) {
    Opener* opener = Opener::make();
    // The position also picks the button: yes is position 1 and was added first, so it is entry 0,
    // and no is position 2, entry 1.
    for (int position : {1, 2}) {
        SCOPED_TRACE(position);
        CommonDialog* box = showBox(1);
        box->setYesNoCallBack(&Opener::onYes, &Opener::onNo, opener);
        box->setButtonColorAndText(0, nullptr, 1, true);
        box->setButtonColorAndText(1, nullptr, 2, true);
        EventData* data = box->m_data;
        // The extra reference keeps the record readable after the box has gone. The count goes
        // from one to two here, and finding one afterwards proves the box gave up its own.
        data->retain();
        WeakRef<CommonDialog> weak(box);
        harness().stepSeconds(1.2f);
        // The count of played effects carries over between passes, so each tap is compared with
        // the number just before it.
        const int sounds = effectsPlayed("sound/51.ogg");

        tapButton(buttons(box)[position - 1]);
        EXPECT_EQ(weak.get(), nullptr);  // gone within the tap, no hide animation
        EXPECT_EQ(effectsPlayed("sound/51.ogg"), sounds + 1);
        EXPECT_EQ(data->getReferenceCount(), 1u);
        data->release();
    }
    // One of each after both passes shows that neither button sets off the other's callback.
    EXPECT_EQ(opener->yes, 1);
    EXPECT_EQ(opener->no, 1);
    opener->release();
}

TEST_F(CommonDialogFlow, YesAndNoWithoutTheFlagOnlyAnswer) {
    Opener* opener = Opener::make();
    CommonDialog* box = showBox(2);
    box->setYesNoCallBack(&Opener::onYes, &Opener::onNo, opener);
    box->setButtonColorAndText(0, nullptr, 1, false);
    box->setButtonColorAndText(1, nullptr, 2, false);
    box->setButtonColorAndText(1, nullptr, 5, true);  // a position without a meaning does nothing
    harness().step();
    // All three buttons are tapped, including position 5, whose flag is true. The box survives, so
    // the flag closes nothing unless the position has a meaning.
    for (Button* button : buttons(box)) tapButton(button);
    harness().step(2);
    EXPECT_EQ(opener->yes, 1);
    EXPECT_EQ(opener->no, 1);
    EXPECT_EQ(box->getParent(), m_scene);
    EXPECT_NE(box->m_data, nullptr);
    opener->release();
}

TEST_F(CommonDialogFlow, TheCloseCrossAlwaysCloses) {
    Opener* opener = Opener::make();
    CommonDialog* box = showBox(2);
    box->setCloseCallBack(&Opener::onClose, opener);
    // The flag is false, yet the box is freed within the tap: for the cross the flag does not
    // decide.
    box->setButtonColorAndText(1, nullptr, 3, false);
    WeakRef<CommonDialog> weak(box);
    harness().step();
    tapButton(buttons(box)[0]);
    EXPECT_EQ(opener->close, 1);
    EXPECT_EQ(weak.get(), nullptr);
    opener->release();
}

TEST_F(CommonDialogFlow, AFreedOpenerIsNotCalledAndTheBoxStillCloses) {
    Opener* opener = Opener::make();
    CommonDialog* box = showBox(2);
    box->setOKCallBack(&Opener::onOk, opener);
    box->setYesNoCallBack(&Opener::onYes, &Opener::onNo, opener);
    box->setCloseCallBack(&Opener::onClose, opener);
    box->setButtonColorAndText(0, nullptr, 1, false);
    box->setButtonColorAndText(0, nullptr, 2, false);
    box->setButtonColorAndText(0, nullptr, 0, true);
    WeakRef<CommonDialog> weak(box);
    harness().step();
    opener->release();  // the opener's screen went away; ASan catches any call into it

    // Yes and no carry a false flag and leave the box standing. OK closes it and was added last,
    // so the pointers in the list stay valid until the final tap.
    for (Button* button : buttons(box)) tapButton(button);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(CommonDialogFlow, AnEmptyCallbackSkipsToTheClose) {
    CommonDialog* box = showBox(2);
    Opener* none = nullptr;
    box->setOKCallBack(&Opener::onOk, none);
    box->setButtonColorAndText(0, nullptr, 0, true);
    WeakRef<CommonDialog> weak(box);
    harness().step();
    tapButton(buttons(box)[0]);
    // No frame is stepped after the tap: a type 2 box goes at once on OK, where type 1 leaves on
    // the next frame.
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(CommonDialogFlow, EveryTouchIsSwallowedWhileTheBoxShows) {
    CommonDialog* box = showBox(1);
    box->setButtonColorAndText(0, nullptr, 0, true);
    harness().stepSeconds(1.2f);
    // The box covers x 310 to 970 and y 182 to 538, so three of these points lie outside it.
    // Touches there must be swallowed as well, and must not close the box.
    for (const Vec2& at : {Vec2(1, 1), Vec2(640, 360), Vec2(1279, 719), Vec2(320, 600)}) harness().tap(at);
    EXPECT_EQ(m_under->began, 0);
    EXPECT_EQ(box->getParent(), m_scene);

    // After exit() the same kind of tap reaches the probe without a frame in between. This also
    // proves that the probe works and that the zero above means something.
    box->exit();
    harness().tap(Vec2(640, 360));
    EXPECT_EQ(m_under->began, 1);
}

TEST_F(CommonDialogFlow, PicturesTextsAndRichTextGoOnTheBox) {
    CommonDialog* box = CommonDialog::create();
    box->setPngContent("ui_gonggong_loding2.png", Vec2(10, -20), 7);
    box->setPngContent("ui/main_new/gift_btn_bg.png", Vec2::ZERO, 8);
    box->setPngContent("no_such_frame.png", Vec2::ZERO, 9);
    Node* picture = box->getPngContentByTag(7);
    ASSERT_NE(picture, nullptr);
    // The offset counts from the middle of the box: 330 + 10 = 340 and 178 - 20 = 158. The last
    // argument is the tag used to find the picture again, and a name that cannot be found adds no
    // node.
    EXPECT_EQ(picture->getPosition(), Vec2(340, 158));
    EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
    ASSERT_NE(box->getPngContentByTag(8), nullptr);
    EXPECT_GT(box->getPngContentByTag(8)->getContentSize().width, 0);
    EXPECT_EQ(box->getPngContentByTag(9), nullptr);

    EXPECT_EQ(box->addText("", "Arial", 20, Vec2::ZERO, true, Color3B::RED), nullptr);
    Label* system = box->addText("Gold", "Arial", 20, Vec2(100, 100), true, Color3B::RED);
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getSystemFontSize(), 20);
    EXPECT_EQ(system->getParent(), box->m_box);
    EXPECT_EQ(system->getColor(), Color3B::RED);
    // With the flag false the font is a bitmap font, and the number is a scale instead of a point
    // size.
    Label* bitmap = box->addText("12", "fonts/bonenum.fnt", 1.5f, Vec2(50, 50), false, Color3B::GREEN);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getLabelType(), Label::Type::BMFONT);
    EXPECT_FLOAT_EQ(bitmap->getScale(), 1.5f);

    const size_t before = box->m_box->getChildrenCount();
    box->setRichText("", Vec2::ZERO, Size(100, 50), 20, "Arial", Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->m_box->getChildrenCount(), before);
    box->setRichText("#FF0000Red", Vec2(330, 200), Size(400, 60), 22, "Arial", Vec2(0.5f, 0.5f));
    ASSERT_EQ(box->m_box->getChildrenCount(), before + 1);
    auto* rich = dynamic_cast<ZelqRichText*>(box->m_box->getChildren().back());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->getLocalZOrder(), 20);
    EXPECT_EQ(rich->m_text, "#FF0000Red");
    EXPECT_EQ(rich->getPosition(), Vec2(330, 200));
}

TEST_F(CommonDialogFlow, ABoxLeftAfterItsSceneIsGoneCanStillBeTalkedTo) {
    CommonDialog* box = showBox(2);
    // The scene change drops the scene's hold on the box, so this reference is what keeps it alive
    // for the late calls. They have no expectations; the test passes if they run without a crash.
    box->retain();
    SceneManager::getInstance()->changeScene(1);
    harness().stepSeconds(0.7f);
    // Its content was emptied when it left; the box and holder it keeps are still usable.
    box->setContent("late");
    box->setBGContentSize(Size(100, 100));
    box->setButtonColorAndText(0, nullptr, 0, true);
    box->release();
}

// However long the text and wherever its opener puts it, its words stay inside the box and
// above the buttons along the bottom: they wrap to the box's width, and the box grows taller
// when they need more room.
TEST_F(CommonDialogFlow, TextsStayInsideTheBoxAndClearOfItsButtons) {
    struct Case {
        Size box;
        Vec2 at;
        std::string text;
        bool rich;
    };
    const std::string longText =
        "网络连接超时，请检查网络后重试。网络连接超时，请检查网络后重试。网络连接超时，请检查网络后重试。"
        "网络连接超时，请检查网络后重试。网络连接超时，请检查网络后重试。";
    const Case cases[] = {
        {Size(400, 220), Vec2(370, 65), "网络连接超时，请检查网络后重试。", false},
        {Size(670, 320), Vec2(440, 90), "您的钻石不足，请先充值！", false},
        {Size(400, 220), Vec2(200, 110), longText, false},
        {Size(660, 356), Vec2(430, 178), "体力不足，是否购买体力？购买后可以立即开始新的一局。", true},
        {Size(660, 356), Vec2(330, 178), longText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CommonDialog* box = CommonDialog::create();
        box->setBGContentSize(c.box);
        box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, false);
        box->setButtonColorAndText(CommonDialog::COLOR_GREEN, nullptr, CommonDialog::POS_OK, true);
        Rect words;
        if (c.rich) {
            box->setRichText(c.text, c.at, Size(480, 100), 30, "Arial", Vec2::ZERO);
        } else {
            box->setContentPos(c.at);
            box->setContent(c.text);
        }
        showBox(1, box);
        harness().step(30);
        const Size size = box->m_box->getContentSize();
        EXPECT_GE(size.height, c.box.height);
        // Only a button in the lower half counts, which leaves out the cross at the top: in a 330
        // high box OK sits at 60 and the cross at 290, on either side of 165.
        Rect buttonRect;
        for (Button* b : buttons(box))
            if (b->getPositionY() < size.height / 2)
                buttonRect = Rect(b->getPositionX() - b->getContentSize().width / 2,
                                  b->getPositionY() - b->getContentSize().height / 2, b->getContentSize().width,
                                  b->getContentSize().height);
        // Every laid-out run of words, in the box's space.
        std::vector<Rect> runs;
        if (c.rich) {
            for (Node* child : box->m_box->getChildren())
                if (auto* rich = dynamic_cast<ZelqRichText*>(child))
                    for (Label* run : rich->m_richText->getRunLabels()) {
                        // A run sits several nodes deep, so its lower left corner goes through
                        // world space into the box's space, where it can be compared with the box
                        // size.
                        const Vec2 origin = box->m_box->convertToNodeSpace(run->convertToWorldSpace(Vec2::ZERO));
                        runs.emplace_back(origin.x, origin.y, run->getContentSize().width, run->getContentSize().height);
                    }
        } else {
            Label* label = box->m_contentLabel;
            ASSERT_NE(label, nullptr);
            // The words are centred in the label: their widest line and their lines' height.
            Label* lines = Label::createWithSystemFont(label->getString(), label->getSystemFontName(),
                                                       label->getSystemFontSize());
            // The label's own size is its reserved area, not its words. This second label has no
            // fixed area and wraps at the same width, so its width is that of the widest line.
            lines->setMaxLineWidth(label->getContentSize().width);
            const float w = lines->getContentSize().width, h = label->getStringNumLines() * label->getLineHeight();
            runs.emplace_back(label->getPositionX() - w / 2, label->getPositionY() - h / 2, w, h);
        }
        // Without this check an empty list would skip the loop and pass with nothing measured.
        ASSERT_FALSE(runs.empty());
        for (const Rect& r : runs) {
            EXPECT_GE(r.getMinX(), 0);
            EXPECT_LE(r.getMaxX(), size.width);
            EXPECT_LE(r.getMaxY(), size.height);
            EXPECT_GE(r.getMinY(), buttonRect.getMaxY()) << "words under the OK button";
        }
        box->hide();
        // Lets the hide animation finish, so this box is gone before the next case shows its own.
        harness().step(30);
    }
}
