/*
 * Answers for a role from three sources: its stored JSON record, the role table and the constant
 * arrays below. The constructor copies the owned flag and both levels out of the record, and the
 * getters for them use those copies. Setters go through writeMember, which rereads the record,
 * changes one member and stores it whole. The price type is the exception among the getters, as it
 * reads the previous role's record afresh on each call.
 */
#include "Base/RoleModel.h"

#include <cstdio>

#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"

namespace {

// These two checks guard the array lookups: ids 1-5 become rows 0-4, and levels 0-4 are used as
// columns directly. Level 5 has no next step, so the level prices answer 0 for it.
bool validRole(int id) { return id >= 1 && id <= 5; }
bool validLevel(int level) { return level >= 0 && level <= 4; }

// Rows are roles, columns the current level. The currency is not stored here but decided in
// getLifeupPriceType, so both must change together: role 2 pays 11200 gold at level 2, but 50
// diamonds at level 3.
const int kLifeupCoin[5][5] = {
    {1200, 3000, 6000, 12000, 18000}, {2100, 7000, 11200, 50, 80},   {3200, 9600, 13200, 75, 100},
    {4000, 12600, 25200, 100, 120},   {6000, 16000, 26000, 150, 200},
};
// Laid out like the life table, but every entry is gold, since getSkillUpPriceType answers 0 for
// any level.
const int kSkillUpCoin[5][5] = {
    {1000, 2500, 5000, 8000, 12000},  {1500, 5000, 8000, 12000, 18000}, {2000, 6000, 11000, 18000, 24000},
    {2200, 7000, 14000, 22000, 32000}, {3000, 8000, 15000, 24000, 35000},
};
// Amounts only; getPriceType picks the currency, and the number stays the same for either one.
const int kPrice[5] = {0, 240, 350, 400, 600};
const int kOneKeyPrice[5] = {100, 150, 220, 300, 500};
const int kScoreFactor[5] = {2, 3, 4, 5, 6};

JsonReader* roleTable() {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    return configs ? configs->m_role : nullptr;
}

// Parses the stored text on every call and keeps no copy.
Json::Value storedRecord(int id) {
    Json::Value record;
    safeJson::parse(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::role(id)), record, StoreKey::role(id));
    return record;
}

}  // namespace

RoleModel::RoleModel(int id) : m_id(id), m_roleTable(roleTable()) {
    Json::Value record = storedRecord(id);
    m_isHave = safeJson::memberBool(record, "isHave");
    m_lifeLvl = safeJson::memberInt(record, "lifeLvl");
    m_skillLvl = safeJson::memberInt(record, "skillLvl");
}

bool RoleModel::getIsHave() { return m_isHave; }
int RoleModel::getLifeLvl() { return m_lifeLvl; }
int RoleModel::getSkillLvl() { return m_skillLvl; }
int RoleModel::getLifePlus() { return m_lifeLvl; }

int RoleModel::getMaxLvl() { return m_roleTable ? m_roleTable->getIntByIDAndKey(m_id, "maxLvl") : 0; }

// Role 3 at skill level 2 gives 4 x (2 + 1) = 12. An unknown id uses the first role's factor, 2.
int RoleModel::getPointPlus() { return (validRole(m_id) ? kScoreFactor[m_id - 1] : 2) * (m_skillLvl + 1); }

// Role 1 pays gold at every level; roles 2-5 switch to diamonds for the steps from levels 3 and 4.
int RoleModel::getLifeupPriceType(int level) {
    if (!validRole(m_id) || !validLevel(level)) return 0;
    return m_id != 1 && level >= 3 ? 1 : 0;
}

int RoleModel::getLifeupNeedCoin(int level) {
    if (!validRole(m_id) || !validLevel(level)) return 0;
    return kLifeupCoin[m_id - 1][level];
}

int RoleModel::getSkillUpPriceType(int) { return 0; }

int RoleModel::getSkillUpNeedCoin(int level) {
    if (!validRole(m_id) || !validLevel(level)) return 0;
    return kSkillUpCoin[m_id - 1][level];
}

// Unlike the level prices, an unknown id gets the first role's 100 here, not 0.
int RoleModel::getOnKeyLvlUpPrice(int) { return validRole(m_id) ? kOneKeyPrice[m_id - 1] : 100; }

int RoleModel::getPrice() { return validRole(m_id) ? kPrice[m_id - 1] : 0; }

