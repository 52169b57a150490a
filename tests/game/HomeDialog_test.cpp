// The older home dialog: the pet records it writes, its opening on the props tab, the cup icons,
// the name button, the bars' preview, drinking, and the pet tab's level-up with its bones stored.
#include <gtest/gtest.h>

#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/PetModel.h"
#include "Base/ZelqTab.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "home/HomeDialog.h"

using namespace home_test;

namespace {

// Prepares the profile that the older dialog reads when it opens: a level table, no drinks used
// yet, medicine 3001 selected, and a name and uid for the name button. Tests that need other
// values set them before calling openDialog.
class HomeDialogTest : public HomeEnv {
protected:
    void SetUp() override {
        HomeEnv::SetUp();
        // The level table goes into the store before initConfig runs, so the configs are built
        // with it already present.
        engine::KeyValueStore::getInstance()->setStringForKey("explevel.txt", profile_test::shippedTable("explevel.txt"));
        ZelqData::getInstance()->m_gameConfigs->initConfig();
        ZelqData::getInstance()->setNativeInteger(StoreKey::USE_MED_COUNT, 0);
        ZelqData::getInstance()->setHomeSelMedId(3001);
        user()->m_roleName = "Hero";
        user()->m_uid = "4242";
    }
    // Shows the dialog under the test scene and runs 1.3 seconds of frames, so callers look at it
    // after its opening steps rather than halfway through them.
    HomeDialog* openDialog() {
        HomeDialog* dialog = HomeDialog::create();
        EventData* record = EventData::create();
        record->m_parent = m_scene;
        dialog->show(record);
        harness().stepSeconds(1.3f);
        return dialog;
    }
    // The argument is the row of the store key, not the pet id: row 1 holds the record of pet 2.
    static Json::Value record(int row) {
        return https_test::parse(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::pet(row)));
    }
};

// The land pet starts as 2 and ends as 3, yet the record of pet 2 still says equipped, because the
// records are written from the selection as it stood before the dialog forced its own.
TEST_F(HomeDialogTest, ItWritesThePetRecordsAndForcesTheShownPets) {
    ZelqData* data = ZelqData::getInstance();
    data->setLandPetNo(2);
    data->setWaterPetNo(4);
    HomeDialog* first = HomeDialog::create();
    ASSERT_NE(first, nullptr);
    Json::Value dragon = record(1);
    EXPECT_EQ(dragon["id"].asInt(), 2);
    EXPECT_EQ(dragon["coutId"].asInt(), 1);
    EXPECT_TRUE(dragon["isHave"].asBool());
    EXPECT_TRUE(dragon["isEquiped"].asBool()) << "the land pet before this opening";
    EXPECT_EQ(dragon["currentLevel"].asInt(), 1);
    EXPECT_EQ(dragon["addLevelNeedFragment"].asInt(), 3);
    EXPECT_EQ(dragon["nameTopRes"].asString(), "ui_wenzi_honglong.png");
    EXPECT_EQ(data->getShowPetNo(), 3);
    EXPECT_EQ(data->getLandPetNo(), 3);
    EXPECT_EQ(data->getWaterPetNo(), 4);

    // A second opening keeps a stored level.
    Json::Value kept = dragon;
    // Level 4 differs from the 1 that a first opening writes, so finding it again shows that the
    // second create merged with the record instead of overwriting it.
    kept["currentLevel"] = 4;
    data->setNativeString(StoreKey::pet(1), Tools::getInstance()->JsonToString(kept));
    engine::RefPtr<HomeDialog> second(HomeDialog::create());
    EXPECT_EQ(record(1)["currentLevel"].asInt(), 4);
    EXPECT_TRUE(record(1)["isHave"].asBool());
}

