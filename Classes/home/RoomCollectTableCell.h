#pragma once
// One card of the egg list: two plates with an egg each, in colour when collected, grey otherwise.
#include <string>

#include "Base/ZelqCell.h"

namespace engine {
class Sprite;
}  // namespace engine

class RoomCollectTableCell : public ZelqCell {
public:
    static RoomCollectTableCell* create() { return engine::createWithInit<RoomCollectTableCell>(); }
    bool init() override;
    // A JSON array of two {"id", "get"}: the first egg on the upper plate, the second below.
    void setData(const std::string& json) override;

    engine::Sprite* m_plates[2] = {nullptr, nullptr};
    engine::Sprite* m_eggs[2] = {nullptr, nullptr};
};
