// The village chief and the sky phase in a whole default-stage run, with the real contact
// listener: the hero grabs the chief, is carried up into the sky, the boss fight's opening runs,
// each thunder tap on a monster kills it, and ten kills win the fight: the reward dialog with the
// prop and the gold, then the drop back onto the runway. A fight lost to the arrows drops him back
// too.
#include <gtest/gtest.h>

#include <string>

#include "../game/RunModeTestSupport.h"
#include "Base/DialogManager.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "actors/Monster.h"
#include "actors/Player.h"
#include "actors/VillagerHead.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "home/PropShowDlg.h"
#include "run/BossBarUI.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"
#include "run/TavikTestDialog.h"

using namespace engine;

namespace {

class SkyFightRun : public shellflow::ShellFlow {
protected:
    void start(int lives) {
        PropShowDlg::registerFactory();
        TavikTestDialog::registerFactory();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(2);
        data->setLandPetNo(2);
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        data->setPlayerHp(lives);
        data->setWinBossTimes(0);
        data->setPlayerStarNum(0);
        data->m_testMode = true;
        // The sky guide prompt (which holds the run until it is tapped away) was seen before.
        if (GameUserData* profile = data->m_userData)
            for (int i = 0; i < 2; ++i) profile->saveGuide("sky");
        ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "role/man/player_1/man.png", "role/man/player_1/man.plist", "role/man/player_1/man.xml");
        RoomUiLayer::loadResource();
        m_run = runmode::enterRunScene(harness(), &m_scene);
        ASSERT_NE(m_run, nullptr);
        m_mode = m_run->rushRun();
        ASSERT_NE(m_mode, nullptr);
        m_hero = m_mode->m_player;
        ASSERT_NE(m_hero, nullptr);
        m_hud = m_run->m_roomUiLayer;
        m_hero->m_isInvincible = true;  // the stage's barriers must not end the run first
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; })) << "the countdown never ended";
    }
    void TearDown() override {
        ZelqData::getInstance()->m_testMode = false;
        DialogManager::registerDialog(PropShowDlg::DIALOG_ID, nullptr);
        DialogManager::registerDialog(TavikTestDialog::DIALOG_ID, nullptr);
        shellflow::ShellFlow::TearDown();
    }

    // The chief from the developer panel: the HUD's test button, then the panel's first button
    // (the sky variant, 300 px ahead).
    void sendChief() {
        Node* test = m_hud->getChildByTag(RoomUiLayer::TEST_BTN_TAG);
        ASSERT_NE(test, nullptr) << "the developer switch shows the HUD's test button";
        const Size size = test->getContentSize();
        harness().tap(test->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
        TavikTestDialog* panel = nullptr;
        for (Node* child : m_scene->getChildren())
            if (auto* dialog = dynamic_cast<TavikTestDialog*>(child)) panel = dialog;
        ASSERT_NE(panel, nullptr);
        const Size p = panel->getPanel()->getContentSize();
        harness().tap(panel->getPanel()->convertToWorldSpace(Vec2(p.width / 2 - 200, p.height - 100)));
        ASSERT_NE(m_mode->m_villageHead, nullptr);
        EXPECT_EQ(m_mode->m_villageHead->getVariant(), 0);
        EXPECT_NEAR(m_mode->m_villageHead->position().x, m_hero->position().x + 300.0f, 20.0f);
    }
    void flyUp() {
        sendChief();
        if (HasFatalFailure()) return;
        // He flies high: the hero reaches him with a double jump once he is close.
        for (int tries = 0; tries < 6 && !m_hero->m_isHoldVHead; ++tries) {
            ASSERT_TRUE(until([this] {
                VillagerHead* chief = m_mode->m_villageHead;
                return !chief || chief->position().x - m_hero->position().x < 120.0f;
            }, 900));
            until([this] { return m_hero->getState() == Player::Run; }, 120);
            harness().tap(Vec2(640, 300));
            until([this] { return m_hero->getBody()->GetLinearVelocity().y < 2.0f; }, 60);
            harness().tap(Vec2(640, 300));
            until([this] { return m_hero->m_isHoldVHead || m_hero->getState() == Player::Run; }, 120);
        }
        ASSERT_TRUE(m_hero->m_isHoldVHead) << "the chief is never grabbed";
        EXPECT_TRUE(ZelqData::getInstance()->getIsVHeadAppear() == false || m_mode->m_villageHead == nullptr);
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::FlyToSky; }, 600)) << "never carried up";
        EXPECT_EQ(ZelqData::getInstance()->getCurrentSceneName(), "sky");
        EXPECT_EQ(m_hero->getSkyHp(), 5);
        EXPECT_FALSE(m_hud->m_scorePanel->isVisible()) << "no distance is shown in the sky";
        EXPECT_FALSE(m_hud->m_scoreLabel->isVisible());
        ASSERT_TRUE(until([this] { return m_mode->m_waveCount == 0; }, 300)) << "the fight never opened";
        EXPECT_NE(m_hud->m_bossBar, nullptr);
    }
    PropShowDlg* rewardDialog() const {
        for (Node* child : m_scene->getChildren())
            if (auto* dialog = dynamic_cast<PropShowDlg*>(child)) return dialog;
        return nullptr;
    }

    Scene* m_scene = nullptr;
    RushRunScene* m_run = nullptr;
    RushRun* m_mode = nullptr;
    Player* m_hero = nullptr;
    RoomUiLayer* m_hud = nullptr;
};

