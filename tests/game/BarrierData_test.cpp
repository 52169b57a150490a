// The barrier catalogue: every kind name against its type, art and box; the group sizes by
// animal count; unknown kinds; the movement-name record; a rebuilt instance after destroy.
#include <gtest/gtest.h>

#include <string>

#include "actors/BarrierData.h"
#include "actors/playActionData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace {

// One lookup and its expected answer. The same kind may appear with several variants, because a
// group's box depends on its animal count.
struct Case {
    const char* kind;
    int variant;
    int type;
    const char* art;
    float w, h;
};

TEST(BarrierDataTest, KindsGiveTheirTypeArtAndSize) {
    // Groups have a box for 1, 3 and 5 animals, 260, 400 and 600 wide. With a count of 0 or 2 they
    // keep their type and art but get a 0 x 0 box, so a known type does not guarantee a usable
    // size.
    const Case cases[] = {
        {"short", 0, 0, "langan_ai", 10, 70},
        {"tall", 0, 1, "langan_gao", 10, 280},
        {"back_pig", 0, 2, "back_pig", 100, 140},
        {"back_qiuyu", 0, 2, "back_qiuyu", 100, 140},
        {"back_yangtuo", 0, 2, "back_yangtuo", 100, 140},
        {"boy_girl", 1, 3, "boy_girl", 260, 100},
        {"boy_girl_qiuyu", 3, 3, "boy_girl_qiuyu", 400, 100},
        {"boy_girl_yangtuo", 5, 3, "boy_girl_yangtuo", 600, 100},
        {"boy_girl", 2, 3, "boy_girl", 0, 0},
        {"boy_girl", 0, 3, "boy_girl", 0, 0},
        {"obstacles_14", 0, 8, "jingji_gao", 10, 220},
        {"obstacles_15", 0, 9, "jingji_ai", 10, 70},
        {"shortstonebottom", 0, 10, "dici_ai", 10, 70},
        {"tallstonebottom", 0, 11, "dici_gao", 10, 240},
        {"stoneup1", 0, 12, "zhangai_daoci", 10, 70},
        {"stoneup2", 0, 13, "zhangai_daoci", 10, 280},
        {"stoneup3", 0, 14, "zhangai_daoci", 10, 70},
        {"stoneup4", 0, 15, "zhangai_daoci", 10, 280},
        {"obstacles_40", 0, 16, "dici", 90, 60},
        {"obstacles_41", 0, 17, "mogu", 130, 40},
        {"obstacles_42", 0, 18, "shikuai", 100, 90},
        {"obstacles_43", 0, 19, "jushi", 30, 280},
        // The variant counts only for groups.
        {"short", 5, 0, "langan_ai", 10, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " variant " + std::to_string(c.variant));
        const BarrierData::BuildInfo info = BarrierData::getInstance()->retrieveBuildInfo(c.kind, c.variant);
        EXPECT_EQ(info.m_type, c.type);
        EXPECT_EQ(info.m_artName, c.art);
        EXPECT_FLOAT_EQ(info.m_contactSize.width, c.w);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, c.h);
    }
}

// Names are matched exactly: a capital letter, a trailing space or an unlisted ending makes the
// kind unknown, even when it starts like a known one. The result is still a complete record with
// empty values, not an error.
TEST(BarrierDataTest, UnknownKindsGiveNoArtNoSizeAndTheUnknownType) {
    for (const char* kind : {"", "Short", "short ", "stoneup5", "boy_girl_pig"}) {
        SCOPED_TRACE(kind);
        const BarrierData::BuildInfo info = BarrierData::getInstance()->retrieveBuildInfo(kind, 1);
        EXPECT_EQ(info.m_type, BarrierData::TYPE_UNKNOWN);
        EXPECT_TRUE(info.m_artName.empty());
        EXPECT_FLOAT_EQ(info.m_contactSize.width, 0.0f);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, 0.0f);
    }
}

TEST(BarrierDataTest, MovementNamesComeInAFreshRecordAndTheInstanceCanBeRebuilt) {
    playActionData* names = BarrierData::getInstance()->getPlayActionData();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->m_backA, "back_a");
    EXPECT_EQ(names->m_backB, "back_b");
    EXPECT_EQ(names->m_fallen, "fallen");
    // The names with %d are patterns, to be filled with a number before use: with 5, this one
    // becomes pull_5.
    EXPECT_EQ(names->m_pull, "pull_%d");
    EXPECT_EQ(names->m_fallenFormat, "fallen_%d");
    EXPECT_EQ(names->m_idle, "idle");
    EXPECT_EQ(names->m_dao, "dao%d");
    // The pool is not drained between the two calls, so a different address shows that a new
    // record was made.
    EXPECT_NE(BarrierData::getInstance()->getPlayActionData(), names);

    // Destroying the instance must not leave a dangling pointer behind: the next getInstance() has
    // to build a full catalogue again.
    BarrierData::destroyInstance();
    EXPECT_EQ(BarrierData::getInstance()->retrieveBuildInfo("tall", 0).m_type, 1);
    // Drains the pool at the end of the test; the record in names must not be touched after this.
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace
