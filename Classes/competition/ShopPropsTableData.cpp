/*
 * Fills the props list with the "5" rows, leaving out two ids that are not offered.
 */
#include "competition/ShopPropsTableData.h"

#include "Base/PropModel.h"

namespace {
const int kHeart = 5004;
const int kTeleport = 5009;
}  // namespace

bool ShopPropsTableData::init() {
    m_items.clear();
    for (int id : PropModel::idsStartingWith('5'))
        if (id != kHeart && id != kTeleport) m_items.push_back(std::to_string(id));
    return true;
}
