#pragma once
// The parallax group of a run mode: one node holding the strips in the order added (later ones
// drawn over earlier ones), passing the run mode's per-frame calls on to each strip in turn. A
// group may hold groups of its own (the fusion mode keeps one per scenery); they are drawn in the
// order added among the strips and get every call before the strips do.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/Ref.h"
#include "run/PerspectiveLayer.h"
#include "run/Viewable.h"

class Perspective : public Viewable {
public:
    // How a stage's backdrop hands its strips, back to front, to whoever stacks them.
    using AddLayer = std::function<void(PerspectiveLayer* layer, bool visible)>;

    // A new group with one reference, which the caller owns (it is not autoreleased).
    static Perspective* create();
    ~Perspective() override;

    engine::Node* node() override { return m_node.get(); }

    // Appends the strip and puts its node under the group's node; null is ignored. The group
    // keeps a reference, so a strip the run mode releases first is never called after it is gone.
    void addPerspectiveLayer(PerspectiveLayer* layer);
    const std::vector<engine::RefPtr<PerspectiveLayer>>& layers() const { return m_layers; }
    // Appends a group and puts its node under ours; null is ignored. Kept by reference too.
    void addPerspective(Perspective* group);
    const std::vector<engine::RefPtr<Perspective>>& groups() const { return m_groups; }

    void setHorizontalDistance(float distance);
    void setVerticalDistance(float distance);
    void update(float dt);
    void stop();
    void restore();
    void standby();
    void goNormal();
    void setVisable(bool visible);

    // Shows or hides each strip given; null ones are passed over.
    static void showLayers(std::initializer_list<PerspectiveLayer*> layers, bool visible);
    // The strip's height rule for a hero height share `h`, unless the strip is missing.
    template <typename T>
    static void followHeight(T* layer, float h) {
        if (layer) layer->setHeight(h);
    }

private:
    Perspective();

    engine::RefPtr<engine::Node> m_node;
    std::vector<engine::RefPtr<PerspectiveLayer>> m_layers;
    std::vector<engine::RefPtr<PerspectiveLayer>> m_walk;  // update()'s copy of m_layers
    std::vector<engine::RefPtr<Perspective>> m_groups;
};
