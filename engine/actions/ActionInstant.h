#pragma once
// Actions without duration: the first step does their work (update(1)) and they are done.
// In a sequence they run when the sequence reaches them, each exactly once.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool m_done = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent; with cleanup its actions (this one's sequence included)
// and callbacks stop, though the members of a sequence due in the same step still run.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool m_cleanup = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 m_position;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    // Does not retain the object: it must outlive the action.
    template <typename T>
    static CallFunc* create(T* object, void (T::*method)()) {
        return create([object, method]() { (object->*method)(); });
    }
    bool init(std::function<void()> function);
    CallFunc* clone() const override;
    CallFunc* reverse() const override;  // the same call
    void update(float t) override;

private:
    std::function<void()> m_function;
};

// Calls with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    // Does not retain the object: it must outlive the action.
    template <typename T>
    static CallFuncN* create(T* object, void (T::*method)(Node*)) {
        return create([object, method](Node* node) { (object->*method)(node); });
    }
    bool init(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;  // the same call
    void update(float t) override;

private:
    std::function<void(Node*)> m_function;
};

}  // namespace engine
