#pragma once
// The diamond shop (dialog 30006): up to five diamond packs (the prop table's "1" rows, in table
// order; card i sells pay item i + 1), the prop bundle banner and a close button. A pack's
// diamonds ("minBuycount" + "giftcount") are paid only after a successful payment; closing posts
// "410019", which ends a waiting revive offer.
#include <vector>

#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Layer;
class Touch;
}  // namespace engine

class Button;
class ZelqTab;

class RechargeDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30006;
    static constexpr int CARD_COUNT = 5;

    static RechargeDialog* create();
    // Gives DialogManager the builder of dialog 30006; called once at start-up.
    static void registerFactory();

    RechargeDialog() = default;
    ~RechargeDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    void addCommonLayer();
    void rechargeHandler(int index);
    void payCallBack();
    void close();
    void switchBtn(int tab) {}
    void refreshView() {}

    // The pack rows the cards show: the first five "1" rows of the prop table, fewer when the
    // table has fewer.
    static std::vector<int> packRows();

    engine::Layer* m_layer = nullptr;
    int m_packIndex = 0;
    ZelqTab* m_tab = nullptr;
    std::vector<Button*> m_payBtns;

private:
    void releaseParts();
};
