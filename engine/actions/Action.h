#pragma once
// Timed actions run on nodes by the ActionManager. A started action takes its first step on
// the next frame's action update, so a zero delay followed by a call runs one frame later.
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;
    virtual Action* clone() const = 0;
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // dt: seconds since the previous step.
    virtual void step(float dt) {}
    // t: normalised progress 0..1.
    virtual void update(float t) {}

    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action();
    Node* m_originalTarget = nullptr;
    Node* m_target = nullptr;  // not retained: the manager holds the target while the action runs
    int m_tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

protected:
    float m_duration = 0.0f;
};

}  // namespace engine
