#pragma once
// The newbie gift popup, added straight to the hub by its gift button: 30 diamonds and 5000 gold
// for pay item 10. It takes every touch while it is up; a successful payment grants the pack
// once, records "NEW_GIFT_KEY" and closes the popup.
#include "engine/nodes/Layer.h"

class GiftNewbieDlg : public engine::Layer {
public:
    static constexpr int PAY_ITEM = 10;

    static GiftNewbieDlg* create();
    GiftNewbieDlg();
    bool init() override;

    void initCtrl();
    void payCallBack();
    void close();

private:
    void buy();
};
