#pragma once
// The rank reward popup (dialog 30012): the place reached at the last honour settlement, and an
// award picture whose tap opens the reward display in its honour view (which grants the prizes
// once per ranking period) and closes this popup. The claim is the only way out.
#include <string>

#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Ref;
class Touch;
}  // namespace engine

class HonorReward : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30012;
    static constexpr int OTHER_PLACES_ROW = 999;

    static HonorReward* create();
    static void registerFactory();

    bool init() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    void initUI();
    void initGuang();
    void onDataBack(engine::Ref* object);
    void onRewardGetClick();
    void onClose();

    // The award row of a place: the place for 1-10, else 999.
    static int rewardRow(int place);

    engine::Layer* m_layer = nullptr;
    bool m_claimed = false;

    HonorReward() = default;
};
