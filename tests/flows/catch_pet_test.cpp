// The catch-pet event in a whole default-stage run: a catchable pet runs ahead, the hero reaches
// it and rides it, and the HUD's tap mini-game runs its three phases with scripted taps on the
// circles. Every green circle tapped gives the fragment reward; one green circle let expire still
// passes (catch result 1); a red circle tapped fails and the pet runs away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../game/RunModeTestSupport.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "ShellFlowFixture.h"
#include "actors/Pet.h"
#include "actors/Player.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Scene.h"
#include "home/PropShowDlg.h"
#include "run/CatchPetOperate.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

// What the scripted player does: taps every green circle, spares one green in the first phase, or
// taps a red in the second.
enum class Play { TapAll, LetOneExpire, TapRed };

class CatchPetRun : public shellflow::ShellFlow, public ::testing::WithParamInterface<Play> {
protected:
    void SetUp() override {
        shellflow::ShellFlow::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        PropShowDlg::registerFactory();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(2);
        data->setLandPetNo(2);
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        // Both counters start from zero because the test compares them with exact values, 1 after
        // a catch and 0 fragments after a failure.
        data->setPlayerFragmentNum(0);
        data->setPlayerQTENum(0);
        // The catch guide prompt (which holds the run until tapped away) was seen before.
        if (GameUserData* profile = data->m_userData)
            for (int i = 0; i < 2; ++i) profile->saveGuide("qte");
        ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "role/man/player_1/man.png", "role/man/player_1/man.plist", "role/man/player_1/man.xml");
        RoomUiLayer::loadResource();
        m_run = runmode::enterRunScene(harness(), &m_scene);
        ASSERT_NE(m_run, nullptr);
        m_mode = m_run->rushRun();
        m_hero = m_mode->m_player;
        ASSERT_NE(m_hero, nullptr);
        // Keeps a hit on the runway from ending the run while the test waits for the pet.
        m_hero->m_isInvincible = true;
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; })) << "the countdown never ended";
    }
    void TearDown() override {
        // Takes back the factory registered in SetUp, so later tests do not find it.
        DialogManager::registerDialog(PropShowDlg::DIALOG_ID, nullptr);
        shellflow::ShellFlow::TearDown();
    }
    // Null while no overlay is in the scene, which is how the test notices that a phase has yet to
    // start.
    CatchPetOperate* game() const {
        return dynamic_cast<CatchPetOperate*>(m_scene->getChildByTag(RoomUiLayer::CATCH_PET_OVERLAY_TAG));
    }
    PropShowDlg* rewardDialog() const {
        for (Node* child : m_scene->getChildren())
            if (auto* dialog = dynamic_cast<PropShowDlg*>(child)) return dialog;
        return nullptr;
    }
    // Whether circle `index` of the game is red.
    static bool red(CatchPetOperate* g, int index) {
        const std::vector<int>& reds = g->getRedIndexes();
        // The first eight circles carry their own flag in the cells. A later index is red only if
        // there are three reds and it equals the third: with reds 1, 4, 8 circle 8 is red, with
        // reds 1, 4 it is green. The size check also guards reds[2].
        if (index < 8) return g->getCells()[static_cast<size_t>(index)].isRed == 1;
        return reds.size() == 3 && index == reds[2];
    }
    // Plays one phase to its end; `spare` green circles are let expire, `tapRed` taps the first
    // red one. False when the game never ended.
    bool playPhase(int spare, bool tapRed) {
        CatchPetOperate* g = game();
        if (!g) return false;
        // The overlay leaves its parent when the phase ends. This reference keeps it alive so that
        // getParent() can still be asked in the loop condition and at the return.
        RefPtr<CatchPetOperate> keep(g);
        int spared = 0;
        std::vector<int> skipped;
        // At most 3600 frames, a minute at 60 a second, so a game that never ends gives false
        // instead of hanging the test.
        for (int frame = 0; frame < 60 * 60 && g->getParent(); ++frame) {
            // Walks a copy, as a tap may change the overlay's children. The pointers in it are not
            // retained, which is why the loop is left right after a tap.
            for (Node* child : std::vector<Node*>(g->getChildren().begin(), g->getChildren().end())) {
                auto* circle = dynamic_cast<Button*>(child);
                if (!circle) continue;
                const int index = circle->getTag() - CatchPetOperate::CIRCLE_TAG;
                // A spared circle stays on screen for further frames. Remembering its index keeps
                // it from being tapped on the next frame, once the spare count is used up.
                if (std::find(skipped.begin(), skipped.end(), index) != skipped.end()) continue;
                const bool isRed = red(g, index);
                if (isRed && !tapRed) continue;
                // With spare = 1 the first green circle found is noted and left alone; spared is
                // then 1, so every other green one is tapped.
                if (!isRed && spared < spare) {
                    ++spared;
                    skipped.push_back(index);
                    continue;
                }
                const Size size = circle->getContentSize();
                // The centre is computed in the circle's own space and converted, because the tap
                // goes in at a world position.
                harness().tap(circle->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
                // One red tap is enough; from here on reds are passed over again.
                if (isRed) tapRed = false;
                // At most one tap per frame, so the game is stepped before its circles are looked
                // at again.
                break;
            }
            harness().step();
        }
        return !g->getParent();
    }

    Scene* m_scene = nullptr;
    RushRunScene* m_run = nullptr;
    RushRun* m_mode = nullptr;
    Player* m_hero = nullptr;
};

