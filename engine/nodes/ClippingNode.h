#pragma once
// Shows its children only inside its stencil. The stencil is a node laid out in the clipping
// node's space and never drawn. Clipping is by the stencil's bounding box in the window (its own
// rectangle and its visible descendants'; an empty stencil hides everything): any stencil shape
// is approximated by that box, so the alpha threshold has no effect, and an inverted clipping
// node does not clip at all.
#include "engine/nodes/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    bool init() override;
    bool init(Node* stencil);

    // Retained. Without a stencil the children are drawn unclipped.
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    // The stencil's bounding box in design space when drawn under `transform` (this node's).
    Rect getClipRectInWorld(const AffineTransform& transform) const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

    ClippingNode() = default;

private:
    Node* m_stencil = nullptr;
    bool m_inverted = false;
    float m_alphaThreshold = 1.0f;
};

}  // namespace engine
