// The role catalogue: the stored record, the price rules (one of them reading the previous
// role's record), bonuses, setters that write through to the store, and picture names.
#include <gtest/gtest.h>

#include <string>

#include "Base/RoleModel.h"
#include "Base/StoreKey.h"
#include "ProfileTestSupport.h"

using namespace engine;
using profile_test::tableText;

namespace {

// Runs RoleModel against a five-row role table and hand-written store records, and compares its
// getters with literal numbers. SetUp replaces role.txt once the base fixture is ready, and
// setRole puts a record for one role into the store. Each test stores its records before it builds
// the model that should see them, because a living model keeps the values it already has. That is
// why most checks use a short-lived RoleModel.
class RoleCatalogue : public profile_test::ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        // Level 5 is the top for every row, so a record with both levels at 5 counts as fully
        // upgraded. Ids such as 6, 8 and 9 used further down have no row here.
        setTable("role.txt", tableText({"id", "maxLvl", "lvlCoinPlus", "baseCoinPlus"},
                                       {{"1", "5", "100", "500"}, {"2", "5", "150", "800"}, {"3", "5", "200", "1000"},
                                        {"4", "5", "250", "1200"}, {"5", "5", "300", "1500"}}));
    }
    // Replaces the whole record. Ownership and levels are independent, so a role can be stored as
    // not owned and yet at full levels.
    void setRole(int id, bool have, int life, int skill) {
        store(StoreKey::role(id), "{\"id\":" + std::to_string(id) + ",\"isHave\":" + (have ? "true" : "false") +
                                      ",\"lifeLvl\":" + std::to_string(life) + ",\"skillLvl\":" + std::to_string(skill) + "}");
    }
};

TEST_F(RoleCatalogue, ARoleNeverWrittenIsNotOwned) {
    RoleModel role(3);
    EXPECT_FALSE(role.getIsHave());
    EXPECT_EQ(role.getLifeLvl(), 0);
    EXPECT_EQ(role.getSkillLvl(), 0);
    // Text that is not JSON must read like a missing record, while the maximum level still comes
    // out as 5 because the table supplies it.
    store(StoreKey::role(4), "][");
    RoleModel damaged(4);
    EXPECT_FALSE(damaged.getIsHave());
    EXPECT_EQ(damaged.getMaxLvl(), 5);
}

// Type 1 means diamonds. Role 3 gets type 0 when role 2 stands at 5 and 5, but 5 and 4 is not
// enough: both levels must be full. The price stays 350 either way; only the currency changes.
TEST_F(RoleCatalogue, PriceTypeFollowsThePreviousRole) {
    setRole(2, true, 5, 5);
    EXPECT_EQ(RoleModel(3).getPriceType(), 0);
    EXPECT_EQ(RoleModel(3).getPrice(), 350);
    setRole(2, true, 5, 4);
    EXPECT_EQ(RoleModel(3).getPriceType(), 1);
    EXPECT_EQ(RoleModel(3).getPrice(), 350);
    EXPECT_EQ(RoleModel(2).getPriceType(), 1) << "role 1 has never levelled";
    // Role 5 is stored as not owned here, and role 1 still gets type 0.
    setRole(5, false, 5, 5);
    EXPECT_EQ(RoleModel(1).getPriceType(), 0);
    // A full role 4 would earn type 0 by the rule that role 3 follows, so this record proves that
    // role 5 is exempt from it.
    setRole(4, true, 5, 5);
    EXPECT_EQ(RoleModel(5).getPriceType(), 1) << "the last role is always diamonds";
}

TEST_F(RoleCatalogue, LevelPricesAndBonuses) {
    // Indexed by id - 1 and by the current level. The fall from 11200 to 50 in the second row is a
    // change of currency: from level 3 on, the life upgrades of roles 2 to 5 cost diamonds.
    const int life[5][5] = {{1200, 3000, 6000, 12000, 18000}, {2100, 7000, 11200, 50, 80}, {3200, 9600, 13200, 75, 100},
                            {4000, 12600, 25200, 100, 120}, {6000, 16000, 26000, 150, 200}};
    // Skill upgrades stay at type 0 on every level, so these rows rise without a break.
    const int skill[5][5] = {{1000, 2500, 5000, 8000, 12000}, {1500, 5000, 8000, 12000, 18000}, {2000, 6000, 11000, 18000, 24000},
                             {2200, 7000, 14000, 22000, 32000}, {3000, 8000, 15000, 24000, 35000}};
    const int price[5] = {0, 240, 350, 400, 600};
    const int oneKey[5] = {100, 150, 220, 300, 500};
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE("role " + std::to_string(id));
        RoleModel role(id);
        for (int level = 0; level < 5; ++level) {
            EXPECT_EQ(role.getLifeupNeedCoin(level), life[id - 1][level]);
            EXPECT_EQ(role.getLifeupPriceType(level), id != 1 && level >= 3 ? 1 : 0);
            EXPECT_EQ(role.getSkillUpNeedCoin(level), skill[id - 1][level]);
            EXPECT_EQ(role.getSkillUpPriceType(level), 0);
        }
        EXPECT_EQ(role.getPrice(), price[id - 1]);
        EXPECT_EQ(role.getOnKeyLvlUpPrice(3), oneKey[id - 1]);
    }
    EXPECT_EQ(RoleModel(2).getLifeupNeedCoin(3), 50);
    EXPECT_EQ(RoleModel(2).getLifeupPriceType(3), 1);
    // Level 5 is the top, so there is nothing left to buy and the price is 0 instead of a read
    // past the last entry.
    EXPECT_EQ(RoleModel(2).getLifeupNeedCoin(5), 0);
    // An id without a table row gets 100, the same figure as role 1.
    EXPECT_EQ(RoleModel(9).getOnKeyLvlUpPrice(0), 100);

    // Life level 1 and skill level 2 differ, so a bonus that read the wrong one could show up.
    // Role 8 has no record and still gets a point bonus of 2.
    setRole(4, true, 1, 2);
    EXPECT_EQ(RoleModel(4).getPointPlus(), 15);
    EXPECT_EQ(RoleModel(4).getLifePlus(), 1);
    EXPECT_EQ(RoleModel(8).getPointPlus(), 2);
    EXPECT_FLOAT_EQ(RoleModel(1).getGoldPlus(2), 0.07f);
}

