/*
 * Prepares the egg list's rows as JSON strings and hands them to reusable cells on demand. init()
 * takes a snapshot of the collected flags, so an egg found later shows only in a newly built list.
 * create() returns an autoreleased object, which the caller must retain.
 */
#include "home/RoomCollectTableData.h"

#include <json/json.h>

#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "home/RoomCollectTableCell.h"

RoomCollectTableData* RoomCollectTableData::create() {
    auto* data = new RoomCollectTableData();
    data->init();
    data->autorelease();
    return data;
}

RoomCollectTableData::RoomCollectTableData() {
    m_tableSize = engine::Size(1000, 450);
    m_cellSize = engine::Size(270, 435);
}

bool RoomCollectTableData::init() {
    m_items.clear();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // n takes the odd numbers, so n = 39 gives the last row, eggs 39 and 40.
    for (int n = 1; n <= 39; n += 2) {
        Json::Value pair(Json::arrayValue);
        for (int egg : {n, n + 1}) {
            Json::Value entry(Json::objectValue);
            entry["id"] = egg;
            // Without a user the egg counts as not collected.
            entry["get"] = user && user->getCollect(egg);
            pair.append(entry);
        }
        m_items.push_back(Tools::getInstance()->JsonToString(pair));
    }
    return true;
}

engine::TableViewCell* RoomCollectTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // With no cell free for reuse the cast gives null, and a new one is made.
    auto* cell = dynamic_cast<RoomCollectTableCell*>(table->dequeueCell());
    if (!cell) cell = RoomCollectTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void RoomCollectTableData::tableCellTouched(engine::TableView*, engine::TableViewCell*) {
    engine::NotificationCenter::getInstance()->postNotification("41006", nullptr);
}
