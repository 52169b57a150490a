// The pet catalogue: table bonuses and level-up conditions, stored level and fragments,
// built-in prices, and the picture and animation names.
#include <gtest/gtest.h>

#include <string>

#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/PetModel.h"
#include "ProfileTestSupport.h"

using namespace engine;
using profile_test::tableText;

namespace {

// Runs PetModel against two small text tables and an emptied profile, so each expected number can
// be worked out from the rows in SetUp. Most getters take the pet id as an argument, while
// getPrice, isRidingPet, getChapterID and the getters without an id use the one given to the
// constructor, which is why some tests build a model per pet. Levels and fragments come from the
// user's lists, bonuses and conditions from the tables. The language map is shared through
// ZelqData, so the fixture saves it and puts it back.
class PetCatalogue : public profile_test::ProfileFixture {
protected:
    // The base set-up comes first, since the lines after it write into the profile held by
    // ZelqData.
    void SetUp() override {
        ProfileFixture::SetUp();
        GameUserData* user = ZelqData::getInstance()->m_userData;
        // Both lists start empty, so that "not owned" and "no fragment record" are true until a
        // test adds an entry.
        user->m_pets->m_list = GamePetsData::emptyList();
        user->m_pieces->m_list = GamePetsData::emptyList();
        // A full copy, taken before a test can add texts to the shared map.
        m_language = ZelqData::getInstance()->m_language;
        // Pets 1 and 2 alone have rows, so ids such as 7 and 9 exercise the missing-row path. The
        // values 250 and 199 are no multiples of 100, which makes integer division visible in the
        // results.
        setTable("pet.txt", tableText({"id", "name", "chapter", "moneyPlusPer", "scorePlusPer", "cdtime", "reduceCdtimeLevelUp", "spell", "desc", "spellDesc"},
                                      {{"1", "Tiger", "1", "250", "199", "20", "1.5", "Sweep", "A tiger", "Gathers"},
                                       {"2", "Dragon", "4", "800", "600", "25", "2", "Flight", "A dragon", "Flies"}}));
        // Rows 101 and 102 both match pet 1 at level 1. The second holds 99 everywhere, so a
        // lookup that took the last match would show at once.
        setTable("petUpLevelConditions.txt",
                 tableText({"id", "petId", "level", "needDiamond", "needFragment", "needBone", "needMoneyType"},
                           {{"100", "1", "0", "0", "2", "5", "0"}, {"101", "1", "1", "7", "3", "10", "1"}, {"102", "1", "1", "99", "99", "99", "0"}}));
    }
    // The language map is restored while the base fixture's state still stands.
    void TearDown() override {
        ZelqData::getInstance()->m_language = m_language;
        ProfileFixture::TearDown();
    }
    ZelqUserData m_language;
};

TEST_F(PetCatalogue, BonusesFromThePetTable) {
    PetModel model(1);
    // The level counts from 0, so level 2 multiplies by 3. The division comes first and drops the
    // remainder: 250 / 100 * 3 is 6, where a division at the end would give 7.
    EXPECT_EQ(model.getMoneyPlus(1, 2), 6) << "250 / 100 = 2, times 3";
    EXPECT_EQ(model.getPointPlus(1, 0), 1) << "199 / 100 = 1";
    // Each level takes 1.5 off the 20 of the table: 20 - 4 * 1.5 = 14.
    EXPECT_FLOAT_EQ(model.getCdTime(1, 4), 14.0f);
    EXPECT_FLOAT_EQ(model.getCdTime(1, 0), 20.0f);
    EXPECT_EQ(model.getName(1), "Tiger");
    EXPECT_EQ(model.getSkill(1), "Sweep");
    EXPECT_EQ(model.getPetDetail(1), "A tiger");
    EXPECT_EQ(model.getMoneyPlus(7, 3), 0) << "a pet without a row";
    EXPECT_EQ(model.getName(7), "");
}

TEST_F(PetCatalogue, LevelConditionsUseTheFirstMatchingRow) {
    PetModel model(1);
    EXPECT_EQ(model.getRealId(1, 1), 101);
    // The need getters go by way of the row id from getRealId, here 101, so they must all agree on
    // the same row.
    EXPECT_EQ(model.getneedDiamond(1, 1), 7);
    EXPECT_EQ(model.getneedFragment(1, 1), 3);
    EXPECT_EQ(model.getneedBone(1, 1), 10);
    EXPECT_EQ(model.getMoneyType(1, 1), 1);
    // Without a matching condition row the id is 0, and the getters built on it then give 0 as
    // well.
    EXPECT_EQ(model.getRealId(5, 3), 0);
    EXPECT_EQ(model.getneedBone(5, 3), 0) << "row 0 does not exist";
}

TEST_F(PetCatalogue, StoredLevelAndFragments) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    PetModel model(2);
    EXPECT_EQ(model.getCurrentLevel(2), 0) << "not owned";
    // Minus one tells a missing record from a stored count of 0.
    EXPECT_EQ(model.getCurrentFragment(0, 2), -1) << "no fragment record";
    user->m_pets->updateById(2, 3);
    user->m_pieces->updateById(2, 14);
    EXPECT_EQ(model.getCurrentLevel(2), 3);
    // The first argument is 99 here and 0 above, yet the count follows the pet id in the second
    // one.
    EXPECT_EQ(model.getCurrentFragment(99, 2), 14);
    EXPECT_EQ(model.getMaxLevel(2), 5);
}

