#pragma once
// The shop's gold list: one card per gold pack of the prop table (rows 2001-2004), bought with
// real money. Pay items 6-9 are the rows' ids less 1995; a "2" row outside that range would charge
// another pay item, so it is not offered.
#include "competition/ShopCoinTableCell.h"
#include "competition/ShopListData.h"

class ShopCoinTableData : public ShopListData<ShopCoinTableData, ShopCoinTableCell> {
public:
    bool init() override;
};
