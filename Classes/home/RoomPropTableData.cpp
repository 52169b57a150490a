/*
 * Picks the technologies that get a card from the player's tech store and serves them to reusable
 * cells. The rows are bare ids without levels; each cell looks up the current state itself, so an
 * upgrade needs no new list. The caller must retain what create() returns.
 */
#include "home/RoomPropTableData.h"

#include <algorithm>
#include <string>

#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "home/RoomPropTableCell.h"

RoomPropTableData* RoomPropTableData::create() {
    auto* data = new RoomPropTableData();
    data->init();
    data->autorelease();
    return data;
}

RoomPropTableData::RoomPropTableData() {
    m_tableSize = engine::Size(1000, 450);
    m_cellSize = engine::Size(270, 435);
}

bool RoomPropTableData::init() {
    m_items.clear();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // A missing profile or store gives an empty list and still counts as success.
    if (!user || !user->m_techs || !user->m_techs->m_list.isArray()) return true;
    for (const Json::Value& entry : user->m_techs->m_list) {
        if (!entry.isObject()) continue;
        const std::string id = std::to_string(safeJson::memberInt(entry, "id"));
        // The ids are compared as text: 5002 passes by its first two digits, 5004 is struck out by
        // name, and 60041 passes by its first four.
        const bool card = (id.compare(0, 2, "50") == 0 && id != "5004" && id != "5009" && id != "5010") ||
                          id.compare(0, 4, "6004") == 0;
        // The search keeps the first of any repeated id.
        if (card && std::find(m_items.begin(), m_items.end(), id) == m_items.end()) m_items.push_back(id);
    }
    return true;
}

engine::TableViewCell* RoomPropTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    auto* cell = dynamic_cast<RoomPropTableCell*>(table->dequeueCell());
    if (!cell) cell = RoomPropTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void RoomPropTableData::tableCellTouched(engine::TableView*, engine::TableViewCell*) {
    engine::NotificationCenter::getInstance()->postNotification("41006", nullptr);
}