TEST_F(SkyFightRun, TheChiefCarriesTheHeroUpAndTenThunderKillsWinTheFight) {
    start(2);
    if (HasFatalFailure()) return;
    flyUp();
    if (HasFatalFailure()) return;
    ZelqData* data = ZelqData::getInstance();
    for (int kill = 0; kill < 10; ++kill) {
        ASSERT_TRUE(until([this] { return !m_mode->m_monsters.empty(); }, 400)) << "no monster for kill " << kill;
        Monster* monster = m_mode->m_monsters.front();
        // One from behind comes into sight when it has flown up to the hero.
        ASSERT_TRUE(until([monster] { return monster->isArrived(); }, 60));
        const Vec2 at = monster->getArmature()->convertToWorldSpace(Vec2());
        // The lower left of the hit box: the pause button sits at the top right of the screen.
        const Vec2 tap(at.x - monster->getContactSize().width / 2.0f + 10.0f,
                       at.y + 0.3f * monster->getContactSize().height + 10.0f);
        const Vec2 miss(tap.x - 400.0f, tap.y);
        harness().tap(miss);
        EXPECT_EQ(m_mode->m_killCount, kill) << "a tap beside it hits nothing";
        harness().tap(tap);
        EXPECT_EQ(m_mode->m_killCount, kill + 1);
        EXPECT_EQ(monster->getState(), Monster::DEAD);
    }
    ASSERT_TRUE(until([this] { return rewardDialog() != nullptr; }, 400)) << "no reward dialog";
    const float distance = data->getPlayerDistance();  // the dialog holds the run
    EXPECT_EQ(data->getWinBossTimes(), 1);
    const int prop = data->getBossPropId();
    EXPECT_TRUE(prop == 5002 || prop == 5004 || prop == 5005) << prop;
    EXPECT_EQ(data->getBossGold(), std::min(1000, static_cast<int>(distance / 10.0f)));
    const int lives = m_hero->getBlood();
    const int coins = data->getPlayerStarNum();
    rewardDialog()->onClose();
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::DropFromSky; }, 60));
    EXPECT_EQ(data->getCurrentSceneName(), "default");
    EXPECT_TRUE(m_hud->m_scorePanel->isVisible()) << "the distance is back";
    EXPECT_TRUE(m_hud->m_scoreLabel->isVisible());
    EXPECT_EQ(data->getPlayerStarNum(), coins + data->getBossGold());
    if (prop == 5004) {
        EXPECT_EQ(m_hero->getBlood(), std::min(lives + 1, m_hero->getMaxBlood()));
    }
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; }, 900)) << "never back on the runway";
    EXPECT_NE(m_mode->m_followPet, nullptr) << "the companion is rebuilt after the runway is cleared";
    EXPECT_EQ(m_hud->m_bossBar, nullptr);
}

TEST_F(SkyFightRun, ALostFightDropsTheHeroBack) {
    start(1);
    if (HasFatalFailure()) return;
    flyUp();
    if (HasFatalFailure()) return;
    m_hero->m_isInvincible = false;
    // Five arrows take the sky health, the sixth the last life: the fight is lost.
    ASSERT_TRUE(until([this] { return !m_hero->m_isHoldVHead; }, 4000)) << "the arrows never ended the fight";
    EXPECT_EQ(m_hero->getSkyHp(), 0);
    EXPECT_EQ(m_hero->getBlood(), 0);
    EXPECT_NE(m_hero->getState(), Player::Dead) << "losing in the sky is not death";
    EXPECT_TRUE(m_mode->m_monsters.empty());
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::DropFromSky; }, 300));
    EXPECT_EQ(rewardDialog(), nullptr);
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Dead; }, 900)) << "a hero with no life dies on landing";
}

}  // namespace
