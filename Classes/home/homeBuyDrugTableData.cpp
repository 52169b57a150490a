/*
 * Lists the props whose id starts with 3 and turns a tap on one into a selection. init copies the
 * matching ids as text into m_items, tableCellAtIndex gives a card its text, and tableCellTouched
 * reads that text back from the card.
 */
#include "home/homeBuyDrugTableData.h"

#include <string>

#include "Base/GameConfigs.h"
#include "Base/JsonReader.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "home/HomeBuyDrugTableCell.h"

homeBuyDrugTableData* homeBuyDrugTableData::create() {
    auto* data = new homeBuyDrugTableData();
    data->init();
    data->autorelease();
    return data;
}

homeBuyDrugTableData::homeBuyDrugTableData() {
    m_tableSize = engine::Size(560, 440);
    m_cellSize = engine::Size(176.01f, 440);
}

bool homeBuyDrugTableData::init() {
    m_items.clear();
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    JsonReader* props = configs ? configs->m_props : nullptr;
    if (!props) return true;
    for (int id : props->getAllIds()) {
        const std::string text = std::to_string(id);
        // The test looks at the first decimal digit, not at a range: 35 and 3001 pass, 1300 does
        // not.
        if (text[0] == '3') m_items.push_back(text);
    }
    return true;
}

engine::TableViewCell* homeBuyDrugTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    auto* cell = dynamic_cast<HomeBuyDrugTableCell*>(table->dequeueCell());
    if (!cell) cell = HomeBuyDrugTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void homeBuyDrugTableData::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    auto* card = dynamic_cast<HomeBuyDrugTableCell*>(cell);
    if (!card) return;
    Tools::getInstance()->playEffect("sound/54.ogg", false, 0.8f);
    // Stored before the notifications go out, so an observer that reads the selection finds the
    // new id.
    ZelqData::getInstance()->setHomeSelMedId(Tools::getInstance()->stringToInt(card->m_data));
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification("41002", nullptr);
    centre->postNotification("41009", nullptr);
}
