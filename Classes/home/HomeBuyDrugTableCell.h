#pragma once
// One age medicine card: name, age change, icon and owned count; the selected medicine stands out.
#include <string>

#include "Base/ZelqCell.h"

namespace engine {
class Label;
class Layer;
class NineSliceSprite;
class Ref;
class Sprite;
}  // namespace engine

class HomeBuyDrugTableCell : public ZelqCell {
public:
    static HomeBuyDrugTableCell* create() { return engine::createWithInit<HomeBuyDrugTableCell>(); }
    HomeBuyDrugTableCell();
    ~HomeBuyDrugTableCell() override;
    bool init() override;
    void setData(const std::string& id) override;
    // "41002": the selection and the owned count.
    void refreshView(engine::Ref* sender);
    // Drinks the card's medicine, with the same stock check and daily limit as the use button.
    void payClicked();
    void jumpRecharge();

    // Drinks medicine `id` when the player owns one and has drunk fewer than three today: the age
    // moves by the medicine's "addAge" less its "lifeRegen" (kept to the rows of the experience
    // table), one is used up, "41002" and "41009" go out. Without stock the shop opens on its
    // potions; past the limit the too-many tip shows. Answers whether it was drunk.
    static bool drink(int id);

    engine::NineSliceSprite* m_frame = nullptr;
    engine::NineSliceSprite* m_selectedFrame = nullptr;
    engine::Layer* m_layer = nullptr;
    engine::Sprite* m_glow = nullptr;
    engine::Sprite* m_name = nullptr;
    engine::Sprite* m_ageChange = nullptr;
    engine::Sprite* m_icon = nullptr;
    engine::Label* m_count = nullptr;

private:
    void showSelection();
};
