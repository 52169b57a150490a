// The hero in a whole default-stage run: the run scene with its HUD, stage loader, run mode and
// the real revive and result dialogs, driven frame by frame and by touches on the jump control.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Base/CommonDialog.h"
#include "Base/DesktopJavaHost.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/JavaCallbackPerform.h"
#include "Base/JaveNativeInterface.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "../game/ProfileTestSupport.h"
#include "../game/RunModeTestSupport.h"
#include "ShellFlowFixture.h"
#include "actors/Player.h"
#include "competition/RechargeDialog.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"
#include "run/CoinInfo.h"
#include "run/GameResultDialog.h"
#include "run/ReviviDialog.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

// Drives a hero through a complete run in the real run scene, from the countdown to a revive or a
// result. The setup fills the shared game data, registers the dialogs and enters the scene, and
// the tests then work on the scene, run and hero pointers it leaves behind. Progress comes from
// stepping the harness frame by frame, so a dialog or state change is waited for, not expected at
// once. Outcomes are read from three places: the hero's state, the dialogs hanging under the scene
// or the HUD layer, and the notifications recorded along the way.
class HeroRun : public shellflow::ShellFlow {
protected:
    // The shared game data and the sprite sheets are prepared before the run scene is entered,
    // since the scene is built from them. A fatal failure in the base setup returns early, because
    // an ASSERT there leaves just that function.
    void SetUp() override {
        shellflow::ShellFlow::SetUp();
        if (HasFatalFailure()) return;
        ReviviDialog::registerFactory();
        GameResultDialog::registerFactory();
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setCurrentStage(0);
        data->setRunType(0);
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setPlayerReviveCount(0);
        ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "role/man/player_1/man.png", "role/man/player_1/man.plist", "role/man/player_1/man.xml");
        RoomUiLayer::loadResource();
        for (const char* sheet : {"dialog/resultdialog.plist", "ui/room/room.plist", "texiao/wudi.plist",
                                  "texiao/xijinbi.plist", "texiao/chongci.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        for (const char* name : {"41000", "1008", "1018"}) {
            // The name is captured by value because the callback fires long after the loop
            // variable is gone.
            NotificationCenter::getInstance()->addObserver(
                this, [this, name](Ref*) { m_posted.push_back(name); }, name);
        }
        m_run = runmode::enterRunScene(harness(), &m_scene);
        ASSERT_NE(m_scene, nullptr);
        ASSERT_NE(m_run, nullptr);
        ASSERT_NE(m_run->rushRun(), nullptr);
        m_hero = m_run->rushRun()->m_player;
        ASSERT_NE(m_hero, nullptr);
    }

    void TearDown() override {
        // The observers hold this fixture's pointer, so they are removed before the base teardown
        // and before the fixture is destroyed.
        NotificationCenter::getInstance()->removeAllObservers(this);
        shellflow::ShellFlow::TearDown();
    }

    // Counts by adding each comparison as 0 or 1: with 1018, 1008, 1018 recorded, asking for 1018
    // gives 2.
    int posted(const std::string& name) const {
        int n = 0;
        for (const std::string& p : m_posted) n += p == name;
        return n;
    }
    // Looks at direct children only, so the caller has to name the right parent: the revive offer
    // sits under the HUD layer, the result and the prompts under the scene. A null parent gives an
    // empty list.
    template <typename T>
    std::vector<T*> dialogs(Node* under) const {
        std::vector<T*> found;
        if (!under) return found;
        for (Node* child : under->getChildren())
            if (auto* d = dynamic_cast<T*>(child)) found.push_back(d);
        return found;
    }
    void runToStart() {
        ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; })) << "the countdown never ended";
        harness().step(2);
    }
    // Invincibility is dropped before each hit so that the hits keep landing until the hero is
    // dead. Callers wrap this in ASSERT_NO_FATAL_FAILURE, because they go on to take front() of
    // the offers, which is undefined on an empty list.
    void dieAndWaitForTheOffer() {
        while (m_hero->getState() != Player::Dead) {
            m_hero->Uninvincible();
            m_hero->hurt();
        }
        ASSERT_TRUE(until([this] { return !dialogs<ReviviDialog>(m_run->m_roomUiLayer).empty(); }, 400));
    }

    Scene* m_scene = nullptr;
    RushRunScene* m_run = nullptr;
    Player* m_hero = nullptr;
    // One entry per notification received, in order of arrival, so repeats can be counted.
    std::vector<std::string> m_posted;
};

