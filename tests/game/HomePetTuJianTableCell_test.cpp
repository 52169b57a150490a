// The pet handbook and what it opens: the cards by ownership and pet, the fragment exchange (its
// spend stored and told to the server), the detail of owned and starter pets, the obtained-pet
// show, the upgrade explanation and the handbook popup.
#include <gtest/gtest.h>

#include "Base/ArmaturePlayer.h"
#include "Base/GamePieceData.h"
#include "Base/PetModel.h"
#include "Base/ZelqTableView.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "home/GoodsShowDlg.h"
#include "home/HomePetLabel.h"
#include "home/HomePetTuJianTableCell.h"
#include "home/HomePetTuJianTableData.h"
#include "home/PetDetailDlg.h"
#include "home/PropExplainDlg.h"

using namespace home_test;

namespace {

// The pictures of a pet record by id, as the older home dialog writes them.
struct Pictures {
    const char* name;
    const char* image;
    // Pets 1, 2 and 4 have no separate picture here and repeat their normal image.
    const char* silhouette;
};
// Ordered by pet id, so pet id stands at index id - 1.
const Pictures kPictures[10] = {
    {"ui_wenzi_jianchihu.png", "ui_gonggong_chongwu_jianchihu.png", "ui_gonggong_chongwu_jianchihu.png"},
    {"ui_wenzi_honglong.png", "ui_gonggong_chongwu_honglong.png", "ui_gonggong_chongwu_honglong.png"},
    {"ui_wenzi_changbiyuan.png", "ui_gonggong_chongwu_xingxing.png", "ui_gonggong_chongwu_xingxing_jianyin.png"},
    {"ui_wenzi_longgui.png", "ui_gonggong_chongwu_longgui.png", "ui_gonggong_chongwu_longgui.png"},
    {"ui_wenzi_maoniu.png", "ui_gonggong_chongwu_xiang.png", "ui_gonggong_chongwu_xiang_jianyin.png"},
    {"ui_wenzi_piaochong.png", "ui_gonggong_chongwu_chongzi.png", "ui_gonggong_chongwu_chongzi_jianyin.png"},
    {"ui_wenzi_dujiaoshou.png", "ui_gonggong_chongwu_ma.png", "ui_gonggong_chongwu_ma_jianyin.png"},
    {"ui_wenzi_guangyihu.png", "ui_gonggong_chongwu_guangyihu.png", "ui_gonggong_chongwu_guangyihu_jianyin.png"},
    {"ui_wenzi_shuangtoulong.png", "ui_gonggong_chongwu_shuangtoulong.png",
     "ui_gonggong_chongwu_shuangtoulong_jianyin.png"},
    {"ui_wenzi_xunmenglong.png", "ui_gonggong_chongwu_xunmenglong.png", "ui_gonggong_chongwu_xunmenglong_jianyin.png"},
};

// Stores a full set of ten pet records and then drives the handbook's cards and dialogs. Openings
// of the watched ids are noted in m_opened, while the pet detail is really built so that its
// content can be checked.
class PetHandbookTest : public HomeEnv {
protected:
    void SetUp() override {
        HomeEnv::SetUp();
        // Row and id are one apart, as in row 5 for pet 6, and every pet asks for 30 fragments.
        // The records have to be there before a card or table is created, since the lists are read
        // from them.
        for (int row = 0; row < 10; ++row) writeRecord(row, row + 1, 30);
        m_opened.clear();
        for (int id : {40011, 30006}) watch(id, &m_opened);
        PetDetailDlg::registerFactory();
        // A dialog registered by this fixture or its tests is either added to m_watched or, like
        // GoodsShowDlg, unregistered by hand at the end of the test.
        m_watched.push_back(PetDetailDlg::DIALOG_ID);
        m_posts = std::make_unique<https_test::Recorder>(std::vector<std::string>{"41005", "40011", "1018"});
    }
    // The recorder is dropped before the environment it listens in is taken down.
    void TearDown() override {
        m_posts.reset();
        HomeEnv::TearDown();
    }
    // The third argument is the number of fragments an exchange takes. The id must be 1 to 10,
    // because the pictures are looked up with id - 1.
    void writeRecord(int row, int id, int need) {
        Json::Value record(Json::objectValue);
        record["coutId"] = row;
        record["id"] = id;
        record["maxFragmentNum"] = need;
        record["nameTopRes"] = kPictures[id - 1].name;
        record["imgRes"] = kPictures[id - 1].image;
        record["jianyin"] = kPictures[id - 1].silhouette;
        // Pet 4 is the water pet and gets the water icon; the others get the land one.
        record["shuxiniconRes"] = id == 4 ? "ui_gonggong_shuilichongwutubiao.png" : "ui_gonggong_ludichongwutubiao.png";
        record["bgRes"] = "ui_gonggong_chongwubeijin_small_2.png";
        // The key is built from the row, not the id, matching the rows the dialogs read.
        ZelqData::getInstance()->setNativeString(StoreKey::pet(row), Tools::getInstance()->JsonToString(record));
    }
    void setFragments(int id, int count) { user()->m_pieces->updateById(id, count); }
    // A card of row `row` of a freshly read list.
    HomePetTuJianTableCell* card(int row) {
        // Each call reads a new list and m_data then holds just that one, so two cards made in one
        // test come from different lists.
        m_data = HomePetTuJianTableData::create();
        HomePetTuJianTableCell* cell = HomePetTuJianTableCell::create();
        cell->setData(m_data->itemAt(row));
        m_scene->addChild(cell);
        return cell;
    }
    // Compares the frame objects themselves, as the cache hands out the same object for the same
    // name. Asking first for a frame on the caption keeps a missing name from matching an empty
    // caption, null against null.
    static bool captionIs(HomePetTuJianTableCell* cell, const std::string& frame) {
        return cell->m_caption && cell->m_caption->getSpriteFrame() &&
               cell->m_caption->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }

