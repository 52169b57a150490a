/*
 * Backs a table view with one pet card per configured pet, keeping the stored JSON text of the
 * pets in m_items. init fills that list from the key-value store, so later changes in the store
 * are not picked up until it runs again. Drawing passes the text to a reused or new cell, and a
 * tap parses the same text to decide whether dialog 40003 opens.
 */
#include "home/HomePetTuJianTableData.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/ZelqData.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/KeyValueStore.h"
#include "home/HomePetTuJianTableCell.h"

HomePetTuJianTableData* HomePetTuJianTableData::create() {
    auto* data = new HomePetTuJianTableData();
    data->init();
    data->autorelease();
    return data;
}

HomePetTuJianTableData::HomePetTuJianTableData() {
    m_tableSize = engine::Size(950, 355);
    m_cellSize = engine::Size(190, 355);
}

bool HomePetTuJianTableData::init() {
    m_items.clear();
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    JsonReader* table = configs ? configs->m_pet : nullptr;
    // A missing configuration or pet table counts as zero rows, which leaves an empty list rather
    // than a failure.
    const int rows = table ? table->getRowCount() : 0;
    for (int i = 0; i < rows; ++i)
        m_items.push_back(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::pet(i)));
    return true;
}

engine::TableViewCell* HomePetTuJianTableData::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // The cast gives null both for an empty reuse queue and for a cell of another class, so one
    // test covers both.
    auto* cell = dynamic_cast<HomePetTuJianTableCell*>(table->dequeueCell());
    if (!cell) cell = HomePetTuJianTableCell::create();
    cell->setData(itemAt(idx));
    return cell;
}

void HomePetTuJianTableData::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (cell) tableCellClickedHandler(cell->getIdx());
}

void HomePetTuJianTableData::tableCellClickedHandler(ssize_t index) {
    const Json::Value record = safeJson::objectFromText(itemAt(index));
    const int id = safeJson::memberInt(record, "id");
    GameUserData* user = ZelqData::getInstance()->m_userData;
    const bool owned = user && user->m_pets && user->m_pets->checkIdIsExit(id);
    // An unowned pet 3 goes on to the dialog, an unowned pet 5 stops here.
    if (!owned && (id < 1 || id > 4)) return;
    EventData* data = EventData::create();
    data->m_dialogId = 40003;
    data->m_param1 = id;
    data->m_json = itemAt(index);
    data->m_showType = 1;
    data->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(data);
}