TEST_F(HeroRun, CountdownThenRunningAndTheJumpControlJumps) {
    EXPECT_EQ(m_hero->getState(), Player::Ready);
    // Sixty frames are one second, which still falls within the countdown: the hero must be
    // waiting and standing still.
    harness().step(60);
    EXPECT_EQ(m_hero->getState(), Player::Ready);
    EXPECT_NEAR(m_hero->getBody()->GetLinearVelocity().x, 0.0f, 1e-4);
    runToStart();
    EXPECT_EQ(effectsPlayed("sound/39.ogg"), 4);
    EXPECT_NEAR(m_hero->getBody()->GetLinearVelocity().x, 18.75f, 1e-3);

    harness().press(Vec2(640, 300));
    // A frame passes between press and release, so the touch lasts for one step of the game.
    harness().step();
    harness().release(Vec2(640, 300));
    EXPECT_EQ(m_hero->getState(), Player::JumpUp);
    ASSERT_TRUE(until([this] { return m_hero->getState() == Player::Run; }, 300));
    EXPECT_EQ(effectsPlayed("sound/47.ogg"), 1);

    // A coin in the hero's way is counted and shown on the HUD's counter.
    ZelqData* data = ZelqData::getInstance();
    // Read before the coin is made. The later check asks for more than this, not exactly one more,
    // so other coins picked up on the way do no harm.
    const int stars = data->getPlayerStarNum();
    CoinInfo coin;
    coin.m_name = "small";
    // Placed ahead at the hero's own height, so that running on is enough to reach it.
    coin.m_position = m_hero->position() + Vec2(150.0f, 0.0f);
    m_run->rushRun()->onGenerateCoin(coin);
    harness().step(30);
    EXPECT_GT(data->getPlayerStarNum(), stars);
    EXPECT_EQ(m_run->m_roomUiLayer->getCoinLabel()->getString(), ":" + std::to_string(data->getPlayerStarNum()));
}

TEST_F(HeroRun, AcceptingTheReviveWithDiamondsRevivesAndTellsTheRunMode) {
    runToStart();
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    // Enough for the revive: 50 less the price of 20 checked below leaves the 30 expected at the
    // end.
    profile->m_diamond = 50;
    ASSERT_NO_FATAL_FAILURE(dieAndWaitForTheOffer());
    ReviviDialog* offer = dialogs<ReviviDialog>(m_run->m_roomUiLayer).front();
    ASSERT_NE(offer->m_data, nullptr);
    EXPECT_EQ(offer->m_data->m_param1, 20);
    offer->sure();
    ASSERT_TRUE(until([this] { return posted("41000") > 0; }, 200));
    // The extra two seconds would bring a second notification to light, which the exact count
    // below rules out.
    harness().step(120);
    EXPECT_EQ(posted("41000"), 1);
    EXPECT_EQ(profile->m_diamond, 30);
    EXPECT_EQ(m_hero->getState(), Player::Run);
    EXPECT_EQ(m_hero->getBlood(), ZelqData::getInstance()->getPlayerHp());
    EXPECT_EQ(ZelqData::getInstance()->getPlayerReviveCount(), 1);
    EXPECT_TRUE(dialogs<GameResultDialog>(m_scene).empty());
    EXPECT_GT(m_hero->getBody()->GetLinearVelocity().x, 1.0f);
}

TEST_F(HeroRun, DecliningEndsTheRunOnceWithTheResultAndTheProfileChanges) {
    runToStart();
    // Two seconds of running give the result a distance to report.
    harness().step(120);
    ASSERT_NO_FATAL_FAILURE(dieAndWaitForTheOffer());
    ReviviDialog* offer = dialogs<ReviviDialog>(m_run->m_roomUiLayer).front();
    offer->removeReviviBtn();
    harness().step(5);
    std::vector<GameResultDialog*> results = dialogs<GameResultDialog>(m_scene);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_NE(results.front()->m_data, nullptr);
    const Json::Value result = Tools::getInstance()->stringToJson(results.front()->m_data->m_json);
    EXPECT_EQ(result["type"].asInt(), 0);
    // The balance of the run is compared as a whole number, so a distance of 36.9 has to be
    // reported as 36.
    EXPECT_EQ(result["distance"].asInt(), static_cast<int>(ZelqData::getInstance()->getPlayerDistance()));
    EXPECT_EQ(posted("1008"), 1);
    EXPECT_GE(posted("1018"), 1);

    // The task-won sequence or a late decline reach the same end: nothing more happens.
    const int reports = posted("1018");
    m_hero->reviviCloseBack();
    m_run->m_roomUiLayer->taskresultCallBack();
    harness().step(5);
    EXPECT_EQ(dialogs<GameResultDialog>(m_scene).size(), 1u);
    EXPECT_EQ(posted("1008"), 1);
    EXPECT_EQ(posted("1018"), reports);
}

