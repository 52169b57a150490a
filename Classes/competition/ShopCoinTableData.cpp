/*
 * Fills the gold list with the "2" rows that have a pay item.
 */
#include "competition/ShopCoinTableData.h"

#include "Base/PropModel.h"

bool ShopCoinTableData::init() {
    m_items.clear();
    for (int id : PropModel::idsStartingWith('2'))
        if (ShopCoinTableCell::payItemOf(id) >= 0) m_items.push_back(std::to_string(id));
    return true;
}
