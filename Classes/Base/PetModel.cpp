/*
 * Answers questions about the ten pets from the constant tables below, two config tables and the
 * player's profile. The constructor takes hold of the config tables once, while the profile is
 * fetched at each call. Getters that take an id do not look at m_id, so one object can describe
 * several pets. Level costs go from levelColumn through getRealId, which finds the config row for
 * a pet and level. Missing tables and unknown ids mostly give a default such as 0, an empty string
 * or the tiger's picture.
 */
#include "Base/PetModel.h"

#include "Base/GameConfigs.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GameUserData.h"
#include "Base/ZelqData.h"

namespace {

// Ids start at 1, so every table lookup below uses id - 1 and must pass this check first.
bool validPet(int id) { return id >= 1 && id <= 10; }
// These are the levels a pet can still rise from; level 5, the maximum, has no next step and fails
// the check.
bool validLevel(int level) { return level >= 0 && level <= 4; }

// One pet's fixed data. An empty effectPath means the pet has no effect animation, and riding
// decides both isRidingPet and the path getRideAnimationRes builds.
struct PetRow {
    const char* armature;
    int distance;
    int oneKeyPrice;
    int price;  // -1: never sold
    bool riding;
    const char* path;
    const char* effectPath;
};

// Rows stand in id order, pet 1 first. A row put in the middle would shift the ids of all later
// pets, here and against kNeedCoin and the picture lists, which use the same order.
const PetRow kPets[10] = {
    {"tiger", 400, 100, 0, false, "role/pet/tiger/tiger", ""},
    {"long", 600, 300, 350, true, "role/pet/long/long", "role/pet/long/longtexiao"},
    {"ape", 400, 100, -1, false, "role/pet/ape/ape", "role/pet/ape/xingxingtexiao"},
    {"tortoise", 400, 100, 0, true, "role/pet/wugui/tortoise", "role/pet/wugui/wuguitexiao"},
    {"maoniu", 500, 240, 300, true, "role/pet/maoniu/maoniu", "role/pet/maoniu/maoniu_texiao"},
    {"piaochong", 400, 100, -1, false, "role/pet/piaochong/piaochong", "role/pet/piaochong/piaochong_texiao"},
    {"dujiaoshou", 400, 100, -1, false, "role/pet/dujiaoshou/dujiaoshou", "role/pet/dujiaoshou/dujiaoshou_texiao"},
    {"guangyishi", 800, 350, 400, true, "role/pet/guangyishi/guangyishi", "role/pet/guangyishi/guangyishi_texiao"},
    {"shuangtoulong", 1000, 500, 600, true, "role/pet/shuangtoulong/shuangtoulong",
     "role/pet/shuangtoulong/shuangtoulong_texiao"},
    {"xunmenglong", 400, 100, -1, false, "role/pet/xunmenglong/xunmenglong", "role/pet/xunmenglong/xunmenglong_texiao"},
};

// Level-up price by pet (index 0 = pet 1) and current level.
const int kNeedCoin[10][5] = {
    {3000, 7500, 12000, 15000, 24000},   {9000, 13500, 27000, 140, 180},   {3000, 7500, 12000, 15000, 24000},
    {4500, 9000, 18000, 24000, 36000},   {6000, 10500, 24000, 140, 160},   {3000, 7500, 12000, 15000, 24000},
    {3000, 7500, 12000, 15000, 24000},   {12000, 18000, 36000, 150, 250},  {15000, 24000, 45000, 240, 300},
    {3000, 7500, 12000, 15000, 24000},
};

// Pets whose last two levels cost diamonds.
bool diamondLevels(int id) { return id == 2 || id == 5 || id == 8 || id == 9; }

// Indexed by role; getRideAnimationRes adds the word to the end of a riding pet's path.
const char* const kRoleWords[5] = {"child", "lao", "girl", "nan", "nv"};

// The member pointer picks which table to take. The RefPtr holds its own reference, so the table
// lives as long as the model; it is null when no configs are loaded, which is why the getters test
// it.
engine::RefPtr<JsonReader> configTable(JsonReader* GameConfigs::*field) {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    return engine::RefPtr<JsonReader>(configs ? configs->*field : nullptr);
}

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

}  // namespace

PetModel::PetModel(int id)
    : m_id(id),
      m_petTable(configTable(&GameConfigs::m_pet)),
      m_levelTable(configTable(&GameConfigs::m_petUpLevelConditions)) {}

// ---- Stored state and table values ----

