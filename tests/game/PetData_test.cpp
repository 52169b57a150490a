// The pet catalogue: every kind with its movement names; an unknown kind keeps the previous
// lookup (and its names); the shared current-pet record.
#include <gtest/gtest.h>

#include <string>

#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "engine/base/AutoreleasePool.h"

namespace {

// Checks how the PetData singleton looks up a pet kind. One retrieveBuildInfo call does two
// things: it returns the record of the kind and selects the movement names that
// getPetAnimationData hands out afterwards, so names are read after the lookup they belong to.
// Because the singleton remembers its last lookup, the fixture destroys it before and after each
// test, which gives each test an instance with no lookup behind it.
class PetDataTest : public ::testing::Test {
protected:
    void SetUp() override { PetData::destroyInstance(); }
    // The pool is cleared after the instance is gone, so objects left to it by the test or by the
    // destruction do not live on into the next test.
    void TearDown() override {
        PetData::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }
};

TEST_F(PetDataTest, KindsGiveTheirRecordAndMovementNames) {
    // The kind and the art name can differ: "ape" is drawn as "theape". Empty strings are expected
    // values too, and rideRun is filled just for the three catchable kinds.
    struct Case {
        const char* kind;
        int type;
        const char* art;
        float w, h;
        int kindId;
        bool catchable;
        const char* idleA;
        const char* idleB;
        const char* run;
        const char* rideRun;
    } cases[] = {
        {"tiger", 1, "tiger", 250, 130, 10086, false, "standby_a", "standby_c", "run", ""},
        {"long", 2, "long", 118, 150, 10087, false, "fly_long", "fly_long", "fly_long", ""},
        {"ape", 3, "theape", 145, 280, 10088, false, "xingxing_daiji_a", "xingxing_daiji_b", "", ""},
        {"tortoise", 4, "tortoise", 140, 121, 10089, false, "swim_a", "swim_tuichu", "swim_a", ""},
        {"maoniu", 5, "maoniu", 300, 340, 10090, true, "maoniu_daiji1", "maoniu_daiji", "maoniu_run", "rid_maoniu_run"},
        {"piaochong", 6, "piaochong", 250, 230, 10091, true, "piaochong_daiji_zhayan", "piaochong_daiji",
         "piaochong_run", "rid_piaochong_run"},
        {"dujiaoshou", 7, "dujiaoshou", 270, 320, 10092, true, "dujiaoshou_daiji1", "dujiaoshou_daiji2",
         "dujiaoshou_run", "rid_dujiaoshou_run"},
        {"guangyishi", 8, "guangyishi", 300, 225, 10093, false, "", "guangyishi_daiji", "guangyishi_run", ""},
        {"shuangtoulong", 9, "shuangtoulong", 300, 180, 10094, false, "", "shuangtoulong_daiji", "shuangtoulong_fly", ""},
        {"xunmenglong", 10, "xunmenglong", 320, 330, 10095, false, "", "xunmenglong_daiji", "xunmenglong_run", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The record is copied into a local, so the lookups of later rows cannot change what is
        // compared here.
        const PetData::BuildInfo info = PetData::getInstance()->retrieveBuildInfo(c.kind);
        EXPECT_EQ(info.m_type, c.type);
        EXPECT_EQ(info.m_artName, c.art);
        EXPECT_FLOAT_EQ(info.m_contactSize.width, c.w);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, c.h);
        EXPECT_EQ(info.m_petKindId, c.kindId);
        EXPECT_EQ(info.m_catchable, c.catchable);
        PetAnimationData* names = PetData::getInstance()->getPetAnimationData();
        // A fatal check, because the next lines read through the pointer.
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->m_idleA, c.idleA);
        EXPECT_EQ(names->m_idleB, c.idleB);
        EXPECT_EQ(names->m_run, c.run);
        EXPECT_EQ(names->m_rideRun, c.rideRun);
    }
}

TEST_F(PetDataTest, UnknownKindKeepsThePreviousLookupOrTheEmptyRecord) {
    // No lookup has run on this instance yet, so the unknown kind must give zeros and empty
    // strings.
    PetData::BuildInfo fresh = PetData::getInstance()->retrieveBuildInfo("dragon");
    EXPECT_EQ(fresh.m_type, 0);
    EXPECT_EQ(fresh.m_petKindId, 0);
    EXPECT_FALSE(fresh.m_catchable);
    EXPECT_TRUE(fresh.m_artName.empty());
    EXPECT_TRUE(PetData::getInstance()->getPetAnimationData()->m_run.empty());

    // The result is dropped on purpose: the call is made for the lookup it leaves behind, which
    // the next unknown kind must return unchanged.
    PetData::getInstance()->retrieveBuildInfo("maoniu");
    const PetData::BuildInfo again = PetData::getInstance()->retrieveBuildInfo("dragon");
    EXPECT_EQ(again.m_artName, "maoniu");
    EXPECT_TRUE(again.m_catchable);
    EXPECT_EQ(PetData::getInstance()->getPetAnimationData()->m_rideRun, "rid_maoniu_run");
}

TEST_F(PetDataTest, CurrentPetFieldsAreKeptApartFromTheLookup) {
    PetData* pet = PetData::getInstance();
    pet->setId(4);
    pet->setName("tortoise");
    pet->setResName("tortoise");
    pet->setPicName("pet4.png");
    pet->setPosition(1000);
    pet->setBaseVel(500);
    // The tiger's record has type 1 and art "tiger"; had the lookup written into the current-pet
    // fields, the id 4 and the name "tortoise" set above would be lost.
    pet->retrieveBuildInfo("tiger");
    EXPECT_EQ(pet->getId(), 4);
    EXPECT_EQ(pet->getName(), "tortoise");
    EXPECT_EQ(pet->getResName(), "tortoise");
    EXPECT_EQ(pet->getPicName(), "pet4.png");
    EXPECT_EQ(pet->getPosition(), 1000);
    EXPECT_EQ(pet->getBaseVel(), 500);
}

}  // namespace
