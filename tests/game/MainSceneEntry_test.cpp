// The hub's decisions on arrival: which entry dialogs one run of the chain opens, which gift pack
// is offered, and how a level rise turns into scene-unlock tips and the level-up dialog.
#include <gtest/gtest.h>

#include <vector>

#include "Base/GamePetsData.h"
#include "Base/RoleModel.h"
#include "Base/StoreKey.h"
#include "HttpsTestSupport.h"
#include "engine/platform/KeyValueStore.h"
#include "home/LockSceneTip.h"
#include "home/MainScene.h"
#include "home/MainSceneUI.h"

using https_test::Opened;
using https_test::ProbeDialog;

namespace {

// Calls the hub's entry steps by hand and compares the dialogs they open with what the player's
// state should allow. The listed dialog ids are replaced by probes that append to one shared
// record, while scene-unlock tips keep their real factory and are found as children of the hub's
// content layer. State lives in the user object and the key-value data, and the steps both read
// and change it. Later calls within a test therefore see what earlier ones left, and the record
// has to be cleared between runs.
const int kProbed[] = {30007, 30008, 30009, 30012, 40004, 40008, 40012, 40013};

class MainSceneEntry : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        // The factory captures this fixture and writes into its record, so it must not outlive the
        // test; TearDown unregisters it.
        for (int id : kProbed) DialogManager::registerDialog(id, [this] { return ProbeDialog::make(&m_opened); });
        LockSceneTip::registerFactory();
        // Stored before the hub is created, so the value is already in place for whatever the hub
        // reads while it is set up.
        ZelqData::getInstance()->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_PLAYED);
        m_hub = MainScene::create();
        m_scene->addChild(m_hub);
    }
    void TearDown() override {
        // Clears the factories before the base teardown, so no later dialog can reach the
        // destroyed fixture.
        for (int id : kProbed) DialogManager::registerDialog(id, nullptr);
        DialogManager::registerDialog(LockSceneTip::DIALOG_ID, nullptr);
        ClientEnv::TearDown();
    }
    std::vector<int> openedIds() const {
        std::vector<int> ids;
        for (const Opened& o : m_opened) ids.push_back(o.dialogId);
        return ids;
    }
    // Returns a copy of the pointers, so a caller can remove tips from the layer while looping
    // over the result.
    std::vector<LockSceneTip*> tips() const {
        std::vector<LockSceneTip*> out;
        for (engine::Node* child : m_hub->m_contentLayer->getChildren())
            if (auto* tip = dynamic_cast<LockSceneTip*>(child)) out.push_back(tip);
        return out;
    }

    MainScene* m_hub = nullptr;
    std::vector<Opened> m_opened;
};

}  // namespace

