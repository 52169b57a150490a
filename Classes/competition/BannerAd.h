#pragma once
// The prop bundle banner of the shop and the recharge dialog: a tap sells pay item 14 through
// carrier billing, and a successful payment adds five of each of six run props. The banner's
// position is its lower-left corner.
#include "engine/nodes/Layer.h"

class BannerAd : public engine::Layer {
public:
    static constexpr int PAY_ITEM = 14;

    static BannerAd* create();
    bool init() override;

    void menuCallback(engine::Ref* sender);
    void payCallBack();

    BannerAd() = default;
};
