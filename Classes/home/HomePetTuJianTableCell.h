#pragma once
// One card of the pet handbook: the pet's picture (its silhouette until owned), name, attribute
// and fragment count; pets 5 to 7 are exchanged for fragments on the card, pets 8 to 10 lead to
// the diamond recharge.
#include <string>

#include "Base/ZelqCell.h"

class Button;

namespace engine {
class Animation;
class NineSliceSprite;
class Node;
class Ref;
class Sprite;
}  // namespace engine

class HomePetTuJianTableCell : public ZelqCell {
public:
    static HomePetTuJianTableCell* create() { return engine::createWithInit<HomePetTuJianTableCell>(); }
    HomePetTuJianTableCell();
    ~HomePetTuJianTableCell() override;
    bool init() override;
    // The stored pet record of the card, as JSON text.
    void setData(const std::string& record) override;
    // "41009" and "40011": redraws from the card's record.
    void refreshCell(engine::Ref* sender);
    void addCommonLayer();
    // The fragment exchange.
    void bottomBtnHandler();
    void goCharge();

    engine::NineSliceSprite* m_card = nullptr;
    engine::Sprite* m_sparkle = nullptr;
    engine::Animation* m_sparkleAnimation = nullptr;  // retained
    engine::Sprite* m_petBackground = nullptr;
    // Rebuilt at every refresh.
    engine::Sprite* m_attribute = nullptr;
    engine::Sprite* m_name = nullptr;
    engine::Sprite* m_picture = nullptr;
    engine::NineSliceSprite* m_plate = nullptr;
    engine::Node* m_count = nullptr;
    engine::Sprite* m_caption = nullptr;
    Button* m_button = nullptr;
};
