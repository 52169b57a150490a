/*
 * Turns one row id of the props table into prices, texts and picture names. The constructor takes
 * the table from the shared configs once; after that the numeric getters go through column() and
 * the textual ones through text(), reading the row again on each call. Picture names come from the
 * id alone and need no table. The static id search has no model to lean on, so it fetches the
 * table itself.
 */
#include "Base/PropModel.h"

#include "Base/GameConfigs.h"
#include "Base/ZelqData.h"

namespace {
// Null while the configs object or its props table is missing, so whoever uses the result has to
// test it.
JsonReader* propsTable() {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    return configs ? configs->m_props : nullptr;
}
}  // namespace

// A model built before the configs exist keeps its null table and goes on answering 0 and empty
// texts; build a new one once they are there.
PropModel::PropModel(int id) : m_id(id), m_propTable(propsTable()) {}

// Compares the first character of the decimal text, not a numeric range: '5' takes 5001, but would
// also take 5 or 50.
std::vector<int> PropModel::idsStartingWith(char digit) {
    std::vector<int> ids;
    JsonReader* table = propsTable();
    if (!table) return ids;
    for (int id : table->getAllIds())
        if (std::to_string(id)[0] == digit) ids.push_back(id);
    return ids;
}

int PropModel::column(const char* name) { return m_propTable ? m_propTable->getIntByIDAndKey(m_id, name) : 0; }

std::string PropModel::text(const char* name) {
    return m_propTable ? m_propTable->getStringByIDAndKey(m_id, name) : "";
}

// Reads the "id" column, so it can be 0 where m_id still holds the id that was asked for.
int PropModel::id() { return column("id"); }
int PropModel::type() { return column("type"); }
int PropModel::price() { return column("price"); }
int PropModel::buyType() { return column("buytype"); }
int PropModel::minBuyNums() { return column("minBuycount"); }
int PropModel::giftNum() { return column("giftcount"); }
std::string PropModel::name() { return text("name"); }
std::string PropModel::memo() { return text("memo"); }
int PropModel::unlocklevel() { return column("unlocklevel"); }
int PropModel::nextBuyAdd() { return column("nextBuyAddDiamond"); }
int PropModel::dayUseLimit() { return column("dayUseLimit"); }
int PropModel::addAge() { return column("addAge"); }
int PropModel::addHp() { return column("lifeRegen"); }
int PropModel::addSp() { return column("speedDistance"); }
// The match is exact: "true" or "1" in the table counts as false.
bool PropModel::relive() { return text("relive") == "TRUE"; }

std::string PropModel::icon() { return "prop" + std::to_string(m_id) + ".png"; }

std::string PropModel::getNameImageRes() {
    switch (m_id) {
        case 1001: return "ui_wenzi_shaoliangzuanshi.png";
        case 1002: return "ui_wenzi_zhongliangzuanshi.png";
        case 1003: return "ui_wenzi_daliangzuanshi.png";
        case 2001: return "ui_wenzi_xiaobaojinbi.png";
        case 2002: return "ui_wenzi_zhongbaojinbi.png";
        case 2003: return "ui_wenzi_dabaojinbi.png";
        case 2004: return "ui_wenzi_chaodabaojinbi.png";
        case 3001: return "ui_wenzi_chengzhangyaoshui_1.png";
        case 3002: return "ui_wenzi_chengzhangyaoshui_2.png";
        case 3003: return "ui_wenzi_chengzhangyaoshui_3.png";
        case 3004: return "ui_wenzi_jianshuaiyaoshui_1.png";
        case 3005: return "ui_wenzi_jianshuaiyaoshui_2.png";
        case 3006: return "ui_wenzi_jianshuaiyaoshui_3.png";
        case 4001: case 5001: return "ui_wenzi_xingyundeshitou.png";
        case 5002: return "ui_wenzi_xijinshi.png";
        case 5003: case 5008: return "ui_wenzi_chongci.png";
        case 5004: return "ui_wenzi_shengming.png";
        case 5005: return "ui_wenzi_dunpai.png";
        case 5006: return "ui_wenzi_shizhishalou.png";
        case 5007: return "ui_wenzi_huaxing.png";
        case 5009: return "ui_wenzi_chuanyue.png";
        case 5010: return "ui_wenzi_zhaohuan.png";
        case 6001: return "prop6001.png";
        case 6002: return "prop6002.png";
        default: return "prop5001.png";
    }
}

// The badge is chosen by row id, not from the "addAge" column, so a changed amount in the table
// leaves the picture as it was.
std::string PropModel::getAgeChangeRes() {
    switch (m_id) {
        case 3001: return "ui_gonggong_+1sui.png";
        case 3002: return "ui_gonggong_+2sui.png";
        case 3003: return "ui_gonggong_+3sui.png";
        case 3004: return "ui_gonggong_-1sui.png";
        case 3005: return "ui_gonggong_-2sui.png";
        case 3006: return "ui_gonggong_-3sui.png";
        default: return "";
    }
}
