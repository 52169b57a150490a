// The blackboard's centred tip and its payment boxes, frame by frame on a headless director.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"

using namespace engine;

namespace {

// The opener of a box: counts each answer.
class Buyer : public Ref {
public:
    // The new object carries one reference that belongs to the caller, who must release it, either
    // at once after a RefPtr has taken its own or later by hand.
    static Buyer* make() { return new Buyer(); }
    void onOk() { ++ok; }
    void onClose() { ++close; }
    int ok = 0, close = 0;
};

// Gives each test a loaded language table and an empty scene for tips and boxes to land on. The
// helpers find them by walking the scene's children, so no test depends on private lists of the
// blackboard.
class TipPopupFlow : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        ShellFlow::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/wenzi/wenzi.plist"));
        data = ZelqData::getInstance();
        // ZelqData is a shared instance, so the language table is copied here and put back in
        // TearDown; other tests would otherwise inherit the one loaded below.
        m_savedLanguage = data->m_language;
        ASSERT_TRUE(data->m_language.init("language/language.txt"));
        m_scene = runProbeScene();
    }
    void TearDown() override {
        data->m_language = m_savedLanguage;
        ShellFlow::TearDown();
    }

    std::vector<Node*> tips() const {
        std::vector<Node*> out;
        // Tips are recognised by their z order alone, 10000, which keeps other children out. They
        // come back in child order, so a test can compare the whole list.
        for (Node* child : m_scene->getChildren())
            if (child->getLocalZOrder() == 10000) out.push_back(child);
        return out;
    }
    static std::vector<Button*> buttons(CommonDialog* box) {
        std::vector<Button*> out;
        for (Node* child : box->m_box->getChildren())
            if (auto* button = dynamic_cast<Button*>(child)) out.push_back(button);
        return out;
    }
    // The button at a box position (0 OK, 3 the close cross: the one in the top half).
    static Button* buttonAt(CommonDialog* box, bool top) {
        // Compares the button's centre with half the box height. In a box 330 high the border is
        // 165: a button at 60 is a bottom one, at 290 a top one, and exactly 165 counts as bottom.
        // The first match wins.
        for (Button* button : buttons(box))
            if ((button->getPositionY() > box->m_box->getContentSize().height / 2) == top) return button;
        return nullptr;
    }
    // The box's words lie inside it and above its bottom buttons (wherever the opener asked for
    // them, the box moves them in).
    static void expectWordsInside(CommonDialog* box) {
        Label* label = box->m_contentLabel;
        ASSERT_NE(label, nullptr);
        // A throwaway label with the same text and font, wrapped at the same width, measures the
        // words themselves; the content size of the real label is only used as the width to wrap
        // at.
        Label* lines = Label::createWithSystemFont(label->getString(), label->getSystemFontName(), label->getSystemFontSize());
        lines->setMaxLineWidth(label->getContentSize().width);
        const float halfW = lines->getContentSize().width / 2;
        // The height comes from the lines in use: two lines of 40 make 80, so the text reaches 40
        // above and below its centre.
        const float halfH = label->getStringNumLines() * label->getLineHeight() / 2;
        const Size size = box->m_box->getContentSize();
        EXPECT_GE(label->getPositionX() - halfW, 0);
        EXPECT_LE(label->getPositionX() + halfW, size.width);
        EXPECT_LE(label->getPositionY() + halfH, size.height);
        // A box may have only the close cross, and then there is no bottom button for the words to
        // clear.
        if (Button* bottom = buttonAt(box, false)) {
            EXPECT_GE(label->getPositionY() - halfH, bottom->getPositionY() + bottom->getContentSize().height / 2);
        }
    }
    void tapButton(Button* button) {
        ASSERT_NE(button, nullptr);
        // A button's position is relative to its parent, so the parent has to convert it to the
        // world point that a tap needs.
        harness().tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        harness().step();
    }
    // Compares pointers only: a closed box may already be freed.
    bool onScene(const CommonDialog* box) const {
        for (Node* child : m_scene->getChildren())
            if (child == box) return true;
        return false;
    }
    // Lets the pop-in finish so taps land where the buttons are drawn.
    void settle() { harness().stepSeconds(1.1f); }

    ZelqData* data = nullptr;
    Scene* m_scene = nullptr;

