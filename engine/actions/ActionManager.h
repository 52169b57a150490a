#pragma once
// Steps the running actions of every target once a frame. Render thread only; actions may
// add, stop or remove actions (their own included) and free their target while stepping.
// A target is retained while it has actions. Removing an action drops it without stop(), so a
// sequence removed by one of its own members still runs the members due in that step; a
// finished action is stopped, then dropped.
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target at once (startWithTarget); its first step is the next update.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace engine