// Role 1 is fixed to gold and role 5 to diamonds. For the others both levels of the previous role
// count: with a "maxLvl" of 5, role 3 costs gold once role 2 stands at 5 and 5, but diamonds at 5
// and 4.
int RoleModel::getPriceType() {
    if (m_id == 1) return 0;
    if (m_id == 5) return 1;
    if (!validRole(m_id)) return 0;
    Json::Value previous = storedRecord(m_id - 1);
    int maxLevel = getMaxLvl();
    bool reached = safeJson::memberInt(previous, "lifeLvl") >= maxLevel && safeJson::memberInt(previous, "skillLvl") >= maxLevel;
    return reached ? 0 : 1;
}

// Starting from the stored record keeps the other members intact. Anything that is not an object
// is replaced by an empty one first, because members can't be set on, say, a number or an array.
void RoleModel::writeMember(const char* member, const Json::Value& value) {
    Json::Value record = storedRecord(m_id);
    if (!record.isObject()) record = Json::Value(Json::objectValue);
    if (!record.isMember("id")) record["id"] = m_id;
    record[member] = value;
    ZelqData::getInstance()->setNativeString(StoreKey::role(m_id), Tools::getInstance()->JsonToString(record));
}

// The level is stored as given, with no comparison against getMaxLvl; keeping it in range is up to
// the caller.
void RoleModel::setCurrentLifeLvl(int level) { writeMember("lifeLvl", level); }
void RoleModel::setCurrentSkillLvl(int level) { writeMember("skillLvl", level); }
void RoleModel::setIsHave(bool have) { writeMember("isHave", have); }

std::string RoleModel::getHeadRes() {
    return "ui_gonggong_touxiang_" + std::to_string(validRole(m_id) ? m_id : 1) + ".png";
}

std::string RoleModel::getNameRes() { return "ui_wenzi_renming_" + std::to_string(validRole(m_id) ? m_id : 1) + ".png"; }

std::string RoleModel::getJiNeng() {
    return "ui_wenzi_role_skillInfo_" + std::to_string(validRole(m_id) ? m_id : 1) + ".png";
}

// Here an unknown id gives an empty name instead of the first role's picture, so the result needs
// a check before use.
std::string RoleModel::getSkillName() {
    return validRole(m_id) ? "ui_wenzi_role_skillName_" + std::to_string(m_id) + ".png" : "";
}

// Roles 2 and 3 share one picture.
std::string RoleModel::getCaita() {
    switch (m_id) {
        case 2: case 3: return "ui_wenzi_role_caita_2.png";
        case 4: return "ui_wenzi_role_caita_4.png";
        case 5: return "ui_wenzi_role_caita_5.png";
        default: return "ui_wenzi_role_caita_1.png";
    }
}

// The id goes in unchecked, unlike in the picture names: 7 would give "switch_7.ogg".
std::string RoleModel::getSwithVoice() { return "sound/role/switch_" + std::to_string(m_id) + ".ogg"; }

engine::Animation* RoleModel::getIdleAnimation(bool holdLast) {
    struct IdleFrames {
        const char* format;
        int last;
    };
    static const IdleFrames frames[5] = {
        {"daiji_xiao%d.png", 13},   {"daiji_lao%d.png", 12}, {"daiji_ai%d.png", 11},
        {"daiji_zhuang%d.png", 11}, {"daiji_nv%d.png", 13},
    };
    const IdleFrames& own = frames[validRole(m_id) ? m_id - 1 : 0];
    // 33 is the fifth role's 13 frames plus 20 repeats, which stretches the animation from 0.78 s
    // to 1.98 s. Adding frames to that role means raising this number too.
    const int count = holdLast && m_id == 5 ? 33 : own.last;
    engine::Animation* animation = engine::Animation::create();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    char name[64];
    for (int n = 1; n <= count; ++n) {
        // Past the last picture the number stays put, so n = 14 to 33 all name frame 13.
        std::snprintf(name, sizeof(name), own.format, n > own.last ? own.last : n);
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        // Stopping at the first gap keeps the frames consecutive; if even frame 1 is not in the
        // cache, the animation comes back empty.
        if (!frame) break;
        animation->addFrame(frame);
    }
    animation->setDelayPerUnit(0.06f);
    return animation;
}

std::string RoleModel::getName() { return "name"; }
std::string RoleModel::getAnimationString() { return ""; }
std::string RoleModel::getProtraitRes() { return ""; }

// The table values are in ten-thousandths: a base of 500 and 100 per level with n = 3 give 800 /
// 10000 = 0.08.
float RoleModel::getGoldPlus(int n) {
    if (!m_roleTable) return 0.0f;
    return (m_roleTable->getFloatByIDAndKey(m_id, "baseCoinPlus") + m_roleTable->getFloatByIDAndKey(m_id, "lvlCoinPlus") * n) /
           10000.0f;
}