TEST_F(PetCatalogue, ChapterNames) {
    ZelqData::getInstance()->m_language["scene_senglin"] = "Forest";
    // The name takes two steps: the chapter number from the pet's row, then a text from the
    // language map. Pet 2 has a chapter number but ends with an empty name, and pet 9 fails at the
    // first step.
    EXPECT_EQ(PetModel(1).getChapterID(), 1);
    EXPECT_EQ(PetModel(1).getChapterName(), "Forest");
    EXPECT_EQ(PetModel(2).getChapterID(), 4);
    EXPECT_EQ(PetModel(2).getChapterName(), "");
    EXPECT_EQ(PetModel(9).getChapterName(), "") << "no row";
}

TEST_F(PetCatalogue, Prices) {
    // Rows are indexed by pet id minus one and columns by the current level, 0 to 4.
    const int coin[10][5] = {
        {3000, 7500, 12000, 15000, 24000}, {9000, 13500, 27000, 140, 180}, {3000, 7500, 12000, 15000, 24000},
        {4500, 9000, 18000, 24000, 36000}, {6000, 10500, 24000, 140, 160}, {3000, 7500, 12000, 15000, 24000},
        {3000, 7500, 12000, 15000, 24000}, {12000, 18000, 36000, 150, 250}, {15000, 24000, 45000, 240, 300},
        {3000, 7500, 12000, 15000, 24000},
    };
    const int oneKey[10] = {100, 300, 100, 100, 240, 100, 100, 350, 500, 100};
    // Minus one is the expected answer for pets 3, 6, 7 and 10, and differs from the 0 of pets 1
    // and 4.
    const int price[10] = {0, 350, -1, 0, 300, -1, -1, 400, 600, -1};
    const int distance[10] = {400, 600, 400, 400, 500, 400, 400, 800, 1000, 400};
    PetModel any(1);
    for (int pet = 1; pet <= 10; ++pet) {
        SCOPED_TRACE("pet " + std::to_string(pet));
        // These four pets change their price type for the last two levels. Pet 2 asks 27000 of
        // type 0 at level 2, then 140 of type 1 at level 3, so amount and type must be read
        // together.
        bool diamondTail = pet == 2 || pet == 5 || pet == 8 || pet == 9;
        for (int level = 0; level < 5; ++level) {
            EXPECT_EQ(any.getneedCoin(pet, level), coin[pet - 1][level]);
            EXPECT_EQ(any.getNextLvlPriceType(pet, level), diamondTail && level >= 3 ? 1 : 0);
        }
        EXPECT_EQ(any.getOneKeyPrice(pet), oneKey[pet - 1]);
        EXPECT_EQ(PetModel(pet).getPrice(), price[pet - 1]);
        EXPECT_EQ(any.getDistance(pet, 3), distance[pet - 1]);
        EXPECT_EQ(any.getProperity(pet), pet == 4 ? 0 : 1);
        EXPECT_EQ(PetModel(pet).isRidingPet(), pet == 2 || pet == 4 || pet == 5 || pet == 8 || pet == 9);
    }
    EXPECT_EQ(any.getPriceType(), 1);
    // The first values outside the table: level 5 and pet 11 cost 0, while the distance falls back
    // to 400 on both sides of the id range.
    EXPECT_EQ(any.getneedCoin(1, 5), 0);
    EXPECT_EQ(any.getneedCoin(11, 0), 0);
    EXPECT_EQ(any.getDistance(11, 0), 400);
    EXPECT_EQ(any.getDistance(0, 0), 400);
}

