#pragma once
// The parallax group of a run mode: one node holding the strips in the order added (later ones
// drawn over earlier ones), passing the run mode's per-frame calls on to each strip in turn.
#include <vector>

#include "engine/base/Ref.h"
#include "run/PerspectiveLayer.h"
#include "run/Viewable.h"

class Perspective : public Viewable {
public:
    // A new group with one reference, which the caller owns (it is not autoreleased).
    static Perspective* create();
    ~Perspective() override;

    engine::Node* node() override { return m_node.get(); }

    // Appends the strip and puts its node under the group's node; null is ignored. The group
    // keeps a reference, so a strip the run mode releases first is never called after it is gone.
    void addPerspectiveLayer(PerspectiveLayer* layer);
    const std::vector<engine::RefPtr<PerspectiveLayer>>& layers() const { return m_layers; }

    void setHorizontalDistance(float distance);
    void setVerticalDistance(float distance);
    void update(float dt);
    void stop();
    void restore();
    void standby();
    void goNormal();
    void setVisable(bool visible);

private:
    Perspective();

    engine::RefPtr<engine::Node> m_node;
    std::vector<engine::RefPtr<PerspectiveLayer>> m_layers;
};