int PetModel::getCurrentLevel(int id) {
    GameUserData* user = profile();
    int level = user && user->m_pets ? user->m_pets->getLVById(id) : -1;
    // Any negative level, the -1 for a missing profile included, becomes 0, so a caller cannot
    // tell such a pet from one at level 0.
    return level < 0 ? 0 : level;
}

// Only the second argument counts. Without a profile or piece data the result is -1, so callers
// must not take it for a count.
int PetModel::getCurrentFragment(int, int id) {
    GameUserData* user = profile();
    return user && user->m_pieces ? user->m_pieces->getPieceById(id) : -1;
}

int PetModel::getMaxLevel(int) { return 5; }

std::string PetModel::getName(int id) { return m_petTable ? m_petTable->getStringByIDAndKey(id, "name") : ""; }

std::string PetModel::getSkill(int id) { return m_petTable ? m_petTable->getStringByIDAndKey(id, "spell") : ""; }

std::string PetModel::getPetDetail(int id) { return m_petTable ? m_petTable->getStringByIDAndKey(id, "desc") : ""; }

int PetModel::getMoneyPlus(int id, int level) {
    int per = m_petTable ? m_petTable->getIntByIDAndKey(id, "moneyPlusPer") : 0;
    // The division comes first and drops any remainder, and level 0 already counts once: a value
    // of 250 at level 2 gives 2 * 3 = 6.
    return per / 100 * (level + 1);
}

int PetModel::getPointPlus(int id, int level) {
    int per = m_petTable ? m_petTable->getIntByIDAndKey(id, "scorePlusPer") : 0;
    // Same arithmetic as getMoneyPlus, on the score column.
    return per / 100 * (level + 1);
}

float PetModel::getCdTime(int id, int level) {
    if (!m_petTable) return 0.0f;
    // Level 0 has the full time and each level takes off a fixed step: a cdtime of 20 with a step
    // of 1.5 gives 14 at level 4.
    return m_petTable->getFloatByIDAndKey(id, "cdtime") - level * m_petTable->getFloatByIDAndKey(id, "reduceCdtimeLevelUp");
}

// The level is ignored, and an unknown pet gets 400, the shortest distance in kPets.
int PetModel::getDistance(int id, int) { return validPet(id) ? kPets[id - 1].distance : 400; }

int PetModel::getChapterID() { return m_petTable ? m_petTable->getIntByIDAndKey(m_id, "chapter") : 0; }

// Looks up the text for chapters 1 to 3; any other value, including the 0 of a missing table,
// gives an empty name.
std::string PetModel::getChapterName() {
    const char* key = nullptr;
    switch (getChapterID()) {
        case 1: key = "scene_senglin"; break;
        case 2: key = "scene_nanshan"; break;
        case 3: key = "scene_fukong"; break;
        default: return "";
    }
    return ZelqData::getInstance()->getLanguageText(key);
}

// Sets PET_TORTOISE apart from every other id, the same split that getPropertityImgRes and
// getPerspectiveDetailRes make for their pictures.
int PetModel::getProperity(int id) { return id == PET_TORTOISE ? 0 : 1; }

// ---- Prices ----

int PetModel::getNextLvlPriceType(int id, int level) {
    if (!validLevel(level)) return 0;
    // 1 means diamonds. This explains the drop in kNeedCoin: pet 2 pays 27000 at level 2 but 140
    // at level 3, where the type changes. The two tables of rules must be changed together.
    return diamondLevels(id) && level >= 3 ? 1 : 0;
}

int PetModel::getneedCoin(int id, int level) {
    // No entry of kNeedCoin is 0, so a 0 from here means an id or level outside the table, not a
    // free step.
    if (!validPet(id) || !validLevel(level)) return 0;
    return kNeedCoin[id - 1][level];
}

int PetModel::getOneKeyPrice(int id) { return validPet(id) ? kPets[id - 1].oneKeyPrice : 100; }

int PetModel::getPriceType() { return 1; }

// -1 covers both a pet that is never sold and an unknown id, while 0 is a real table value, as for
// pets 1 and 4.
int PetModel::getPrice() { return validPet(m_id) ? kPets[m_id - 1].price : -1; }

// Searches the level table row by row for the pair of pet and level. The first match wins, and 0
// means that no row fits or the table is missing.
int PetModel::getRealId(int id, int level) {
    if (!m_levelTable) return 0;
    for (int row : m_levelTable->getAllIds()) {
        if (m_levelTable->getIntByIDAndKey(row, "petId") == id && m_levelTable->getIntByIDAndKey(row, "level") == level)
            return row;
    }
    return 0;
}