private:
    ZelqUserData m_savedLanguage;
};

}  // namespace

// Follows one tip through its life by reading it at 0.2, 0.7 and 0.9 s, then checks the plate of
// the other style.
TEST_F(TipPopupFlow, APictureTipPopsRisesAndGoes) {
    Node* tip = data->showUITips("ui_gonggong_fuchuang_tianjiahaoyouchengong.png", 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tips(), std::vector<Node*>{tip});
    EXPECT_EQ(tip->getPosition(), Vec2(640, 360));
    // Read before any frame has run, so these are the starting values: the tip begins enlarged and
    // faint, then shrinks to 1.0 and turns solid.
    EXPECT_FLOAT_EQ(tip->getScale(), 1.2f);
    EXPECT_EQ(tip->getOpacity(), 80);
    EXPECT_TRUE(static_cast<Sprite*>(tip)->isFrameDisplayed(
        SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_gonggong_fuchuangdiban.png")));
    ASSERT_EQ(tip->getChildren().size(), 1u);
    Node* picture = tip->getChildren()[0];
    EXPECT_EQ(picture->getPosition(), Vec2(tip->getContentSize().width / 2, tip->getContentSize().height / 2));

    harness().stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(tip->getScale(), 1.0f);
    EXPECT_EQ(tip->getOpacity(), 255);
    EXPECT_EQ(tip->getPosition(), Vec2(640, 360));  // holding
    harness().stepSeconds(0.5f);
    EXPECT_GT(tip->getPositionY(), 360);  // rising
    EXPECT_LT(tip->getOpacity(), 255);
    harness().stepSeconds(0.2f);
    // At 0.9 s in all the tip has left the scene and may be freed, so only the list is checked and
    // the pointer is not used again.
    EXPECT_TRUE(tips().empty());

    // Style 1 takes the second plate.
    Node* second = data->showUITips("ui_gonggong_fuchuang_tianjiashibai.png", 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(static_cast<Sprite*>(second)->isFrameDisplayed(
        SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_gonggong_fuchuangdiban-2.png")));
}

TEST_F(TipPopupFlow, TipKindsAndTheirLives) {
    // Kinds 0 and 3 need a picture name, while kinds 2 and -1 are refused even with a valid one.
    // Each refusal returns null and must leave nothing on the scene.
    EXPECT_EQ(data->showUITips("", 0, 0), nullptr);
    EXPECT_EQ(data->showUITips("ui_gonggong_zuanshi.png", 2, 0), nullptr);
    EXPECT_EQ(data->showUITips("ui_gonggong_zuanshi.png", -1, 0), nullptr);
    EXPECT_EQ(data->showUITips("", 3, 0), nullptr);
    EXPECT_TRUE(tips().empty());

    // A text tip, even an empty one, rises 60 on the second plate; a bare picture lives twice as long.
    Node* text = data->showUITips(data->getLanguageText("friend_exist"), 1, 0);
    Node* empty = data->showUITips("", 1, 0);
    Node* bare = data->showUITips("ui_gonggong_zuanshi.png", 3, 0);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(tips().size(), 3u);  // they overlap, none waits
    auto* label = dynamic_cast<Label*>(text->getChildren().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), data->getLanguageText("friend_exist"));
    EXPECT_EQ(label->getSystemFontName(), "DroidSansFallback");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 32);
    EXPECT_EQ(label->getColor(), Color3B(250, 247, 191));
    EXPECT_TRUE(bare->getChildren().empty());

    // The steps add up: at 0.75 s the text tips are rising within their 60 pixels, at 0.9 s they
    // are gone, and the bare picture stays until some time between 1.3 and 1.7 s.
    harness().stepSeconds(0.75f);
    EXPECT_EQ(tips().size(), 3u);
    EXPECT_GT(text->getPositionY(), 360);
    EXPECT_LE(text->getPositionY(), 420);
    EXPECT_EQ(bare->getPosition(), Vec2(640, 360));
    harness().stepSeconds(0.15f);
    EXPECT_EQ(tips(), std::vector<Node*>{bare});
    harness().stepSeconds(0.4f);
    EXPECT_EQ(bare->getPosition(), Vec2(640, 360));  // still holding at 1.3 s
    EXPECT_EQ(bare->getParent(), m_scene);
    harness().stepSeconds(0.4f);
    EXPECT_TRUE(tips().empty());
}

TEST_F(TipPopupFlow, AMissingPictureOrSceneShowsNoFaultyTip) {
    Node* plateOnly = data->showUITips("no_such_frame.png", 0, 0);
    ASSERT_NE(plateOnly, nullptr);  // the plate still confirms the action
    // A bare picture has no plate to fall back on, so a missing frame leaves nothing to show.
    EXPECT_EQ(data->showUITips("no_such_frame.png", 3, 0), nullptr);
    harness().stepSeconds(1.0f);
    EXPECT_TRUE(tips().empty());

    // Without a current scene there is nothing to attach to, and both the tip and the box must
    // answer with null.
    SceneManager::getInstance()->m_curScene = nullptr;
    EXPECT_EQ(data->showUITips("ui_gonggong_zuanshi.png", 3, 0), nullptr);
    EXPECT_EQ(data->showPayResultDlg(true), nullptr);
}

TEST_F(TipPopupFlow, TheDiamondBoxShowsThePriceAndPaysThroughItsOkButton) {
    struct Case {
        int price;
        float scale;
    };
    // The two prices sit on either side of the change in scale: 99 is drawn at 2.4 and 100, one
    // digit longer, at 2.2.
    for (const Case& c : std::vector<Case>{{99, 2.4f}, {100, 2.2f}}) {
        SCOPED_TRACE(c.price);
        RefPtr<Buyer> buyer(Buyer::make());
        // The RefPtr holds its own reference, so the one from make is given up here and the buyer
        // is freed at the end of each pass.
        buyer->release();
        // The empty key selects the default question, which is compared with the erciqueren text
        // below.
        CommonDialog* box = data->showPaySecondCon(c.price, &Buyer::onOk, buyer.get(), "");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(onScene(box));
        EXPECT_EQ(box->m_box->getContentSize(), Size(670, 330));
        ASSERT_NE(box->m_contentLabel, nullptr);
        EXPECT_EQ(box->m_contentLabel->getString(), data->getLanguageText("erciqueren"));
        // Asked for at (360, 80), the question would lie under the buttons: it goes just above them.
        EXPECT_EQ(box->m_contentLabel->getPositionX(), 360);
        expectWordsInside(box);
        EXPECT_EQ(box->m_contentLabel->getColor(), Color3B(92, 70, 10));

        // The picture is tagged with the price itself, so the lookup also shows that the box was
        // built for this amount.
        Node* diamond = box->getPngContentByTag(c.price);
        ASSERT_NE(diamond, nullptr);
        EXPECT_EQ(diamond->getPosition(), Vec2(370, 190));
        EXPECT_FLOAT_EQ(diamond->getScale(), 0.4f);
        ASSERT_EQ(diamond->getChildren().size(), 1u);
        auto* price = dynamic_cast<Label*>(diamond->getChildren()[0]);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getString(), "x" + std::to_string(c.price));
        EXPECT_FLOAT_EQ(price->getScale(), c.scale);
        EXPECT_EQ(price->getPosition(), Vec2(50, 40));
        EXPECT_EQ(price->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(buttons(box).size(), 2u);

        settle();
        // The box has two buttons and the cross is in the top half, so the bottom one is OK.
        tapButton(buttonAt(box, false));
        EXPECT_EQ(buyer->ok, 1);
        // Closing takes some frames; after a second the box must be off the scene.
        harness().stepSeconds(1.0f);
        EXPECT_FALSE(onScene(box));
    }
    // Opened directly, not through the dialog manager: no opening sound.
    EXPECT_EQ(effectsPlayed("sound/50.ogg"), 0);
}

TEST_F(TipPopupFlow, AKeyNamesTheBoxText) {
    // No button is tapped in this test, so an empty callback is enough.
    CommonDialog* box = data->showPaySecondCon(30, EventData::CallBack(), "erciqueren3");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_contentLabel->getString(), data->getLanguageText("erciqueren3"));
    CommonDialog* text = data->showPaySecondConTxt(10, EventData::CallBack(), "isRestart");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_contentLabel->getString(), data->getLanguageText("isRestart"));
    expectWordsInside(text);  // asked for at (460, 80): under the buttons and past the right edge
    EXPECT_EQ(text->getPngContentByTag(10), nullptr);  // the price is not shown
}

TEST_F(TipPopupFlow, TheCloseCrossClosesEveryBoxAndOnlyTheTextBoxCallsBack) {
    RefPtr<Buyer> buyer(Buyer::make());
    buyer->release();

    // The text key is left out here, which leaves it to the default argument.
    CommonDialog* diamond = data->showPaySecondCon(20, &Buyer::onOk, buyer.get());
    settle();
    tapButton(buttonAt(diamond, true));
    harness().stepSeconds(1.0f);
    EXPECT_FALSE(onScene(diamond));

    CommonDialog* plain = data->showPaySecondConTxt(10, &Buyer::onOk, buyer.get(), "isgoMain");
    settle();
    tapButton(buttonAt(plain, true));
    harness().stepSeconds(1.0f);
    EXPECT_FALSE(onScene(plain));

    CommonDialog* withClose = data->showPaySecondConTxt(10, &Buyer::onOk, buyer.get(), "isgoMain", &Buyer::onClose);
    settle();
    tapButton(buttonAt(withClose, true));
    harness().stepSeconds(1.0f);
    EXPECT_FALSE(onScene(withClose));

    // One buyer serves all three boxes, so the totals cover the whole sequence: no cross ran the
    // OK callback, and the single close came from the box that was given onClose.
    EXPECT_EQ(buyer->ok, 0);
    EXPECT_EQ(buyer->close, 1);
}

TEST_F(TipPopupFlow, AFreedBuyerIsNotCalled) {
    Buyer* buyer = Buyer::make();
    // The buyer is passed as a raw pointer with no RefPtr around it, so the test's only reference
    // is the one from make.
    CommonDialog* box = data->showPaySecondCon(20, &Buyer::onOk, buyer);
    settle();
    // Gives up that reference while the box is still open. The tap must then skip the callback,
    // and the box must close all the same.
    buyer->release();
    tapButton(buttonAt(box, false));
    harness().stepSeconds(1.0f);
    EXPECT_FALSE(onScene(box));
}

TEST_F(TipPopupFlow, ThePaymentResultOffersARechargeOnlyOnFailure) {
    RefPtr<Buyer> buyer(Buyer::make());
    buyer->release();

    CommonDialog* ok = data->showPayResultDlg(true, &Buyer::onOk, buyer.get());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->m_contentLabel->getString(), data->getLanguageText("payok"));
    EXPECT_EQ(ok->m_contentLabel->getPosition(), Vec2(510, 83));  // fits where it was asked for
    expectWordsInside(ok);
    EXPECT_EQ(ok->m_contentLabel->getColor(), Color3B(124, 88, 12));
    // With no bottom button, the word check above has only tested the edges of the box.
    EXPECT_EQ(buttons(ok).size(), 1u);  // the close cross only

    // The success box is still open underneath, which is why the helpers take the box to look in
    // and don't search the whole scene.
    CommonDialog* failed = data->showPayResultDlg(false, &Buyer::onOk, buyer.get());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->m_contentLabel->getString(), data->getLanguageText("nodiamod"));
    expectWordsInside(failed);  // asked for at (470, 93)
    ASSERT_EQ(buttons(failed).size(), 2u);
    Button* recharge = buttonAt(failed, false);
    ASSERT_NE(recharge, nullptr);
    settle();
    tapButton(recharge);
    // The success box was never tapped, so this one call comes from the recharge button.
    EXPECT_EQ(buyer->ok, 1);
    harness().stepSeconds(1.0f);
    EXPECT_FALSE(onScene(failed));
}
