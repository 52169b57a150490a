/*
 * Makes one-off changes to a node (visibility, position, removal from its parent) or calls a
 * function. The base step lets a single update(1) through per start, and each subclass does its
 * work in update without looking at t. Sequence, Spawn and Repeat call update directly, and m_done
 * then plays no part. Starting an action again clears m_done, so the same object can run once
 * more.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/nodes/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt) {
    if (m_done) return;
    m_done = true;  // first, so the work may look at isDone or stop this action
    update(1.0f);
}

Show* Show::create() { return createWithInit<Show>(); }
Show* Show::clone() const { return Show::create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float t) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return createWithInit<Hide>(); }
Hide* Hide::clone() const { return Hide::create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float t) {
    if (m_target) m_target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createWithInit<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }
// Two toggles cancel out, so the opposite of a toggle is another toggle.
ToggleVisibility* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }
void ToggleVisibility::update(float t) {
    // Reads the visibility when it runs, not when it starts, so a change made in between counts.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createWithInit<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(m_cleanup); }

void RemoveSelf::update(float t) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

Place* Place::create(const Vec2& position) { return createWithInit<Place>(position); }

bool Place::init(const Vec2& position) {
    m_position = position;
    return true;
}

Place* Place::clone() const { return Place::create(m_position); }

void Place::update(float t) {
    if (m_target) m_target->setPosition(m_position);
}

CallFunc* CallFunc::create(std::function<void()> function) { return createWithInit<CallFunc>(std::move(function)); }

bool CallFunc::init(std::function<void()> function) {
    m_function = std::move(function);
    return true;
}

CallFunc* CallFunc::clone() const { return CallFunc::create(m_function); }
// A call has no opposite, so the reverse repeats it; null here would make a Sequence that holds it
// irreversible.
CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float t) {
    // Calling an empty std::function throws, so without a function this does nothing.
    if (m_function) m_function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createWithInit<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    m_function = std::move(function);
    return true;
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(m_function); }
CallFuncN* CallFuncN::reverse() const { return clone(); }

void CallFuncN::update(float t) {
    // m_target is passed on unchecked: the function receives null when there is no target.
    if (m_function) m_function(m_target);
}

}  // namespace engine
