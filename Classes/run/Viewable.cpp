/*
 * Links a node under a parent's node, refusing one shared by both, which would become its own
 * child.
 */
#include "run/Viewable.h"

#include "engine/nodes/Node.h"

void Viewable::addToView(Viewable* parent) {
    if (!parent) return;
    engine::Node* parentNode = parent->node();
    engine::Node* own = node();
    if (!parentNode || !own || own == parentNode) return;
    parentNode->addChild(own);
}

void Viewable::removeFromView() {
    if (engine::Node* own = node()) own->removeFromParentAndCleanup(true);
}
