// Role 1 throws an arrow on the second jump, and in a whole default-stage run with the real
// contact listener it breaks the tall fence ahead.
#include <gtest/gtest.h>

#include "../game/RunModeTestSupport.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "actors/AttackSkill.h"
#include "actors/Barrier.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Scene.h"
#include "run/BarrierInfo.h"
#include "run/RoomUiLayer.h"
#include "run/RunwayElementsLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

// Plays a run on a runway cleared of everything but one fence, so whatever breaks the fence can be
// told apart. The blackboard settings come before the scene is entered, because they select the
// run. After that the test acts through taps and reads the results from the elements layer, which
// lists fences and arrows by type name.
class ThrownArrowRun : public shellflow::ShellFlow {};

TEST_F(ThrownArrowRun, TheSecondJumpOfRoleOneThrowsAnArrowThatBreaksATallFence) {
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentRole(1);
    data->setCurrentPet(2);
    data->setCurrentStage(0);
    data->setRunType(0);
    data->setIsTaskMode(false);
    ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "role/man/player_2/man.png", "role/man/player_2/man.plist", "role/man/player_2/man.xml");
    RoomUiLayer::loadResource();
    Scene* scene = nullptr;
    RushRunScene* run = runmode::enterRunScene(harness(), &scene);
    ASSERT_NE(run, nullptr);
    RushRun* mode = run->rushRun();
    Player* hero = mode->m_player;
    ASSERT_NE(hero, nullptr);
    hero->m_isInvincible = true;
    // Taps are held back until the hero is running, so that the first one counts as a jump.
    ASSERT_TRUE(until([hero] { return hero->getState() == Player::Run; })) << "the countdown never ended";

    // Nothing else on the way: the fence stands 500 px ahead.
    mode->getElementsLayer()->deleteAllElements(false);
    harness().step();
    BarrierInfo fence;
    fence.m_name = "tall";
    // Placed relative to the hero, who has already moved during the countdown: from x 200 the
    // fence would stand at 700.
    fence.m_position = Vec2(hero->position().x + 500.0f, 0.0f);
    mode->onGenerateBarrier(fence);
    // The layer was emptied and this fence was added last, so it is the back element; the cast
    // gives null if it is some other type.
    Barrier* barrier = dynamic_cast<Barrier*>(mode->getElementsLayer()->elements("Barrier").back());
    ASSERT_NE(barrier, nullptr);

    harness().tap(Vec2(640, 300));  // jump
    // Five frames leave the hero still in the air, so the next tap is a second jump and not a new
    // first one.
    harness().step(5);
    EXPECT_TRUE(mode->getElementsLayer()->elements("AttackSkill").empty()) << "the first jump throws nothing";
    harness().tap(Vec2(640, 300));  // second jump: the arrow, 0.35 s later
    ASSERT_TRUE(until([mode] { return !mode->getElementsLayer()->elements("AttackSkill").empty(); }, 40));
    auto* arrow = dynamic_cast<AttackSkill*>(mode->getElementsLayer()->elements("AttackSkill").front());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getName(), "SKILL_ARROW");
    ASSERT_TRUE(until([barrier] { return barrier->hasFallen(); }, 60)) << "the arrow never broke the fence";
    // The hero must still be short of the fence, which rules out that running into it made it
    // fall.
    EXPECT_LT(hero->position().x, barrier->position().x) << "broken before the hero got there";
}

}  // namespace