TEST_P(CatchPetRun, TheTapGameDecidesTheCatch) {
    ZelqData* data = ZelqData::getInstance();
    m_mode->generatePet();
    ASSERT_TRUE(data->getIsCatchPet());
    ASSERT_EQ(m_mode->m_catchPets.size(), 1u);
    Pet* pet = m_mode->m_catchPets.front();
    EXPECT_TRUE(pet->isCatchPet());
    // Up to 900 frames, 15 s at 60 a second, for the hero to catch up with the pet running ahead.
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::CatchPet; }, 900)) << "the pet is never reached";
    EXPECT_EQ(m_hero->getSkillPet(), pet);
    EXPECT_EQ(pet->getState(), Pet::Ridden);
    ASSERT_NE(game(), nullptr) << "the mini-game starts";

    const Play play = GetParam();
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        // The next phase may bring its overlay some frames after the last one went, so the wait
        // comes before the status is compared with the phase number.
        ASSERT_TRUE(until([this] { return game() != nullptr; }, 300)) << "no game for the phase";
        EXPECT_EQ(data->getCatchPetStatus(), phase);
        // Failing in the second phase, after a first one played well, also shows that a single
        // passed phase pays out nothing.
        const bool fail = play == Play::TapRed && phase == 1;
        // Only the first phase spares a circle; the other two are played in full, so one expired
        // green decides the result below.
        ASSERT_TRUE(playPhase(play == Play::LetOneExpire && phase == 0 ? 1 : 0, fail)) << "the phase never ended";
        if (fail) break;
    }
    if (play == Play::TapRed) {
        EXPECT_EQ(rewardDialog(), nullptr);
        EXPECT_EQ(data->getPlayerFragmentNum(), 0);
        // Status 3 marks the end of the event on both paths, one past the last phase number, 2.
        ASSERT_TRUE(until([data] { return data->getCatchPetStatus() == 3; }, 300)) << "the event never ended";
        EXPECT_FALSE(data->getIsCatchPet());
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; }, 300)) << "the hero never gets off";
        return;
    }
    ASSERT_TRUE(until([this] { return rewardDialog() != nullptr; }, 120)) << "no reward";
    EXPECT_EQ(data->getPlayerFragmentNum(), 1);
    EXPECT_EQ(data->getPlayerQTENum(), 1);
    // Both winning plays earn the same fragment and count; only this result tells them apart, 1
    // with an expired circle and 0 without.
    EXPECT_EQ(data->getCatchPetResult(), play == Play::LetOneExpire ? 1 : 0);
    // Closes the reward as a player would, before waiting for the event to end and the hero to run
    // again.
    rewardDialog()->onClose();
    ASSERT_TRUE(until([data] { return data->getCatchPetStatus() == 3; }, 300)) << "the event never ended";
    EXPECT_FALSE(data->getIsCatchPet());
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; }, 300)) << "the hero never gets off";
}

// The overlay in a scene of its own plays on its own: its first circle comes 0.8 s after the start.
using CatchPetOverlay = shellflow::ShellFlow;
TEST_F(CatchPetOverlay, PlaysInASceneOfItsOwn) {
    Scene* scene = CatchPetOperate::createScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* overlay = dynamic_cast<CatchPetOperate*>(scene->getChildren().front());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getContentSize(), Size(1280, 720));
    harness().runScene(scene);
    overlay->setCurrentStatus(0);
    // 0.9 s is just past the first circle's 0.8 s. That circle has index 0, so its tag is
    // CIRCLE_TAG itself.
    harness().stepSeconds(0.9f);
    EXPECT_NE(overlay->getChildByTag(CatchPetOperate::CIRCLE_TAG), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Plays, CatchPetRun, ::testing::Values(Play::TapAll, Play::LetOneExpire, Play::TapRed),
                         [](const ::testing::TestParamInfo<Play>& info) {
                             switch (info.param) {
                                 case Play::TapAll: return std::string("TapAll");
                                 case Play::LetOneExpire: return std::string("LetOneExpire");
                                 // Test names must be unique within the suite, so a new Play value
                                 // needs its own case here or it would also be called TapRed.
                                 default: return std::string("TapRed");
                             }
                         });

}  // namespace
