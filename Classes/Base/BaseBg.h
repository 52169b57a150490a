#pragma once
// The dim background of every dialog: black at opacity 50 over the whole screen. Once entered it
// takes touches; a tap outside the dialog's click node closes the dialog when auto-close is on.
#include <functional>

#include "engine/nodes/Layer.h"

class BaseBg : public engine::ColorLayer {
public:
    static BaseBg* create();
    ~BaseBg() override;
    bool init() override;

    // Runs when a tap outside closes the dialog.
    void setTouchBegan(std::function<void()> callback) { m_touchBegan = std::move(callback); }

    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    BaseBg() = default;

private:
    std::function<void()> m_touchBegan;
};