// Repeats the whole search at each call, so reading four columns for one level costs four scans.
int PetModel::levelColumn(int id, int level, const char* column) {
    return m_levelTable ? m_levelTable->getIntByIDAndKey(getRealId(id, level), column) : 0;
}

// These four costs come from the config table, whereas getneedCoin reads the constants above, so a
// change to level costs may touch both places.
int PetModel::getneedDiamond(int id, int level) { return levelColumn(id, level, "needDiamond"); }
int PetModel::getneedFragment(int id, int level) { return levelColumn(id, level, "needFragment"); }
int PetModel::getneedBone(int id, int level) { return levelColumn(id, level, "needBone"); }
int PetModel::getMoneyType(int id, int level) { return levelColumn(id, level, "needMoneyType"); }

// ---- Pictures and animations ----

std::string PetModel::getNameImgRes(int id) {
    static const char* const names[10] = {
        "ui_wenzi_jianchihu_bai.png",  "ui_wenzi_honglong_bai.png", "ui_wenzi_changbiyuan.png",
        "ui_wenzi_jugui_bai.png",      "ui_wenzi_maoniu_bai.png",   "ui_wenzi_piaochong.png",
        "ui_wenzi_dujiaoshou.png",     "ui_wenzi_guangyishi_bai.png", "ui_wenzi_shuangtoulong_bai.png",
        "ui_wenzi_xunmenglong.png",
    };
    // The fallback is a picture that no listed pet uses, unlike the icon and portrait getters,
    // which fall back to pet 1.
    return validPet(id) ? names[id - 1] : "ui_wenzi_yangtuo.png";
}

std::string PetModel::getPetIconRes(int id) {
    static const char* const names[10] = {
        "ui_gonggong_chongcihu.png",          "ui_gonggong_chongcilong.png",       "ui_gonggong_chongcihouzi.png",
        "ui_gonggong_chongcihaigui.png",      "ui_gonggong_chongcimaoniu.png",     "ui_gonggong_chongcipiaochong.png",
        "ui_gonggong_chongcidujiaoshou.png",  "ui_gonggong_chongciguangyihu.png",  "ui_gonggong_chongcishuangtoulong.png",
        "ui_gonggong_chongcixunmenglong.png",
    };
    return validPet(id) ? names[id - 1] : "ui_gonggong_chongcihu.png";
}

std::string PetModel::getPortrayImageRes(int id) {
    static const char* const names[10] = {
        "ui_gonggong_chongwu_jianchihu.png",   "ui_gonggong_chongwu_honglong.png",  "ui_gonggong_chongwu_xingxing.png",
        "ui_gonggong_chongwu_longgui.png",     "ui_gonggong_chongwu_xiang.png",     "ui_gonggong_chongwu_chongzi.png",
        "ui_gonggong_chongwu_ma.png",          "ui_gonggong_chongwu_guangyihu.png", "ui_gonggong_chongwu_shuangtoulong.png",
        "ui_gonggong_chongwu_xunmenglong.png",
    };
    return validPet(id) ? names[id - 1] : "ui_gonggong_chongwu_jianchihu.png";
}

std::string PetModel::getPetSketchRes(int id) {
    // Pets 1, 2 and 4 have no silhouette of their own: their portrait stands in.
    const std::string portrait = getPortrayImageRes(id);
    if (!validPet(id) || id == PET_TIGER || id == PET_LONG || id == PET_TORTOISE) return portrait;
    // Cuts the four characters of ".png" and adds the new ending, so pet 7 gives
    // "ui_gonggong_chongwu_ma_jianyin.png". Every portrait name must keep a four-character
    // extension for this to work.
    return portrait.substr(0, portrait.size() - 4) + "_jianyin.png";
}

std::string PetModel::getHeadImageRes() { return getPetIconRes(m_id); }

std::string PetModel::getFragmentRes(int id) {
    // Only pets 6 to 10 have their own fragment picture; all other ids, unknown ones included,
    // share the default.
    switch (id) {
        case 6: return "ui_gonggong_chongwusuipian_piaochong.png";
        case 7: return "ui_gonggong_chongwusuipian_dujiaoshou.png";
        case 8: return "ui_gonggong_chongwusuipian_guangyihu.png";
        case 9: return "ui_gonggong_chongwusuipian_shuangtoulong.png";
        case 10: return "ui_gonggong_chongwusuipian_xunmenglong.png";
        default: return "ui_gonggong_chongwusuipian_maoniu.png";
    }
}