TEST_F(HomeDialogTest, ItOpensOnThePropsTabWithTheProfile) {
    HomeDialog* dialog = openDialog();
    ASSERT_TRUE(dialog->m_built);
    EXPECT_EQ(dialog->m_currentTab, 2);
    // The label counts the drinks left: with USE_MED_COUNT at 0 it reads 3, and after one drink,
    // in the role tab test, it reads 2.
    EXPECT_EQ(dialog->m_usesLabel->getString(), "3");
    EXPECT_TRUE(dialog->m_buyButton->isVisible());
    EXPECT_FALSE(dialog->m_useButton->isVisible());
    EXPECT_EQ(dialog->m_nameLabel->getString(), "Hero");
    // The button toggles between name and uid, so a second press must bring the name back.
    dialog->roleNameBtnClickListener();
    EXPECT_EQ(dialog->m_nameLabel->getString(), "uid:4242");
    dialog->roleNameBtnClickListener();
    EXPECT_EQ(dialog->m_nameLabel->getString(), "Hero");
    // On the props tab the bars drop the preview.
    EXPECT_FALSE(dialog->m_gains[0]->isVisible());
    EXPECT_FALSE(dialog->m_bars[0][1]->isVisible());

    std::vector<std::string> blank;
    blankPictures(dialog, "home", blank);
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(blank.empty()) << blank.front() << " and " << blank.size() - 1 << " more";
}

TEST_F(HomeDialogTest, CupIconsByScore) {
    // The pairs sit on both sides of a threshold where they can: 299 still gives the first cup and
    // 300 the second, 799 the second and 800 the third.
    const std::pair<int, const char*> cases[] = {
        {0, "newbei"}, {299, "newbei"}, {300, "tongbei"}, {799, "tongbei"}, {800, "yinbei"},
        {1400, "jinbei"}, {2000, "shuijingbei"}, {3200, "zuanshibei"},
    };
    for (auto [cup, name] : cases)
        EXPECT_EQ(HomeDialog::getCupIconRes(cup), std::string("ui_gonggong_jingjijiangbei_") + name + ".png") << cup;
}

TEST_F(HomeDialogTest, TheRoleTabPreviewsTheMedicineAndDrinksIt) {
    // Age and experience are set before opening. One dose of the medicine is then enough to pass
    // from age 5 to 6, which is what the "+1" preview announces.
    user()->m_age = 5;
    user()->m_exp = 2800;
    user()->m_props->updateById(3001, 2);
    HomeDialog* dialog = openDialog();
    dialog->m_tabs->setTab(0);
    EXPECT_TRUE(dialog->m_useButton->isVisible());
    EXPECT_TRUE(dialog->m_bars[0][1]->isVisible()) << "the yellow bar shows the older age";
    EXPECT_EQ(dialog->m_gains[0]->getString(), "+1");
    dialog->roleBtnHandler();
    EXPECT_EQ(user()->m_age, 6);
    EXPECT_EQ(user()->m_props->getNumById(3001), 1);
    EXPECT_EQ(dialog->m_usesLabel->getString(), "2");
}

TEST_F(HomeDialogTest, APetLevelUpPaysAndStoresTheBones) {
    HomeDialog* dialog = openDialog();
    ownPet(3, 1);
    const int pet = HomeDialog::shownPet();
    ASSERT_EQ(pet, 3);
    PetModel model(pet);
    // The second argument is the level to reach, so these are the costs of going from 1 to 2.
    const int bones = model.getneedBone(pet, 2);
    const int fragments = model.getneedFragment(pet, 2);
    // The 7 bones on top of the cost must be left afterwards, which proves the exact charge and
    // not just that some bones went.
    user()->m_bone = bones + 7;
    user()->m_pieces->updateById(pet, fragments);
    user()->m_gold = 999999;
    user()->m_diamond = 999999;
    // The tab is switched after the balances are set, so the button's state is worked out from
    // them.
    dialog->m_tabs->setTab(1);
    ASSERT_TRUE(dialog->m_petButton->isEnabled());
    dialog->petUpLevelHandler();
    EXPECT_EQ(user()->m_pets->getLVById(pet), 2);
    EXPECT_EQ(user()->m_bone, 7);
    // The bones spent are in the stored profile at once.
    EXPECT_EQ(https_test::parse(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::USER))["bone"].asInt(), 7);

    // A shown pet not owned is not levelled (nor added).
    ZelqData::getInstance()->setShowPetNo(7);
    dialog->changeSelectPetHandler(nullptr);
    EXPECT_FALSE(dialog->m_petButton->isEnabled());
    // Called directly although the button is disabled, so the handler's own ownership check is
    // what keeps pet 7 out of the list.
    dialog->petUpLevelHandler();
    EXPECT_FALSE(user()->m_pets->checkIdIsExit(7));
}

}  // namespace
