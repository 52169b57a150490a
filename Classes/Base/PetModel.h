#pragma once
// Answers for the ten pets: texts and bonuses from "pet.txt", level-up costs from
// "petUpLevelConditions.txt", the owned level and fragments from the stores, built-in prices and
// skill distances, and the names of the pictures and skeletal animations. A plain value object.
// Most operations take the pet id as an argument; those that say "own" use the model's id.
#include <string>

#include "Base/JsonReader.h"
#include "engine/base/Ref.h"

// Pet ids shared by the models, the stores and the blackboard. Pet 4 is the water pet.
enum PetKind {
    PET_TIGER = 1,
    PET_LONG = 2,
    PET_APE = 3,
    PET_TORTOISE = 4,
    PET_MAONIU = 5,
    PET_PIAOCHONG = 6,
    PET_DUJIAOSHOU = 7,
    PET_GUANGYISHI = 8,
    PET_SHUANGTOULONG = 9,
    PET_XUNMENGLONG = 10,
};

class PetModel {
public:
    explicit PetModel(int id);

    // Stored state and table values.
    // The owned level; 0 when the pet is not owned.
    int getCurrentLevel(int id);
    // The fragment count; -1 without a record. The first argument is not used.
    int getCurrentFragment(int unused, int id);
    int getMaxLevel(int id);
    std::string getName(int id);
    std::string getSkill(int id);
    std::string getPetDetail(int id);
    // ("moneyPlusPer" / 100, whole) x (level + 1); the same with "scorePlusPer".
    int getMoneyPlus(int id, int level);
    int getPointPlus(int id, int level);
    // "cdtime" - level x "reduceCdtimeLevelUp".
    float getCdTime(int id, int level);
    // Reach of the pet's skill in metres; the level is not used.
    int getDistance(int id, int level);
    // Own: the pet's "chapter" and its scene name from the language dictionary.
    int getChapterID();
    std::string getChapterName();
    // 0 for the water pet (4), 1 for the land pets.
    int getProperity(int id);

    // Prices. Level is the level the pet has now (0-4): the entry is the cost of the next level.
    int getNextLvlPriceType(int id, int level);
    int getneedCoin(int id, int level);
    // Diamonds to raise the pet to level 5 in one step.
    int getOneKeyPrice(int id);
    // Always diamonds.
    int getPriceType();
    // Own: the price in diamonds; -1 for the pets that are never sold (3, 6, 7, 10).
    int getPrice();
    // The first "petUpLevelConditions.txt" row of (pet, level); 0 when none.
    int getRealId(int id, int level);
    int getneedDiamond(int id, int level);
    int getneedFragment(int id, int level);
    int getneedBone(int id, int level);
    int getMoneyType(int id, int level);

    // Pictures and animations.
    std::string getNameImgRes(int id);
    std::string getPetIconRes(int id);
    std::string getPortrayImageRes(int id);
    // The pet's silhouette, shown while it is not owned.
    std::string getPetSketchRes(int id);
    // Own: the round picture of the pet's head (its icon).
    std::string getHeadImageRes();
    std::string getFragmentRes(int id);
    std::string getPropertityImgRes(int id);
    std::string getPetBgTinyRes(int id);
    std::string getPetBgSmallRes(int id);
    std::string getPetBgBigRes(int id);
    std::string getSkillDetailRes();
    std::string getPerspectiveDetailRes();
    std::string getAnimationName(int id);
    // The pet's skeletal-animation path, or with `effect` that of its effect armature; empty for
    // ids outside 1-10 (and pet 1 has no effect armature).
    std::string getAnimationPath(int id, bool effect);
    // The hero riding the pet: the pet's path + "_" + the role word of the role index.
    std::string getRideAnimationRes(int id, int roleIndex);
    // Own: the pets the hero rides during their skill (2, 4, 5, 8, 9).
    bool isRidingPet();

    // Kept for the older screens.
    int id();
    std::string getSkillDetailDec(int id);
    bool isEquiped(int id);
    bool isLvlupNeedFragment(int id);

    int m_id = 0;
    engine::RefPtr<JsonReader> m_petTable;
    engine::RefPtr<JsonReader> m_levelTable;

private:
    int levelColumn(int id, int level, const char* column);
};
