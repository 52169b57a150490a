#pragma once
// A prop card of the shop: the prop's picture, how many the player owns, its price in gold or
// diamonds and a buy button. The lucky egg (5001) is free once while the blackboard's free-egg
// flag is up (the hub raises it with the day's login reward); either way it hatches one random
// prop, never an egg. Every card refreshes its owned count on "41002".
#include <string>

#include "Base/ZelqCell.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class Button;

class ShopPropsTableCell : public ZelqCell {
public:
    static constexpr float FRAME_WIDTH = 175;
    static constexpr float FRAME_HEIGHT = 320;
    static constexpr int LUCKY_EGG = 5001;

    static ShopPropsTableCell* create() { return engine::createWithInit<ShopPropsTableCell>(); }

    ShopPropsTableCell();
    ~ShopPropsTableCell() override;
    bool init() override;
    void setData(const std::string& data) override;

    // Owned count, price or free text, and for the egg the button that fits.
    void refreshView(engine::Ref* sender = nullptr);
    void addPayBtn();
    void payClicked();
    // The egg's hatch: one random prop, shown in the reward display.
    void randPropsFafang();
    void jumpRecharge();

    int rowId() const;

    engine::Sprite* m_glow = nullptr;
    engine::Label* m_countLabel = nullptr;
    engine::Label* m_priceLabel = nullptr;
    engine::Sprite* m_priceIcon = nullptr;
    engine::Label* m_freeText = nullptr;
    Button* m_payBtn = nullptr;

private:
    bool freeEggOffered() const;
};