    // watch is given the address of this list, so it has to stay in place for as long as the
    // watched dialogs are registered.
    std::vector<Opened> m_opened;
    engine::RefPtr<HomePetTuJianTableData> m_data;
    std::unique_ptr<https_test::Recorder> m_posts;
};

// Follows one exchange from the press to a restart: pet added, fragments spent, show opened,
// server told, cards redrawn, and all of it still there once the store is read again.
TEST_F(PetHandbookTest, ExchangingFragmentsAddsThePetAndStoresTheSpend) {
    setFragments(6, 30);
    // Row 5 is pet 6, which has exactly the fragments it needs. Row 6 is pet 7, which has none
    // given and serves to show that only the exchanged pet changes its state.
    HomePetTuJianTableCell* six = card(5);
    HomePetTuJianTableCell* seven = card(6);
    ASSERT_TRUE(six->m_button->isVisible());
    ASSERT_NE(six->m_count, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(six->m_count)->getString(), "30/30");
    m_posts->clear();
    six->bottomBtnHandler();
    EXPECT_EQ(user()->m_pets->getLVById(6), 0) << "added at level 0";
    // Thirty held less thirty needed leaves none.
    EXPECT_EQ(user()->m_pieces->getPieceById(6), 0);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].dialogId, 40011);
    EXPECT_EQ(m_opened[0].param1, 0);
    // The order is part of the check: both changes are sent to the server before the refresh and
    // the opening of the show are announced.
    EXPECT_EQ(m_posts->names(), (std::vector<std::string>{"1018", "1018", "41005", "40011"}))
        << "the pet and the fragments both go to the server";
    // Every card refreshed: the owned state.
    EXPECT_FALSE(six->m_button->isVisible());
    EXPECT_TRUE(captionIs(six, "ui_wenziyisiyang.png"));
    EXPECT_TRUE(seven->m_button->isVisible());
    // A restart reads the spend back.
    user()->saveNativeUserData();
    // Reopening the store from its file and building a new profile makes the next checks read what
    // was saved, not what was still in memory.
    engine::KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
    freshProfile();
    EXPECT_EQ(user()->m_pieces->getPieceById(6), 0);
    EXPECT_TRUE(user()->m_pets->checkIdIsExit(6));
}

// One fragment short of the 30 needed. The handler is called directly, so it must refuse on its
// own count without touching the pet list, the fragments, the dialogs or the server.
TEST_F(PetHandbookTest, TooFewFragmentsChangeNothing) {
    setFragments(6, 29);
    HomePetTuJianTableCell* six = card(5);
    m_posts->clear();
    six->bottomBtnHandler();
    EXPECT_FALSE(user()->m_pets->checkIdIsExit(6));
    EXPECT_EQ(user()->m_pieces->getPieceById(6), 29);
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(m_posts->count("1018"), 0u);
}

