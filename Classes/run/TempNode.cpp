#include "run/TempNode.h"

#include <utility>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"

TempNode* TempNode::create() { return engine::createWithInit<TempNode>(); }

void TempNode::move(float seconds, const engine::Vec2& target, std::function<void()> arrived) {
    m_arrived = std::move(arrived);
    runAction(engine::Sequence::create(engine::MoveTo::create(seconds, target),
                                       engine::CallFuncN::create(this, &TempNode::moveOver)));
}

void TempNode::moveOver(engine::Node* sender) {
    (void)sender;
    // A copy: the callback may start the next move, which replaces the one kept.
    std::function<void()> arrived = m_arrived;
    if (arrived) arrived();
}
