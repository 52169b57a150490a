#pragma once
// The shop (dialog 30003): gold packs for real money, run props for gold or diamonds and the
// day's free lucky egg, a shopkeeper who blinks and nods, the prop bundle banner and a button to
// the diamond recharge. The lists appear 0.5 s after entry, under the spinner. Opened with
// m_param1 0 it shows the gold tab, otherwise the props tab (2: the hidden third tab, the same
// prop rows).
#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Layer;
class Touch;
}  // namespace engine

class ArmaturePlayer;
class Button;
class ShopCoinTableData;
class ShopPropsTableData;
class ZelqTab;
class ZelqTableView;

class Shop : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30003;
    static constexpr int TAG_LAYER = 1;

    static Shop* create();
    // Gives DialogManager the builder of dialog 30003; called once at start-up.
    static void registerFactory();

    Shop();
    ~Shop() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    void refreshView(engine::Ref* sender) {}
    void addCommonLayer();
    void setData();
    void switchBtn(int tab);
    void playCallback(engine::Ref* event);
    void jumpRecharge();
    void close();
    void leftBtnHandle();
    void rightBtnHandle();

    engine::Layer* m_layer = nullptr;
    Button* m_closeBtn = nullptr;
    ZelqTableView* m_coinList = nullptr;
    ZelqTableView* m_propList = nullptr;
    ZelqTableView* m_potionList = nullptr;
    ZelqTab* m_tab = nullptr;
    ArmaturePlayer* m_keeper = nullptr;
    int m_blinkCount = 0;
    int m_startTab = 1;

private:
    void releaseParts();
    engine::RefPtr<ShopCoinTableData> m_coinData;
    engine::RefPtr<ShopPropsTableData> m_propData;
};
