#pragma once
// A potion card: the potion's picture, how many the player owns, its price (always shown with the
// diamond icon) and a buy button that asks for confirmation first. Short of the currency, the
// payment result box offers the diamond recharge.
#include <string>

#include "Base/ZelqCell.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class ShopMedTableCell : public ZelqCell {
public:
    static constexpr float FRAME_WIDTH = 177;
    static constexpr float FRAME_HEIGHT = 320;

    static ShopMedTableCell* create() { return engine::createWithInit<ShopMedTableCell>(); }

    ShopMedTableCell();
    ~ShopMedTableCell() override;
    bool init() override;
    void setData(const std::string& data) override;

    void refreshView(engine::Ref* sender = nullptr);
    void payClicked();
    void payHandler();
    void jumpRecharge();

    engine::Sprite* m_glow = nullptr;
    engine::Label* m_countLabel = nullptr;
    engine::Label* m_priceLabel = nullptr;
    engine::Sprite* m_priceIcon = nullptr;
};
