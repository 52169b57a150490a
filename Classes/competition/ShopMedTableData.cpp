/*
 * Lists the "3" rows of the prop table without filtering them.
 */
#include "competition/ShopMedTableData.h"

#include "Base/PropModel.h"

bool ShopMedTableData::init() {
    m_items.clear();
    for (int id : PropModel::idsStartingWith('3')) m_items.push_back(std::to_string(id));
    return true;
}
