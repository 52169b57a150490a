// The pet skill in a whole default-stage run, started by a tap on the HUD's pet-skill button: the
// hero rides a land pet (the yak) or a flying pet (the dragon) unhurt, knocks over what he meets
// (the yak the villagers too),
// gets off once the pet's reach is run and the pet races away; the companion keeps the pet's pace;
// the speed lines show only while he rides.
#include <gtest/gtest.h>

#include <string>

#include "../game/RunModeTestSupport.h"
#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "actors/Barrier.h"
#include "actors/FollowPet.h"
#include "actors/Pet.h"
#include "actors/Player.h"
#include "actors/Prop.h"
#include "actors/Villager.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Scene.h"
#include "run/BarrierInfo.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"
#include "run/VillagerInfo.h"

using namespace engine;

namespace {

struct SkillCase {
    const char* name;
    int pet;       // the player's current pet
    int kind;      // its runway kind
    float reach;   // metres
    bool low;      // carries the hero low enough to knock over a villager
    const char* word;  // of its movement names ("rid_maoniu", "rid_maoniu_run")
};

class PetSkillRun : public shellflow::ShellFlow, public ::testing::WithParamInterface<SkillCase> {
protected:
    void SetUp() override {
        shellflow::ShellFlow::SetUp();
        if (HasFatalFailure()) return;
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(GetParam().pet);
        data->setLandPetNo(GetParam().pet);
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        data->setPlayerdoPetSkillNum(0);
        ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "role/man/player_1/man.png", "role/man/player_1/man.plist", "role/man/player_1/man.xml");
        // The pet, its effect and the hero riding it, as the run loading gives them.
        PetModel model(GetParam().pet);
        for (const std::string& stem : {model.getAnimationPath(GetParam().pet, false), model.getAnimationPath(GetParam().pet, true),
                                        model.getRideAnimationRes(GetParam().pet, 0)}) {
            const auto files = ArmatureDataManager::packageFiles(stem);
            ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton)) << stem;
        }
        RoomUiLayer::loadResource();
        m_run = runmode::enterRunScene(harness(), &m_scene);
        ASSERT_NE(m_run, nullptr);
        m_mode = m_run->rushRun();
        ASSERT_NE(m_mode, nullptr);
        m_hero = m_mode->m_player;
        ASSERT_NE(m_hero, nullptr);
        m_hud = m_run->m_roomUiLayer;
        ASSERT_NE(m_hud, nullptr);
        // The stage's own barriers must not end the run before the skill starts.
        m_hero->m_isInvincible = true;
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; })) << "the countdown never ended";
        Button* button = m_hud->getPetSkillsBtn();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(until([button] { return button->isCDReady(); }, 240)) << "the button's first cool-down";
    }

    void tapPetButton() {
        Button* button = m_hud->getPetSkillsBtn();
        const Size size = button->getContentSize();
        harness().tap(button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }

    Scene* m_scene = nullptr;
    RushRunScene* m_run = nullptr;
    RushRun* m_mode = nullptr;
    Player* m_hero = nullptr;
    RoomUiLayer* m_hud = nullptr;
};

