// The armatures of the pet skill in the generated Resources: every package the run loading asks
// for exists on every stage, and each pet's effect armature and the hero riding it hold the
// movements the skill plays on them, under the names the pet creates them by.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ActorsTestSupport.h"
#include "Base/LoadingScene.h"
#include "Base/PetModel.h"
#include "Base/ZelqData.h"
#include "actors/Pet.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/testing/Resources.h"
#include "run/PetInfo.h"

namespace fs = std::filesystem;
using engine::ArmatureDataManager;

namespace {

// Compares the names used by the pet skill with the generated armature packages. The first test
// needs just the files: it asks LoadingScene for the list of each stage, role and pet and looks
// for the three files of each package with this helper. The second loads the packages, puts a Pet
// on the layer and asks the armature data for movements by name, since a missing movement would
// otherwise show only when the skill plays. Both go through packageFiles, so they agree on how a
// stem becomes file names.
bool packageExists(const std::string& stem) {
    const ArmatureDataManager::PackageFiles files = ArmatureDataManager::packageFiles(stem);
    const fs::path root = engine::testing::resourcesDir();
    return fs::is_regular_file(root / files.image) && fs::is_regular_file(root / files.sheet) &&
           fs::is_regular_file(root / files.skeleton);
}

// ASSERT_TRUE leaves just this function, so the caller has to look at HasFatalFailure before it
// uses the package.
void load(const std::string& stem) {
    const ArmatureDataManager::PackageFiles files = ArmatureDataManager::packageFiles(stem);
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton)) << stem;
}

// The movement is looked up in the shared data under the armature's name, so nothing has to be
// played. A null armature or an unknown name counts as a missing movement.
bool hasMovement(ArmaturePlayer* armature, const std::string& name) {
    engine::AnimationData* data =
        armature ? ArmatureDataManager::getInstance()->getAnimationData(armature->getName()) : nullptr;
    return data && data->getMovement(name);
}

class PetSkillArmatures : public actors_test::ActorsTest {
protected:
    // The role and the loaded armature data are shared state. They are reset before the base
    // fixture goes, so a later test cannot pass on packages loaded here.
    void TearDown() override {
        ZelqData::getInstance()->setCurrentRole(0);
        ArmatureDataManager::destroyInstance();
        ActorsTest::TearDown();
    }
};

TEST_F(PetSkillArmatures, EveryPackageTheRunLoadingAsksForExistsOnEveryStage) {
    for (int stage = 0; stage <= 3; ++stage)
        for (int pet = 1; pet <= 10; ++pet)
            for (int role = 0; role <= 4; ++role) {
                // The set names a missing package once for each combination, even if the list asks
                // for it several times. Failures do not stop the loops, so one run reports the
                // gaps of all 200 combinations.
                std::set<std::string> missing;
                for (const std::string& stem : LoadingScene::runArmatureList(stage, role, pet))
                    if (!packageExists(stem)) missing.insert(stem);
                for (const std::string& stem : missing)
                    ADD_FAILURE() << "stage " << stage << ", pet " << pet << ", role " << role << ": " << stem;
            }
}

// The hero's movement names while riding each kind (his run, ride-pet and lose-pet names).
struct SkillNames {
    int pet;
    const char* key;  // the pet catalogue's art key
    const char* run;
    const char* ride;
    const char* loss;
};
// The names follow no strict pattern, so they are written out: the run of pet 10 has no "rid_" in
// front, and two pets have a "2" after the ride name. Pet 1 has no entry.
const SkillNames kSkills[] = {
    {2, "long", "rid_long_run", "rid_long", "rid_long_loss"},
    {3, "ape", "rid_xingxing_fiy", "rid_xingxing", "rid_xingxing_loss"},
    {4, "tortoise", "rid_wugui_swim", "rid_wugui", "rid_wugui_loss"},
    {5, "maoniu", "rid_maoniu_run", "rid_maoniu", "rid_maoniu_loss"},
    {6, "piaochong", "rid_piaochong_run", "rid_piaochong2", "rid_piaochong_loss"},
    {7, "dujiaoshou", "rid_dujiaoshou_run", "rid_dujiaoshou2", "rid_dujiaoshou_loss"},
    {8, "guangyishi", "rid_guangyishi_run", "rid_guangyishi", "rid_guangyishi_loss"},
    {9, "shuangtoulong", "rid_shuangtoulong_fly", "rid_shuangtoulong", "rid_shuangtoulong_loss"},
    {10, "xunmenglong", "xunmenglong_run", "rid_xunmenglong", "rid_xunmenglong_loss"},
};

TEST_F(PetSkillArmatures, EffectAndRidingArmaturesHoldTheMovementsTheSkillPlays) {
    // Indexed by role, so the order matters: role 0 is "child_" and role 4 "nv_".
    const char* const prefixes[] = {"child_", "old_", "girl_", "nan_", "nv_"};
    for (const SkillNames& skill : kSkills) {
        PetModel model(skill.pet);
        for (int role = 0; role <= 4; ++role) {
            SCOPED_TRACE(std::string(skill.key) + ", role " + std::to_string(role));
            // Set before the pet is created, because the rider's armature and movement names
            // depend on the role.
            ZelqData::getInstance()->setCurrentRole(role);
            load(model.getAnimationPath(skill.pet, false));
            load(model.getAnimationPath(skill.pet, true));
            if (model.isRidingPet()) load(model.getRideAnimationRes(skill.pet, role));
            // Stops at the first package that could not be loaded; going on would only add
            // failures that follow from it.
            if (HasFatalFailure()) return;

            PetInfo info;
            // The pet is built from the art key, while the model works with the number, so the
            // table has to keep the two in step.
            info.m_name = skill.key;
            auto* pet = new Pet(info);
            pet->beginAt(m_layer, engine::Vec2(400.0f, 0.0f), 0.0f);
            ArmaturePlayer* effect = pet->getEffectArmature();
            ASSERT_NE(effect, nullptr) << "the effect package holds the armature the pet asks for";
            // The effect armature uses the bare names. The riding armature checked below puts the
            // role's prefix in front, so "rid_long_run" becomes "child_rid_long_run" for role 0.
            for (const char* name : {skill.ride, skill.run, skill.loss}) EXPECT_TRUE(hasMovement(effect, name)) << name;
            // The other pets have no riding package loaded, so just the effect armature is checked
            // for them.
            if (model.isRidingPet()) {
                ArmaturePlayer* ride = pet->getRideArmature();
                ASSERT_NE(ride, nullptr) << pet->getRideStr();
                EXPECT_NE(ride->getBone(pet->getCUrrentHeadStr()), nullptr) << "the face the rider shows";
                const std::string prefix = prefixes[role];
                for (const char* name : {skill.ride, skill.run, skill.loss})
                    EXPECT_TRUE(hasMovement(ride, prefix + name)) << prefix + name;
            }
        }
    }
}

}  // namespace
