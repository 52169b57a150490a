#pragma once
// The parts every shop card shares (gold packs, props, potions, diamond packs): the framed card,
// the looping glow, the row's caption and bobbing icon, and the green buy button.
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

class Button;

class ShopCard {
public:
    // Node tags of the parts a card replaces when it shows another row.
    static constexpr int TAG_CAPTION = 501;
    static constexpr int TAG_ICON = 502;
    static constexpr int TAG_PAY_BUTTON = 503;

    // The card's frame (its lower-left corner at the cell's origin) and the glow sprite, anchored
    // by its top-left corner 20 px below the frame's top.
    static engine::Sprite* addFrameAndGlow(engine::Node* cell, const engine::Size& frame);
    // The glow frames "pbg0.png".."pbg14.png" that exist, 1/15 s each, for ever.
    static void runGlow(engine::Sprite* glow);
    // The row's caption picture hanging 10 px under the frame's top, replacing the previous one.
    static void replaceCaption(engine::Node* cell, const engine::Size& frame, int rowId);
    // The row's icon centred `lift` px above the frame's middle, bobbing 5 px up and back every
    // 0.5 s (from `lift` - 3 on, for the gold cards' 43 / 48 / 45), replacing the previous one.
    static void replaceIcon(engine::Node* cell, const engine::Size& frame, int rowId, float lift, float settle);
    // A button of `frame` with `caption` at scale 0.75, centred 7 px above the card's bottom,
    // replacing the previous one.
    static Button* replacePayButton(engine::Node* cell, const engine::Size& frame, const std::string& background,
                                    const std::string& caption, std::function<void()> onClick);
    // The divider at 0.6 of the frame's height (`dx` from the middle), and above it the owned-now
    // box; answers the box's count label.
    static engine::Label* addDividerAndOwnedCount(engine::Node* cell, const engine::Size& frame, float dx);
    // The currency icon (diamonds until told otherwise) and the price digits beside it.
    static void addPrice(engine::Node* cell, const engine::Size& frame, engine::Sprite*& icon, engine::Label*& label);
    // Opens the diamond recharge on the current scene.
    static void openRecharge();
};