// Life goes to 3 before the skill is set, while the model itself still holds life 0. A setter that
// wrote back the model's own fields would lose the 3, so each one must change its own member in
// the stored record.
TEST_F(RoleCatalogue, SettersWriteTheStoreButNotTheModel) {
    RoleModel role(2);
    role.setIsHave(true);
    role.setCurrentLifeLvl(3);
    role.setCurrentSkillLvl(1);
    EXPECT_FALSE(role.getIsHave());
    EXPECT_EQ(role.getLifeLvl(), 0);
    RoleModel fresh(2);
    EXPECT_TRUE(fresh.getIsHave());
    EXPECT_EQ(fresh.getLifeLvl(), 3);
    EXPECT_EQ(fresh.getSkillLvl(), 1);
    // No record existed before the first setter, so the id has to be added on the way.
    EXPECT_EQ(storedJson(StoreKey::role(2))["id"].asInt(), 2);

    // Members written by others survive.
    store(StoreKey::role(3), "{\"id\":3,\"isHave\":true,\"lifeLvl\":4,\"skillLvl\":2,\"extra\":9}");
    RoleModel(3).setCurrentSkillLvl(3);
    Json::Value record = storedJson(StoreKey::role(3));
    EXPECT_EQ(record["lifeLvl"].asInt(), 4);
    EXPECT_EQ(record["skillLvl"].asInt(), 3);
    EXPECT_EQ(record["extra"].asInt(), 9);
}

// Role 3 shares its caita picture with number 2, so that name cannot be built from the id alone.
// Id 6 falls back to the head, name, skillInfo and caita pictures of role 1.
TEST_F(RoleCatalogue, PictureAndSoundNames) {
    const struct {
        int id;
        const char* head;
        const char* name;
        const char* skillInfo;
        const char* skillName;
        const char* caita;
    } table[] = {
        {1, "ui_gonggong_touxiang_1.png", "ui_wenzi_renming_1.png", "ui_wenzi_role_skillInfo_1.png", "ui_wenzi_role_skillName_1.png", "ui_wenzi_role_caita_1.png"},
        {3, "ui_gonggong_touxiang_3.png", "ui_wenzi_renming_3.png", "ui_wenzi_role_skillInfo_3.png", "ui_wenzi_role_skillName_3.png", "ui_wenzi_role_caita_2.png"},
        {4, "ui_gonggong_touxiang_4.png", "ui_wenzi_renming_4.png", "ui_wenzi_role_skillInfo_4.png", "ui_wenzi_role_skillName_4.png", "ui_wenzi_role_caita_4.png"},
        {6, "ui_gonggong_touxiang_1.png", "ui_wenzi_renming_1.png", "ui_wenzi_role_skillInfo_1.png", "", "ui_wenzi_role_caita_1.png"},
    };
    for (const auto& row : table) {
        RoleModel role(row.id);
        EXPECT_EQ(role.getHeadRes(), row.head);
        EXPECT_EQ(role.getNameRes(), row.name);
        EXPECT_EQ(role.getJiNeng(), row.skillInfo);
        EXPECT_EQ(role.getSkillName(), row.skillName);
        EXPECT_EQ(role.getCaita(), row.caita);
    }
    EXPECT_EQ(RoleModel(5).getSwithVoice(), "sound/role/switch_5.ogg");
}

TEST_F(RoleCatalogue, EveryNamedPictureAndVoiceIsInTheContent) {
    const std::set<std::string> content = profile_test::manifestNames();
    // Ids 0 and 6 lie just outside the table, and their fallback pictures must exist too. The
    // skill name and the voice are required for the five real roles only.
    for (int id = 0; id <= 6; ++id) {
        RoleModel role(id);
        for (const std::string& name : {role.getHeadRes(), role.getNameRes(), role.getJiNeng(), role.getCaita()})
            EXPECT_EQ(content.count(name), 1u) << name;
        if (id >= 1 && id <= 5) {
            EXPECT_EQ(content.count(role.getSkillName()), 1u) << role.getSkillName();
            EXPECT_EQ(content.count(role.getSwithVoice()), 1u) << role.getSwithVoice();
        }
    }
}

}  // namespace
