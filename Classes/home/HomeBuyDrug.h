#pragma once
// The three-choice medicine popup: add age, anti-ageing and go to the shop, each running the
// opener's callback; it claims every touch while open.
#include "Base/BaseDialog.h"

class EventData;

namespace engine {
class Event;
class NineSliceSprite;
class Node;
class Ref;
class Touch;
}  // namespace engine

class HomeBuyDrug : public BaseDialog {
public:
    static HomeBuyDrug* create();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }
    // Runs m_callBack4 when set; the show animation's end calls the base's hook, not this one.
    using BaseDialog::showOverCallback;
    void showOverCallback(engine::Ref* sender);

    engine::NineSliceSprite* m_panel = nullptr;
};
