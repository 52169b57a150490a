// The technology catalogue: rows by (prop id, level), step descriptions, the run's effect
// values from the stored levels, and picture names.
#include <gtest/gtest.h>

#include <string>

#include "Base/GamePetsData.h"
#include "Base/GameTechData.h"
#include "Base/TechModel.h"
#include "ProfileTestSupport.h"

using namespace engine;
using profile_test::tableText;

namespace {

class TechCatalogue : public profile_test::ProfileFixture {
protected:
    // Each test starts with no stored technologies and a table of two rows, prop 5002 at levels 1
    // and 2, so the expected numbers depend on nothing else.
    void SetUp() override {
        ProfileFixture::SetUp();
        m_language = ZelqData::getInstance()->m_language;
        ZelqData::getInstance()->m_userData->m_techs->m_list = GamePetsData::emptyList();
        // Table cells are matched to the header by position: the level 2 row reads gold 2500, tech
        // 5, cup 5 and maxLevel 5.
        setTable("tech.txt", tableText({"id", "propId", "initLevel", "gold", "tech", "cup", "maxLevel", "name", "propDesc", "gradeDesc"},
                                       {{"50021", "5002", "1", "1000", "2", "1", "5", "Magnet", "Pulls coins", "Level 1"},
                                        {"50022", "5002", "2", "2500", "5", "5", "5", "Magnet", "Pulls coins", "Level 2"}}));
    }
    // Both the language table and the technology list belong to the shared ZelqData, so they are
    // put back before the base fixture goes down.
    void TearDown() override {
        ZelqData::getInstance()->m_language = m_language;
        ZelqData::getInstance()->m_userData->m_techs->m_list = GamePetsData::emptyList();
        ProfileFixture::TearDown();
    }
    ZelqUserData m_language;
};

TEST_F(TechCatalogue, RowsByPropAndLevel) {
    TechModel model(5002);
    // The (5002, 2) pair selects row 50022. The amount from getneedDiamond is that row's gold
    // column, 2500.
    EXPECT_EQ(model.getRealId(5002, 2), 50022);
    EXPECT_EQ(model.getneedDiamond(5002, 2), 2500);
    EXPECT_EQ(model.getneedTechPoint(5002, 2), 5);
    EXPECT_EQ(model.getNeedCupLvl(5002, 1), 1);
    EXPECT_EQ(model.getMaxLevel(5002), 5);
    EXPECT_EQ(model.getPropDesc(5002), "Pulls coins");
    // Lookups without a level answer from the level 1 row, hence "Level 1" although level 2 has
    // its own text.
    EXPECT_EQ(model.getGradeDesc(5002), "Level 1");
    // A level or prop with no row gives 0, so callers cannot tell a missing row from a price of 0
    // by the value alone.
    EXPECT_EQ(model.getRealId(5002, 9), 0);
    EXPECT_EQ(model.getneedDiamond(5002, 9), 0);
    EXPECT_EQ(model.getneedTechPoint(5002, 9), 0);
    EXPECT_EQ(model.getMaxLevel(6001), 0);
}

TEST_F(TechCatalogue, CupPictures) {
    TechModel model(5002);
    EXPECT_EQ(model.getNeedCupRes(5002, 1), "ui_gonggong_jingjijiangbei_tongbei.png");
    EXPECT_EQ(model.getNeedCupRes(5002, 2), "ui_gonggong_jingjijiangbei_zuanshibei.png") << "required level 5";
    // Cup level 0 shares the picture of level 1, so a player without a cup still gets a valid
    // name.
    EXPECT_EQ(model.getCupResBuyCupLvl(0), "ui_gonggong_jingjijiangbei_tongbei.png");
    EXPECT_EQ(model.getCupResBuyCupLvl(1), "ui_gonggong_jingjijiangbei_tongbei.png");
    EXPECT_EQ(model.getCupResBuyCupLvl(4), "ui_gonggong_jingjijiangbei_shuijingbei.png");
    EXPECT_EQ(model.getCupResBuyCupLvl(5), "ui_gonggong_jingjijiangbei_zuanshibei.png");
}

TEST_F(TechCatalogue, StepDescriptions) {
    ZelqUserData& language = ZelqData::getInstance()->m_language;
    // The text is looked up as propdetail_ plus the prop id, and its %s takes the computed number.
    for (const char* id : {"5002", "5005", "5007", "5008", "5010"}) language[std::string("propdetail_") + id] = "next: %s";
    TechModel model(5002);
    // The level given is the present one and the text tells what the next step brings: 5005 at
    // level 2 reads 3. Props 5004 and 6002 are given no text here and yield an empty string.
    const struct {
        int id;
        int level;
        const char* text;
    } table[] = {{5005, 2, "next: 3"}, {5002, 0, "next: 11"}, {5007, 1, "next: 12"}, {5008, 0, "next: 5"},
                 {5010, 3, "next: 8"}, {5004, 1, ""},         {6002, 1, ""}};
    for (const auto& row : table) EXPECT_EQ(model.getpropDes(row.id, row.level), row.text) << row.id;
}

TEST_F(TechCatalogue, EffectValuesComeFromTheStoredLevels) {
    // Nothing is stored yet, so each level reads -1 and goes into the values unchanged: -1 for the
    // times, and -1 * 0.03 = -0.03 for the ratio.
    TechModel model(0);
    EXPECT_FLOAT_EQ(model.getAddMagnetTime(), -1.0f);
    EXPECT_EQ(model.getAddDefenseTime(), -1);
    EXPECT_FLOAT_EQ(model.getAddRandPropRatio(), -0.03f);
    GameTechData* techs = ZelqData::getInstance()->m_userData->m_techs;
    // The same model is asked again after these updates, which shows that it reads the stored
    // levels at each call and keeps no copy.
    techs->updateById(5002, 3);
    techs->updateById(5005, 2);
    techs->updateById(6002, 5);
    techs->updateById(5004, 1);
    techs->updateById(6001, 8);
    EXPECT_FLOAT_EQ(model.getAddMagnetTime(), 3.0f);
    EXPECT_EQ(model.getAddDefenseTime(), 2);
    // The ratio grows by 0.03 a level, so level 5 gives 0.15.
    EXPECT_FLOAT_EQ(model.getAddRandPropRatio(), 0.15f);
    EXPECT_EQ(model.getAddHeartNum(), 1);
    // Glide time is not the plain level: 6001 at level 8 gives 5.0.
    EXPECT_FLOAT_EQ(model.getAddGlideTime(), 5.0f);
    EXPECT_EQ(model.getCurrentLevel(5005), 2);
    // A prop that was never stored reports level -1, which is distinct from a stored level 0.
    EXPECT_EQ(model.getCurrentLevel(5009), -1);
}

TEST_F(TechCatalogue, PictureNames) {
    TechModel model(0);
    // Id 1234 is in no catalogue and shows the fallbacks: the portrait of 5005, the name picture
    // that 5007 also uses, and its own tag picture.
    const struct {
        int id;
        const char* portray;
        const char* name;
        const char* tag;
    } table[] = {{5001, "prop5003.png", "ui_wenzi_chongci.png", "ui_wenzi-miaoshuwenzi-4.png"},
                 {5007, "prop5007.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-3.png"},
                 {6002, "prop6002.png", "ui_wenzi_chufadaoju.png", "ui_wenzi-miaoshuwenzi-9.png"},
                 {1234, "prop5005.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-2.png"}};
    for (const auto& row : table) {
        EXPECT_EQ(model.getPortrayImageRes(row.id), row.portray);
        EXPECT_EQ(model.getNameImgRes(row.id), row.name);
        EXPECT_EQ(model.getTagImgRes(row.id), row.tag);
    }
}

TEST_F(TechCatalogue, EveryNamedPictureIsInTheContent) {
    const std::set<std::string> content = profile_test::manifestNames();
    TechModel model(0);
    // The last id, 1, is unknown on purpose, so the fallback pictures are checked against the
    // content as well.
    for (int id : {5001, 5002, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 6001, 6002, 1}) {
        for (const std::string& name : {model.getPortrayImageRes(id), model.getNameImgRes(id), model.getTagImgRes(id)})
            EXPECT_EQ(content.count(name), 1u) << name;
    }
    // The range goes one past each end of the cup levels 1 to 5, to cover the pictures chosen for
    // out-of-range values.
    for (int cup = 0; cup <= 6; ++cup) EXPECT_EQ(content.count(model.getCupResBuyCupLvl(cup)), 1u) << cup;
}

}  // namespace
