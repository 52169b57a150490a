#pragma once
// Decoration: a plain strip whose node stands at a given base y, for pictures that a caller adds
// under it. No run mode builds it.
#include "run/PerspectiveLayer.h"

namespace engine {
class Node;
}  // namespace engine

class RushRun;

class GrassLand : public PerspectiveLayer {
public:
    // `run` is not kept.
    GrassLand(float offsetRate, float startX, float baseY, RushRun* run);

    // Puts the strip's node under `parent` at z order `z`; nothing for a null parent or the
    // strip's own node.
    void addToNode(engine::Node* parent, int z);
};
