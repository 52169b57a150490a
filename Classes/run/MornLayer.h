#pragma once
// A strip laid out from the tile boxes of a tile map (islands, flowers, water plants). Boxes are
// laid out well ahead of the screen and taken off well behind it; their sprites stay with the
// box, which comes back when the tile source cycles to its block again.
#include <vector>

#include "run/ElementGenerator.h"
#include "run/PerspectiveLayer.h"

class RushRun;

class MornLayer : public PerspectiveLayer {
public:
    // Screen x up to which boxes are laid out, and left of which they are taken off.
    static constexpr float FILL_RIGHT = 1280.0f + 2275.0f;
    static constexpr float DROP_LEFT = -1900.0f;

    // The two unnamed numbers are not used; the owner is not kept.
    MornLayer(float offsetRate, float baseY, float, float, RushRun* owner);

    // Not owned; it must outlive the strip's updates.
    void setElementgenerator(::ElementGenerator* source) { m_tileSource = source; }
    void addNewTextures() override;
    void clearUnusedTextures() override;

    void setHeight(float h);
    float getBaseY() const { return m_baseY; }
    // Puts the strip's node under `parent` at z order `z`; nothing for a null parent or the node itself.
    void addToNode(engine::Node* parent, int z);
    void addChlid(engine::Node* child);

    const std::vector<MornBox*>& boxes() const { return m_boxes; }

private:
    // Where a laid-out box starts in the strip.
    static float leftOf(const MornBox* box);

    ::ElementGenerator* m_tileSource = nullptr;
    std::vector<MornBox*> m_boxes;
    float m_lowestLeft = 0.0f;  // of m_boxes, when there are any
    float m_baseY;
};
