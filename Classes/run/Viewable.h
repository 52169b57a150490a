#pragma once
// Base of everything that shows one node under a parent view: the run mode, the parallax group,
// every parallax strip and the view side of every runway element.
#include "engine/base/Ref.h"

namespace engine {
class Node;
}  // namespace engine

class Viewable : public engine::Ref {
public:
    ~Viewable() override = default;

    // Adds node() under the parent's node(); nothing when either is missing.
    virtual void addToView(Viewable* parent);
    // Takes node() off its parent, with cleanup.
    virtual void removeFromView();
    virtual engine::Node* node() = 0;
};
