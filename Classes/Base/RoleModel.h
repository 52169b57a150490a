#pragma once
// Answers for one of the five roles (ids 1 to 5): the stored record "role" + id (owned flag,
// life and skill level), "maxLvl" of "role.txt", the built-in prices and bonuses, and the names
// of the role's pictures and voice. A plain value object: the setters rewrite the stored record
// but not the loaded fields, so callers build a new model after a change.
#include <string>

#include "Base/JsonReader.h"
#include "engine/base/Ref.h"

namespace engine {
class Animation;
}  // namespace engine

class RoleModel {
public:
    explicit RoleModel(int id);

    bool getIsHave();
    int getLifeLvl();
    int getSkillLvl();
    // Extra lives: the life level.
    int getLifePlus();
    int getMaxLvl();
    // Score factor x (skill level + 1).
    int getPointPlus();

    // Level is the level the role has now (0-4): the entry is the price of the next level.
    // Price type 0 is gold, 1 diamonds.
    int getLifeupPriceType(int level);
    int getLifeupNeedCoin(int level);
    int getSkillUpPriceType(int level);
    int getSkillUpNeedCoin(int level);
    // Diamonds to raise both levels to 5 in one step; the argument is not used.
    int getOnKeyLvlUpPrice(int unused);
    int getPrice();
    // Roles 2-4 cost diamonds until the previous role has both levels at this role's "maxLvl".
    int getPriceType();

    void setCurrentLifeLvl(int level);
    void setCurrentSkillLvl(int level);
    void setIsHave(bool have);

    // Head picture frame of the role; any other id gets the first role's.
    std::string getHeadRes();
    std::string getNameRes();
    std::string getJiNeng();
    std::string getSkillName();
    std::string getCaita();
    std::string getSwithVoice();
    // The role's idle frames at 0.06 s each, up to the first missing frame; with `holdLast` the
    // fifth role holds its last frame for 20 frames more. Any other id plays the first role's.
    engine::Animation* getIdleAnimation(bool holdLast);

    // Kept for the older screens.
    std::string getName();
    std::string getAnimationString();
    std::string getProtraitRes();
    float getGoldPlus(int n);

    int m_id = 0;
    bool m_isHave = false;
    int m_lifeLvl = 0;
    int m_skillLvl = 0;
    engine::RefPtr<JsonReader> m_roleTable;

private:
    void writeMember(const char* member, const Json::Value& value);
};