// Each row sets every input the chain depends on, because a run changes some of them itself.
// Opening the notice holds back the login reward for that run, and the login reward needs a day
// from 1 to 7. The rank reward needs the award taken, the notice seen and a rank above 0.
TEST_F(MainSceneEntry, OneRunOfTheChainOpensEachStepThatHolds) {
    struct Case {
        const char* name;
        bool taken, noticeShown;
        int day, rank;
        bool petGiftShown;
        std::vector<int> opens;
    };
    const Case cases[] = {
        {"first entry on day 1: notice and pet gift together", false, false, 1, 0, false, {30008, 40013}},
        {"notice closed: the login reward", false, true, 1, 0, true, {30007}},
        {"day 7 is still a login day", false, true, 7, 0, true, {30007}},
        {"day 0 opens no login reward", false, true, 0, 0, true, {}},
        {"day 8 opens no login reward", false, true, 8, 0, true, {}},
        {"taken, notice not seen: nothing, not even the rank reward", true, false, 3, 4, true, {}},
        {"taken and notice seen with a place: the rank reward", true, true, 3, 4, true, {30012}},
        {"no place held: no rank reward", true, true, 3, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_opened.clear();
        user()->m_isAward = c.taken;
        user()->m_noticeShown = c.noticeShown;
        user()->m_dayNum = c.day;
        user()->m_rank = c.rank;
        ZelqData::getInstance()->setNativeBool(StoreKey::PET_GIFT, c.petGiftShown);
        m_hub->showRewardDlg(nullptr);
        EXPECT_EQ(openedIds(), c.opens);
    }
}

// The daily counters start at non-zero values and the free egg at false, so each check proves a
// reset and not a default.
TEST_F(MainSceneEntry, TheLoginRewardStepResetsTheDailyCountersAndThePetGiftOpensOnce) {
    ZelqData* data = ZelqData::getInstance();
    data->setNativeInteger(StoreKey::REVIVE_COUNT, 3);
    data->setNativeInteger(StoreKey::USE_MED_COUNT, 2);
    data->setPlayerReviveCount(4);
    data->setFreeEgg(false);
    user()->saveFrinedJingjiTimes(1, 5);
    user()->m_noticeShown = true;
    user()->m_dayNum = 2;
    m_hub->showRewardDlg(nullptr);
    EXPECT_EQ(openedIds(), (std::vector<int>{30007, 40013}));
    EXPECT_EQ(data->getNativeInteger(StoreKey::REVIVE_COUNT), 0);
    EXPECT_EQ(data->getNativeInteger(StoreKey::USE_MED_COUNT), 0);
    EXPECT_EQ(data->getPlayerReviveCount(), 0);
    EXPECT_TRUE(data->getFreeEgg());
    EXPECT_EQ(user()->getFrinedJingjiTimes(1), 0);
    // The gift makes the two gift pets the pets in play and is shown on the hub's own layer.
    EXPECT_EQ(data->getCurrentPet(), 1);
    EXPECT_EQ(data->getLandPetNo(), 1);
    EXPECT_EQ(data->getWaterPetNo(), 4);
    // Index 1 is the pet gift, opened after the login reward.
    EXPECT_EQ(m_opened[1].parent, m_hub->m_contentLayer);

    m_opened.clear();
    user()->m_isAward = true;
    // With the award taken and the gift already shown, a second run has nothing left to open.
    m_hub->showRewardDlg(nullptr);
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(MainSceneEntry, AtMostOnePackIsOfferedAndOnlyWhileItsPrizeIsMissing) {
    ZelqData* data = ZelqData::getInstance();
    // Runs the gift step once and returns the pack numbers offered, which the pack dialog carries
    // in param1. The record is cleared first, so each result covers one run only.
    auto offers = [&] {
        m_opened.clear();
        m_hub->showAllGiftDlg(nullptr);
        std::vector<int> packs;
        for (const Opened& o : m_opened)
            if (o.dialogId == 40012) packs.push_back(o.param1);
        return packs;
    };
    // The first failed run brings one pack, and only once.
    user()->m_normalRunCount = 1;
    user()->m_dayNum = 2;
    // Only the count is checked, since more than one pack is eligible here.
    ASSERT_EQ(offers().size(), 1u);
    EXPECT_TRUE(data->getNativeBool(StoreKey::FIRST_FAILED_BIGGIFT));
    // Day 2 then offers pack 1 (step 2 was not tried on the entry that offered a pack).
    EXPECT_EQ(offers(), std::vector<int>{1});
    EXPECT_TRUE(offers().empty());

    // A second failed run offers nothing; neither does day 2 once pack 1's role is owned.
    data->setNativeBool(StoreKey::FIRST_FAILED_BIGGIFT, false);
    // Both once-only flags are put back, so the empty result below comes from the run count and
    // the owned role, not from a spent flag.
    data->setNativeBool(StoreKey::SECOND_DAY_FIRST_GET, false);
    user()->m_normalRunCount = 2;
    RoleModel(5).setIsHave(true);
    EXPECT_TRUE(offers().empty());
    // The flag is spent only when a pack is really offered, so a day without one does not use up
    // the chance.
    EXPECT_FALSE(data->getNativeBool(StoreKey::SECOND_DAY_FIRST_GET));

    // Every pack's prize owned or bought: no offer after a first failure either.
    user()->m_normalRunCount = 1;
    RoleModel(2).setIsHave(true);
    data->setNativeInteger(StoreKey::bigGift(2), 1);
    EXPECT_TRUE(offers().empty());
    EXPECT_FALSE(data->getNativeBool(StoreKey::FIRST_FAILED_BIGGIFT));
    // Pack 2 not bought and pet 8 not owned: the one pack left to offer.
    data->setNativeInteger(StoreKey::bigGift(2), 0);
    EXPECT_EQ(offers(), std::vector<int>{2});
    EXPECT_FALSE(m_hub->couldShowBigGift(3));
}

// Tips depend on level and lock together: a scene still locked at a level that opens it gives one
// tip and is unlocked. The dialog depends on the level-up flag alone, so level 45 with only scene
// 3 locked gives a tip and no dialog.
TEST_F(MainSceneEntry, ALevelRiseShowsTheUnlockTipsThenTheLevelUpDialog) {
    struct Case {
        const char* name;
        int age;
        bool lock2, lock3, levelUp;
        size_t tips;
        bool dialog;
    };
    const Case cases[] = {
        {"level 20 with scene 2 locked", 20, true, true, true, 1, true},
        {"level 20, scene 2 already open: only the dialog", 20, false, true, true, 0, true},
        {"past 20 and 40 at once: both tips, then the dialog", 41, true, true, true, 2, true},
        {"a lock cleared without a level-up flag", 45, false, true, false, 1, false},
        {"level 19: nothing", 19, true, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one hub, so tips left by the previous row would be counted again.
        for (LockSceneTip* tip : tips()) tip->removeFromParent();
        m_opened.clear();
        user()->m_age = c.age;
        user()->m_sceneLock2 = c.lock2;
        user()->m_sceneLock3 = c.lock3;
        user()->m_levelUp = c.levelUp;
        EXPECT_EQ(MainScene::levelUpDue(*user()), c.levelUp || c.tips > 0);
        m_hub->showLevelupDlg(nullptr);
        EXPECT_EQ(tips().size(), c.tips);
        EXPECT_EQ(m_opened.size(), c.dialog ? 1u : 0u);
        if (c.dialog) {
            EXPECT_EQ(m_opened[0].param1, c.age);
        }
        EXPECT_FALSE(user()->m_levelUp);
        // Holds because the call cleared both the flag and any lock the level had passed;
        // otherwise the same rise would be announced again.
        EXPECT_FALSE(MainScene::levelUpDue(*user()));
    }
    // The cleared locks are stored.
    Json::Value locks = https_test::parse(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::LOCK_CONFIG));
    // The last row set both locks in memory at level 19, where nothing is cleared or stored. The
    // stored values therefore come from the earlier rows.
    EXPECT_FALSE(locks["lock2"].asBool());
    EXPECT_FALSE(locks["lock3"].asBool());
}

TEST_F(MainSceneEntry, TheRenameAndAchievementOpenersOpenTheirDialogsOnTheScene) {
    MainSceneUI* bar = MainSceneUI::create();
    ASSERT_NE(bar, nullptr);
    m_scene->addChild(bar);
    bar->changeNameDlg();
    m_hub->showAchievementDlg();
    EXPECT_EQ(openedIds(), (std::vector<int>{40004, 40008}));
    // Unlike the pet gift, these open on the scene itself and not on the hub's content layer.
    for (const Opened& o : m_opened) EXPECT_EQ(o.parent, m_scene);
}
