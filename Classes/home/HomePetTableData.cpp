/*
 * Feeds a table with the ids of the pets in the profile and handles taps on them. init copies the
 * ids as text, tableCellAtIndex passes them to new or reused cells, and a tap stores the chosen
 * pet in ZelqData before notifying the cells, which read the choice back from there.
 */
#include "home/HomePetTableData.h"

#include <string>

#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "home/HomePetTableCell.h"

HomePetTableData* HomePetTableData::create() {
    auto* data = new HomePetTableData();
    data->init();
    data->autorelease();
    return data;
}

HomePetTableData::HomePetTableData() {
    m_tableSize = engine::Size(560, 440);
    // Cells are as high as the table, and a little over three of them fit across its width of 560.
    m_cellSize = engine::Size(176.01f, 440);
}

bool HomePetTableData::init() {
    m_items.clear();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // Without a usable pet list the table is just empty; that does not count as a failure.
    if (!user || !user->m_pets || !user->m_pets->m_list.isArray()) return true;
    for (const Json::Value& entry : user->m_pets->m_list)
        if (entry.isObject() && !entry.empty()) m_items.push_back(std::to_string(safeJson::memberInt(entry, "id")));
    return true;
}

engine::TableViewCell* HomePetTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A reused cell still shows its former pet until setData below overwrites it.
    auto* cell = dynamic_cast<HomePetTableCell*>(table->dequeueCell());
    if (!cell) cell = HomePetTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void HomePetTableData::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (!cell) return;
    ZelqData::getInstance()->setShowPetNo(Tools::getInstance()->stringToInt(itemAt(cell->getIdx())));
    tableCellClickedHandler(cell->getIdx());
}

void HomePetTableData::tableCellClickedHandler(ssize_t index) {
    const int id = Tools::getInstance()->stringToInt(itemAt(index));
    ZelqData* data = ZelqData::getInstance();
    data->setShowPetNo(id);
    // Kind 0 sets the water pet and kind 1 the land pet; with another kind only the shown pet
    // changes.
    const int kind = PetModel(id).getProperity(id);
    if (kind == 0)
        data->setWaterPetNo(id);
    else if (kind == 1)
        data->setLandPetNo(id);
    Tools::getInstance()->playEffect("sound/54.ogg", false, 0.8f);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification("41004", nullptr);
    // Makes each HomePetTableCell compare its id with the shown pet again, so it must follow
    // setShowPetNo.
    centre->postNotification("41003", nullptr);
}
