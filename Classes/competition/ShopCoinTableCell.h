#pragma once
// A gold-pack card of the shop: the pack's picture, its amount and bonus, its price in yuan and a
// buy button that charges the pack through carrier billing and, on success only, pays the gold.
#include <string>

#include "Base/ZelqCell.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class ShopCoinTableCell : public ZelqCell {
public:
    static constexpr float FRAME_WIDTH = 177;
    static constexpr float FRAME_HEIGHT = 320;
    static constexpr int TAG_PRICE = 504;

    static ShopCoinTableCell* create() { return engine::createWithInit<ShopCoinTableCell>(); }
    // The pay item of a gold row (6-9 for rows 2001-2004), or -1 for any other row.
    static int payItemOf(int rowId);

    bool init() override;
    void setData(const std::string& data) override;

    void payClicked();
    // The grant after a successful payment: "minBuycount" + "giftcount" gold.
    void payCallBack();
    void payHandler() { payCallBack(); }
    void jumpRecharge();

    engine::Sprite* m_glow = nullptr;
    engine::Label* m_amountLabel = nullptr;
    engine::Label* m_bonusLabel = nullptr;

    ShopCoinTableCell() = default;
};