TEST_F(HeroRun, WithoutDiamondsThePayPromptLeadsToOneEndOfTheRun) {
    runToStart();
    // Zero is below the price, so accepting the offer leads to the pay prompt instead of a revive.
    ZelqData::getInstance()->m_userData->m_diamond = 0;
    ASSERT_NO_FATAL_FAILURE(dieAndWaitForTheOffer());
    ReviviDialog* offer = dialogs<ReviviDialog>(m_run->m_roomUiLayer).front();
    offer->sure();
    std::vector<CommonDialog*> prompts = dialogs<CommonDialog>(m_scene);
    ASSERT_EQ(prompts.size(), 1u);
    // "Go and recharge" with no recharge dialog to open: the purchase fails, the offer
    // declines and the run ends; closing the prompt afterwards ends nothing more.
    prompts.front()->m_okCallBack.call();
    harness().step(5);
    EXPECT_EQ(dialogs<GameResultDialog>(m_scene).size(), 1u);
    EXPECT_TRUE(dialogs<ReviviDialog>(m_run->m_roomUiLayer).empty());
    prompts.front()->m_closeCallBack.call();
    harness().step(5);
    EXPECT_EQ(dialogs<GameResultDialog>(m_scene).size(), 1u);
    EXPECT_EQ(posted("1008"), 1);
}

TEST_F(HeroRun, ShortOfDiamondsTheRechargeSellsThemOnceAndItsCloseEndsTheRun) {
    KeyValueStore::getInstance()->setStringForKey("props.txt", profile_test::shippedTable("props.txt"));
    ZelqData::getInstance()->m_gameConfigs->initConfig();
    // This registration is what sets the test apart from the previous one: the prompt now has a
    // recharge dialog to open.
    RechargeDialog::registerFactory();
    auto host = std::make_unique<DesktopJavaHost>();
    // Ownership moves to the interface below, so a plain pointer is kept for waiting on the
    // purchase.
    DesktopJavaHost* billing = host.get();
    JaveNativeInterface::getInstance()->setHost(std::move(host));
    ::setenv("KORVEL_PAY_RESULT", "success", 1);

    runToStart();
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    profile->m_diamond = 0;
    ASSERT_NO_FATAL_FAILURE(dieAndWaitForTheOffer());
    dialogs<ReviviDialog>(m_run->m_roomUiLayer).front()->sure();
    std::vector<CommonDialog*> prompts = dialogs<CommonDialog>(m_scene);
    ASSERT_EQ(prompts.size(), 1u);
    prompts.front()->m_okCallBack.call();
    std::vector<RechargeDialog*> recharges = dialogs<RechargeDialog>(m_scene);
    ASSERT_EQ(recharges.size(), 1u) << "the recharge opens instead of failing the purchase";
    EXPECT_TRUE(dialogs<GameResultDialog>(m_scene).empty());

    recharges.front()->rechargeHandler(0);
    // The result is waited for first, then a few frames are stepped so the game can act on it.
    billing->waitForResults();
    harness().step(3);
    // A repeated success must not pay again: the balance stays at 20 and does not become 40.
    JavaCallbackPerform::handOver(JavaCallbackPerform::PAY_RESULT, "success");  // said twice
    harness().step(3);
    EXPECT_EQ(profile->m_diamond, 20) << "the first pack's diamonds, once";
    EXPECT_TRUE(dialogs<GameResultDialog>(m_scene).empty()) << "buying leaves the revive waiting";

    recharges.front()->close();
    harness().step(5);
    EXPECT_EQ(dialogs<GameResultDialog>(m_scene).size(), 1u) << "the closed recharge takes the offer away";
    EXPECT_TRUE(dialogs<ReviviDialog>(m_run->m_roomUiLayer).empty());
    EXPECT_EQ(posted("1008"), 1);
    // Closing the recharge ends the run without spending the diamonds just bought.
    EXPECT_EQ(profile->m_diamond, 20);

    // The host and the dialog registration are global and outlive the fixture. Left in place, the
    // registration would let a later test open a recharge where it counts on having none.
    JaveNativeInterface::getInstance()->setHost(nullptr);
    DialogManager::registerDialog(RechargeDialog::DIALOG_ID, nullptr);
    ::unsetenv("KORVEL_PAY_RESULT");
}

}  // namespace
