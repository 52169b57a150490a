/*
 * Joins three sources to answer questions about a technology: the config table taken at
 * construction, the player's stored levels read afresh at each call, and a fixed picture list.
 * Table questions turn a prop id and a level into a row through getRealId, then read one column
 * through rowInt or rowText. Effect values bypass the table and are worked out from the stored
 * level. Without a table, table numbers come out as 0 and table texts as empty.
 */
#include "Base/TechModel.h"

#include <algorithm>

#include "Base/GameConfigs.h"
#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/ZelqData.h"

namespace {

// Null while there is no GameConfigs. The constructor takes this result once, so a model made
// before the configs exist does not pick the table up later by itself.
JsonReader* techTable() {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    return configs ? configs->m_tech : nullptr;
}

// Missing user data or a missing store gives -1, which stays distinct from a level of 0. Nothing
// is cached, so an upgrade shows at the next call.
int storedLevel(int id) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    return user && user->m_techs ? user->m_techs->getLVById(id) : -1;
}

struct TechPictures {
    int id;
    const char* portray;
    const char* name;
    const char* tag;
};

const TechPictures kPictures[] = {
    {5001, "prop5003.png", "ui_wenzi_chongci.png", "ui_wenzi-miaoshuwenzi-4.png"},
    {5002, "prop5002.png", "ui_wenzi_xijinshi.png", "ui_wenzi-miaoshuwenzi-1.png"},
    {5004, "prop5004.png", "ui_wenzi_shengming.png", "ui_wenzi-miaoshuwenzi-7.png"},
    {5005, "prop5005.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-2.png"},
    {5006, "prop5006.png", "ui_wenzi_shizhishalou.png", "ui_wenzi-miaoshuwenzi-8.png"},
    {5007, "prop5007.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-3.png"},
    {5008, "prop5008.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-4.png"},
    {5009, "prop5009.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-5.png"},
    {5010, "prop5010.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-6.png"},
    {6001, "prop6001.png", "ui_wenzi_huaxing.png", "ui_wenzi-miaoshuwenzi-8.png"},
    {6002, "prop6002.png", "ui_wenzi_chufadaoju.png", "ui_wenzi-miaoshuwenzi-9.png"},
};
// Used for an id without a row above, such as 5003. It repeats the pictures of 5005.
const TechPictures kOtherPictures = {0, "prop5005.png", "ui_wenzi_dunpai.png", "ui_wenzi-miaoshuwenzi-2.png"};

// The reference points at constant data that lives as long as the program, so it is never dangling
// and needs no null check.
const TechPictures& picturesOf(int id) {
    for (const TechPictures& pictures : kPictures) {
        if (pictures.id == id) return pictures;
    }
    return kOtherPictures;
}

}  // namespace

TechModel::TechModel(int id) : m_id(id), m_techTable(techTable()) {}

int TechModel::getCurrentLevel(int id) { return storedLevel(id); }

// Scans the whole table until both columns match, so each rowInt or rowText call costs one scan.
// As 0 means "none", a real row must not have the id 0.
int TechModel::getRealId(int id, int level) {
    if (!m_techTable) return 0;
    for (int row : m_techTable->getAllIds()) {
        if (m_techTable->getIntByIDAndKey(row, "propId") == id && m_techTable->getIntByIDAndKey(row, "initLevel") == level)
            return row;
    }
    return 0;
}

// When getRealId finds nothing, the column is asked of row 0, and the table's own answer for that
// row is passed on.
int TechModel::rowInt(int id, int level, const char* column) {
    return m_techTable ? m_techTable->getIntByIDAndKey(getRealId(id, level), column) : 0;
}

std::string TechModel::rowText(int id, int level, const char* column) {
    return m_techTable ? m_techTable->getStringByIDAndKey(getRealId(id, level), column) : "";
}

int TechModel::getneedDiamond(int id, int level) { return rowInt(id, level, "gold"); }
int TechModel::getneedTechPoint(int id, int level) { return rowInt(id, level, "tech"); }
int TechModel::getNeedCupLvl(int id, int level) { return rowInt(id, level, "cup"); }
int TechModel::getMaxLevel(int id) { return rowInt(id, 1, "maxLevel"); }
std::string TechModel::getPropDesc(int id) { return rowText(id, 1, "propDesc"); }
std::string TechModel::getGradeDesc(int id) { return rowText(id, 1, "gradeDesc"); }

// The level comes from the caller, not from the store. For level 2, 5002 fills in 13, 5005 fills
// in 3 and 5008 fills in 7. Other ids return before any language text is looked up.
std::string TechModel::getpropDes(int id, int level) {
    int value = 0;
    switch (id) {
        case 5002: case 5007: value = level + 11; break;
        case 5005: value = level + 1; break;
        case 5008: case 5010: value = level + 5; break;
        default: return "";
    }
    // Filled without printf: the format is a data file's text.
    return ZelqData::getInstance()->formatLanguageText("propdetail_" + std::to_string(id), {std::to_string(value)});
}

float TechModel::getAddMagnetTime() { return static_cast<float>(storedLevel(5002)); }
int TechModel::getAddDefenseTime() { return storedLevel(5005); }
// Three hundredths per level: level 5 gives 0.15, and a missing record gives -0.03.
float TechModel::getAddRandPropRatio() { return storedLevel(6002) * 0.03f; }
int TechModel::getAddHeartNum() { return storedLevel(5004); }
// Capped at 5 from above only: level 7 gives 5, while -1 stays -1.
float TechModel::getAddGlideTime() { return std::min(static_cast<float>(storedLevel(6001)), 5.0f); }

// Levels outside 1 to 4 share the last picture. That includes the 0 that getNeedCupLvl gives
// without a table.
std::string TechModel::getNeedCupRes(int id, int level) {
    switch (getNeedCupLvl(id, level)) {
        case 1: return "ui_gonggong_jingjijiangbei_tongbei.png";
        case 2: return "ui_gonggong_jingjijiangbei_yinbei.png";
        case 3: return "ui_gonggong_jingjijiangbei_jinbei.png";
        case 4: return "ui_gonggong_jingjijiangbei_shuijingbei.png";
        default: return "ui_gonggong_jingjijiangbei_zuanshibei.png";
    }
}

// Agrees with getNeedCupRes for levels 1 to 5 but falls back to the first cup, so level 0 gives a
// different picture in each.
std::string TechModel::getCupResBuyCupLvl(int cupLevel) {
    switch (cupLevel) {
        case 2: return "ui_gonggong_jingjijiangbei_yinbei.png";
        case 3: return "ui_gonggong_jingjijiangbei_jinbei.png";
        case 4: return "ui_gonggong_jingjijiangbei_shuijingbei.png";
        case 5: return "ui_gonggong_jingjijiangbei_zuanshibei.png";
        default: return "ui_gonggong_jingjijiangbei_tongbei.png";
    }
}

std::string TechModel::getPortrayImageRes(int id) { return picturesOf(id).portray; }
std::string TechModel::getNameImgRes(int id) { return picturesOf(id).name; }
std::string TechModel::getTagImgRes(int id) { return picturesOf(id).tag; }

// Here m_id is used directly as a row id, without the prop id and level search of getRealId.
int TechModel::id() { return m_techTable ? m_techTable->getIntByIDAndKey(m_id, "id") : 0; }
std::string TechModel::getName(int id) { return rowText(id, 1, "name"); }
std::string TechModel::getMemo(int id) { return rowText(id, 1, "name"); }
