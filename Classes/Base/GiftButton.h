#pragma once
// A picture button with a turning halo behind it: two halo sprites turning for ever at different
// speeds, under a one-item picture menu.
#include <functional>
#include <string>

#include "engine/nodes/Layer.h"

namespace engine {
class Menu;
class MenuItem;
}  // namespace engine

class GiftButton : public engine::Layer {
public:
    // Given the menu item that was tapped.
    using Callback = std::function<void(engine::Ref*)>;

    static GiftButton* create();
    bool init() override;

    // The item shows `fileName` for both states, carries `tag` and calls `callback` when tapped.
    void setImgAndCallback(const std::string& fileName, Callback callback, int tag);
    engine::MenuItem* getItem() const { return m_item; }

    GiftButton() = default;

protected:
    engine::Menu* m_menu = nullptr;      // a child
    engine::MenuItem* m_item = nullptr;  // a child of the menu
};