TEST_F(PetCatalogue, PictureNames) {
    PetModel m(1);
    EXPECT_EQ(m.getNameImgRes(1), "ui_wenzi_jianchihu_bai.png");
    EXPECT_EQ(m.getNameImgRes(9), "ui_wenzi_shuangtoulong_bai.png");
    // An id above the catalogue gives a name picture of its own here, whereas the icon getter
    // falls back to the picture of pet 1.
    EXPECT_EQ(m.getNameImgRes(11), "ui_wenzi_yangtuo.png");
    EXPECT_EQ(m.getPetIconRes(1), "ui_gonggong_chongcihu.png");
    EXPECT_EQ(m.getPetIconRes(8), "ui_gonggong_chongciguangyihu.png");
    EXPECT_EQ(m.getPetIconRes(0), "ui_gonggong_chongcihu.png");
    EXPECT_EQ(m.getPortrayImageRes(5), "ui_gonggong_chongwu_xiang.png");
    EXPECT_EQ(m.getPortrayImageRes(12), "ui_gonggong_chongwu_jianchihu.png");
    EXPECT_EQ(m.getFragmentRes(3), "ui_gonggong_chongwusuipian_maoniu.png");
    EXPECT_EQ(m.getFragmentRes(10), "ui_gonggong_chongwusuipian_xunmenglong.png");
    EXPECT_EQ(m.getPropertityImgRes(4), "ui_gonggong_shuilichongwutubiao.png");
    EXPECT_EQ(m.getPropertityImgRes(2), "ui_gonggong_ludichongwutubiao.png");
    // The numbers in the names do not run in step: pet 3 has small picture 1 but big picture 2. Id
    // 0 shares the smaller pictures with pet 4 and takes big picture 3, so the fallbacks are
    // separate for each size.
    const struct {
        int pet;
        const char* tiny;
        const char* small;
        const char* big;
    } backgrounds[] = {
        {3, "ui_gonggong_chongwubeijin_small_1.png", "ui_gonggong_chongwubeijin_1.png", "ui/home/ui_gonggong_chongwudiban_2.png"},
        {6, "ui_gonggong_chongwubeijin_small_2.png", "ui_gonggong_chongwubeijin_2.png", "ui/home/ui_gonggong_chongwudiban_1.png"},
        {10, "ui_gonggong_chongwubeijin_small_3.png", "ui_gonggong_chongwubeijin_3.png", "ui/home/ui_gonggong_chongwudiban_3.png"},
        {4, "ui_gonggong_chongwubeijin_small_4.png", "ui_gonggong_chongwubeijin_4.png", "ui/home/ui_gonggong_chongwudiban_4.png"},
        {0, "ui_gonggong_chongwubeijin_small_4.png", "ui_gonggong_chongwubeijin_4.png", "ui/home/ui_gonggong_chongwudiban_3.png"},
    };
    for (const auto& row : backgrounds) {
        EXPECT_EQ(m.getPetBgTinyRes(row.pet), row.tiny) << row.pet;
        EXPECT_EQ(m.getPetBgSmallRes(row.pet), row.small) << row.pet;
        EXPECT_EQ(m.getPetBgBigRes(row.pet), row.big) << row.pet;
    }
    // This getter takes no id and uses the model's own, so a new model is needed for each
    // expectation.
    EXPECT_EQ(PetModel(5).getSkillDetailRes(), "ui_wenzi_petskill_5.png");
    EXPECT_EQ(PetModel(3).getSkillDetailRes(), "ui_wenzi_tejiwenzi_1.png");
    EXPECT_EQ(PetModel(4).getPerspectiveDetailRes(), "ui_wenzi_shuixia.png");
    EXPECT_EQ(PetModel(1).getPerspectiveDetailRes(), "ui_wenzi_ludi.png");
}