TEST_P(PetSkillRun, RidesUnhurtKnocksOverWhatItMeetsAndGetsOffAtThePetsReach) {
    ZelqData* data = ZelqData::getInstance();
    Node* lines = m_run->getChildByName(Player::SPEED_LINES);
    ASSERT_NE(lines, nullptr);
    EXPECT_FALSE(lines->isVisible()) << "no speed lines before the skill";
    tapPetButton();
    ASSERT_EQ(m_hero->getState(), Player::PetSkill);
    Pet* pet = m_hero->getSkillPet();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->getPetKindId(), GetParam().kind);
    EXPECT_EQ(pet->getState(), Pet::Ridden);
    EXPECT_EQ(data->getPlayerdoPetSkillNum(), 1);
    PetModel model(GetParam().pet);
    EXPECT_FLOAT_EQ(m_hud->getPetSkillsBtn()->getCDTime(),
                    model.getCdTime(GetParam().pet, model.getCurrentLevel(GetParam().pet)));
    EXPECT_FALSE(m_hud->getJumpBtn()->isEnabled()) << "no jumping on land during the skill";

    // He disappears into the picture of him riding the pet, which mounts, then rides on with the
    // pet's effect round it.
    const std::string word = GetParam().word;
    ArmaturePlayer* ride = pet->getRideArmature();
    ArmaturePlayer* effect = pet->getEffectArmature();
    ASSERT_NE(ride, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(m_hero->getArmature()->isVisible());
    EXPECT_TRUE(ride->isVisible());
    EXPECT_TRUE(effect->isVisible());
    // The sixty speed lines show with their holder on the run scene.
    EXPECT_TRUE(lines->isVisible());
    ASSERT_EQ(lines->getChildrenCount(), 60u);
    for (Node* line : lines->getChildren()) EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(ride->getAnimation()->getCurrentMovementID(), "child_rid_" + word);
    EXPECT_TRUE(until([ride, &word] { return ride->getAnimation()->getCurrentMovementID() == "child_rid_" + word + "_run"; }, 90))
        << "the mount ends and the ride goes on";
    EXPECT_EQ(effect->getAnimation()->getCurrentMovementID(), "rid_" + word + "_run");

    harness().step(2);
    EXPECT_TRUE(pet->isBodyTaken()) << "the pet rides on the hero's body";
    EXPECT_EQ(pet->getBody(), m_hero->getBody());
    EXPECT_FLOAT_EQ(m_hero->getContactSize().width, 1.0f) << "the pet's fixture carries the hero";

    // A second tap while riding starts nothing and counts nothing.
    tapPetButton();
    EXPECT_EQ(data->getPlayerdoPetSkillNum(), 1);

    // Nothing can hurt him now; what he meets falls.
    m_hero->m_isInvincible = false;
    const int lives = m_hero->getBlood();
    const float x = m_hero->position().x;
    BarrierInfo fence;
    fence.m_name = "tall";
    fence.m_position = Vec2(x + 700.0f, 0.0f);
    m_mode->onGenerateBarrier(fence);
    VillagerInfo villager;
    villager.m_name = "man";
    villager.m_position = Vec2(x + 2000.0f, 0.0f);
    villager.m_speed = 0.0f;
    m_mode->onGenerateVillager(villager);
    Barrier* barrier = nullptr;
    for (auto* e : m_mode->getElementsLayer()->elements("Barrier"))
        if (std::abs(e->position().x - (x + 700.0f)) < 1.0f) barrier = dynamic_cast<Barrier*>(e);
    ASSERT_NE(barrier, nullptr);
    ASSERT_TRUE(until([barrier] { return barrier->hasFallen(); }, 120)) << "the fence is knocked over";
    auto villagerKnocked = [this] {
        for (auto* e : m_mode->getElementsLayer()->elements("Villager"))
            if (auto* v = dynamic_cast<Villager*>(e); v && v->isKnockedOrDead()) return true;
        return false;
    };
    // A flying pet carries him over the villagers' heads; a land pet knocks them down.
    if (GetParam().low) {
        EXPECT_TRUE(until(villagerKnocked, 120)) << "the villager is knocked down";
    }
    EXPECT_EQ(m_hero->getBlood(), lives);

    // The companion keeps the pet's pace.
    ASSERT_NE(m_mode->m_followPet, nullptr);
    EXPECT_FLOAT_EQ(m_mode->m_followPet->getWantVelocity(), pet->getCurrentVel());

    // The skill ends by distance only; he gets off (the pet's loss movement), then the pet leaves
    // and the hero runs again.
    const float start = m_hero->getSkillStartDistance();
    ASSERT_TRUE(until([this] { return m_hero->getSkillStartDistance() == 0.0f; }, 3000)) << "the skill never ended";
    EXPECT_FALSE(lines->isVisible()) << "the speed lines go with the skill";
    EXPECT_GE(data->getPlayerDistance() - start, GetParam().reach);
    EXPECT_LT(data->getPlayerDistance() - start, GetParam().reach + 60.0f);
    EXPECT_EQ(ride->getAnimation()->getCurrentMovementID(), "child_rid_" + word + "_loss");
    ASSERT_TRUE(until([this] { return m_hero->getState() != Player::PetSkill; }, 120)) << "he never gets off";
    EXPECT_EQ(m_hero->getState(), Player::Run);
    EXPECT_TRUE(m_hero->getArmature()->isVisible()) << "he is himself again";
    EXPECT_FALSE(ride->isVisible());
    EXPECT_EQ(m_hero->getBlood(), lives);
    EXPECT_EQ(pet->getState(), Pet::Released);
    harness().step();
    EXPECT_FALSE(pet->isBodyTaken());
    ASSERT_NE(pet->getBody(), nullptr);
    EXPECT_NE(pet->getBody(), m_hero->getBody()) << "the released pet has a body of its own";
    EXPECT_FLOAT_EQ(pet->getWantVelocity(), Pet::RELEASE_SPEED);
    EXPECT_TRUE(m_hero->isInvincible()) << "getting off grants a short invincibility";
    EXPECT_GT(m_hero->getContactSize().width, 1.0f) << "his own box again";
    // The host drops it once it is far ahead: look while it is still listed.
    const float gap = pet->position().x - m_hero->position().x;
    harness().step(10);
    ASSERT_EQ(m_hero->getSkillPet(), pet);
    EXPECT_GT(pet->position().x - m_hero->position().x - gap, 300.0f) << "the pet races away";
    ASSERT_TRUE(until([this] { return m_hud->getJumpBtn()->isEnabled(); }, 180)) << "the jump comes back";
}

TEST_P(PetSkillRun, ADragonLeavesAShieldPropAtTheEnd) {
    tapPetButton();
    ASSERT_EQ(m_hero->getState(), Player::PetSkill);
    ASSERT_TRUE(until([this] { return m_hero->getSkillStartDistance() == 0.0f; }, 3000));
    bool shield = false;
    for (auto* e : m_mode->getElementsLayer()->elements("Prop")) {
        auto* prop = dynamic_cast<Prop*>(e);
        if (prop && prop->getPropType() == 3 && std::abs(e->position().x - m_hero->position().x) < 80.0f)
            shield = true;
    }
    EXPECT_EQ(shield, GetParam().kind == Pet::LONG);
}

INSTANTIATE_TEST_SUITE_P(Pets, PetSkillRun,
                         ::testing::Values(SkillCase{"Yak", 5, Pet::MAONIU, 500.0f, true, "maoniu"},
                                           SkillCase{"Dragon", 2, Pet::LONG, 600.0f, false, "long"}),
                         [](const ::testing::TestParamInfo<SkillCase>& info) { return info.param.name; });

}  // namespace
