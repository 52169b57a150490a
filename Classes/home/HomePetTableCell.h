#pragma once
// One card of the older pet list: the pet's name, kind, background, portrait and level; the shown
// pet stands out.
#include <string>

#include "Base/ZelqCell.h"

namespace engine {
class Label;
class Layer;
class NineSliceSprite;
class Ref;
class Sprite;
}  // namespace engine

class HomePetTableCell : public ZelqCell {
public:
    static HomePetTableCell* create() { return engine::createWithInit<HomePetTableCell>(); }
    HomePetTableCell();
    ~HomePetTableCell() override;
    bool init() override;
    void setData(const std::string& id) override;
    void updateCell(const std::string& id);
    // "41003": the card again.
    void refreshView(engine::Ref* sender);

    engine::NineSliceSprite* m_frame = nullptr;
    engine::NineSliceSprite* m_selectedFrame = nullptr;
    engine::Layer* m_layer = nullptr;
    engine::Sprite* m_name = nullptr;
    engine::Sprite* m_background = nullptr;
    engine::Sprite* m_kind = nullptr;
    engine::Sprite* m_portrait = nullptr;
    engine::Label* m_level = nullptr;
};
