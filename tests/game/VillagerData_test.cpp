// The villager catalogue: every kind, the shared movement names with the head art by type, the
// random run, and an unknown kind that keeps the previous lookup.
#include <gtest/gtest.h>

#include "actors/VillagerAnimationData.h"
#include "actors/VillagerData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"

namespace {

// The catalogue is a singleton that remembers its last lookup, so it is destroyed on both sides of
// a test. Otherwise a kind looked up earlier could answer for an unknown one.
class VillagerDataTest : public ::testing::Test {
protected:
    void SetUp() override { VillagerData::destroyInstance(); }
    void TearDown() override {
        VillagerData::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }
};

TEST_F(VillagerDataTest, KindsGiveTheirRecordAndHeadArt) {
    struct Case {
        const char* kind;
        const char* art;
        float w, h;
        int type;
        const char* head;
    } cases[] = {
        {"oldWoman", "old_woman", 50, 100, 0, "old_woman_tou"}, {"boy", "boy", 60, 150, 1, "boy_tou"},
        {"girl", "girl", 60, 120, 2, "girl_tou"},               {"man", "manB", 70, 120, 3, "manB_tou"},
        {"oldMan", "old_man", 60, 95, 4, "old_man_tou"},        {"girlChild", "baby", 40, 90, 5, "baby_tou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The lookup has to come first: it also sets the head art in the animation data read
        // below. The other movement names are the same for the six kinds.
        const VillagerData::BuildInfo info = VillagerData::getInstance()->retrieveBuildInfo(c.kind);
        EXPECT_EQ(info.m_artName, c.art);
        EXPECT_TRUE(info.m_secondName.empty());
        EXPECT_FLOAT_EQ(info.m_contactSize.width, c.w);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, c.h);
        EXPECT_EQ(info.m_type, c.type);
        VillagerAnimationData* n = VillagerData::getInstance()->getVillagerAnimationData();
        EXPECT_EQ(n->m_headArt, c.head);
        EXPECT_TRUE(n->m_spare.empty());
        EXPECT_EQ(n->m_runA, "run_a");
        EXPECT_EQ(n->m_runB, "run_b");
        EXPECT_EQ(n->m_jump, "jump");
        EXPECT_EQ(n->m_fall, "fall");
        EXPECT_EQ(n->m_landingBuffer, "buffer");
        EXPECT_EQ(n->m_beOvertaken, "run_be_super");
        EXPECT_EQ(n->m_overtake, "run_super");
        EXPECT_EQ(n->m_death, "death");
        EXPECT_EQ(n->m_swim, "swim");
        EXPECT_EQ(n->m_swimHit, "swim_shouji");
        EXPECT_EQ(n->m_roll, "roll");
    }
}

TEST_F(VillagerDataTest, UnknownKindKeepsThePreviousLookup) {
    VillagerData::getInstance()->retrieveBuildInfo("boy");
    // "woman" is not a kind, so the record of "boy" comes back, type 1 included. A caller gets no
    // error and cannot tell from the result that the name was unknown.
    const VillagerData::BuildInfo info = VillagerData::getInstance()->retrieveBuildInfo("woman");
    EXPECT_EQ(info.m_artName, "boy");
    EXPECT_EQ(info.m_type, 1);
    EXPECT_EQ(VillagerData::getInstance()->getVillagerAnimationData()->m_headArt, "boy_tou");
}

TEST_F(VillagerDataTest, RandomRunDrawsBoth) {
    // No kind has been looked up here, so the run draw works without one.
    VillagerAnimationData* n = VillagerData::getInstance()->getVillagerAnimationData();
    engine::Random::seed(3);
    int a = 0, b = 0;
    // Anything other than "run_b" is counted in a. A fair draw gives about 200 of each with a
    // standard deviation of 10, so the bound of 150 lies five deviations away. The fixed seed
    // makes the run repeatable.
    for (int i = 0; i < 400; ++i) (n->getRandRunStr() == "run_b" ? b : a)++;
    EXPECT_GT(a, 150);
    EXPECT_GT(b, 150);
}

}  // namespace
