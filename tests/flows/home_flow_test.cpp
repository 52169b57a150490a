// Spending what a run earned, against a real korvel-server process: the gold of a finished run
// buys a life level on the home screen and the next run's hero has the extra life; diamonds buy a
// pet that, carried, is the next run's companion. After a restart of the game and the server the
// levels are in the store and the balances and the pet come back with the login.
#include <gtest/gtest.h>

#include "Base/ControlButton.h"
#include "Base/ZelqTab.h"
#include "HomeFlowFixture.h"
#include "actors/FollowPet.h"
#include "actors/Player.h"
#include "run/RushRun.h"

using namespace home_test;

namespace {

TEST_F(HomeFlow, GoldFromARunBuysALifeLevelThatTheNextRunHas) {
    ASSERT_TRUE(login(2));
    const int goldAtStart = user()->m_gold;
    // A finished run pays its gold as the hero's end of run does.
    user()->syncRunResult(500, 10, 1500, 0, 0);
    user()->syncResult(0, 10, 1500, 0, 0);
    const int earned = user()->m_gold;
    ASSERT_EQ(earned, goldAtStart + 1500);
    RushRunScene* before = startRun();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->rushRun()->m_player->getMaxBlood(), 3);
    backToHub();

    auto* home = dynamic_cast<HomeDlg*>(open(HomeDlg::DIALOG_ID));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->m_lifeButton->isEnabled());
    tapNode(home->m_lifeButton);
    EXPECT_EQ(RoleModel(1).getLifeLvl(), 1);
    EXPECT_EQ(user()->m_gold, earned - 1200);
    home->close();
    harness().stepSeconds(0.5f);

    RushRunScene* run = startRun();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->rushRun()->m_player->getMaxBlood(), 4) << "one more life";
    EXPECT_EQ(ZelqData::getInstance()->getPlayerHp(), 4);
    backToHub();

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(RoleModel(1).getLifeLvl(), 1) << "the level is in the store";
    ASSERT_TRUE(login(1));
    EXPECT_EQ(user()->m_gold, earned - 1200) << "the server kept the charge";
}

TEST_F(HomeFlow, APetBoughtWithDiamondsAndCarriedIsTheNextCompanion) {
    ASSERT_TRUE(login(2));
    user()->addDiamond(400, "test", "test", 0, 0);
    settle();
    auto* home = dynamic_cast<HomeDlg*>(open(HomeDlg::DIALOG_ID));
    ASSERT_NE(home, nullptr);
    tapNode(home->m_tabs->getButton(1));
    harness().stepSeconds(0.3f);
    // Pets in order 1, 4, 5, 2: three steps right to the dragon.
    ControlButton* right = home->m_rightArea;
    for (int i = 0; i < 3; ++i) harness().tap(right->getParent()->convertToWorldSpace(right->getPosition()));
    ASSERT_EQ(home->m_showPetId, 2);
    tapNode(home->m_bottomButton);  // buy
    EXPECT_EQ(user()->m_diamond, 50);
    EXPECT_EQ(user()->m_pets->getLVById(2), 0);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 1) << "bought, not carried";
    harness().stepSeconds(0.3f);
    tapNode(home->m_bottomButton);  // carry
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 2);
    home->close();
    harness().stepSeconds(0.5f);

    const auto files = engine::ArmatureDataManager::packageFiles("role/pet/long/long");
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
    RushRunScene* run = startRun();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->rushRun()->m_followPet, nullptr);
    EXPECT_EQ(run->rushRun()->m_followPet->getPetKindId(), 10087) << "the dragon runs along";
    backToHub();

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(login(1));
    EXPECT_EQ(user()->m_diamond, 50);
    EXPECT_EQ(user()->m_pets->getLVById(2), 0) << "the server kept the pet";
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 2);
}

}  // namespace
