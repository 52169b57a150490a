// The companion pet in a whole default-stage run: the stage loader builds it 150 px behind the
// real hero, it keeps behind him once he runs, and the devil prop sends it ahead.
#include <gtest/gtest.h>

#include <string>

#include "Base/Button.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "actors/FollowPet.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Scene.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

class CompanionPetRun : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        shellflow::ShellFlow::SetUp();
        if (HasFatalFailure()) return;
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(2);  // the dragon: a pet that can be ridden, so its skill button shows
        data->setLandPetNo(2);
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setPlayerReviveCount(0);
        for (const char* stem : {"role/man/player_1/man", "role/pet/long/long"}) {
            const std::string s = stem;
            ArmatureDataManager::getInstance()->addArmatureFileInfo(s + ".png", s + ".plist", s + ".xml");
        }
        RoomUiLayer::loadResource();
        m_scene = RushRunScene::createScene();
        ASSERT_NE(m_scene, nullptr);
        SceneManager::getInstance()->m_curScene = m_scene;
        harness().runScene(m_scene);
        harness().step();
        m_run = dynamic_cast<RushRunScene*>(m_scene->getChildByTag(RushRunScene::SCENE_TAG));
        ASSERT_NE(m_run, nullptr);
        ASSERT_NE(m_run->rushRun(), nullptr);
        m_hero = m_run->rushRun()->m_player;
        ASSERT_NE(m_hero, nullptr);
        m_hero->m_isInvincible = true;  // the stage's barriers must not end the run under test
    }

    FollowPet* pet() const { return m_run->rushRun()->m_followPet; }
    float gap() const { return m_hero->position().x - pet()->position().x; }

    Scene* m_scene = nullptr;
    RushRunScene* m_run = nullptr;
    Player* m_hero = nullptr;
};

TEST_F(CompanionPetRun, BuiltBehindTheHeroFollowsHimAndDashesOnTheDevilProp) {
    ASSERT_NE(pet(), nullptr) << "the stage loader builds the companion";
    EXPECT_EQ(pet()->getPetKindId(), 10087);
    EXPECT_EQ(pet()->getPlayer(), m_hero);
    // Built at the hero's start (x 300) less 150; the hero's body has drifted a frame since.
    EXPECT_NEAR(pet()->position().x, 150.0f, 0.5f);
    EXPECT_NEAR(gap(), 150.0f, 6.0f);
    EXPECT_EQ(pet()->node()->getLocalZOrder(), m_hero->node()->getLocalZOrder() - 2);
    EXPECT_TRUE(m_run->m_roomUiLayer->getPetSkillsBtn()->isVisible());

    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; })) << "the countdown never ended";
    harness().step(180);
    EXPECT_GT(pet()->position().x, 600.0f) << "it runs along";
    EXPECT_GE(gap(), 140.0f);
    EXPECT_LE(gap(), 200.0f);

    m_hero->devilPropHandler(5);
    EXPECT_TRUE(pet()->isDashing());
    EXPECT_FALSE(m_run->rushRun()->m_isDevil);
    ASSERT_TRUE(until([this] { return !pet()->isDashing(); }, 600)) << "the dash turns back";
    EXPECT_LT(gap(), -1100.0f);
    EXPECT_TRUE(pet()->isWaiting());
    ASSERT_TRUE(until([this] { return !pet()->isWaiting(); }, 600)) << "the hero passes it again";
    EXPECT_GE(gap(), 150.0f);
}

}  // namespace
