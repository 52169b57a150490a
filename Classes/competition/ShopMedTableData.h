#pragma once
// A shop list of the age potions (the prop table's "3" rows), each bought for gold or diamonds
// after a confirmation box. No screen shows it; a screen attaches it to a list view as the shop
// attaches its props list.
#include "competition/ShopMedTableCell.h"
#include "competition/ShopListData.h"

class ShopMedTableData : public ShopListData<ShopMedTableData, ShopMedTableCell> {
public:
    bool init() override;
};
