#pragma once
// Answers for the technologies, upgrade levels of run props bought in the secret room: the level
// from the technology store, costs and requirements from "tech.txt" (one row per prop id and
// level), descriptions, the effect values a run reads, and picture names. A plain value object;
// most operations take the technology (prop) id as an argument.
#include <string>

#include "Base/JsonReader.h"
#include "engine/base/Ref.h"

class TechModel {
public:
    explicit TechModel(int id);

    // The stored level; -1 without a record.
    int getCurrentLevel(int id);
    // The first "tech.txt" row of (prop id, level); 0 when none.
    int getRealId(int id, int level);
    // The gold price of a step (the column is named "gold").
    int getneedDiamond(int id, int level);
    int getneedTechPoint(int id, int level);
    int getNeedCupLvl(int id, int level);
    // From the row of (id, level 1).
    int getMaxLevel(int id);
    std::string getPropDesc(int id);
    std::string getGradeDesc(int id);
    // The description of the next step: the language format "propdetail_" + id filled with the
    // value the step reaches.
    std::string getpropDes(int id, int level);

    // Effect values for the run, from the stored levels (a missing record passes -1 on).
    float getAddMagnetTime();
    int getAddDefenseTime();
    float getAddRandPropRatio();
    int getAddHeartNum();
    float getAddGlideTime();

    // Cup pictures by the required cup level of a step, and by a cup level.
    std::string getNeedCupRes(int id, int level);
    std::string getCupResBuyCupLvl(int cupLevel);

    std::string getPortrayImageRes(int id);
    std::string getNameImgRes(int id);
    std::string getTagImgRes(int id);

    // Kept for the older screens.
    int id();
    std::string getName(int id);
    std::string getMemo(int id);

    int m_id = 0;
    engine::RefPtr<JsonReader> m_techTable;

private:
    int rowInt(int id, int level, const char* column);
    std::string rowText(int id, int level, const char* column);
};
