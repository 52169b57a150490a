/*
 * Limits the drawing of a node's subtree to a rectangle taken from a separate stencil node: the
 * bounding box of the stencil and its visible descendants, pushed on the renderer around the
 * normal visit. The stencil is retained here and not added as a child, so every enter, exit and
 * cleanup call is passed on to it by hand. Without a stencil the node adds no clip.
 */
#include "engine/nodes/ClippingNode.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Grows `box` by the node's rectangle and its visible descendants', all under `transform`.
// The stencil itself is never drawn, so only its descendants' visibility counts.
void addBounds(const Node* node, const AffineTransform& parentTransform, bool isStencil, bool* any, Rect* box) {
    if (!isStencil && !node->isVisible()) return;
    const AffineTransform transform = parentTransform * node->getNodeToParentTransform();
    const Size& size = node->getContentSize();
    // A node without a size adds no rectangle of its own, but its children are still measured.
    if (size.width > 0 && size.height > 0) {
        const Rect r = transform.applyToRect(Rect(0, 0, size.width, size.height));
        if (!*any) {
            *box = r;
            *any = true;
        } else {
            // The union of both: x ranges 10..20 and 15..40 give minX 10 and width 30.
            const float minX = std::min(box->getMinX(), r.getMinX()), minY = std::min(box->getMinY(), r.getMinY());
            const float maxX = std::max(box->getMaxX(), r.getMaxX()), maxY = std::max(box->getMaxY(), r.getMaxY());
            *box = Rect(minX, minY, maxX - minX, maxY - minY);
        }
    }
    for (const Node* child : node->getChildren()) addBounds(child, transform, false, any, box);
}

}  // namespace

ClippingNode* ClippingNode::create() { return createWithInit<ClippingNode>(); }
ClippingNode* ClippingNode::create(Node* stencil) { return createWithInit<ClippingNode>(stencil); }

ClippingNode::~ClippingNode() {
    if (m_stencil) m_stencil->release();
}

bool ClippingNode::init() { return Node::init(); }

bool ClippingNode::init(Node* stencil) {
    if (!init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == m_stencil) return;
    // Retained before the old stencil is released, since the old one may hold the last reference
    // to the new one, for example as its parent.
    if (stencil) stencil->retain();
    if (m_stencil) {
        if (m_running) {
            m_stencil->onExitTransitionDidStart();
            m_stencil->onExit();
        }
        m_stencil->release();
    }
    m_stencil = stencil;
    // The stencil runs with us so that actions on it (a moving mask) play.
    if (m_stencil && m_running) {
        m_stencil->onEnter();
        // If the transition is still running, onEnterTransitionDidFinish passes the call on when
        // it ends.
        if (m_transitionFinished) m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::cleanup() {
    Node::cleanup();
    if (m_stencil) m_stencil->cleanup();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Leaving runs in the reverse order of entering: the stencil first, then this node.
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (m_stencil) m_stencil->onExit();
    Node::onExit();
}

Rect ClippingNode::getClipRectInWorld(const AffineTransform& transform) const {
    bool any = false;
    Rect box;
    if (m_stencil) addBounds(m_stencil, transform, true, &any, &box);
    // A stencil with no sized node clips to an empty rectangle at this node's origin; it does not
    // lift the clip.
    return any ? box : Rect(transform.tx, transform.ty, 0, 0);
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!m_visible) return;
    const bool clip = m_stencil && !m_inverted;
    if (!clip) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    renderer->pushClipRect(getClipRectInWorld(transform));
    // Takes the parent's transform, not the one computed above, which already includes this node's
    // own and would apply it twice.
    Node::visit(renderer, parentTransform);
    renderer->popClipRect();
}

}  // namespace engine
