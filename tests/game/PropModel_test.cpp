// The prop catalogue: a row's columns, rows that are missing, and picture names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/PropModel.h"
#include "ProfileTestSupport.h"

using namespace engine;
using profile_test::tableText;

namespace {

// Puts a three-row props table in the store, builds PropModel objects by id and compares what
// their getters return with the cells. Picture names are tested apart from the rows: they must
// come out right for ids the table lacks, and must also exist in the repository's content
// manifests. The base fixture supplies the store and the table helpers.
class PropCatalogue : public profile_test::ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        // The base set-up opens the store and blanks the tables, so this one has to go in
        // afterwards. Cells are matched to columns by position and are all strings, so "-1" under
        // addAge must come back as the number -1.
        setTable("props.txt",
                 tableText({"id", "type", "price", "buytype", "unlocklevel", "nextBuyAddDiamond", "minBuycount", "giftcount",
                            "dayUseLimit", "addAge", "lifeRegen", "speedDistance", "relive", "name", "memo"},
                           {{"2002", "2", "40", "1", "0", "0", "2000", "200", "0", "0", "0", "0", "FALSE", "Gold pouch", "2000 gold"},
                            {"3004", "3", "5", "1", "3", "1", "1", "0", "2", "-1", "0", "0", "TRUE", "Potion", "-1 year"},
                            {"5005", "5", "500", "2", "0", "0", "1", "0", "0", "0", "1", "300", "true", "Shield", "Blocks"}}));
    }
};

TEST_F(PropCatalogue, ColumnsOfARow) {
    PropModel pouch(2002);
    EXPECT_EQ(pouch.id(), 2002);
    EXPECT_EQ(pouch.type(), 2);
    EXPECT_EQ(pouch.price(), 40);
    EXPECT_EQ(pouch.buyType(), 1);
    // The minBuycount column feeds minBuyNums and giftcount feeds giftNum.
    EXPECT_EQ(pouch.minBuyNums(), 2000);
    EXPECT_EQ(pouch.giftNum(), 200);
    EXPECT_EQ(pouch.name(), "Gold pouch");
    EXPECT_EQ(pouch.memo(), "2000 gold");
    PropModel potion(3004);
    EXPECT_EQ(potion.unlocklevel(), 3);
    EXPECT_EQ(potion.nextBuyAdd(), 1);
    EXPECT_EQ(potion.dayUseLimit(), 2);
    EXPECT_EQ(potion.addAge(), -1);
    EXPECT_TRUE(potion.relive());
    PropModel shield(5005);
    // addHp reads the lifeRegen column and addSp reads speedDistance.
    EXPECT_EQ(shield.addHp(), 1);
    EXPECT_EQ(shield.addSp(), 300);
    EXPECT_FALSE(shield.relive()) << "only the exact text TRUE";
}

// Without a row, numbers read 0, texts read empty and relive is false, but the icon is still
// formed from the id.
TEST_F(PropCatalogue, AMissingRowReadsEmpty) {
    PropModel missing(5009);
    EXPECT_EQ(missing.price(), 0);
    EXPECT_EQ(missing.minBuyNums(), 0);
    EXPECT_EQ(missing.name(), "");
    EXPECT_EQ(missing.memo(), "");
    EXPECT_FALSE(missing.relive());
    EXPECT_EQ(missing.icon(), "prop5009.png");
    // Blanks the table texts and rebuilds the readers, so 2002, which had a price of 40, now reads
    // 0.
    clearTables();
    PropModel noTable(2002);
    EXPECT_EQ(noTable.price(), 0);
    EXPECT_EQ(noTable.icon(), "prop2002.png");
}

TEST_F(PropCatalogue, PictureNames) {
    const struct {
        int id;
        const char* caption;
        const char* badge;
    } table[] = {{1001, "ui_wenzi_shaoliangzuanshi.png", ""},     {1005, "prop5001.png", ""},
                 {2004, "ui_wenzi_chaodabaojinbi.png", ""},       {3002, "ui_wenzi_chengzhangyaoshui_2.png", "ui_gonggong_+2sui.png"},
                 {3006, "ui_wenzi_jianshuaiyaoshui_3.png", "ui_gonggong_-3sui.png"},
                 {4001, "ui_wenzi_xingyundeshitou.png", ""},      {5003, "ui_wenzi_chongci.png", ""},
                 {5008, "ui_wenzi_chongci.png", ""},              {5010, "ui_wenzi_zhaohuan.png", ""},
                 {6001, "prop6001.png", ""},                      {7777, "prop5001.png", ""}};
    // None of these ids has a row in the fixture's table, so both names depend on the id alone.
    // 1005 and the unknown 7777 share prop5001.png, while 6001 gets its own icon as caption.
    for (const auto& row : table) {
        PropModel model(row.id);
        EXPECT_EQ(model.getNameImageRes(), row.caption) << row.id;
        EXPECT_EQ(model.getAgeChangeRes(), row.badge) << row.id;
    }
}

TEST_F(PropCatalogue, EveryNamedPictureIsInTheContent) {
    // A manifest that does not parse is passed over, so its names would show up here as missing
    // pictures.
    const std::set<std::string> content = profile_test::manifestNames();
    std::vector<int> ids = {1001, 1002, 1003, 1004, 1005, 2001, 2002, 2003, 2004, 4001, 6001, 6002};
    for (int id = 3001; id <= 3006; ++id) ids.push_back(id);
    for (int id = 5001; id <= 5010; ++id) ids.push_back(id);
    for (int id : ids) {
        PropModel model(id);
        EXPECT_EQ(content.count(model.icon()), 1u) << model.icon();
        EXPECT_EQ(content.count(model.getNameImageRes()), 1u) << model.getNameImageRes();
        // An empty badge name means the prop has no badge, so there is nothing to look up.
        if (!model.getAgeChangeRes().empty()) {
            EXPECT_EQ(content.count(model.getAgeChangeRes()), 1u) << id;
        }
    }
}

}  // namespace