TEST_F(PetHandbookTest, CardsByPetAndTheDetailTheyOpen) {
    // Pets 1-4 read as starters on the plate; pet 9 not owned leads to the recharge.
    EXPECT_TRUE(captionIs(card(0), "ui_wenzi_morensiyang.png"));
    EXPECT_TRUE(captionIs(card(2), "ui_wenzi_morensiyang.png"));
    // Row 8 is pet 9, which is not gained through fragments: its button opens dialog 30006
    // instead.
    HomePetTuJianTableCell* nine = card(8);
    ASSERT_TRUE(nine->m_button->isVisible());
    tapNode(nine->m_button);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].dialogId, 30006);
    m_opened.clear();

    // Pet 3, not owned, opens its detail as a starter; pet 7, not owned, opens nothing.
    m_data = HomePetTuJianTableData::create();
    // The argument is a row, so 6 asks for pet 7 and the later 2 for pet 3. Pet 7 goes first, and
    // the count at the end shows that it added no dialog.
    m_data->tableCellClickedHandler(6);
    PetDetailDlg* detail = nullptr;
    m_data->tableCellClickedHandler(2);
    for (engine::Node* child : m_scene->getChildren())
        if (auto* found = dynamic_cast<PetDetailDlg*>(child)) detail = found;
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->m_data, nullptr);
    // The pet id travels to the detail in param1, and the name label is then built from that pet.
    EXPECT_EQ(detail->m_data->m_param1, 3);
    EXPECT_EQ(detail->m_name->getString(),
              ZelqData::getInstance()->formatLanguageText("mingcheng", {PetModel(3).getName(3)}));
    // A bool adds as 0 or 1, so this counts the detail dialogs on the scene; the single one
    // belongs to pet 3.
    int details = 0;
    for (engine::Node* child : m_scene->getChildren()) details += dynamic_cast<PetDetailDlg*>(child) != nullptr;
    EXPECT_EQ(details, 1) << "pet 7 opened nothing";
}

TEST_F(PetHandbookTest, TheObtainedPetShowPlacesThePetAndClosesOnAnyTap) {
    DialogManager::registerDialog(GoodsShowDlg::DIALOG_ID, []() -> BaseDialog* { return GoodsShowDlg::create(); });
    // The first number is the kind of goods, with 0 for a pet, and the second is the id. The
    // RefPtr keeps the dialog alive after it closes, so its missing parent can still be read.
    engine::RefPtr<GoodsShowDlg> show(dynamic_cast<GoodsShowDlg*>(open(GoodsShowDlg::DIALOG_ID, 0, 9)));
    ASSERT_NE(show.get(), nullptr);
    ASSERT_NE(show->m_pet, nullptr);
    EXPECT_FLOAT_EQ(show->m_pet->getScale(), 0.7f);
    EXPECT_EQ(show->m_pet->getPosition(), engine::Vec2(620, 440));
    harness().tap(engine::Vec2(100, 100));
    harness().stepSeconds(0.2f);
    EXPECT_EQ(show->getParent(), nullptr) << "closed";

    // Another kind shows the title and the halos only.
    auto* plain = dynamic_cast<GoodsShowDlg*>(open(GoodsShowDlg::DIALOG_ID, 1, 9));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_pet, nullptr);
    EXPECT_NE(plain->m_inner->getChildByTag(GoodsShowDlg::TAG_TITLE), nullptr);
    // This id was not added to m_watched, so its factory is removed here.
    DialogManager::registerDialog(GoodsShowDlg::DIALOG_ID, nullptr);
}

TEST_F(PetHandbookTest, TheExplanationClosesOnATapOutsideItsBoxOnly) {
    PropExplainDlg::registerFactory();
    m_watched.push_back(PropExplainDlg::DIALOG_ID);
    // Held by a RefPtr because the dialog is still questioned after the second tap has closed it.
    engine::RefPtr<PropExplainDlg> explain(dynamic_cast<PropExplainDlg*>(open(PropExplainDlg::DIALOG_ID)));
    ASSERT_NE(explain.get(), nullptr);
    // The tap inside comes first, on the same dialog, so the later closing can only be due to
    // where the second tap lands.
    harness().tap(engine::Vec2(748, 313));
    harness().stepSeconds(0.2f);
    EXPECT_NE(explain->getParent(), nullptr) << "inside the box";
    harness().tap(engine::Vec2(100, 650));
    harness().stepSeconds(0.2f);
    EXPECT_EQ(explain->getParent(), nullptr) << "outside it";
}

TEST_F(PetHandbookTest, ThePopupListsEveryPetOfTheTable) {
    HomePetLabel::registerFactory();
    m_watched.push_back(HomePetLabel::DIALOG_ID);
    auto* popup = dynamic_cast<HomePetLabel*>(open(HomePetLabel::DIALOG_ID));
    ASSERT_NE(popup, nullptr);
    // Ten matches the ten records stored in SetUp, whether or not the pets are owned.
    EXPECT_EQ(popup->m_tableData->m_items.size(), 10u);
    std::vector<std::string> blank;
    blankPictures(popup, "popup", blank);
    EXPECT_TRUE(blank.empty()) << blank.front();
}

}  // namespace
