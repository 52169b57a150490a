#pragma once
// One day card of the seven-day login reward: day title, the prize's icon and amount, and the
// mark of its state (0 claimed, 1 today, 2 later).
#include <string>

#include "engine/nodes/Node.h"

namespace engine {
class Label;
class Layer;
class Sprite;
}  // namespace engine

class DailyRewardItem : public engine::Node {
public:
    static constexpr int STATE_CLAIMED = 0;
    static constexpr int STATE_TODAY = 1;
    static constexpr int STATE_LATER = 2;

    static DailyRewardItem* create();
    bool init() override;

    // From {"id", "propId", "num"}.
    void setData(const std::string& rowText);
    void setState(int state);

    int item_state = STATE_CLAIMED;
    engine::Layer* m_holder = nullptr;
    engine::Node* m_titleHolder = nullptr;
    engine::Node* m_iconHolder = nullptr;
    engine::Label* m_amount = nullptr;
    engine::Node* m_claimedMark = nullptr;
    engine::Node* m_todayMark = nullptr;
    engine::Node* m_grey = nullptr;

    DailyRewardItem() = default;
};
