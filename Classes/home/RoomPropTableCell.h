#pragma once
// One technology card of the secret room: the prop's portrait and current effect, its level bar,
// the gold price of the next level and the upgrade button.
#include <string>

#include "Base/ZelqCell.h"

class Button;

namespace engine {
class Label;
class ProgressTimer;
class Ref;
class Sprite;
}  // namespace engine

class RoomPropTableCell : public ZelqCell {
public:
    static constexpr int TAG_BAR = 1001;
    static constexpr int TAG_BUTTON = 1002;
    static constexpr int TAG_CAPTION = 1003;

    static RoomPropTableCell* create() { return engine::createWithInit<RoomPropTableCell>(); }
    RoomPropTableCell();
    ~RoomPropTableCell() override;
    bool init() override;
    void setData(const std::string& id) override;
    // "41006": price, bar and button of the current level.
    void refreshView(engine::Ref* sender);
    void setBtnState(bool enabled);
    void upLevelHandler();
    // No screen calls it.
    void goShop();

    // The bar's fill for a level of a maximum; 0 for a maximum of 0.
    static float barPercent(int level, int maxLevel);

    engine::Sprite* m_card = nullptr;
    engine::Label* m_description = nullptr;
    engine::Sprite* m_portrait = nullptr;
    engine::Label* m_price = nullptr;
    engine::ProgressTimer* m_bar = nullptr;
    Button* m_button = nullptr;
    engine::Sprite* m_caption = nullptr;
};
