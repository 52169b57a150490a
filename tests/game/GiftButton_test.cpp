#include "Base/GiftButton.h"

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "engine/widgets/Menu.h"

using controls_test::Stage;
using engine::Vec2;

namespace {

TEST(GiftButtonTest, HalosTurnAtTheirOwnSpeedsAndTheItemCallsBackWithItsTag) {
    Stage stage;
    GiftButton* gift = GiftButton::create();
    ASSERT_NE(gift, nullptr);
    gift->setPosition(400, 300);
    stage.scene->addChild(gift);
    ASSERT_EQ(gift->getChildrenCount(), 2u);
    engine::Node* first = gift->getChildren()[0];
    engine::Node* second = gift->getChildren()[1];
    EXPECT_FLOAT_EQ(first->getRotation(), 45);
    EXPECT_FLOAT_EQ(second->getRotation(), 0);

    stage.harness.step(61);  // one second of turning (the first frame starts the actions)
    EXPECT_NEAR(first->getRotation(), 45 + 360.0f / 8, 0.01f);
    EXPECT_NEAR(second->getRotation(), 360.0f / 10, 0.01f);

    int tagSeen = -1;
    gift->setImgAndCallback("ui/main_new/gift_btn_bg.png",
                            [&](engine::Ref* sender) { tagSeen = static_cast<engine::Node*>(sender)->getTag(); }, 77);
    ASSERT_NE(gift->getItem(), nullptr);
    EXPECT_EQ(gift->getItem()->getTag(), 77);
    // The item sits on the button's own position.
    stage.harness.tap(Vec2(400, 300));
    EXPECT_EQ(tagSeen, 77);
    EXPECT_EQ(stage.catcher->began, 0);

    // Setting it again replaces the menu rather than stacking a second one.
    gift->setImgAndCallback("no/such/picture.png", nullptr, 1);
    EXPECT_EQ(gift->getChildrenCount(), 3u);
}

}  // namespace
