#pragma once
// The cup tiers (dialog 20007): an animated bar chart of the arena's five tiers, with the
// player's cups, the cups still needed for the next tier and the player's tier picture.
#include <string>

#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Label;
class NineSliceSprite;
class Sprite;
class Touch;
}  // namespace engine

class RangeInfoDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20007;
    static constexpr int TIERS = 5;

    static RangeInfoDialog* create();
    static void registerFactory();

    bool init() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    // The tier (0 bronze to 4 diamond) of a cup score.
    static int tierOf(int cups);
    static std::string getCupRes(int cups);
    static int getNeedCupNum(int cups);

    engine::NineSliceSprite* m_panel = nullptr;
    engine::Label* m_cupLabel = nullptr;
    engine::Label* m_needLabel = nullptr;
    engine::Sprite* m_cupIcon = nullptr;
    bool m_chartBuilt = false;

    RangeInfoDialog() = default;

private:
    void buildChart();
};
