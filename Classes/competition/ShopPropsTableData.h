#pragma once
// The shop's props list: one card per run prop of the prop table (the "5" rows but the heart 5004
// and the teleport 5009, which are not sold), the lucky egg 5001 first among them.
#include "competition/ShopPropsTableCell.h"
#include "competition/ShopListData.h"

class ShopPropsTableData : public ShopListData<ShopPropsTableData, ShopPropsTableCell> {
public:
    bool init() override;
};