TEST_F(PetCatalogue, SilhouettesAndHeadPictures) {
    // The sketch getter follows its argument, whatever pet the model was built for; the head
    // picture follows the 9 given here.
    PetModel m(9);
    EXPECT_EQ(m.getPetSketchRes(9), "ui_gonggong_chongwu_shuangtoulong_jianyin.png");
    EXPECT_EQ(m.getPetSketchRes(5), "ui_gonggong_chongwu_xiang_jianyin.png");
    EXPECT_EQ(m.getPetSketchRes(2), "ui_gonggong_chongwu_honglong.png") << "the portrait stands in";
    EXPECT_EQ(m.getPetSketchRes(0), "ui_gonggong_chongwu_jianchihu.png");
    EXPECT_EQ(m.getHeadImageRes(), "ui_gonggong_chongcishuangtoulong.png");
    EXPECT_EQ(PetModel(12).getHeadImageRes(), "ui_gonggong_chongcihu.png");
}

TEST_F(PetCatalogue, AnimationNames) {
    PetModel m(1);
    EXPECT_EQ(m.getAnimationName(9), "shuangtoulong");
    EXPECT_EQ(m.getAnimationName(0), "tiger");
    EXPECT_EQ(m.getAnimationPath(4, false), "role/pet/wugui/tortoise");
    EXPECT_EQ(m.getAnimationPath(4, true), "role/pet/wugui/wuguitexiao");
    // An empty path means that the pet has no effect package, so a caller must test for it before
    // loading.
    EXPECT_EQ(m.getAnimationPath(1, true), "");
    EXPECT_EQ(m.getAnimationPath(11, false), "");
    // A ride name is a base for the pet followed by an ending for the role: role 4 adds "_nv",
    // role 2 "_girl" for the dragon. Pet 1 keeps one name whatever the role.
    EXPECT_EQ(m.getRideAnimationRes(8, 4), "role/pet/guangyishi/guangyishi_nv");
    EXPECT_EQ(m.getRideAnimationRes(2, 2), "role/pet/long/long_girl");
    EXPECT_EQ(m.getRideAnimationRes(1, 3), "role/pet/tiger/tiger");
    EXPECT_EQ(m.getRideAnimationRes(3, 1), "_lao") << "a pet nobody rides has no base";
    // A role outside 0 to 4 adds no ending, which leaves the base with its trailing underscore.
    EXPECT_EQ(m.getRideAnimationRes(5, 7), "role/pet/maoniu/maoniu_");
}

TEST_F(PetCatalogue, EveryNamedPictureAndAnimationIsInTheContent) {
    const std::set<std::string> content = profile_test::manifestNames();
    // The loop goes one below and one above the ten pets, so the fallback names are checked for
    // existence too.
    for (int pet = 0; pet <= 11; ++pet) {
        PetModel m(pet);
        for (const std::string& name : {m.getNameImgRes(pet), m.getPetIconRes(pet), m.getPortrayImageRes(pet), m.getFragmentRes(pet),
                                        m.getPropertityImgRes(pet), m.getPetBgTinyRes(pet), m.getPetBgSmallRes(pet),
                                        m.getPetBgBigRes(pet), m.getSkillDetailRes(), m.getPerspectiveDetailRes(),
                                        m.getPetSketchRes(pet), m.getHeadImageRes()})
            EXPECT_EQ(content.count(name), 1u) << name;
        for (bool effect : {false, true}) {
            std::string path = m.getAnimationPath(pet, effect);
            // The empty path is a valid answer and names nothing to look up.
            if (!path.empty()) {
                EXPECT_EQ(content.count(path), 1u) << path;
            }
        }
        // Pet 1 is no riding pet, but its ride name has a base, so it has to exist as well.
        if (m.isRidingPet() || pet == 1)
            for (int role = 0; role < 5; ++role) {
                std::string ride = m.getRideAnimationRes(pet, role);
                EXPECT_EQ(content.count(ride), 1u) << ride;
            }
    }
}

}  // namespace
