/*
 * Supplies the technology cards with their ids. init filters the player's tech store into m_items
 * as id strings, and each card looks up its own texts and costs from the id it is given. A tap is
 * passed on to the card, which runs the flip itself.
 */
#include "home/HomeProsTableData.h"

#include <algorithm>
#include <string>

#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/ZelqData.h"
#include "home/HomeProsTableCell.h"

HomeProsTableData* HomeProsTableData::create() {
    auto* data = new HomeProsTableData();
    data->init();
    data->autorelease();
    return data;
}

HomeProsTableData::HomeProsTableData() {
    m_tableSize = engine::Size(560, 395);
    m_cellSize = engine::Size(175.75f, 395);
}

bool HomeProsTableData::init() {
    m_items.clear();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // Without a user or a proper list the table is just empty; init still reports success.
    if (!user || !user->m_techs || !user->m_techs->m_list.isArray()) return true;
    for (const Json::Value& entry : user->m_techs->m_list) {
        if (!entry.isObject() || entry.empty()) continue;
        const std::string id = std::to_string(safeJson::memberInt(entry, "id"));
        if (std::find(m_items.begin(), m_items.end(), id) != m_items.end()) continue;
        // Compares the leading characters, not the number: "5002" and "6001" pass, "4001" does
        // not.
        if (id.compare(0, 3, "500") == 0 || id.compare(0, 3, "600") == 0) m_items.push_back(id);
    }
    return true;
}

engine::TableViewCell* HomeProsTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    auto* cell = dynamic_cast<HomeProsTableCell*>(table->dequeueCell());
    if (!cell) cell = HomeProsTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void HomeProsTableData::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    // The card ignores the call while it is still turning, so no check is needed here.
    if (auto* card = dynamic_cast<HomeProsTableCell*>(cell)) card->doOribit();
}