std::string PetModel::getPropertityImgRes(int id) {
    return id == PET_TORTOISE ? "ui_gonggong_shuilichongwutubiao.png" : "ui_gonggong_ludichongwutubiao.png";
}

namespace {
// Background colour group of a pet: 1 for 3, 5, 8; 2 for 2, 6, 9; 3 for 1, 7, 10; 4 otherwise.
int backgroundGroup(int id) {
    switch (id) {
        case 3: case 5: case 8: return 1;
        case 2: case 6: case 9: return 2;
        case 1: case 7: case 10: return 3;
        default: return 4;
    }
}
}  // namespace

std::string PetModel::getPetBgTinyRes(int id) {
    return "ui_gonggong_chongwubeijin_small_" + std::to_string(backgroundGroup(id)) + ".png";
}

std::string PetModel::getPetBgSmallRes(int id) {
    return "ui_gonggong_chongwubeijin_" + std::to_string(backgroundGroup(id)) + ".png";
}

std::string PetModel::getPetBgBigRes(int id) {
    // Numbered differently from backgroundGroup: pets 2, 6 and 9 are group 2 there but picture 1
    // here, and 3, 5 and 8 are the reverse. Unknown ids get 3 here and 4 there, so the two
    // switches cannot be merged as they stand.
    switch (id) {
        case 2: case 6: case 9: return "ui/home/ui_gonggong_chongwudiban_1.png";
        case 3: case 5: case 8: return "ui/home/ui_gonggong_chongwudiban_2.png";
        case 4: return "ui/home/ui_gonggong_chongwudiban_4.png";
        default: return "ui/home/ui_gonggong_chongwudiban_3.png";
    }
}

std::string PetModel::getSkillDetailRes() {
    // Pets without a case of their own share picture 1. Pet 5's file follows another naming
    // pattern, so the name cannot be built from the id.
    switch (m_id) {
        case 2: return "ui_wenzi_tejiwenzi_2.png";
        case 4: return "ui_wenzi_tejiwenzi_4.png";
        case 5: return "ui_wenzi_petskill_5.png";
        case 8: return "ui_wenzi_tejiwenzi_8.png";
        case 9: return "ui_wenzi_tejiwenzi_9.png";
        default: return "ui_wenzi_tejiwenzi_1.png";
    }
}

std::string PetModel::getPerspectiveDetailRes() {
    return m_id == PET_TORTOISE ? "ui_wenzi_shuixia.png" : "ui_wenzi_ludi.png";
}

// An unknown id falls back to the tiger's armature here, but getAnimationPath gives it an empty
// path.
std::string PetModel::getAnimationName(int id) { return validPet(id) ? kPets[id - 1].armature : "tiger"; }

std::string PetModel::getAnimationPath(int id, bool effect) {
    if (!validPet(id)) return "";
    // Pet 1 has no effect animation, so asking for one returns an empty string that callers have
    // to expect.
    return effect ? kPets[id - 1].effectPath : kPets[id - 1].path;
}

std::string PetModel::getRideAnimationRes(int id, int roleIndex) {
    // The tiger's path is the same for every role, so no role word is added.
    if (id == PET_TIGER) return kPets[0].path;
    std::string word = roleIndex >= 0 && roleIndex < 5 ? kRoleWords[roleIndex] : "";
    // Pet 2 with role 2 gives "role/pet/long/long_girl". Without the riding flag the base stays
    // empty, so the result is a full path only for the tiger and riding pets. A role outside 0 to
    // 4 leaves the part after the underscore empty.
    std::string base = validPet(id) && kPets[id - 1].riding ? kPets[id - 1].path : "";
    return base + "_" + word;
}

bool PetModel::isRidingPet() { return validPet(m_id) && kPets[m_id - 1].riding; }

// ---- Kept for the older screens ----

int PetModel::id() { return m_petTable ? m_petTable->getIntByIDAndKey(m_id, "id") : 0; }

std::string PetModel::getSkillDetailDec(int id) {
    return m_petTable ? m_petTable->getStringByIDAndKey(id, "spellDesc") : "";
}

bool PetModel::isEquiped(int id) {
    ZelqData* data = ZelqData::getInstance();
    // There are two pet slots, water and land, and a pet in either one counts as equipped.
    return id == data->getWaterPetNo() || id == data->getLandPetNo();
}

// A fixed answer for every pet; the needFragment column that getneedFragment reads has no
// influence on it.
bool PetModel::isLvlupNeedFragment(int) { return false; }
